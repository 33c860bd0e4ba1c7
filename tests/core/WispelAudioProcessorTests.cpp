/*
 * Runs a synthetic voice with bursts in place of esses through WispelAudioProcessor and compares
 * the output with the delayed input or with a second instance. The audio tests share one path:
 * parameters are set, prepareToPlay is called, the signal goes through in host blocks, and small
 * measuring helpers reduce the result to a level or a largest difference. Where the output cannot
 * show why it changed, a test reads the engine's own fields, such as the fade gain or the event
 * count. The state tests save and restore blobs, mostly without audio, and compare single fields
 * or the whole saved state.
 */
#include "core/WispelAudioProcessor.h"
#include "tests/support/RealtimeGuard.h"
#include "tests/support/VoiceSignal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

using wispel::test::Burst;

namespace
{
constexpr double fs = 48000.0;
// Latency and hop size are taken from the processor and follow a change there. The 48, 240 and 480
// written out in the tests below do not; they assume a 48-sample hop at 48 kHz, which is 1 ms.
constexpr int latency = WispelAudioProcessor::preciseLatency;
constexpr int hopSize = wispel::engine::WispelEngine::chunkSize;

// Both sides must have the same length: size reads the left one, and process walks both by it.
struct Stereo
{
    std::vector<float> left, right;
    size_t size() const { return left.size(); }
};

// A voice as a stereo recording: the right side quieter and a little late, so Mid and Sides differ.
Stereo voice (double seconds, const std::vector<Burst>& bursts = {})
{
    // The right side is 0.6 of the left, 7 samples late, and its first 7 samples are 0 until
    // bursts are added. Bursts go in last, so they are not copied from left to right.
    const auto n = (int)(seconds * fs);
    Stereo s{wispel::test::makeVoice (fs, n), std::vector<float> ((size_t)n, 0.0f)};
    for (int i = 7; i < n; ++i)
        s.right[(size_t)i] = 0.6f * s.left[(size_t)(i - 7)];
    wispel::test::addBursts (s.left, fs, bursts, 1);
    wispel::test::addBursts (s.right, fs, bursts, 2);
    return s;
}

Stereo voiceWithEsses (double seconds)
{
    return voice (seconds, wispel::test::regularBursts (seconds));
}

// Takes the value in the parameter's own unit and converts it to the 0 to 1 range a host uses. The
// ASSERT needs a void function and leaves this helper alone, so after an unknown id the calling
// test still goes on.
void setParameter (WispelAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

using Settings = std::vector<std::pair<const char*, float>>;

// Settings go in before prepareToPlay, so processing starts out in the wanted mode and a test does
// not begin with a fade from the defaults.
std::unique_ptr<WispelAudioProcessor> makeProcessor (const Settings& settings = {}, int maxBlock = 512)
{
    auto p = std::make_unique<WispelAudioProcessor>();
    for (const auto& [id, value] : settings)
        setParameter (*p, id, value);
    p->prepareToPlay (fs, maxBlock);
    return p;
}

// Runs the signal through in host blocks of blockSize and returns what came out.
Stereo process (WispelAudioProcessor& p, const Stereo& in, int blockSize = 512)
{
    // The copy is processed in place: each buffer only points into out, so writing to it fills the
    // result. The last block is shorter when the length is no multiple of blockSize; 96000 samples
    // in blocks of 512 end with one of 256.
    Stereo out = in;
    juce::MidiBuffer midi;
    for (size_t pos = 0; pos < in.size(); pos += (size_t)blockSize)
    {
        const auto n = (int)std::min ((size_t)blockSize, in.size() - pos);
        float* channels[] = {out.left.data() + pos, out.right.data() + pos};
        juce::AudioBuffer<float> buffer (channels, 2, n);
        p.processBlock (buffer, midi);
    }
    return out;
}

// Sums from up to but not including to, and stops at the end of the signal if to lies beyond it.
// Two energies are comparable only over stretches of equal length.
double energy (const std::vector<float>& x, size_t from, size_t to)
{
    double e = 0.0;
    for (auto i = from; i < to && i < x.size(); ++i)
        e += (double)x[i] * x[i];
    return e;
}

// Energy between loHz and hiHz of a Hann-windowed 2048-sample stretch starting at from.
double bandEnergy (const std::vector<float>& x, size_t from, double loHz, double hiHz)
{
    // The caller must leave 2048 samples after from, since the read is not clamped. The transform
    // works in place and needs twice its size as room.
    constexpr int order = 11, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> work (2 * size, 0.0f);
    for (int i = 0; i < size; ++i)
        work[(size_t)i] = x[from + (size_t)i] * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * i / size));
    fft.performFrequencyOnlyForwardTransform (work.data());
    double e = 0.0;
    // A bin is 48000 / 2048 = 23.44 Hz wide. The lower edge rounds up and the upper one down, so
    // only bins inside the band count: 4700 to 9800 Hz is bins 201 to 418.
    for (int k = (int)std::ceil (loHz * size / fs); k <= (int)(hiHz * size / fs); ++k)
        e += (double)work[(size_t)k] * work[(size_t)k];
    return e;
}

// Expects a ratio of energies, hence the factor 10: a quarter of the energy is -6 dB. A ratio of
// amplitudes would need 20.
double db (double ratio)
{
    return 10.0 * std::log10 (ratio);
}

// Walks the length of a, so b must be at least as long. Both are compared index by index; a caller
// that expects a delay has to line them up first.
float maxDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from = 0)
{
    float d = 0.0f;
    for (auto i = from; i < a.size(); ++i)
        d = std::max (d, std::abs (a[i] - b[i]));
    return d;
}

// Neither bound is clamped: from must not exceed to, and to must not exceed the length.
std::vector<float> slice (const std::vector<float>& x, size_t from, size_t to)
{
    return {x.begin() + (long)from, x.begin() + (long)to};
}

// Keeps the length: zeros come in at the front and the last samples drop out. This is what an
// ideal processor with that latency returns for a signal of the same length.
std::vector<float> delayed (const std::vector<float>& x, int samples)
{
    std::vector<float> y (x.size(), 0.0f);
    for (size_t i = (size_t)samples; i < x.size(); ++i)
        y[i] = x[i - (size_t)samples];
    return y;
}

// Indexed by the value of the style parameter, so the order must match: 0 is Smooth, 1 Split, 2
// Surgical.
const char* const styles[] = {"Smooth", "Split", "Surgical"};
} // namespace

//==============================================================================
TEST (WispelAudioProcessor, VoiceAlonePassesUntouchedInEveryStyleAndStereoMode)
{
    // Without bursts nothing should be cut, so each of the nine combinations has to act as a pure
    // delay. The comparison starts at sample 0 and so covers the silent start too.
    const auto in = voice (1.0);
    for (int style = 0; style < 3; ++style)
    {
        for (int stereoMode = 0; stereoMode < 3; ++stereoMode)
        {
            SCOPED_TRACE (testing::Message() << styles[style] << ", stereo mode " << stereoMode);
            auto p = makeProcessor ({{"style", (float)style}, {"stereoMode", (float)stereoMode}});
            const auto out = process (*p, in);
            EXPECT_LT (maxDifference (out.left, delayed (in.left, latency)), 1.0e-5f);
            EXPECT_LT (maxDifference (out.right, delayed (in.right, latency)), 1.0e-5f);
        }
    }
}

