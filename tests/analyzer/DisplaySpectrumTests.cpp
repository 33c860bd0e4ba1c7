#include "analyzer/EssAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

namespace
{
using wispel::ui::EssAnalyzer;
constexpr int N = EssAnalyzer::fftSize;

// Samples [start, start + count) of a full-scale sine of fftBin cycles per transform length.
std::vector<float> tone (double fftBin, int start = 0, int count = N)
{
    std::vector<float> s ((size_t)count);
    for (int i = 0; i < count; ++i)
        s[(size_t)i] = (float)std::sin (2.0 * juce::MathConstants<double>::pi * fftBin * (start + i) / N);
    return s;
}

// The frequency display bin k reads from, and the display bin nearest a frequency.
float axisHz (int k)
{
    return 24.0f * std::pow (833.333f, (float)k / 239.0f);
}

int binAt (double hz)
{
    return juce::jlimit (0, EssAnalyzer::numBins - 1,
                         juce::roundToInt (239.0 * std::log (hz / 24.0) / std::log (833.333)));
}

struct Spectrum : ::testing::Test
{
    WispelAudioProcessor processor;
    EssAnalyzer analyzer{processor};
    std::vector<int> fed;
    EssAnalyzer::Feed feed = [this] (const float*, int n) { fed.push_back (n); };

    void push (const std::vector<float>& samples) { processor.dryTap.push (samples.data(), (int)samples.size()); }

    bool frame (const EssAnalyzer::Feed* f = nullptr)
    {
        return analyzer.drainAndTransform (processor.dryTap, analyzer.inHistory, analyzer.inFilled, analyzer.inBins, f);
    }
};

// dB of an amplitude read through the periodic Hann window: a centred tone keeps half its
// amplitude in its own bin and a quarter in each neighbour, and nothing anywhere else.
const float ownBinDb = 20.0f * std::log10 (0.5f);
const float neighbourDb = 20.0f * std::log10 (0.25f);

// The reading as it was while the neighbour smoothing took every inner bin to the 1-2-1 average of
// itself and its neighbours in dB, peaks or not: the reference for noise, where that smoothing did
// what it is for.
struct AveragedReading
{
    explicit AveragedReading (double rate) : binsPerHz ((float)(N / rate)) { levels.fill (-90.0f); }

    void transform (const std::vector<float>& newest)
    {
        std::vector<float> work (2 * N, 0.0f);
        for (int i = 0; i < N; ++i)
            work[(size_t)i] = newest[(size_t)i] * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * i / N));
        fft.performFrequencyOnlyForwardTransform (work.data());

        const auto fftBin = [this] (int k)
        { return juce::jlimit (1, N / 2 - 1, (int)(axisHz (std::min (k, 239)) * binsPerHz)); };
        auto raw = levels;
        for (int k = 0; k < EssAnalyzer::numBins; ++k)
        {
            const auto lo = fftBin (k), hi = std::max (lo, fftBin (k + 1));
            const auto peak = *std::max_element (work.begin() + lo, work.begin() + hi + 1);
            const auto level = juce::Decibels::gainToDecibels (2.0f * peak / N, -90.0f);
            const auto old = levels[(size_t)k];
            raw[(size_t)k] = level > old ? level : old + 0.3f * (level - old);
        }
        levels = raw;
        for (size_t k = 1; k + 1 < raw.size(); ++k)
            levels[k] = 0.25f * raw[k - 1] + 0.5f * raw[k] + 0.25f * raw[k + 1];
    }

    juce::dsp::FFT fft{EssAnalyzer::fftOrder};
    float binsPerHz;
    EssAnalyzer::Levels levels;
};
} // namespace

TEST_F (Spectrum, DrainsInPassesOf2048AndWaitsFor4096SamplesBeforeTheFirstTransform)
{
    push (std::vector<float> (3000, 0.5f));
    EXPECT_FALSE (frame (&feed));
    EXPECT_EQ (analyzer.inFilled, 3000);
    for (const auto b : analyzer.inBins)
        ASSERT_EQ (b, -90.0f);

    fed.clear();
    push (std::vector<float> (5000, 0.0f));
    frame (&feed);
    EXPECT_EQ (fed, (std::vector<int>{2048, 2048, 904}));
    EXPECT_EQ (analyzer.inFilled, N);
    EXPECT_EQ (processor.dryTap.getNumReady(), 0);
}

