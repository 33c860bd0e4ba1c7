/*
 * Checks the engine's rendering, mask shapes, event telemetry and real-time behaviour by driving
 * its internal state directly with synthetic noise, tones and voice. A block goes through the
 * detector first, its result becomes a gain reduction, that reduction feeds either the spectral
 * mask or the live filters, events are captured, and then the two channels are rendered in place.
 * Tests that prepare an engine do so before overriding coefficients, band or style. Masked runs
 * choose their style through the settings, while live runs set the in-use style and flag
 * themselves. Engines are built fresh inside the tests, so no state passes from one test to
 * another.
 */
#include "core/WispelEngine.h"
#include "tests/support/RealtimeGuard.h"
#include "tests/support/SignalChecks.h"
#include "tests/support/VoiceSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

using wispel::engine::WispelEngine;

namespace
{
constexpr int chunk = WispelEngine::chunkSize;

std::vector<float> noise (int count, unsigned seed)
{
    // A fixed seed makes the sequence repeatable, so two engines can be given the same noise and
    // their outputs compared sample by sample.
    std::mt19937 rng (seed);
    std::normal_distribution<float> dist (0.0f, 0.2f);
    std::vector<float> values ((size_t)count);
    for (auto& v : values)
        v = dist (rng);
    return values;
}

std::vector<float> sine (int count, double hz, double rate)
{
    std::vector<float> values ((size_t)count);
    // Phase starts at zero on each call, so two results join without a jump only if the first
    // holds whole periods. The peak is 0.5.
    for (int i = 0; i < count; ++i)
        values[(size_t)i] = (float)(0.5 * std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));
    return values;
}

// Callers pass a start index that skips the delay and filter settling at the head. It must be
// below the size: an equal index divides zero by zero and gives NaN.
double rms (const std::vector<float>& v, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < v.size(); ++i)
        sum += (double)v[i] * v[i];
    return std::sqrt (sum / (double)(v.size() - from));
}

// Masks follow their targets at once, so a test reads the shape it built.
void makeInstant (WispelEngine& engine)
{
    // A coefficient is the weight of the old mask value, so 0 replaces the mask with its target in
    // one update.
    engine.attackCoef = 0.0f;
    engine.releaseCoef = 0.0f;
}

// Reads the engine's own bin width, so an engine prepared at another rate must be prepared before
// this call. At 187.5 Hz per bin, 4500 Hz falls on bin 24. The Hz edges and the bin edges are set
// together because the tests use both the live filters and the mask.
void setBand (WispelEngine& engine, float loHz, float hiHz)
{
    engine.settings.bandLoHz = loHz;
    engine.settings.bandHiHz = hiHz;
    engine.settings.binHz = engine.binHz;
    std::tie (engine.settings.loBin, engine.settings.hiBin) =
        wispel::engine::DetectorChain::bandBins (loHz, hiHz, engine.binHz);
}

// The processor's chunk loop, reduced to the engine: the detector hears the left channel, the
// reduction is fixed or the detector's own, and both channels are rendered.
struct Render
{
    std::vector<float> left, right, removedLeft, removedRight;
};

// Both channels must have the same length, since the left one's size drives the loop for both. The
// vectors are taken by value because rendering overwrites them, which leaves the caller's input
// intact for comparison.
Render render (WispelEngine& engine, std::vector<float> left, std::vector<float> right, float fixedGr,
               bool followDetector = false)
{
    Render out{std::move (left), std::move (right), {}, {}};
    out.removedLeft.assign (out.left.size(), 0.0f);
    out.removedRight.assign (out.right.size(), 0.0f);
    for (size_t pos = 0; pos < out.left.size(); pos += chunk)
    {
        // The last call is shortened when the length is not a multiple of the chunk, so nothing
        // reads past the end.
        const auto k = (int)std::min ((size_t)chunk, out.left.size() - pos);
        // Has to run before the left channel is rendered, because rendering writes over the very
        // samples the detector listens to.
        engine.detector.processBlock (out.left.data() + pos, k);
        auto gr = fixedGr;
        if (followDetector)
        {
            const auto& f = engine.detector.lastFrame;
            // The cut never takes the band below the voice peak plus the floor setting. With a
            // band at -20 dB, a voice peak at -14 and a floor of -10, the headroom is 4 dB, so a
            // requested 8 dB becomes 4. The inner max keeps the upper limit from dropping under
            // the lower one.
            gr = juce::jlimit (0.0f, std::max (0.0f, f.reductionDb),
                               f.bandLevelDb - f.voicePeakDb - engine.settings.voiceFloorDb);
        }
        engine.gainReductionDb = gr;
        if (!engine.liveInUse)
            engine.updateMask (gr);
        else
            engine.advanceLiveReduction();
        engine.captureEvents();
        engine.renderPath (out.left.data() + pos, k, 0, out.removedLeft.data() + pos);
        engine.renderPath (out.right.data() + pos, k, 1, out.removedRight.data() + pos);
    }
    return out;
}