TEST (WispelAudioProcessor, LiveVoiceAloneIsUndelayedAndKeepsItsLevel)
{
    // Live adds no delay, so the output is compared with the input itself. For the two styles that
    // use the crossover only the energy is compared, from 100 ms on, past its start.
    const auto in = voice (1.0);
    for (int style = 0; style < 3; ++style)
    {
        SCOPED_TRACE (styles[style]);
        auto p = makeProcessor ({{"latencyMode", 1.0f}, {"style", (float)style}});
        EXPECT_EQ (p->getLatencySamples(), 0);
        const auto out = process (*p, in);
        if (style == 0)
        {
            // A shelf at 0 dB is the identity.
            EXPECT_LT (maxDifference (out.left, in.left), 1.0e-5f);
            EXPECT_LT (maxDifference (out.right, in.right), 1.0e-5f);
        }
        else
        {
            // The crossover sums to an all-pass: the level stays, the phase turns near the edges.
            EXPECT_NEAR (db (energy (out.left, 4800, in.size()) / energy (in.left, 4800, in.size())), 0.0, 0.05);
        }
    }
}

TEST (WispelAudioProcessor, EssesLoseTheRangeWhileTheVoiceStaysUntouched)
{
    constexpr double seconds = 3.0;
    const auto bursts = wispel::test::regularBursts (seconds);
    const auto in = voice (seconds, bursts);

    struct Case
    {
        int style;
        double minCutDb, maxCutDb;
    };
    // The bounds are the smallest and largest loss allowed in the ess band. An upper bound matters
    // as much as the lower one: cutting more than the range would be an error too.
    const Case cases[] = {{1, 5.0, 7.0}, {2, 1.5, 6.0}}; // Split takes the full 6 dB, Surgical a share
    for (const auto& c : cases)
    {
        SCOPED_TRACE (styles[c.style]);
        auto p = makeProcessor ({{"style", (float)c.style}});
        const auto out = process (*p, in);

        // Starts at the second burst because each round also looks at the gap between this burst
        // and the one before.
        for (size_t i = 1; i < bursts.size(); ++i)
        {
            SCOPED_TRACE (i);
            // The burst's core, past its 15 ms rise, as it comes out a latency later.
            const auto core = (size_t)((bursts[i].startSeconds + 0.018) * fs);
            // The output is read one latency later than the input, so both spectra cover the same
            // 2048 samples of audio, about 43 ms. The minus sign makes a loss a positive number.
            const auto cut = -db (bandEnergy (out.left, core + latency, 4700.0, 9800.0) /
                                  bandEnergy (in.left, core, 4700.0, 9800.0));
            EXPECT_GT (cut, c.minCutDb);
            EXPECT_LT (cut, c.maxCutDb);

            // The voice between two bursts, 100 ms after the first has ended.
            const auto from = (size_t)((bursts[i - 1].startSeconds + bursts[i - 1].lengthSeconds + 0.1) * fs);
            const auto to = (size_t)(bursts[i].startSeconds * fs);
            // The level alone would hide a change of phase or a small ripple, so the samples are
            // compared as well.
            EXPECT_NEAR (db (energy (out.left, from + latency, to + latency) / energy (in.left, from, to)), 0.0, 0.1);
            EXPECT_LT (maxDifference (slice (out.left, from + latency, to + latency), slice (in.left, from, to)),
                       1.0e-3f);
        }
    }
}

TEST (WispelAudioProcessor, OutputDoesNotDependOnTheHostBlockSize)
{
    const auto in = voiceWithEsses (2.0);
    // Between them the modes cover all three styles, both latency modes, a Mid/Side path and the
    // bypass, each of which could tie its work to the block instead of the hop.
    const Settings modes[] = {{{"style", 2.0f}},
                              {{"style", 1.0f}},
                              {{"style", 0.0f}, {"stereoMode", 1.0f}},
                              {{"latencyMode", 1.0f}, {"style", 1.0f}},
                              {{"latencyMode", 1.0f}, {"style", 0.0f}},
                              {{"bypass", 1.0f}}};
    for (const auto& settings : modes)
    {
        SCOPED_TRACE (testing::Message() << settings[0].first << " " << settings.back().first << " "
                                         << settings.back().second);
        auto reference = makeProcessor (settings);
        const auto expected = process (*reference, in, 512);
        // Without events each mode would pass the voice through, and equal outputs would prove
        // little.
        ASSERT_GT (reference->engine.detector.eventCount, 2); // the esses were cut
        // 47 is one short of a hop, so the block edges drift through each position within it. With
        // 1 the processor has to gather a hop over 48 calls.
        for (const auto blockSize : {47, 1})
        {
            SCOPED_TRACE (blockSize);
            auto p = makeProcessor (settings);
            const auto out = process (*p, in, blockSize);
            EXPECT_LT (maxDifference (out.left, expected.left), 1.0e-4f);
            EXPECT_LT (maxDifference (out.right, expected.right), 1.0e-4f);
        }
    }
}

TEST (WispelAudioProcessor, OutputAfterAPathSwitchDoesNotDependOnTheHostBlockSize)
{
    // A host cuts its blocks where automation moves, so every change reaches the processor at the
    // same sample; the fades, resets and transforms must start there too, not at a block's start.
    struct Change
    {
        int sample;
        const char* id;
        float value;
    };
    struct Case
    {
        const char* name;
        Settings settings;
        std::vector<Change> changes;
    };
    // 24000 is 500 whole hops, so the single changes fall on the hop grid. Those in the last case
    // fall off it: 14401 is 300 hops and 1 sample, 62011 is 1291 hops and 43.
    const Case cases[] = {
        {"Precise to Live", {}, {{24000, "latencyMode", 1.0f}}},
        {"Live to Precise", {{"latencyMode", 1.0f}}, {{24000, "latencyMode", 0.0f}}},
        {"Live Surgical to Smooth", {{"latencyMode", 1.0f}}, {{24000, "style", 0.0f}}},
        {"Live Smooth to Split", {{"latencyMode", 1.0f}, {"style", 0.0f}}, {{24000, "style", 1.0f}}},
        {"Stereo to Mid Focus", {}, {{24000, "stereoMode", 1.0f}}},
        {"Live Mid Focus to Sides", {{"latencyMode", 1.0f}, {"stereoMode", 1.0f}}, {{24000, "stereoMode", 2.0f}}},
        {"listen Band", {}, {{24000, "listen", 1.0f}}},
        {"bypass", {}, {{24000, "bypass", 1.0f}}},
        {"several",
         {},
         {{14401, "latencyMode", 1.0f},
          {28817, "latencyMode", 0.0f},
          {43203, "stereoMode", 2.0f},
          {57619, "latencyMode", 1.0f},
          {62011, "style", 0.0f}}},
    };

    const auto in = voiceWithEsses (1.5);
    // Blocks of blockSize, or of random sizes up to 512 when it is 0, cut where a change falls.
    const auto run = [&] (const Case& c, int blockSize)
    {
        // Each run gets its own processor and the same random seed, so the runs differ in nothing
        // but where the blocks are cut.
        auto p = makeProcessor (c.settings);
        juce::Random random (7);
        juce::MidiBuffer midi;
        Stereo out = in;
        auto next = c.changes.begin();
        for (int pos = 0; pos < (int)in.size();)
        {
            // next only moves forward, so the changes must be sorted by sample. Those due at pos
            // are applied before the block that starts there.
            for (; next != c.changes.end() && next->sample == pos; ++next)
                setParameter (*p, next->id, next->value);
            // n cannot become 0, since the loop above has used up the changes at pos. With blocks
            // of 7 the one that starts at 23996 is cut to 4 samples and the change lands at 24000.
            auto n = std::min (blockSize > 0 ? blockSize : 1 + random.nextInt (512), (int)in.size() - pos);
            if (next != c.changes.end())
                n = std::min (n, next->sample - pos);
            float* channels[] = {out.left.data() + pos, out.right.data() + pos};
            juce::AudioBuffer<float> buffer (channels, 2, n);
            p->processBlock (buffer, midi);
            pos += n;
        }
        EXPECT_GT (p->engine.detector.eventCount, 2); // the esses were cut
        return out;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Blocks of one sample are the reference: there a change cannot fall inside a block, and
        // no work can be put off to a later sample of the same block.
        const auto expected = run (c, 1);
        float largest = 0.0f;
        for (const auto blockSize : {7, 192, 0})
        {
            SCOPED_TRACE (blockSize);
            const auto out = run (c, blockSize);
            largest = std::max (
                {largest, maxDifference (out.left, expected.left), maxDifference (out.right, expected.right)});
        }
        // The figure goes into the test report even on success, which shows how close a case is to
        // the limit.
        RecordProperty (c.name, juce::String (largest).toStdString());
        EXPECT_LE (largest, 1.0e-6f);
    }
}

