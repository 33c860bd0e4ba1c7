#include "analyzer/EssAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using wispel::ui::EssAnalyzer;
constexpr int N = EssAnalyzer::fftSize;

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

    // A full-scale sine centred on FFT bin m at 48 kHz.
    static std::vector<float> tone (int m)
    {
        std::vector<float> s ((size_t)N);
        for (int i = 0; i < N; ++i)
            s[(size_t)i] = (float)std::sin (2.0 * juce::MathConstants<double>::pi * m * i / N);
        return s;
    }
};

// dB of an amplitude read through the periodic Hann window: a centred tone keeps half its
// amplitude in its own bin and a quarter in each neighbour, and nothing anywhere else.
const float ownBinDb = 20.0f * std::log10 (0.5f);
const float neighbourDb = 20.0f * std::log10 (0.25f);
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

TEST_F (Spectrum, AMidBandToneReadsAsItsUnsmoothedLevelsSmoothedOneTwoOne)
{
    constexpr int m = 256; // 3 kHz
    push (tone (m));
    frame();

    // The unsmoothed reference: each display bin takes the loudest FFT bin of its span.
    const auto binsPerHz = (float)N / 48000.0f;
    std::array<float, EssAnalyzer::numBins> raw{};
    for (int k = 0; k < EssAnalyzer::numBins; ++k)
    {
        const auto hz = [] (int j) { return 24.0f * std::pow (833.333f, (float)j / 239.0f); };
        const auto lo = juce::jlimit (1, 2047, (int)(hz (k) * binsPerHz));
        const auto hi = std::max (lo, juce::jlimit (1, 2047, (int)(hz (std::min (k + 1, 239)) * binsPerHz)));
        raw[(size_t)k] = (lo <= m && m <= hi) ? ownBinDb : (lo <= m + 1 && m - 1 <= hi) ? neighbourDb : -90.0f;
    }

    int loudest = 0;
    for (int k = 1; k < EssAnalyzer::numBins - 1; ++k)
    {
        const auto smoothed = 0.25f * raw[(size_t)k - 1] + 0.5f * raw[(size_t)k] + 0.25f * raw[(size_t)k + 1];
        ASSERT_NEAR (analyzer.inBins[(size_t)k], smoothed, 0.05f) << k;
        if (analyzer.inBins[(size_t)k] > analyzer.inBins[(size_t)loudest])
            loudest = k;
    }
    // The loudest display bin is the one nearest 3 kHz, and the smoothing takes it well below -6 dB.
    EXPECT_NEAR (24.0f * std::pow (833.333f, (float)loudest / 239.0f), 3000.0f, 3000.0f * 0.03f);
    EXPECT_LT (analyzer.inBins[(size_t)loudest], ownBinDb - 1.0f);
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