// A gain of 0 gives minus infinity, whose absolute value still fails an upper bound on deviation.
float db (float gain)
{
    return 20.0f * std::log10 (gain);
}
} // namespace

TEST (WispelEngine, PreciseAtNoReductionIsTheInputDelayedInEveryStyle)
{
    struct Case
    {
        int style;
        float link;
    };
    // The last two cases loosen the channel link, so the per-channel cut must also come to nothing
    // when no reduction is asked for.
    for (const auto c : {Case{0, 100}, Case{1, 100}, Case{2, 100}, Case{1, 0}, Case{2, 40}})
    {
        WispelEngine engine;
        engine.prepare (48000.0, 512, 2);
        engine.settings.style = c.style;
        engine.settings.channelLink = c.link;
        const auto left = noise (4800, 1), right = noise (4800, 2);
        const auto out = render (engine, left, right, 0.0f);

        // Earlier output samples have no matching input yet, as the delay is still filling.
        for (size_t i = WispelEngine::latency; i < left.size(); ++i)
        {
            ASSERT_NEAR (out.left[i], left[i - WispelEngine::latency], 1.0e-5f) << "style " << c.style;
            ASSERT_NEAR (out.right[i], right[i - WispelEngine::latency], 1.0e-5f) << "style " << c.style;
            ASSERT_EQ (out.removedLeft[i], 0.0f);
        }
    }
}

TEST (WispelEngine, LiveAtNoReductionHasFlatMagnitudeAtEveryRateEvenWithCutoffsAboveNyquist)
{
    // Band edges at or past fs/2 used to be handed to the filter designs as they were.
    struct Case
    {
        double rate;
        float loHz, hiHz;
    };
    // At 32000 Hz only the upper edge passes half the rate (20000 against 16000). At 8000 Hz both
    // do, since even 4500 lies above 4000. The 44100 and 22050 Hz rows keep both edges just
    // inside.
    const Case cases[] = {
        {48000, 4500, 10000}, {44100, 4500, 20000}, {32000, 4500, 20000},
        {22050, 4500, 10000}, {16000, 4500, 10000}, {8000, 4500, 10000},
    };
    constexpr int order = 13;
    constexpr int size = 1 << order;

    for (const auto& c : cases)
    {
        for (const auto style : {0, 1})
        {
            WispelEngine engine;
            engine.prepare (c.rate, 512, 2);
            setBand (engine, c.loHz, c.hiHz);
            engine.liveInUse = true;
            engine.styleInUse = style;

            std::vector<float> impulse ((size_t)size, 0.0f);
            impulse[0] = 1.0f;
            const auto out = render (engine, impulse, impulse, 0.0f);

            // The JUCE transform works in place and needs twice the FFT size, with the real input
            // in the first half.
            std::vector<float> spectrum (2 * (size_t)size, 0.0f);
            std::copy (out.left.begin(), out.left.end(), spectrum.begin());
            juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (spectrum.data());
            // The spectrum of an impulse response is the filter's gain, so flat means 0 dB in each
            // bin from DC to half the rate. Keeping the largest deviation yields one check per
            // case instead of thousands.
            float worstDb = 0.0f;
            for (int k = 0; k <= size / 2; ++k)
                worstDb = std::max (worstDb, std::abs (db (spectrum[(size_t)k])));
            EXPECT_LT (worstDb, 0.01f) << c.rate << " Hz, style " << style;

            // Zero delay: with no cut the shelf is the identity.
            if (style == WispelEngine::smooth)
            {
                for (int i = 0; i < 64; ++i)
                    ASSERT_NEAR (out.left[(size_t)i], impulse[(size_t)i], 1.0e-6f) << c.rate << " Hz";
            }
        }
    }
}