TEST (WispelAudioProcessor, PreciseMaskGetsBackToOnesAfterTheEssesWithoutAStep)
{
    // Ones again, the frames skip the transforms; the release must get there in float, and the
    // last step there must not show in the output. The longest release stalls furthest from 1.
    constexpr double essSeconds = 3.0;
    // Ten seconds of voice without esses follow, long enough for a mask that stalls just below 1
    // to be noticed.
    const auto in = voice (essSeconds + 10.0, wispel::test::regularBursts (essSeconds));
    const auto input = delayed (in.left, latency);
    const Settings cases[] = {{{"style", 2.0f}}, {{"style", 1.0f}, {"speed", -100.0f}}, {{"style", 0.0f}}};
    for (const auto& settings : cases)
    {
        SCOPED_TRACE (testing::Message() << styles[(int)settings[0].second]
                                         << (settings.size() > 1 ? ", slowest" : ""));
        // One hop per block, so the mask is looked at after each hop. The names in the trace read
        // the style from settings[0], which therefore has to come first in each case.
        auto p = makeProcessor (settings, hopSize);
        juce::MidiBuffer midi;
        Stereo out = in;
        // The end of the block in which the mask last became ones.
        std::optional<size_t> ones;
        // Blocks are not shortened here, so the signal must be a whole number of hops: 13 s is
        // 624000 samples, or 13000 hops of 48.
        for (size_t pos = 0; pos < in.size(); pos += hopSize)
        {
            float* channels[] = {out.left.data() + pos, out.right.data() + pos};
            juce::AudioBuffer<float> buffer (channels, 2, hopSize);
            p->processBlock (buffer, midi);
            // A mask that leaves ones again clears the mark, and later blocks at ones do not move
            // it. What remains is the end of the first block of the last unbroken run.
            if (!p->engine.maskIsOnes())
                ones.reset();
            else if (!ones)
                ones = pos + hopSize;
        }
        ASSERT_GT (p->engine.detector.eventCount, 5);
        ASSERT_TRUE (ones.has_value());
        // ones belongs to the last return, so this says that even the slowest release is done
        // before the stretch with the esses is over.
        EXPECT_LT (*ones, (size_t)(essSeconds * fs));
        // From the frames before the mask reached ones to the end: the delayed input.
        EXPECT_LE (maxDifference (slice (out.left, *ones - 2 * hopSize, in.size()),
                                  slice (input, *ones - 2 * hopSize, in.size())),
                   1.0e-6f);
    }
}

TEST (WispelAudioProcessor, ListenModesIsolateTheBandTheVoiceOrWhatWasRemoved)
{
    const auto in = voiceWithEsses (2.0);
    auto normal = makeProcessor();
    const auto processed = process (*normal, in);

    // Removed is exactly what the processed path took from the delayed input.
    auto removed = makeProcessor ({{"listen", 3.0f}});
    const auto taken = process (*removed, in);
    std::vector<float> sum (in.size());
    // Removed carries the sign with which it was taken out, so adding it to the processed output
    // gives the input back.
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = processed.left[i] + taken.left[i];
    EXPECT_LT (maxDifference (sum, delayed (in.left, latency)), 1.0e-5f);
    // A silent Removed would also pass the sum if nothing were cut. At least a thousandth of the
    // input's energy, -30 dB, rules that out.
    EXPECT_GT (energy (taken.left, 0, in.size()), 1.0e-3 * energy (in.left, 0, in.size()));

    // Band keeps the ess band and drops the voice; Voice does the opposite. Neither follows the
    // bypass or the output trim.
    const auto burst = (size_t)(0.618 * fs) + latency;
    // Both positions are in output time, hence the latency. The gap runs from 0.4 to 0.5 s of the
    // input; the burst is read over the 2048 samples that bandEnergy takes.
    const auto gap = (size_t)(0.4 * fs) + latency;
    const auto inBurst = [&] (const Stereo& s) { return bandEnergy (s.left, burst, 6000.0, 8000.0); };
    const auto inGap = [&] (const Stereo& s) { return energy (s.left, gap, gap + 4800); };
    const auto input = delayed (in.left, latency);
    // Only the left side is measured below, so the right one is filled with the same signal.
    const Stereo aligned{input, input};

    // The two outputs must be equal bit for bit: 6 dB of trim or the bypass has no part in what
    // these modes play.
    for (const auto mode : {1.0f, 2.0f})
    {
        auto plain = makeProcessor ({{"listen", mode}});
        auto trimmedAndBypassed = makeProcessor ({{"listen", mode}, {"bypass", 1.0f}, {"output", 6.0f}});
        EXPECT_EQ (maxDifference (process (*plain, in).left, process (*trimmedAndBypassed, in).left), 0.0f) << mode;
    }
    auto band = makeProcessor ({{"listen", 1.0f}});
    const auto bandOut = process (*band, in);
    auto voiceOnly = makeProcessor ({{"listen", 2.0f}});
    const auto voiceOut = process (*voiceOnly, in);

    EXPECT_NEAR (db (inBurst (bandOut) / inBurst (aligned)), 0.0, 5.0); // the crossover's gentle skirts
    // The figures above compare each mode with the input; this one and the last compare the two
    // modes with each other, which shows that they separate the band from the voice instead of
    // both passing it.
    EXPECT_GT (db (inBurst (bandOut) / inBurst (voiceOut)), 6.0);
    EXPECT_NEAR (db (inGap (voiceOut) / inGap (aligned)), 0.0, 0.5);
    EXPECT_GT (db (inGap (voiceOut) / inGap (bandOut)), 30.0);
}

TEST (WispelAudioProcessor, ListenFiltersStayStableWhenTheBandReachesNyquist)
{
    // At 32 kHz a band edge of 20 kHz lies above Nyquist, where the filter design turns unstable.
    constexpr double rate = 32000.0;
    // makeProcessor prepares at 48 kHz, so the instance is built by hand. The parameters go in
    // before prepareToPlay, which then meets the high band edge together with the low rate.
    for (const auto mode : {1.0f, 2.0f})
    {
        WispelAudioProcessor p;
        setParameter (p, "listen", mode);
        setParameter (p, "bandHi", 20000.0f);
        p.prepareToPlay (rate, 512);
        // The voice is made for 48 kHz and plays lower at 32 kHz. That does no harm, since only
        // the peak of the output is judged.
        auto in = voiceWithEsses (1.0);
        const auto out = process (p, in);
        float peak = 0.0f;
        // One sample that is not finite sets the peak to infinity, and no later sample brings it
        // down again.
        for (const auto x : out.left)
            peak = std::isfinite (x) ? std::max (peak, std::abs (x)) : INFINITY;
        EXPECT_LT (peak, 2.0f) << mode;
    }
}