TEST_F (Spectrum, AnImpulseInTheMiddleReadsFlatAtTheWindowsPeak)
{
    std::vector<float> impulse ((size_t)N, 0.0f);
    impulse[N / 2] = 1.0f; // where the window is 1
    push (impulse);
    EXPECT_TRUE (frame());

    const auto expected = 20.0f * std::log10 (2.0f / (float)N); // about -66.2 dB
    for (int k = 0; k < EssAnalyzer::numBins; ++k)
        ASSERT_NEAR (analyzer.inBins[(size_t)k], expected, 0.01f) << k;
}

TEST_F (Spectrum, TonesLandOnTheirDisplayBinsAtTheEndsOfTheAxis)
{
    struct Row
    {
        int fftBin;
        int displayBin;
        float db;
    };
    // Display bin 0 reads FFT bin 2 alone, display bin 239 FFT bin 1706 alone; the end bins are
    // not smoothed.
    const Row rows[] = {{2, 0, ownBinDb}, {3, 0, neighbourDb}, {1706, 239, ownBinDb}, {1707, 239, neighbourDb}};

    for (const auto& row : rows)
    {
        WispelAudioProcessor p;
        EssAnalyzer a{p};
        const auto s = tone (row.fftBin);
        p.dryTap.push (s.data(), N);
        a.drainAndTransform (p.dryTap, a.inHistory, a.inFilled, a.inBins, nullptr);
        EXPECT_NEAR (a.inBins[(size_t)row.displayBin], row.db, 0.05f) << row.fftBin;
    }
}

TEST (SpectrumReading, AFullScaleToneReadsMinusSixDbAtEveryFrequencyWhereverItFallsBetweenBins)
{
    constexpr int block = 720; // one display frame
    const double rates[] = {44100.0, 48000.0};
    const double frequencies[] = {100.0, 1000.0, 3000.0, 6000.0, 12000.0};
    // On an FFT bin's centre, and a quarter, half and three quarters of the way to the next, where
    // the window's scalloping costs up to 1.4 dB.
    const double offsets[] = {0.0, 0.25, 0.5, 0.75};

    for (const auto rate : rates)
        for (const auto hz : frequencies)
            for (const auto offset : offsets)
            {
                WispelAudioProcessor p;
                p.prepareToPlay (rate, block);
                EssAnalyzer a{p};
                const auto fftBin = std::round (hz * N / rate) + offset;
                // The tone plays on for a few frames, so what is read is what stays on screen.
                for (int start = 0, count = N; start < N + 6 * block; start += count, count = block)
                {
                    const auto s = tone (fftBin, start, count);
                    p.dryTap.push (s.data(), count);
                    a.drainAndTransform (p.dryTap, a.inHistory, a.inFilled, a.inBins, nullptr);
                }

                const auto loudest = std::max_element (a.inBins.begin(), a.inBins.end());
                const auto where = axisHz ((int)(loudest - a.inBins.begin()));
                const auto toneHz = fftBin * rate / N;
                SCOPED_TRACE (juce::String (rate) + " Hz rate, " + juce::String (toneHz, 1) + " Hz tone");
                EXPECT_NEAR (*loudest, ownBinDb, offset == 0.0 ? 1.0f : 2.0f);
                EXPECT_NEAR (where, toneHz, rate / N + 0.03 * toneHz);
                // A peak, not a raised curve: an octave to either side the display is over 40 dB
                // under it (at 100 Hz about what the window lets leak that far).
                EXPECT_LT (a.inBins[(size_t)binAt (toneHz * 2.0)], ownBinDb - 40.0f);
                EXPECT_LT (a.inBins[(size_t)binAt (toneHz / 2.0)], ownBinDb - 40.0f);
            }
}