TEST (WispelEngine, LiveCutStaysOnTheBandWhenItsEdgesReachNyquist)
{
    // Band edges at or past fs/2 used to reach the filter designs as they were.
    struct Case
    {
        double rate;
        float loHz, hiHz;
        double inBandHz, belowHz;
    };
    // Each in-band tone lies between the low edge and half the rate, such as 6500 Hz between 4500
    // and 8000. An 8000 Hz rate has no row because its whole band would lie above 4000 Hz, leaving
    // no tone to measure.
    const Case cases[] = {
        {48000, 4500, 10000, 7000, 300},
        {32000, 4500, 20000, 9000, 300},
        {22050, 4500, 16000, 7500, 300},
        {16000, 4500, 10000, 6500, 300},
    };

    for (const auto& c : cases)
    {
        for (const auto style : {0, 1})
        {
            // Builds a new engine per tone so that no filter state carries over. It plays one
            // second and compares input and output over the second half, after the filters have
            // settled.
            const auto gainAt = [&] (double hz)
            {
                WispelEngine engine;
                engine.prepare (c.rate, 512, 2);
                makeInstant (engine);
                setBand (engine, c.loHz, c.hiHz);
                engine.liveInUse = true;
                engine.styleInUse = style;
                const auto tone = sine ((int)c.rate, hz, c.rate);
                const auto out = render (engine, tone, tone, 12.0f);
                return db ((float)(rms (out.left, tone.size() / 2) / rms (tone, tone.size() / 2)));
            };
            const auto inBand = gainAt (c.inBandHz);
            const auto below = gainAt (c.belowHz);
            // Half of the commanded 12 dB is enough here, which leaves room for the filter slopes
            // near the band edges.
            EXPECT_LT (inBand, -6.0f) << c.rate << " Hz, style " << style;
            EXPECT_NEAR (below, 0.0f, 0.5f) << c.rate << " Hz, style " << style;
        }
    }
}

TEST (WispelEngine, LiveCrossoverRemovedSignalIsUnitySumMinusInput)
{
    const auto input = noise (9600, 3);
    const auto run = [&] (float gr)
    {
        WispelEngine engine;
        engine.prepare (48000.0, 512, 2);
        makeInstant (engine);
        engine.liveInUse = true;
        engine.styleInUse = WispelEngine::split;
        return render (engine, input, input, gr);
    };
    const auto unity = run (0.0f);
    const auto cut = run (9.0f);

    for (size_t i = 0; i < input.size(); ++i)
    {
        // The removed signal must not depend on the cut: with 9 dB or none, it is the crossover's
        // recombined output at unity gain minus the input. The listening sum further down relies
        // on this.
        ASSERT_NEAR (cut.removedLeft[i], unity.left[i] - input[i], 1.0e-5f) << i;
        ASSERT_NEAR (unity.removedLeft[i], unity.left[i] - input[i], 1.0e-5f) << i;
    }

    // Listen Removed hears (1 - g) of the band: a tone inside it, hardly anything below it.
    const auto heard = [] (const std::vector<float>& tone, float gr)
    {
        WispelEngine engine;
        engine.prepare (48000.0, 512, 2);
        makeInstant (engine);
        engine.liveInUse = true;
        engine.styleInUse = WispelEngine::surgical;
        const auto out = render (engine, tone, tone, gr);
        std::vector<float> listen (tone.size());
        // Input plus removed signal is the unity sum, and subtracting the output leaves only what
        // the cut took away. At 9 dB the gain is about 0.355, so about 0.645 of the band is heard.
        for (size_t i = 0; i < tone.size(); ++i)
            listen[i] = tone[i] + out.removedLeft[i] - out.left[i];
        return rms (listen, 4800) / rms (tone, 4800);
    };
    // Relative to what a full cut (gain 0) lets through, so the crossover's own slopes cancel out.
    const auto inBand = sine (9600, 6700.0, 48000.0);
    // The 100 dB run has a gain of 0.00001, so it passes practically the whole band and serves as
    // the reference.
    EXPECT_NEAR (heard (inBand, 9.0f) / heard (inBand, 100.0f), 1.0 - std::pow (10.0, -9.0 / 20.0), 0.01);
    EXPECT_LT (heard (sine (9600, 200.0, 48000.0), 9.0f), 0.01);
}