TEST (WispelAudioProcessor, BypassKeepsTheLatencyAndMatchesTheProcessedLevel)
{
    const auto in = voiceWithEsses (3.0);
    auto normal = makeProcessor();
    const auto processed = process (*normal, in);

    // Bypassed before prepare: no fade from the wet path, the delayed input from the first sample.
    auto bypassed = makeProcessor ({{"bypass", 1.0f}});
    const auto out = process (*bypassed, in);
    EXPECT_LT (maxDifference (slice (out.left, 0, 4800), slice (delayed (in.left, latency), 0, 4800)), 0.02f);

    // Later the dry path carries the processed level, within the match's 0.7 to 1.4.
    const auto from = (size_t)(1.0 * fs), to = in.size();
    // Both levels are taken against the same input, shifted by the latency so that the stretches
    // hold the same audio.
    const auto dryDb = db (energy (out.left, from, to) / energy (in.left, from - latency, to - latency));
    const auto wetDb = db (energy (processed.left, from, to) / energy (in.left, from - latency, to - latency));
    // The esses cost the processed signal some energy. A dry path without the match would sit at 0
    // dB and fail here.
    EXPECT_LT (dryDb, -0.05);
    EXPECT_NEAR (dryDb, wetDb, 0.3);
    // The limit is a gain on the amplitude, hence 20: 0.7 is -3.1 dB.
    EXPECT_GT (dryDb, 20.0 * std::log10 (0.7));
}

TEST (WispelAudioProcessor, AnImpulseComesOutOneReportedLatencyLateAtItsHeight)
{
    // A host compensates what is reported; every Precise path must be late by exactly that. A click
    // is an ess to the detector, so the range is 0 to keep every path whole.
    ASSERT_EQ (latency % 16, 0);
    // The sides differ in height and sign, so an exchange of the two shows up, and neither their
    // sum nor their difference is zero, so a Mid/Side path has signal in both parts.
    Stereo in{std::vector<float> (4800, 0.0f), std::vector<float> (4800, 0.0f)};
    in.left[1000] = 0.5f;
    in.right[1000] = -0.25f;
    for (int style = 0; style < 3; ++style)
        for (int stereoMode = 0; stereoMode < 3; ++stereoMode)
            for (const auto bypass : {0.0f, 1.0f})
            {
                SCOPED_TRACE (testing::Message()
                              << styles[style] << ", stereo mode " << stereoMode << ", bypass " << bypass);
                // 3 styles, 3 stereo modes and bypass on or off make 18 paths, each compared with
                // the same delayed impulse.
                auto p = makeProcessor (
                    {{"range", 0.0f}, {"style", (float)style}, {"stereoMode", (float)stereoMode}, {"bypass", bypass}},
                    256);
                EXPECT_EQ (p->getLatencySamples(), latency);
                const auto out = process (*p, in, 256);
                EXPECT_LT (maxDifference (out.left, delayed (in.left, latency)), 1.0e-5f);
                EXPECT_LT (maxDifference (out.right, delayed (in.right, latency)), 1.0e-5f);
            }
}

TEST (WispelAudioProcessor, AfterASwitchEitherWayTheOutputLinesUpWithTheReportedLatency)
{
    // Clicks every 100 ms through Smooth, whose Live shelf is the identity at rest: once a switch's
    // fade has ended, each click comes out at the latency the processor then reports.
    constexpr int spacing = 4800;
    Stereo in{std::vector<float> (24 * spacing, 0.0f), std::vector<float> (24 * spacing, 0.0f)};
    // Each block of 4800 carries one click at its sample 100. The two halves cut at 12 * spacing
    // therefore both begin with a click 100 samples in.
    for (size_t i = 100; i < in.size(); i += spacing)
        in.left[i] = in.right[i] = 0.5f;

    for (const auto startLive : {false, true})
    {
        SCOPED_TRACE (startLive ? "Live to Precise" : "Precise to Live");
        auto p = makeProcessor ({{"range", 0.0f}, {"style", 0.0f}, {"latencyMode", startLive ? 1.0f : 0.0f}}, spacing);
        const Stereo first{slice (in.left, 0, 12 * spacing), slice (in.right, 0, 12 * spacing)};
        const Stereo second{slice (in.left, 12 * spacing, in.size()), slice (in.right, 12 * spacing, in.size())};
        // The output is dropped; this run only brings the processor to a settled state before the
        // switch.
        process (*p, first, spacing);
        setParameter (*p, "latencyMode", startLive ? 0.0f : 1.0f);
        // The latency is reported on the message thread, so the loop has to run for the new value
        // to appear. It waits at most 50 times 10 ms and goes on as soon as the value is there.
        for (int i = 0; i < 50 && p->getLatencySamples() != (startLive ? latency : 0); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        const auto reported = p->getLatencySamples();
        EXPECT_EQ (reported, startLive ? latency : 0);

        const auto out = process (*p, second, spacing);
        // 0 means that no fade is running. If one were, the clicks below would be compared at the
        // wrong height.
        EXPECT_EQ (p->engine.fadeState, 0);
        // The first click after the switch meets the fade; from the second on each is whole.
        EXPECT_LT (maxDifference (slice (out.left, spacing, out.size()),
                                  slice (delayed (second.left, reported), spacing, out.size())),
                   1.0e-5f);
    }
}

TEST (WispelAudioProcessor, APathSwitchFadesOverFiveMillisecondsWithoutAStep)
{
    const auto in = voiceWithEsses (1.0);
    // Blocks of one hop, so that the gain read after each block is the gain at the end of a hop.
    auto p = makeProcessor ({}, 48);
    juce::MidiBuffer midi;
    Stereo out = in;
    std::vector<float> fadeAtHop;
    // 24000 is a multiple of 48. The loop compares pos for equality, so a switch time off that
    // grid would not be applied.
    const auto switchAt = (size_t)(0.5 * fs);
    for (size_t pos = 0; pos < in.size(); pos += 48)
    {
        if (pos == switchAt)
            setParameter (*p, "latencyMode", 1.0f);
        float* channels[] = {out.left.data() + pos, out.right.data() + pos};
        juce::AudioBuffer<float> buffer (channels, 2, 48);
        p->processBlock (buffer, midi);
        // Twelve hops cover the ten of the fade and two more, which show that the gain stays at 1
        // once it is there.
        if (pos >= switchAt && fadeAtHop.size() < 12)
            fadeAtHop.push_back (p->engine.fadeGain);
    }

    // 5 ms is five hops down and five up.
    const float expected[] = {0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f, 1.0f};
    // The fade takes 240 samples each way, 1 / 240 per sample, so 48 samples move the gain by 0.2.
    for (size_t i = 0; i < fadeAtHop.size(); ++i)
        EXPECT_NEAR (fadeAtHop[i], expected[i], 0.005f) << i; // float steps may take one sample more
    EXPECT_TRUE (p->engine.liveInUse);

    float inputStep = 0.0f, outputStep = 0.0f;
    // The window runs from 10 ms before the switch to 20 ms after it. A jump between two paths
    // would be a larger step than the steepest one in the voice itself.
    for (size_t i = switchAt - 480; i < switchAt + 960; ++i)
    {
        inputStep = std::max (inputStep, std::abs (in.left[i] - in.left[i - 1]));
        outputStep = std::max (outputStep, std::abs (out.left[i] - out.left[i - 1]));
    }
    // The 0.1 percent is room for rounding.
    EXPECT_LE (outputStep, 1.001f * inputStep);
}

TEST (WispelAudioProcessor, AStyleChangeFadesOnlyInLiveBetweenSmoothAndTheOthers)
{
    // In Precise a style changes the mask alone; in Live Split and Surgical share the crossover,
    // and only a change to or from the Smooth shelf switches the path with a fade.
    struct Case
    {
        bool live;
        int from, to;
        bool fades;
    };
    const Case cases[] = {{false, 0, 1, false}, {false, 1, 2, false}, {false, 2, 0, false}, {true, 1, 2, false},
                          {true, 2, 1, false},  {true, 0, 1, true},   {true, 2, 0, true}};
    const auto in = voiceWithEsses (0.3);
    // One hop is enough to start a fade but far too short to end it, so fadeState can still be
    // seen afterwards.
    const Stereo hop{slice (in.left, 0, 48), slice (in.right, 0, 48)};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.live ? "Live " : "Precise ") << styles[c.from] << " to "
                                         << styles[c.to]);
        auto p = makeProcessor ({{"latencyMode", c.live ? 1.0f : 0.0f}, {"style", (float)c.from}});
        process (*p, in);
        setParameter (*p, "style", (float)c.to);
        // The parameter has changed between two calls; this block is the first in which the
        // processor can act on it.
        process (*p, hop);
        EXPECT_EQ (p->engine.fadeState != 0, c.fades);
        // While the fade goes down the old path is still heard, so styleInUse keeps the old style.
        // Without a fade it changes within the same hop.
        EXPECT_EQ (p->engine.styleInUse, c.fades ? c.from : c.to);
        EXPECT_EQ (p->engine.settings.style, c.to); // the mask follows at once
    }
}