TEST (SpectrumReading, WhiteNoiseReadsAsTheAveragingSmoothingReadItAndAlmostAsCalm)
{
    constexpr int block = 720;
    constexpr int settled = 100, frames = 400;
    constexpr size_t third = 8; // display bins per third of an octave; 30 of them

    for (const auto rate : {44100.0, 48000.0})
    {
        WispelAudioProcessor p;
        p.prepareToPlay (rate, block);
        EssAnalyzer a{p};
        AveragedReading reference{rate};
        juce::Random random{7};
        std::vector<float> newest ((size_t)N, 0.0f);

        std::array<double, EssAnalyzer::numBins> shownSum{}, referenceSum{};
        double shownSteps = 0.0, referenceSteps = 0.0;
        for (int f = 0; f < frames; ++f)
        {
            std::vector<float> chunk ((size_t)(f == 0 ? N : block));
            for (auto& x : chunk)
                x = 2.0f * random.nextFloat() - 1.0f;
            p.dryTap.push (chunk.data(), (int)chunk.size());
            a.drainAndTransform (p.dryTap, a.inHistory, a.inFilled, a.inBins, nullptr);
            newest.erase (newest.begin(), newest.begin() + (long)chunk.size());
            newest.insert (newest.end(), chunk.begin(), chunk.end());
            reference.transform (newest);

            if (f < settled)
                continue;
            for (size_t k = 0; k < shownSum.size(); ++k)
            {
                shownSum[k] += a.inBins[k];
                referenceSum[k] += reference.levels[k];
                if (k > 0)
                {
                    shownSteps += std::abs (a.inBins[k] - a.inBins[k - 1]);
                    referenceSteps += std::abs (reference.levels[k] - reference.levels[k - 1]);
                }
            }
        }

        SCOPED_TRACE (rate);
        // The level, as the eye reads a noise floor: over each third of an octave.
        const auto overThird = [] (const auto& sums, size_t k)
        {
            return std::accumulate (sums.begin() + (long)k, sums.begin() + (long)(k + third), 0.0) /
                   (third * (frames - settled));
        };
        for (size_t k = 0; k < shownSum.size(); k += third)
            EXPECT_NEAR (overThird (shownSum, k), overThird (referenceSum, k), 2.0) << axisHz ((int)k) << " Hz";
        // Calm: the curve's steps from bin to bin stay close to the averaging's, where leaving
        // noise unsmoothed about doubles them.
        EXPECT_LT (shownSteps, 1.4 * referenceSteps);
    }
}

TEST_F (Spectrum, RisesAtOnceFallsThirtyPercentPerTransformAndDecaysWithoutAudio)
{
    analyzer.inBins.fill (-20.0f);
    analyzer.inFilled = N;

    const std::vector<float> silence (512, 0.0f);
    const float afterTransforms[] = {-41.0f, -55.7f, -66.0f}; // 30 % of the gap to -90 each time
    for (const auto expected : afterTransforms)
    {
        push (silence);
        EXPECT_TRUE (frame());
        EXPECT_NEAR (analyzer.inBins[120], expected, 0.05f);
        EXPECT_NEAR (analyzer.inBins[0], expected, 0.05f);
    }

    // Without audio every bin above -89.5 dB drops 1.1 dB per frame, then stays.
    analyzer.inBins.fill (-20.0f);
    for (int i = 0; i < 63; ++i)
        ASSERT_TRUE (frame());
    EXPECT_GT (analyzer.inBins[7], -89.5f);
    EXPECT_TRUE (frame());
    EXPECT_LE (analyzer.inBins[7], -89.5f);
    EXPECT_FALSE (frame());
    EXPECT_NEAR (analyzer.inBins[7], -20.0f - 64 * 1.1f, 0.01f);

    // Audio again: a rise shows at once (the end bins are not smoothed).
    push (tone (2));
    frame();
    EXPECT_NEAR (analyzer.inBins[0], ownBinDb, 0.05f);
}

TEST_F (Spectrum, SamplesThatAreNotFiniteReadAsSilenceAndReachTheFeedAsZeros)
{
    float largest = 0.0f;
    const EssAnalyzer::Feed check = [&largest] (const float* s, int n)
    {
        for (int i = 0; i < n; ++i)
            largest = std::isfinite (s[i]) ? std::max (largest, std::abs (s[i])) : INFINITY;
    };

    std::vector<float> bad ((size_t)N);
    for (size_t i = 0; i < bad.size(); ++i)
        bad[i] = i % 3 == 0   ? std::numeric_limits<float>::quiet_NaN()
                 : i % 3 == 1 ? std::numeric_limits<float>::infinity()
                              : -std::numeric_limits<float>::infinity();
    push (bad);
    frame (&check);

    EXPECT_EQ (largest, 0.0f);
    for (const auto b : analyzer.inBins)
        ASSERT_EQ (b, -90.0f);
    // A stored level that is not finite counts as the floor.
    analyzer.inBins[50] = std::numeric_limits<float>::quiet_NaN();
    push (tone (256));
    frame();
    EXPECT_TRUE (std::isfinite (analyzer.inBins[50]));
}