TEST (WispelEngine, LiveShelfCornerGlidesAndLandsOnTheShelfOfACornerThatNeverMoved)
{
    // One shelf's corner moves from 2500 to 6000 Hz while a sine below both plays, the other's is
    // there all along. The glide and its end add no step to the sine; past a stretch of silence
    // that empties both shelves, their outputs are the same bit for bit.
    const auto samples = [] (double seconds) { return (int)(seconds * 48000.0); };
    struct Step
    {
        std::vector<float> input;
        float movedLoHz;
    };
    // Whole periods of the sine, which goes on from one step to the next.
    const Step steps[] = {{noise (samples (0.1), 1), 2500.0f},
                          {sine (samples (0.1), 500.0, 48000.0), 2500.0f},
                          {sine (samples (0.2), 500.0, 48000.0), 6000.0f},
                          {std::vector<float> ((size_t)samples (0.5)), 6000.0f},
                          {noise (samples (0.1), 3), 6000.0f}};

    WispelEngine moved, still;
    for (auto* engine : {&moved, &still})
    {
        engine->prepare (48000.0, 512, 2);
        engine->liveInUse = true;
        engine->styleInUse = WispelEngine::smooth;
        setBand (*engine, 6000.0f, 10000.0f);
    }
    std::vector<Render> movedOut, stillOut;
    for (const auto& step : steps)
    {
        // Only this engine's band changes, and its state carries on between steps. The corner
        // therefore moves while the sine is sounding, at the start of the third step.
        setBand (moved, step.movedLoHz, 10000.0f);
        movedOut.push_back (render (moved, step.input, step.input, 9.0f));
        stillOut.push_back (render (still, step.input, step.input, 9.0f));
    }
    // Shows that the two corners really give different sound, without which the later equality
    // would prove nothing.
    EXPECT_NE (movedOut[0].left, stillOut[0].left);
    // A 500 Hz sine with a peak of 0.5 moves at most about 0.033 per sample, so even a small click
    // from the moving corner would exceed the 1% allowance.
    EXPECT_LT (wispel::test::largestStep (movedOut[2].left), 1.01f * wispel::test::largestStep (stillOut[2].left));
    EXPECT_EQ (movedOut[4].left, stillOut[4].left);
    EXPECT_EQ (movedOut[4].right, stillOut[4].right);
}

TEST (WispelEngine, SplitCutsTheBandWithHalfCutEdges)
{
    struct Case
    {
        int lo, hi;
    };
    // The second band leaves only bin 0 below it as an edge bin. The third runs up to bin 128,
    // which is half the rate at 48 kHz, so it has a lower edge to check but no upper one.
    for (const auto c : {Case{24, 53}, Case{1, 10}, Case{100, 128}})
    {
        WispelEngine engine;
        makeInstant (engine);
        engine.settings.style = WispelEngine::split;
        engine.settings.loBin = c.lo;
        engine.settings.hiBin = c.hi;
        engine.updateMask (6.0f);

        const auto g = std::pow (10.0f, -6.0f / 20.0f);
        for (int k = 0; k < WispelEngine::numBins; ++k)
        {
            // The square root of a gain is half of its cut in dB: 6 dB is a gain of 0.501, and the
            // edge bins get 0.708, or 3 dB.
            const auto expected = (k >= c.lo && k <= c.hi)           ? g
                                  : (k == c.lo - 1 || k == c.hi + 1) ? std::sqrt (g)
                                                                     : 1.0f;
            ASSERT_NEAR (engine.smoothedMask[(size_t)k], expected, 1.0e-6f) << "bin " << k << " band " << c.lo;
        }
    }
}