TEST (WispelAudioProcessor, DryPathIsCurrentRightAfterASwitchBackToPrecise)
{
    // Listen Band plays the dry path alone: after Live and back it must be the delayed input, as in
    // an instance that never left Precise, not audio from before the Live stretch.
    const auto in = voiceWithEsses (1.5);
    auto reference = makeProcessor ({{"listen", 1.0f}}, 48);
    auto p = makeProcessor ({{"listen", 1.0f}}, 48);
    const auto expected = process (*reference, in, 48);

    juce::MidiBuffer midi;
    Stereo out = in;
    // Stays 0 if the return is not seen, and the ASSERT after the loop then stops the test before
    // the value is used as a position.
    size_t backInPrecise = 0;
    for (size_t pos = 0; pos < in.size(); pos += 48)
    {
        // 14400 and 38400 are multiples of 48, as the comparison for equality needs. In between
        // lie 0.5 s of Live, long enough for stale dry audio to differ clearly from the right one.
        if (pos == (size_t)(0.3 * fs))
            setParameter (*p, "latencyMode", 1.0f);
        if (pos == (size_t)(0.8 * fs))
            setParameter (*p, "latencyMode", 0.0f);
        // The path changes at the bottom of the fade, some blocks after the parameter, so the
        // moment is found by comparing the flag before and after the block.
        const auto wasLive = p->engine.liveInUse;
        float* channels[] = {out.left.data() + pos, out.right.data() + pos};
        juce::AudioBuffer<float> buffer (channels, 2, 48);
        p->processBlock (buffer, midi);
        if (wasLive && !p->engine.liveInUse)
            backInPrecise = pos + 48; // the next block uses the delayed dry path
    }
    ASSERT_GT (backInPrecise, (size_t)(0.8 * fs));

    // Past the fade-in, which waits for the transforms to fill; the listen filters settle within a
    // millisecond of the jump in the dry path.
    const auto from = backInPrecise + latency + 240 + 96;
    // The start adds one latency for the transforms, 240 samples for the fade-in and 96, or 2 ms,
    // for the filters. The 10 ms compared from there are close enough to the switch to show old
    // audio.
    EXPECT_LT (maxDifference (slice (out.left, from, from + 480), slice (expected.left, from, from + 480)), 1.0e-3f);
}

TEST (WispelAudioProcessor, UnprocessedSideIsCurrentRightAfterASwitchBackToPrecise)
{
    // Mid Focus on a pure side signal: the rendered mid is silent, so the output is the delayed
    // side times the fade, and never side audio from before the Live stretch.
    auto in = voiceWithEsses (1.2);
    // Opposite sides cancel in the mid, so what is heard comes through the unprocessed side alone.
    for (size_t i = 0; i < in.size(); ++i)
        in.right[i] = -in.left[i];
    // Blocks of one sample in both instances, so that fadeGain can be read for each output sample.
    auto reference = makeProcessor ({{"stereoMode", 1.0f}}, 1);
    const auto expected = process (*reference, in, 1);

    auto p = makeProcessor ({{"stereoMode", 1.0f}}, 1);
    juce::MidiBuffer midi;
    Stereo out = in;
    int checked = 0;
    bool wasLive = false;
    for (size_t pos = 0; pos < in.size(); ++pos)
    {
        if (pos == (size_t)(0.3 * fs))
            setParameter (*p, "latencyMode", 1.0f);
        if (pos == (size_t)(0.8 * fs))
            setParameter (*p, "latencyMode", 0.0f);
        float* channels[] = {out.left.data() + pos, out.right.data() + pos};
        juce::AudioBuffer<float> buffer (channels, 2, 1);
        p->processBlock (buffer, midi);
        // Stays true after the first Live sample. The check below then applies to the return to
        // Precise and not to the fade into Live.
        wasLive = wasLive || p->engine.liveInUse;
        if (wasLive && !p->engine.liveInUse && p->engine.fadeState == 2)
        {
            // The gain is shaped by g * g * (3 - 2 * g) before it reaches the audio: 0.5 stays
            // 0.5, while 0.2 becomes 0.104. Float steps may leave fadeGain slightly below 0, hence
            // the limit.
            const auto g = std::max (0.0f, p->engine.fadeGain); // held at 0 while the transforms fill
            ASSERT_NEAR (out.left[pos], expected.left[pos] * g * g * (3.0f - 2.0f * g), 1.0e-5f) << pos;
            ++checked;
        }
    }
    // A fade-in alone is 240 samples, so fewer than 200 would mean that the condition above hardly
    // applied.
    EXPECT_GT (checked, 200);
}

TEST (WispelAudioProcessor, MonoInputFeedsBothOutputsAndLongBlocksArriveWhole)
{
    auto p = std::make_unique<WispelAudioProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p->setBusesLayout (layout));
    // The block below is a hundred times longer than the 1000 samples announced here, so the
    // processor has to cut it itself.
    p->prepareToPlay (fs, 1000); // 65536-sample pieces

    const auto in = voiceWithEsses (100000.0 / fs);
    juce::AudioBuffer<float> buffer (2, (int)in.size());
    buffer.copyFrom (0, 0, in.left.data(), (int)in.size());
    // With a mono input only channel 0 carries audio. Channel 1 is cleared so that whatever it
    // holds afterwards was written by the processor.
    buffer.clear (1, 0, (int)in.size());
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);

    // Equality is exact: the second output has to be a copy of the first, not a second
    // calculation.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;
    EXPECT_GT (p->engine.detector.eventCount, 0); // the detector saw the input itself

    WispelAudioProcessor::CaptureRing::Snapshot captured;
    ASSERT_TRUE (p->captureRing.read (captured));
    // The ring must hold the whole block. Pieces that were lost or written twice would change the
    // length or the comparison after it.
    ASSERT_EQ (captured.samples.size(), in.size());
    const auto aligned = delayed (in.left, latency);
    EXPECT_LT (maxDifference (captured.samples, aligned), 1.0e-7f);
    // Nobody reads the tap here, so it has filled up and stays at one below its capacity, however
    // much more arrives.
    EXPECT_EQ (p->dryTap.getNumReady(), WispelAudioProcessor::DisplayTap::capacity - 1);
    EXPECT_NEAR (p->meters.playSeconds.load(), 100000.0 / fs, 1.0e-9);
}