TEST (WispelEngine, SmoothRisesOverOneOctaveFromTheLowEdge)
{
    WispelEngine engine;
    makeInstant (engine);
    engine.settings.style = WispelEngine::smooth;
    setBand (engine, 4500.0f, 10000.0f);
    ASSERT_EQ (engine.settings.loBin, 24);
    engine.updateMask (6.0f);

    for (int k = 0; k <= 24; ++k)
        EXPECT_FLOAT_EQ (engine.smoothedMask[(size_t)k], 1.0f) << k;
    // Bin 48 is twice bin 24, where the rise is complete. The check goes on past the band's high
    // edge, since this style keeps cutting up to the top.
    for (int k = 48; k < WispelEngine::numBins; ++k)
        EXPECT_NEAR (engine.smoothedMask[(size_t)k], 0.501f, 0.001f) << k;
    // Bin 34 is log2(34 / 24) = 0.50 octaves above the edge, so half of the 6 dB applies.
    EXPECT_NEAR (db (engine.smoothedMask[34]), -3.0f, 0.1f);
}

TEST (WispelEngine, SurgicalWeighsBinsAboveTheBandMedian)
{
    WispelEngine engine;
    makeInstant (engine);
    engine.settings.style = WispelEngine::surgical;
    engine.settings.loBin = 24;
    engine.settings.hiBin = 53;
    const auto cut = [] (float share) { return std::pow (10.0f, -6.0f * share / 20.0f); };

    // Flat band: a third of the cut everywhere, square-root edges.
    engine.detector.binPower.fill (1.0e-3f);
    engine.updateMask (6.0f);
    for (int k = 24; k <= 53; ++k)
        ASSERT_NEAR (engine.smoothedMask[(size_t)k], cut (0.33f), 1.0e-5f) << k;
    EXPECT_NEAR (engine.smoothedMask[23], std::sqrt (cut (0.33f)), 1.0e-5f);
    EXPECT_NEAR (engine.smoothedMask[54], std::sqrt (cut (0.33f)), 1.0e-5f);
    EXPECT_FLOAT_EQ (engine.smoothedMask[20], 1.0f);

    // One bin 12 dB up: its weight is 0.375 after the two smoothing passes, 0.25 beside it.
    engine.detector.binPower[40] = 1.0e-3f * std::pow (10.0f, 1.2f);
    engine.updateMask (6.0f);
    EXPECT_NEAR (engine.smoothedMask[40], cut (0.33f + 0.67f * 0.375f), 1.0e-5f);
    EXPECT_NEAR (engine.smoothedMask[41], cut (0.33f + 0.67f * 0.25f), 1.0e-5f);
    EXPECT_NEAR (engine.smoothedMask[43], cut (0.33f), 1.0e-5f);
}

TEST (WispelEngine, MaskSmoothingFallsWithAttackAndRisesWithRelease)
{
    WispelEngine engine;
    engine.settings.style = WispelEngine::split;
    engine.attackCoef = 0.25f;
    engine.releaseCoef = 0.75f;
    const auto g = std::pow (10.0f, -12.0f / 20.0f);

    // The mask starts at 1 and the target gain is 0.251, so the first update gives 0.25 + 0.75 *
    // 0.251 = 0.438. Going back up uses the release weight: 0.75 * 0.438 + 0.25 = 0.579.
    engine.updateMask (12.0f);
    EXPECT_NEAR (engine.smoothedMask[30], 0.25f + 0.75f * g, 1.0e-6f);
    const auto fallen = engine.smoothedMask[30];
    engine.updateMask (0.0f);
    EXPECT_NEAR (engine.smoothedMask[30], 0.75f * fallen + 0.25f, 1.0e-6f);
}