TEST (WispelAudioProcessor, AttackAndReleaseFollowSpeedTrimsAndLegacyLimits)
{
    struct Case
    {
        float speed, attackTrim, releaseTrim;
        bool legacy;
        double attackMs, releaseMs;
    };
    // The base is 0.8 ms attack and 10 ms release. 50 less speed doubles both, 50 more halves
    // them; 50 more trim doubles its own time. So speed -50 with attack trim 50 gives 0.8 * 2 * 2
    // = 3.2 ms. Legacy timing holds the attack to at most 2 ms and the release to 4 to 30 ms: 2.5
    // becomes 4, 40 becomes 30.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, false, 0.8, 10.0},   {-50.0f, 50.0f, 0.0f, false, 3.2, 20.0},
        {-50.0f, 50.0f, 0.0f, true, 2.0, 20.0}, {50.0f, -50.0f, -50.0f, false, 0.2, 2.5},
        {50.0f, 0.0f, -50.0f, true, 0.4, 4.0},  {-50.0f, 0.0f, 50.0f, false, 1.6, 40.0},
        {-50.0f, 0.0f, 50.0f, true, 1.6, 30.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.speed << " " << c.attackTrim << " " << c.releaseTrim << " " << c.legacy);
        auto p = makeProcessor ({{"speed", c.speed}, {"attackTrim", c.attackTrim}, {"releaseTrim", c.releaseTrim}});
        // Set after prepareToPlay on purpose: the flag must reach the engine with the next block,
        // without a new prepare.
        p->legacyTiming = c.legacy;
        process (*p, voice (0.01));
        // The coefficient is for one hop of 1 ms, so the time in ms goes straight into the
        // exponent: 0.8 ms gives exp (-1.25) = 0.287.
        EXPECT_NEAR (p->engine.attackCoef, std::exp (-1.0 / c.attackMs), 1.0e-5);
        EXPECT_NEAR (p->engine.releaseCoef, std::exp (-1.0 / c.releaseMs), 1.0e-5);
    }
}

TEST (WispelAudioProcessor, ProcessingAllocatesNothingAndTakesNoLock)
{
    const auto in = voiceWithEsses (1.0);
    const Settings modes[] = {{{"style", 0.0f}},
                              {{"style", 1.0f}, {"channelLink", 50.0f}},
                              {{"style", 2.0f}, {"listen", 3.0f}},
                              {{"stereoMode", 2.0f}, {"listen", 1.0f}},
                              {{"latencyMode", 1.0f}, {"style", 0.0f}, {"listen", 2.0f}},
                              {{"latencyMode", 1.0f}, {"stereoMode", 1.0f}, {"bypass", 1.0f}}};
    for (const auto& settings : modes)
    {
        auto p = makeProcessor (settings);
        Stereo out = in;
        juce::MidiBuffer midi;
        // Starts after the processor, the output and the MIDI buffer are built, since their
        // allocations are allowed. From here on each allocation on this thread counts against the
        // processor.
        wispel::test::RealtimeGuard guard;
        // Whole blocks only; the rest at the end is left out. One second gives 187 blocks of 256.
        for (size_t pos = 0; pos + 256 <= in.size(); pos += 256)
        {
            // The buffer is built on the guarded thread too, but it refers to existing memory, and
            // for two channels JUCE keeps the pointers inside the object, so it adds nothing to
            // the count.
            float* channels[] = {out.left.data() + pos, out.right.data() + pos};
            juce::AudioBuffer<float> buffer (channels, 2, 256);
            p->processBlock (buffer, midi);
        }
        // Finding an ess is part of the work under test: publishing an event could allocate where
        // the plain voice does not.
        EXPECT_GT (p->engine.detector.eventCount, 0);
        EXPECT_EQ (guard.allocations(), 0) << settings[0].first;
        EXPECT_EQ (guard.locks(), 0) << settings[0].first;
    }
}

//==============================================================================
namespace
{
// Counts the processor's change notices and remembers whether one of them announced more than the
// latency. Parameter changes come through the other callback, possibly on the automation thread,
// and are ignored.
struct LatencyWatcher : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Once false it stays false, so a single notice with another flag is still known after
        // many good ones. Such a flag can make a host reread parameters or mark its session as
        // changed.
        latencyOnly = latencyOnly && details.latencyChanged && !details.parameterInfoChanged &&
                      !details.programChanged && !details.nonParameterStateChanged;
        ++calls;
    }
    int calls = 0;
    bool latencyOnly = true;
};
} // namespace

TEST (WispelAudioProcessor, LatencyFollowsTheModeOnTheMessageThread)
{
    auto p = makeProcessor();
    EXPECT_EQ (p->getLatencySamples(), latency);
    LatencyWatcher watcher;
    p->addListener (&watcher);

    for (const auto& [mode, expected] : {std::pair{1.0f, 0}, std::pair{0.0f, latency}})
    {
        // Changed from another thread, as host automation may be; reported from the message thread.
        std::thread automation ([&, m = mode] { setParameter (*p, "latencyMode", m); });
        // The change is complete before the wait begins, so the loop below waits for the report
        // alone.
        automation.join();
        // This thread is the message thread, and nothing is delivered to it until the loop runs.
        // The wait ends after about half a second if the value does not come.
        for (int i = 0; i < 50 && p->getLatencySamples() != expected; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_EQ (p->getLatencySamples(), expected);
    }
    // At least one notice for each of the two switches.
    EXPECT_GE (watcher.calls, 2);
    EXPECT_TRUE (watcher.latencyOnly);
    // watcher is destroyed before p, which would otherwise keep a pointer to it.
    p->removeListener (&watcher);

    // prepareToPlay reports at once.
    setParameter (*p, "latencyMode", 1.0f);
    // No message loop runs between this call and the check, so a report that was merely posted
    // would come too late.
    p->prepareToPlay (fs, 512);
    EXPECT_EQ (p->getLatencySamples(), 0);
}

TEST (WispelAudioProcessor, ASecondPrepareRestartsTimeRateAndEventEpoch)
{
    auto p = makeProcessor();
    process (*p, voiceWithEsses (2.0));
    wispel::engine::EventTelemetry::Header before;
    ASSERT_TRUE (p->engine.telemetry.readHeader (before));
    // There must be an event 0, or the refusal to read it after the second prepare would say
    // nothing.
    ASSERT_GT (before.head, 0u);
    wispel::engine::PublishedEvent event;
    ASSERT_TRUE (p->engine.telemetry.read (before.epoch, 0, event));

    p->prepareToPlay (44100.0, 256);
    EXPECT_EQ (p->meters.playSeconds.load(), 0.0);
    EXPECT_EQ (p->displaySampleRate.load(), 44100.0);
    // The same index with the old epoch. A reader that still holds the old header must get a
    // refusal, not an event from the new run.
    EXPECT_FALSE (p->engine.telemetry.read (before.epoch, 0, event));
    WispelAudioProcessor::CaptureRing::Snapshot captured;
    ASSERT_TRUE (p->captureRing.read (captured));
    // The ring can be read straight away, but it is empty and already carries the new rate; old
    // samples must not appear under it.
    EXPECT_TRUE (captured.samples.empty());
    EXPECT_EQ (captured.sampleRate, 44100.0);
}

//==============================================================================
namespace
{
juce::MemoryBlock stateOf (WispelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Frames the text as JUCE would. Text that does not parse gives an empty block, which a restore
// ignores, so a typing error in a test shows up as a restore without effect.
juce::MemoryBlock blobOf (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    if (auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

void restore (WispelAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int)block.getSize());
}

// Null if the block is no valid container; callers that go on to use the result check it or rely
// on a blob that was just saved.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
}

const juce::Array<juce::AudioProcessorParameter*>& hostParameters (const juce::AudioProcessor& p)
{
    return p.getParameters();
}

// Every parameter off its default, at a value the parameter can hold exactly.
void moveEveryParameter (WispelAudioProcessor& p)
{
    // Works on the 0 to 1 scale and picks the side away from the default: a default of 0.5 or less
    // goes to 0.75, a higher one to 0.25. Converting to the real value and back lands on a step of
    // the parameter, so a saved and reloaded value can be compared for equality.
    for (auto* param : hostParameters (p))
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
        {
            const auto x = ranged->getDefaultValue() > 0.5f ? 0.25f : 0.75f;
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (x)));
        }
}
} // namespace