TEST (WispelEngine, UnlinkedChannelsTakeTheirOwnCutOnlyInStereoWithAStyleOtherThanSmooth)
{
    // A tone on bin 37, the cut commanded at 3 dB and the detector's band level far below both
    // channels, so an unlinked channel's own share adds the full 12 dB (limited by the range).
    struct Case
    {
        float link;
        int style, stereoMode;
        // Cuts add in dB, so they become powers of the shared gain. With 3 dB shared, 12 dB in
        // total is the fourth power and 9 dB the third.
        float power; // exponent on the shared mask gain
    };
    const Case cases[] = {
        {100, 1, 0, 1}, // linked
        {0, 1, 0, 4},   // 3 + 12 dB, capped at the 12 dB range
        {50, 1, 0, 3},  // 3 + 6 dB
        {0, 0, 0, 1},   // Smooth shares its mask
        {0, 1, 1, 1},   // Mid Focus shares its mask
        {0, 2, 2, 1},   // so does Sides
    };
    const auto tone = sine (9600, 37 * 187.5, 48000.0);

    for (const auto& c : cases)
    {
        WispelEngine engine;
        engine.prepare (48000.0, 512, 2);
        makeInstant (engine);
        engine.settings.channelLink = c.link;
        engine.settings.style = c.style;
        engine.settings.stereoMode = c.stereoMode;
        engine.settings.rangeDb = 12.0f;
        engine.detector.binPower.fill (1.0e-3f); // a flat band for Surgical

        Render out{tone, tone, {}, {}};
        // No short last chunk is handled, so the tone's length must be a multiple of the chunk.
        for (size_t pos = 0; pos < tone.size(); pos += chunk)
        {
            engine.gainReductionDb = 3.0f;
            engine.updateMask (3.0f);
            // Set by hand in place of a detector run, and before rendering, where an unlinked
            // channel compares its own level with it.
            engine.detector.lastFrame.bandLevelDb = -120.0f;
            engine.renderPath (out.left.data() + pos, chunk, 0, nullptr);
            engine.renderPath (out.right.data() + pos, chunk, 1, nullptr);
        }

        // Taken from the mask itself, so the same formula serves styles that give bin 37 less than
        // the full 3 dB. The measurement skips the first 50 ms.
        const auto expected = std::pow (engine.smoothedMask[37], c.power);
        EXPECT_NEAR (rms (out.left, 2400) / rms (tone, 2400), expected, 0.01)
            << "link " << c.link << " style " << c.style;
        EXPECT_NEAR (rms (out.right, 2400) / rms (tone, 2400), expected, 0.01)
            << "link " << c.link << " style " << c.style;
    }
}