TEST (WispelAudioProcessor, StateRoundTripsIntoAFreshInstance)
{
    WispelAudioProcessor a;
    moveEveryParameter (a);
    tamsic::midi::Mapping mapping;
    mapping.parameter = "amount";
    mapping.cc = 7;
    mapping.channel = 3;
    mapping.min = 0.2f;
    mapping.highResolution = true;
    ASSERT_TRUE (a.midiLearn.setMapping (mapping));
    a.refCalDb = -3.25f;
    a.abLive = false;
    // The other slot starts as a copy of the live values. The extra property tells the two apart,
    // so a restore that filled the slot from the live parameters would fail.
    a.otherSlot = a.parameters.copyState();
    a.otherSlot.setProperty ("marker", 42, nullptr);
    // Index 0 is a real preset and easily mistaken for none, which is why the attribute is checked
    // below as the text 0.
    a.shownPreset.set (0, "My Voice");

    WispelAudioProcessor b;
    restore (b, stateOf (a));

    const auto& pa = hostParameters (a);
    const auto& pb = hostParameters (b);
    for (int i = 0; i < pa.size(); ++i)
        EXPECT_EQ (pb[i]->getValue(), pa[i]->getValue()) << pa[i]->getName (64);
    ASSERT_EQ (b.midiLearn.mappings().size(), 1u);
    EXPECT_EQ (b.midiLearn.mappings()[0], mapping);
    EXPECT_EQ (b.refCalDb.load(), -3.25f);
    EXPECT_FALSE (b.legacyTiming.load());
    EXPECT_FALSE (b.abLive.load());
    EXPECT_TRUE (b.otherSlot.isEquivalentTo (a.otherSlot));
    EXPECT_EQ (b.shownPreset.get().factoryIndex, 0);
    EXPECT_EQ (b.shownPreset.get().userName, "My Voice");
    // One restore announces the shown preset exactly once.
    EXPECT_EQ (b.shownPreset.generation.load(), 1);

    // And out again the same.
    EXPECT_EQ (stateOf (b), stateOf (a));
    // Taken from the restored instance, so these checks cover what b writes and not only what it
    // has read.
    const auto xml = xmlOf (stateOf (b));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "WISPEL");
    EXPECT_EQ (xml->getIntAttribute ("stateVersion"), 2);
    EXPECT_EQ (xml->getStringAttribute ("tmskShownPreset"), "0");
    EXPECT_EQ (xml->getFirstChildElement()->getTagName(), "PARAMETERS");
}

TEST (WispelAudioProcessor, StateAttributesAreReadByTheirRules)
{
    struct Case
    {
        const char* xml;
        bool legacy;
        float refCalDb;
        bool abLive;
        int shownIndex;
        const char* shownName;
    };
    // The rules in the table: no version, or one below 2, means legacy timing, and leading digits
    // count, so 3beta is 3. A refCalDb that is missing, not finite or beyond float gives 0. b in
    // either case means slot B, anything else slot A. A negative preset index becomes -1. The
    // root's name may be in lower case, an attribute's may not.
    const Case cases[] = {
        {"<WISPEL stateVersion=\"2\" refCalDb=\"1.5\" abLive=\"A\"/>", false, 1.5f, true, -1, ""},
        {"<WISPEL refCalDb=\"-2\" abLive=\"b\" tmskShownPreset=\"7\"/>", true, -2.0f, false, 7, ""},
        {"<wispel stateVersion=\"1\" abLive=\"x\" tmskShownPreset=\"-3\" tmskShownUserPreset=\"Air\"/>", true, 0.0f,
         true, -1, "Air"},
        {"<WISPEL stateVersion=\"3beta\" refCalDb=\"nan\"/>", false, 0.0f, true, -1, ""},
        {"<WISPEL stateversion=\"2\" refCalDb=\"inf\"/>", true, 0.0f, true, -1, ""},   // the name is exact
        {"<WISPEL stateVersion=\"2\" refCalDb=\"1e39\"/>", false, 0.0f, true, -1, ""}, // no float
        {"<WISPEL stateVersion=\"2\" refCalDb=\"-3e38\"/>", false, -3.0e38f, true, -1, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        WispelAudioProcessor p;
        // These fields start at values that no case expects, or that most do not, so a field the
        // restore leaves alone shows up. A missing attribute must reset its field rather than keep
        // the old value.
        p.refCalDb = 9.0f;
        p.abLive = false;
        // Must not raise the generation, which is expected to be 1 after the restore: it counts
        // the restore, not this call.
        p.shownPreset.set (3, "Old");
        p.otherSlot = p.parameters.copyState();
        restore (p, blobOf (c.xml));
        EXPECT_EQ (p.legacyTiming.load(), c.legacy);
        EXPECT_EQ (p.refCalDb.load(), c.refCalDb);
        EXPECT_EQ (p.abLive.load(), c.abLive);
        EXPECT_EQ (p.shownPreset.get().factoryIndex, c.shownIndex);
        EXPECT_EQ (p.shownPreset.get().userName, c.shownName);
        EXPECT_FALSE (p.otherSlot.isValid()); // no AB_OTHER clears the slot
        EXPECT_EQ (p.shownPreset.generation.load(), 1);

        // Legacy state is written back as such; a -1 index is left out.
        const auto xml = xmlOf (stateOf (p));
        // The version written depends on the timing in use and not on the number that was read:
        // 3beta comes back as 2.
        EXPECT_EQ (xml->getIntAttribute ("stateVersion"), c.legacy ? 1 : 2);
        EXPECT_EQ (xml->hasAttribute ("tmskShownPreset"), c.shownIndex >= 0);
    }
}

TEST (WispelAudioProcessor, TheOtherSlotsShownPresetTravelsOnItsElement)
{
    struct Case
    {
        std::optional<wispel::ShownPreset::Snapshot> record;
        const char* index; // as written on AB_OTHER, empty when left out
    };
    // A record without a preset is written as -1, while a missing record writes no attribute. On
    // the root the -1 is left out instead, so the two places must not share one rule.
    const Case cases[] = {{wispel::ShownPreset::Snapshot{9, {}}, "9"},
                          {wispel::ShownPreset::Snapshot{-1, "Mine"}, "-1"},
                          {wispel::ShownPreset::Snapshot{-1, {}}, "-1"}, // no preset, which is still a record
                          {std::nullopt, ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        WispelAudioProcessor a;
        a.otherSlot = a.parameters.copyState();
        a.otherShown = c.record;
        const auto xml = xmlOf (stateOf (a));
        ASSERT_NE (xml, nullptr);
        const auto* ab = xml->getChildByName ("AB_OTHER");
        ASSERT_NE (ab, nullptr);
        EXPECT_EQ (ab->getStringAttribute ("tmskShownPreset"), c.index);
        EXPECT_EQ (ab->getStringAttribute ("tmskShownUserPreset"), c.record ? c.record->userName : juce::String());

        WispelAudioProcessor b;
        // A stale record has to be replaced or, in the last case, cleared; keeping it would show
        // the wrong preset after a change of slot.
        b.otherShown = wispel::ShownPreset::Snapshot{4, "Stale"};
        restore (b, stateOf (a));
        ASSERT_EQ (b.otherShown.has_value(), c.record.has_value());
        if (c.record)
        {
            EXPECT_EQ (b.otherShown->factoryIndex, c.record->factoryIndex);
            EXPECT_EQ (b.otherShown->userName, c.record->userName);
        }
        // The record is not part of the slot's values.
        EXPECT_TRUE (b.otherSlot.isEquivalentTo (a.otherSlot));
        // The attribute belongs to the saved element alone. Left in the tree, it would make two
        // slots with equal values look different.
        EXPECT_FALSE (b.otherSlot.hasProperty ("tmskShownPreset"));
    }
}

TEST (WispelAudioProcessor, TheLiveSlotCanBeReadWhileARestoreChangesIt)
{
    // The editor reads which A/B slot is live without the state lock, while a host restore on
    // another thread writes it under the lock.
    WispelAudioProcessor p;
    // Neither blob has parameters, so the restores are short and the flag changes often.
    const auto slotA = blobOf ("<WISPEL abLive=\"A\"/>"), slotB = blobOf ("<WISPEL abLive=\"B\"/>");
    // A reader that has seen the slot change twice read it between two restores. The restores go
    // on until it has, so a loaded machine that runs the reader late still has them overlap.
    std::atomic<int> changesSeen{0}; // written by the reader, read by the host
    std::atomic<bool> done{false};
    std::thread host (
        [&]
        {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);
            // At least 100 pairs run. After that the loop goes on only while the reader has seen
            // fewer than two changes, and for no more than 10 s from the start, so a reader that
            // sees nothing fails the test instead of hanging it.
            for (int pair = 0; pair < 100 || (changesSeen < 2 && std::chrono::steady_clock::now() < giveUp); ++pair)
            {
                restore (p, slotB);
                restore (p, slotA);
            }
            done = true;
        });
    // Reads without a pause until the host is done. Changes that fall between two reads are
    // missed, so the count is a lower bound.
    for (auto last = p.abLive.load(); !done;)
    {
        if (const auto now = p.abLive.load(); now != last)
        {
            ++changesSeen;
            last = now;
        }
    }
    host.join();
    EXPECT_GE (changesSeen.load(), 2);
    // Each pair ends with slot A, so that is what must remain.
    EXPECT_TRUE (p.abLive.load());
}

TEST (WispelAudioProcessor, RejectedBlobsChangeNothing)
{
    WispelAudioProcessor source;
    moveEveryParameter (source);
    // A valid state with each parameter moved. If a damaged copy of it were accepted, even in
    // part, the saved state of the fresh instance would change.
    const auto good = stateOf (source);

    // Works on a copy, so one case does not damage the next. Bytes 0 to 3 are the magic, 4 to 7
    // the length, and the text starts at 8.
    const auto withBytes = [&] (std::function<void (juce::MemoryBlock&)> change)
    {
        auto block = good;
        change (block);
        return block;
    };
    const juce::MemoryBlock cases[] = {
        juce::MemoryBlock (good.getData(), 8),                                   // too short
        withBytes ([] (auto& b) { static_cast<char*> (b.getData())[0] = 'X'; }), // another magic
        withBytes ([] (auto& b) { b.copyFrom ("\0\0\0\0", 4, 4); }),             // length 0
        withBytes ([] (auto& b) { static_cast<char*> (b.getData())[8] = '#'; }), // no XML
        blobOf ("<OTHER stateVersion=\"2\" refCalDb=\"4\"/>"),                   // another root
        juce::MemoryBlock(),
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (i);
        WispelAudioProcessor p;
        p.refCalDb = 1.0f;
        // Taken after refCalDb is set, so a rejected blob that resets this value is noticed as
        // well.
        const auto before = stateOf (p);
        restore (p, cases[i]);
        EXPECT_EQ (stateOf (p), before);
        // Comparing states would not show an announcement without a change; the generation does.
        EXPECT_EQ (p.shownPreset.generation.load(), 0);
        EXPECT_FALSE (p.legacyTiming.load());
    }

    // A length field beyond the data reads what is there.
    WispelAudioProcessor p;
    // The largest positive length the field can hold. The reader has to limit it to the bytes that
    // follow, and the result is the full state, not a rejection.
    restore (p, withBytes ([] (auto& b) { b.copyFrom ("\xff\xff\xff\x7f", 4, 4); }));
    EXPECT_EQ (stateOf (p), good);
}

TEST (WispelAudioProcessor, RandomBytesAreIgnoredWithoutACrash)
{
    juce::Random random (11);
    WispelAudioProcessor p;
    // One instance takes all the blocks and is compared at the end, so a change made by any of
    // them remains visible unless a later one undoes it.
    const auto before = stateOf (p);
    for (int i = 0; i < 2000; ++i)
    {
        // Sizes run from 0 to 299, so empty blocks and blocks shorter than the header occur too.
        juce::MemoryBlock block ((size_t)random.nextInt (300));
        random.fillBitsRandomly (block.getData(), block.getSize());
        // Half the rounds get the right magic where there is room for a header; their length field
        // and text stay random.
        if (i % 2 == 0 && block.getSize() >= 8)
            block.copyFrom ("VC2!", 0, 4); // past the magic, into the parser
        restore (p, block);
    }
    EXPECT_EQ (stateOf (p), before);
}

TEST (WispelAudioProcessor, AStateWithoutParametersKeepsThemAndTheLegacyTimingReachesTheAudio)
{
    WispelAudioProcessor p;
    setParameter (p, "amount", 42.0f);
    setParameter (p, "speed", -50.0f);
    setParameter (p, "attackTrim", 50.0f);
    // The root has neither a version nor parameters of its own: the first makes the timing legacy,
    // the second leaves the values set above. The empty element in the other slot is still a valid
    // slot.
    restore (p, blobOf ("<WISPEL refCalDb=\"2\"><AB_OTHER><PARAMETERS/></AB_OTHER></WISPEL>"));
    EXPECT_NEAR (p.parameters.getRawParameterValue ("amount")->load(), 42.0f, 1.0e-4f);
    EXPECT_TRUE (p.otherSlot.hasType ("PARAMETERS"));
    EXPECT_TRUE (p.legacyTiming.load());

    p.prepareToPlay (fs, 512);
    process (p, voice (0.01));
    // Speed -50 and attack trim 50 each double the 0.8 ms base, which gives the 3.2 ms. The capped
    // coefficient is exp (-0.5) = 0.607; without the cap it would be 0.732.
    EXPECT_NEAR (p.engine.attackCoef, std::exp (-1.0 / 2.0), 1.0e-5); // 3.2 ms capped at 2 ms
    // The restored value must reach the engine's settings with the first block, not just the
    // processor's field.
    EXPECT_EQ (p.engine.settings.refCalDb, 2.0f);
}