TEST (WispelEngine, PublishesEachRecordedEssWithTheSpectraItsPathAllows)
{
    constexpr double fs = 48000.0;
    auto voice = wispel::test::makeVoice (fs, (int)(4.0 * fs));
    wispel::test::addBursts (voice, fs, wispel::test::regularBursts (4.0));

    struct Case
    {
        bool live;
        float link;
        int kind;
        bool spectra;
    };
    // Spectra come only with the linked mask, where one mask describes both channels. The unlinked
    // and live runs still publish their events, but with another kind and no spectra.
    for (const auto c : {Case{false, 100, 1, true}, Case{false, 50, 3, false}, Case{true, 100, 2, false}})
    {
        WispelEngine engine;
        engine.prepare (fs, 512, 2);
        engine.liveInUse = c.live;
        engine.settings.channelLink = c.link;
        engine.settings.style = WispelEngine::split;
        // Each value is exp(-hop / time) with a 1 ms hop: exp(-1 / 0.8) = 0.2865 and exp(-1 / 10)
        // = 0.905.
        engine.attackCoef = 0.2865f; // 0.8 ms and 10 ms per 48-sample hop
        engine.releaseCoef = 0.905f;

        // The fixed reduction of 0 is ignored because the last argument makes the cut follow the
        // detector.
        const auto out = render (engine, voice, voice, 0.0f, true);
        ASSERT_GE (engine.detector.eventCount, 5);

        wispel::engine::EventTelemetry::Header header;
        ASSERT_TRUE (engine.telemetry.readHeader (header));
        // Event numbers start at 0, so the head is both the count published so far and the number
        // the next event will get.
        EXPECT_EQ (header.head, (std::uint64_t)engine.detector.eventCount);

        for (std::uint64_t i = 0; i < header.head; ++i)
        {
            wispel::engine::PublishedEvent event;
            ASSERT_TRUE (engine.telemetry.read (header.epoch, i, event)) << i;
            EXPECT_EQ (event.number, i);
            EXPECT_EQ (event.spectrumKind, c.kind);
            EXPECT_EQ (event.hasSpectra, c.spectra);
            EXPECT_NEAR (event.event.start, 0.2 + 0.4 * (double)i, 0.05);
            EXPECT_FLOAT_EQ (event.binHz, 187.5f);
            if (c.spectra)
            {
                // Taken through the Split mask: one cut across the band, half of it on the edge bins.
                const auto drop = [&] (int k) { return event.inputDb[(size_t)k] - event.outputDb[(size_t)k]; };
                // Makes sure there is a real cut to compare, since the relative checks below would
                // also hold for a drop of zero.
                EXPECT_GT (drop (24), 0.1f) << i;
                for (int k = 25; k <= 53; ++k)
                    EXPECT_NEAR (drop (k), drop (24), 1.0e-3f) << i;
                // Smoothing in gain rather than dB bends the half-cut edges a little.
                EXPECT_NEAR (drop (23), drop (24) / 2, 0.05f * drop (24));
                EXPECT_NEAR (drop (54), drop (24) / 2, 0.05f * drop (24));
                EXPECT_FLOAT_EQ (event.outputDb[5], event.inputDb[5]);
            }
        }

        // A reset is a new epoch: no earlier event can be read.
        engine.reset();
        wispel::engine::PublishedEvent event;
        // Uses the epoch from before the reset, so it must come before the header is read again
        // and that value overwritten.
        EXPECT_FALSE (engine.telemetry.read (header.epoch, 0, event));
        EXPECT_TRUE (engine.telemetry.readHeader (header));
        EXPECT_EQ (header.head, 0u);
    }
}

TEST (WispelEngine, RenderingAllocatesNothingAndTakesNoMutexOnEveryPath)
{
    constexpr double fs = 48000.0;
    auto voice = wispel::test::makeVoice (fs, (int)(1.0 * fs));
    wispel::test::addBursts (voice, fs, wispel::test::regularBursts (1.0, 0.3, 0.1));

    for (const auto style : {0, 1, 2})
    {
        for (const auto live : {false, true})
        {
            WispelEngine engine;
            engine.prepare (fs, 512, 2);
            engine.settings.style = engine.styleInUse = style;
            // A half-open link makes the styles that allow separate channel cuts run their
            // per-channel work under the guard too.
            engine.settings.channelLink = 50.0f;
            engine.liveInUse = live;
            auto left = voice, right = voice;
            std::vector<float> removed (voice.size());

            // Created after the engine is prepared and the buffers are built, since those steps
            // allocate and would be counted.
            wispel::test::RealtimeGuard guard;
            for (size_t pos = 0; pos + chunk <= voice.size(); pos += chunk)
            {
                // The low edge jumps every 10 ms, so the edges glide.
                setBand (engine, (pos / 480) % 2 == 0 ? 3000.0f : 5000.0f, 10000.0f);
                engine.detector.processBlock (left.data() + pos, chunk);
                engine.gainReductionDb = engine.detector.lastFrame.reductionDb;
                if (!live)
                    engine.updateMask (engine.gainReductionDb);
                else
                    engine.advanceLiveReduction();
                engine.captureEvents();
                engine.renderPath (left.data() + pos, chunk, 0, removed.data() + pos);
                // Passing no removed buffer here, while the left channel has one, covers both ways
                // of calling the renderer.
                engine.renderPath (right.data() + pos, chunk, 1, nullptr);
            }
            // Resetting the paths is held to the same rule, so it happens before the counts are
            // read.
            engine.resetPaths (0);
            EXPECT_EQ (guard.allocations(), 0) << "style " << style << " live " << live;
            EXPECT_EQ (guard.locks(), 0) << "style " << style << " live " << live;
            // Without a detected event the capture step would have had nothing to record, and the
            // zero counts would say little about it.
            EXPECT_GT (engine.detector.eventCount, 0);
        }
    }
}
