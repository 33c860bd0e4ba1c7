/*
 * Drives the DetectorChain with synthetic voices, bursts and tones and checks its bins, frame
 * timing, events, threshold and reduction. Most of the tests go through runDetector, which feeds
 * one hop at a time and keeps a frame per hop, along with a snapshot at the end of each event. An
 * event passes from current to pending, and on to the ring when a later event ends; on the way it
 * can be merged, dropped or discarded. Tests of levels compare two runs over one signal frame by
 * frame, which works because equal input gives equally numbered frames.
 */
#include "core/DetectorChain.h"
#include "tests/support/RealtimeGuard.h"
#include "tests/support/VoiceSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using wispel::engine::DetectorChain;
using wispel::engine::DetectorEvent;
using wispel::engine::DetectorFrame;
using wispel::engine::DetectorSettings;
using wispel::test::Burst;

namespace
{
constexpr double fs = 48000.0;
// A hop is 48 samples, as the split test below shows, so at 48 kHz frames are 1 ms apart and frame
// numbers read as milliseconds.
constexpr int hop = DetectorChain::hopSize;

std::vector<float> voiceWith (double seconds, const std::vector<Burst>& bursts)
{
    auto signal = wispel::test::makeVoice (fs, (int)(seconds * fs));
    wispel::test::addBursts (signal, fs, bursts);
    return signal;
}

// What the detector showed each time an event stopped being active.
struct EventEnd
{
    DetectorEvent event;        // the event that ended
    bool becamePending = false; // it is now the pending event (not merged, not dropped)
    DetectorEvent pendingAfter;
    // The number of events written to the ring so far. It tells whether the event that was pending
    // before has been recorded at this moment.
    std::int64_t countAfter = 0;
    size_t frame = 0; // index of the frame that ended it
};

struct Run
{
    std::vector<EventEnd> ends;
    std::vector<DetectorFrame> frames;
    std::vector<DetectorEvent> recorded;
};

// Feeds the signal one hop at a time, as the processor does, watching every event end.
Run runDetector (const std::vector<float>& signal, const DetectorSettings& settings = {})
{
    DetectorChain detector;
    detector.prepare (fs, false);
    detector.reset();
    detector.setSettings (settings);

    Run run;
    // Feeding whole hops from a reset makes each call complete exactly one frame, so frames[n]
    // belongs to time n × hop / fs. A remainder shorter than a hop is not fed.
    for (size_t pos = 0; pos + hop <= signal.size(); pos += hop)
    {
        // Both are copied before the block, because processBlock may end the event and change the
        // members.
        const auto wasActive = detector.eventActive;
        const auto event = detector.currentEvent;
        detector.processBlock (signal.data() + pos, hop);
        run.frames.push_back (detector.lastFrame);

        if (wasActive && !detector.eventActive)
        {
            EventEnd end;
            end.event = detector.currentEvent;
            // The start time identifies the event. After a merge the pending event keeps the
            // earlier start, and after a drop the older pending event is still there, so neither
            // counts as having become pending.
            end.becamePending = detector.hasPending && detector.pendingEvent.start == event.start;
            end.pendingAfter = detector.pendingEvent;
            end.countAfter = detector.eventCount;
            end.frame = run.frames.size() - 1;
            run.ends.push_back (end);
        }
    }
    // The count keeps growing while the ring holds only the newest eventCapacity events, so
    // reading begins at the oldest one still present. With three events more than the capacity, i
    // starts at 3 and slot 3 is read first.
    for (std::int64_t i = std::max<std::int64_t> (0, detector.eventCount - DetectorChain::eventCapacity);
         i < detector.eventCount; ++i)
        run.recorded.push_back (detector.events[(size_t)(i % DetectorChain::eventCapacity)]);
    return run;
}

// Starts from zero, so a run without frames reports no reduction.
float maxReduction (const Run& run)
{
    float r = 0.0f;
    for (const auto& f : run.frames)
        r = std::max (r, f.reductionDb);
    return r;
}
} // namespace

TEST (DetectorChain, BinsFollowTheSampleRate)
{
    struct Case
    {
        double rate;
        float binHz;
        DetectorChain::Bins bins;
    };
    // The bin width is the rate divided by 256. No settings are given, so lo and hi show the
    // default band of 4500 to 10000 Hz: at 44.1 kHz, 4500 / 172.27 is 26.1 and gives bin 26, and
    // 10000 / 172.27 is 58.05 and gives 58.
    const Case cases[] = {
        {44100.0, 172.265625f, {26, 58, 1, 16, 12, 1, 9, 17, 52}},
        {48000.0, 187.5f, {24, 53, 1, 15, 11, 1, 8, 16, 48}},
        {96000.0, 375.0f, {12, 27, 1, 7, 5, 1, 4, 8, 24}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        DetectorChain detector;
        detector.prepare (c.rate, false);
        const auto& b = detector.getBins();
        EXPECT_FLOAT_EQ (detector.binHz, c.binHz);
        EXPECT_EQ (b.lo, c.bins.lo);
        EXPECT_EQ (b.hi, c.bins.hi);
        EXPECT_EQ (b.voiceLo, c.bins.voiceLo);
        EXPECT_EQ (b.voiceHi, c.bins.voiceHi);
        EXPECT_EQ (b.featureLo, c.bins.featureLo);
        EXPECT_EQ (b.tiltLowLo, c.bins.tiltLowLo);
        EXPECT_EQ (b.tiltLowHi, c.bins.tiltLowHi);
        EXPECT_EQ (b.tiltHighLo, c.bins.tiltHighLo);
        EXPECT_EQ (b.tiltHighHi, c.bins.tiltHighHi);
    }
}

TEST (DetectorChain, BandStaysInsideTheSpectrumWithHiAboveLo)
{
    struct Case
    {
        float loHz, hiHz;
        int lo, hi;
    };
    // At 187.5 Hz per bin, 16000 Hz is 85.3 and gives 85, while 2000 Hz would give 11 and is
    // lifted to 86. Lo stays within 1 to 127, which leaves room for a hi of at most 128, the bin
    // at half the sample rate.
    const Case cases[] = {
        {4500.0f, 10000.0f, 24, 53},    {16000.0f, 2000.0f, 85, 86}, // inverted edges: one bin above lo
        {4500.0f, 4500.0f, 24, 25},     {10.0f, 30000.0f, 1, 128},   // clamped at both ends
        {30000.0f, 40000.0f, 127, 128}, {281.25f, 468.75f, 2, 3},    // 1.5 and 2.5 bins: halves round away from zero
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.loHz << " to " << c.hiHz);
        DetectorChain detector;
        detector.prepare (fs, false);
        DetectorSettings settings;
        settings.bandLoHz = c.loHz;
        settings.bandHiHz = c.hiHz;
        detector.setSettings (settings);
        EXPECT_EQ (detector.getBins().lo, c.lo);
        EXPECT_EQ (detector.getBins().hi, c.hi);
        // The static function must agree with what setSettings arrives at, so that others can work
        // out the same bins without a detector.
        EXPECT_EQ (DetectorChain::bandBins (c.loHz, c.hiHz, 187.5f), std::make_pair (c.lo, c.hi));
    }
}

TEST (DetectorChain, FramesFallEveryHopHoweverTheInputIsSplit)
{
    for (const auto rate : {44100.0, 48000.0})
    {
        SCOPED_TRACE (rate);
        DetectorChain detector;
        detector.prepare (rate, true);
        const std::vector<float> input (2000, 0.1f);

        // One sample short of a hop must give no frame; the next sample completes it.
        detector.processBlock (input.data(), 47);
        EXPECT_TRUE (detector.captured.empty());
        detector.processBlock (input.data(), 1);
        ASSERT_EQ (detector.captured.size(), 1u);
        // A frame is stamped with the start of its hop, so the first one reads 0 although it
        // appears at sample 48.
        EXPECT_EQ (detector.captured[0].time, 0.0);

        // 48 + 1 + 13 + 7 + ... : splits that never line up with the hop.
        int fed = 48;
        // A length of zero or below must be taken as no samples at all. The others bring the total
        // to 512, which is 10 whole frames with 32 samples waiting.
        for (const auto n : {1, 13, 7, 100, 0, 31, 250, -5, 62})
        {
            detector.processBlock (input.data(), n);
            fed += std::max (n, 0);
        }
        ASSERT_EQ ((int)detector.captured.size(), fed / hop);
        for (size_t n = 0; n < detector.captured.size(); ++n)
            EXPECT_DOUBLE_EQ (detector.captured[n].time, (double)n * hop / rate);
    }
}

TEST (DetectorChain, CaptureHoldsAMinuteOfFramesWithoutGrowing)
{
    DetectorChain detector;
    detector.prepare (fs, true);
    // The address is noted before any audio, so finding it unchanged shows that the vector was not
    // reallocated while frames were added.
    const auto* storage = detector.captured.data();
    const std::vector<float> input (262144, 0.0f);
    detector.processBlock (input.data(), (int)input.size());
    // 262144 samples are 5461 hops of 48 with 16 samples left over.
    EXPECT_EQ (detector.captured.size(), 5461u);
    EXPECT_EQ (detector.captured.capacity(), (size_t)DetectorChain::captureCapacity);
    EXPECT_EQ (detector.captured.data(), storage);

    // A new analysis starts from no frames.
    detector.prepare (fs, true);
    EXPECT_TRUE (detector.captured.empty());
}

TEST (DetectorChain, SilenceAndAnUnpreparedDetectorGiveNothing)
{
    const std::vector<float> silence (48000, 0.0f);
    const auto run = runDetector (silence);
    for (const auto& f : run.frames)
    {
        // Silence must come out as the floor of -120 dB and not as minus infinity, which would
        // spread through later sums and differences.
        EXPECT_EQ (f.bandLevelDb, -120.0f);
        EXPECT_EQ (f.voiceLevelDb, -120.0f);
        EXPECT_EQ (f.confidence, 0.0f);
        EXPECT_EQ (f.reductionDb, 0.0f);
    }
    EXPECT_TRUE (run.ends.empty());

    // Without prepare, a block must be accepted and leave no mark, even when it is loud and full
    // of bursts.
    DetectorChain unprepared;
    const auto loud = voiceWith (1.0, wispel::test::regularBursts (1.0));
    unprepared.processBlock (loud.data(), (int)loud.size());
    EXPECT_EQ (unprepared.lastFrame.bandDb, -120.0f);
    EXPECT_EQ (unprepared.eventCount, 0);
}

TEST (DetectorChain, VoiceAloneIsNeitherAnEssNorReduced)
{
    const auto run = runDetector (wispel::test::makeVoice (fs, (int)(4.0 * fs)));
    EXPECT_TRUE (run.ends.empty());
    EXPECT_LT (maxReduction (run), 1.0e-3f);
    float peakConfidence = 0.0f;
    for (const auto& f : run.frames)
        peakConfidence = std::max (peakConfidence, f.confidence);
    EXPECT_LT (peakConfidence, 0.3f);
}

TEST (DetectorChain, RecordsOneEventPerEssOfAVoice)
{
    constexpr double seconds = 4.0;
    const auto bursts = wispel::test::regularBursts (seconds);
    const auto run = runDetector (voiceWith (seconds, bursts));

    // The last burst stays pending: nothing after it ends.
    ASSERT_EQ (run.recorded.size(), bursts.size() - 1);
    for (size_t i = 0; i < run.recorded.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& e = run.recorded[i];
        const auto& b = bursts[i];
        // The slack of 5 ms is five frames, on either side of the burst.
        EXPECT_GE (e.start, b.startSeconds - 0.005);
        EXPECT_LE (e.end, b.startSeconds + b.lengthSeconds + 0.005);
        EXPECT_GT (e.end - e.start, 0.5 * b.lengthSeconds);
        EXPECT_GT (e.peakConfidence, 0.5f);
        // The centroid has to fall inside the default detection band.
        EXPECT_GT (e.centroidHz, 4500.0f);
        EXPECT_LT (e.centroidHz, 10000.0f);
        EXPECT_GT (e.peakReductionDb, 0.0f);
        EXPECT_LE (e.peakReductionDb, 6.0f);
        EXPECT_FALSE (e.transient);
    }
}

TEST (DetectorChain, AnEssIsRecordedOnlyOnceALaterOneHasEnded)
{
    const std::vector<Burst> bursts{{0.2, 0.08}, {0.6, 0.08}, {1.0, 0.08}};
    const auto run = runDetector (voiceWith (1.4, bursts));
    ASSERT_EQ (run.ends.size(), 3u);

    for (size_t i = 0; i < run.ends.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_TRUE (run.ends[i].becamePending);
        // When event i ends it takes the pending place and sends event i - 1 to the ring, so the
        // counts run 0, 1, 2 and the last event is never recorded.
        EXPECT_EQ (run.ends[i].countAfter, (std::int64_t)i); // the earlier one goes to the ring now
    }
    ASSERT_EQ (run.recorded.size(), 2u);
    EXPECT_EQ (run.recorded[0].start, run.ends[0].event.start);
    EXPECT_EQ (run.recorded[1].start, run.ends[1].event.start);

    // The end comes on the twelfth frame in a row below 0.3 after the last one above it.
    const auto& first = run.ends[0].event;
    // Turns the end time back into a frame number, frame n having time n × hop / fs. Rounding is
    // needed because the division may land just below the whole number.
    const auto lastAbove = (size_t)std::lround (first.end * fs / hop);
    EXPECT_GE (run.frames[lastAbove].rawConfidence, 0.3f);
    for (size_t n = lastAbove + 1; n <= lastAbove + 12; ++n)
        EXPECT_LT (run.frames[n].rawConfidence, 0.3f);
    // The event is closed 12 frames late, yet its end time stays at the last frame above the
    // limit.
    EXPECT_EQ (run.ends[0].frame, lastAbove + 12);
}

TEST (DetectorChain, EssesCloserThan25msMergeIntoOne)
{
    // The second burst starts 5 ms after the first has faded out.
    const std::vector<Burst> bursts{{0.2, 0.06}, {0.27, 0.06}, {0.8, 0.08}, {1.2, 0.08}};
    const auto run = runDetector (voiceWith (1.6, bursts));
    ASSERT_EQ (run.ends.size(), 4u);

    const auto& a = run.ends[0];
    const auto& b = run.ends[1];
    // These two checks make sure the signal really gave two separate events within the merging
    // distance; without that, the rest would not test a merge.
    ASSERT_TRUE (a.becamePending);
    ASSERT_LT (b.event.start - a.event.end, 0.025);
    EXPECT_FALSE (b.becamePending);
    EXPECT_EQ (b.pendingAfter.start, a.event.start);
    EXPECT_EQ (b.pendingAfter.end, b.event.end);
    // Active time is added up, so the gap between the two is covered by the merged start and end
    // but not counted as active.
    EXPECT_DOUBLE_EQ (b.pendingAfter.activeSeconds, a.event.activeSeconds + b.event.activeSeconds);
    EXPECT_EQ (b.pendingAfter.peakConfidence, std::max (a.event.peakConfidence, b.event.peakConfidence));

    // The merged event is recorded when the third burst ends and the third when the fourth ends,
    // while the fourth stays pending.
    ASSERT_EQ (run.recorded.size(), 2u);
    EXPECT_EQ (run.recorded[0].start, a.event.start);
    EXPECT_EQ (run.recorded[0].end, b.event.end);
}

TEST (DetectorChain, TransientsAreDroppedWhenTheyEnd)
{
    Burst click{0.6, 0.04};
    click.click = true;
    const std::vector<Burst> bursts{{0.2, 0.08}, click, {1.0, 0.08}, {1.4, 0.08}};
    const auto run = runDetector (voiceWith (1.8, bursts));

    ASSERT_EQ (run.ends.size(), 4u);
    EXPECT_NEAR (run.ends[1].event.start, click.startSeconds, 0.005);
    EXPECT_FALSE (run.ends[1].becamePending);
    // Dropping the click leaves the first ess waiting, so it is recorded only when the third burst
    // ends, not when the click does.
    EXPECT_EQ (run.ends[1].pendingAfter.start, run.ends[0].event.start);

    ASSERT_EQ (run.recorded.size(), 2u);
    EXPECT_EQ (run.recorded[0].start, run.ends[0].event.start);
    EXPECT_EQ (run.recorded[1].start, run.ends[2].event.start);
}

TEST (DetectorChain, TooShortOrTooInactiveEssesAreDiscarded)
{
    // A quiet bed of air in the band keeps the short blips from rising like transients.
    const std::vector<Burst> bursts{
        {0.0, 2.0, 0.1f, 0.05},
        {0.2, 0.08},
        {0.8, 0.004, 0.4f, 0.001}, // too short
        {1.0, 0.004, 0.4f, 0.001},
        {1.012, 0.003, 0.4f, 0.001}, // long enough, too little of it active
        {1.2, 0.08},
        {1.6, 0.08},
    };
    const auto run = runDetector (voiceWith (2.0, bursts));
    // Seven bursts make five events: the bed starts none of its own, and the blips at 1.0 and
    // 1.012 s run together into one.
    ASSERT_EQ (run.ends.size(), 5u);

    const auto& tooShort = run.ends[1].event;
    EXPECT_LT (tooShort.end - tooShort.start, 0.01);
    const auto& inactive = run.ends[2].event;
    EXPECT_GE (inactive.end - inactive.start, 0.01);
    EXPECT_LT (inactive.activeSeconds, 0.008);
    // Length and activity are not judged when an event ends. Each of these becomes pending first
    // and is thrown away when the next event would have sent it to the ring.
    for (size_t i = 1; i <= 3; ++i)
        EXPECT_TRUE (run.ends[i].becamePending) << i;
    EXPECT_EQ (run.ends[2].countAfter, 1); // the short one went without a trace
    EXPECT_EQ (run.ends[3].countAfter, 1); // and so did the inactive one

    ASSERT_EQ (run.recorded.size(), 2u);
    EXPECT_EQ (run.recorded[0].start, run.ends[0].event.start);
    EXPECT_EQ (run.recorded[1].start, run.ends[3].event.start);
}

TEST (DetectorChain, AmountOrRangeOfZeroCommandsNoReduction)
{
    const auto signal = voiceWith (2.0, wispel::test::regularBursts (2.0));
    // Shows that this signal is reduced at default settings, so the zeros below come from the
    // settings and not from a signal with nothing to reduce.
    EXPECT_GT (maxReduction (runDetector (signal)), 3.0f);

    DetectorSettings noAmount;
    noAmount.amount = 0.0f;
    EXPECT_EQ (maxReduction (runDetector (signal, noAmount)), 0.0f);

    DetectorSettings noRange;
    noRange.rangeDb = 0.0f;
    EXPECT_EQ (maxReduction (runDetector (signal, noRange)), 0.0f);
}

TEST (DetectorChain, ThresholdFollowsItsModeAndOffset)
{
    const auto signal = voiceWith (1.0, wispel::test::regularBursts (1.0));
    const auto relative = runDetector (signal);

    struct Case
    {
        bool absolute;
        float absDb, offsetDb, refCalDb;
    };
    // The second row expects -42 + 5 = -37 dB, whatever the 9 dB of calibration; the fourth
    // expects 3 + 7.5 = 10.5 dB above the default run. In relative rows the absolute level has no
    // effect.
    const Case cases[] = {
        {true, -30.0f, 0.0f, 0.0f},
        {true, -42.0f, 5.0f, 9.0f}, // refCalDb does not reach the absolute threshold
        {false, -30.0f, -4.0f, 0.0f},
        {false, -30.0f, 3.0f, 7.5f}, // the relative one moves with offset and refCalDb alike
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.absolute << " " << c.absDb << " " << c.offsetDb << " " << c.refCalDb);
        DetectorSettings s;
        s.absoluteThreshold = c.absolute;
        s.absThresholdDb = c.absDb;
        s.thresholdOffsetDb = c.offsetDb;
        s.refCalDb = c.refCalDb;
        const auto run = runDetector (signal, s);
        for (size_t n = 0; n < run.frames.size(); ++n)
        {
            const auto expected =
                c.absolute ? c.absDb + c.offsetDb : relative.frames[n].thresholdDb + c.offsetDb + c.refCalDb;
            ASSERT_NEAR (run.frames[n].thresholdDb, expected, 1.0e-4f) << "frame " << n;
            ASSERT_FLOAT_EQ (run.frames[n].overDb, run.frames[n].bandLevelDb - run.frames[n].thresholdDb);
        }
    }
}

TEST (DetectorChain, ResetStartsTheAnalysisAfresh)
{
    const auto signal = voiceWith (1.0, wispel::test::regularBursts (1.0));
    DetectorChain fresh, used;
    fresh.prepare (fs, false);
    fresh.reset();
    used.prepare (fs, false);
    // Gives the detector 625 hops of history, with levels, events and frame times that the reset
    // has to clear.
    used.processBlock (signal.data(), 30000);
    used.reset();

    for (size_t pos = 0; pos + hop <= signal.size(); pos += hop)
    {
        fresh.processBlock (signal.data() + pos, hop);
        used.processBlock (signal.data() + pos, hop);
        // Comparing bytes covers every field at once, the time included, so the clock must restart
        // too and the floats must match exactly.
        ASSERT_EQ (std::memcmp (&fresh.lastFrame, &used.lastFrame, sizeof (DetectorFrame)), 0) << pos;
    }
    EXPECT_EQ (fresh.eventCount, used.eventCount);
}

TEST (DetectorChain, ProcessingAllocatesNothingAndTakesNoLock)
{
    const auto signal = voiceWith (2.0, wispel::test::regularBursts (2.0));
    DetectorChain detector;
    detector.prepare (fs, false);
    detector.reset();

    // The guard is created only after the signal is built and the detector prepared, since both
    // may allocate. Settings, processing and reset are then all watched.
    wispel::test::RealtimeGuard guard;
    for (size_t pos = 0; pos + hop <= signal.size(); pos += hop)
    {
        detector.setSettings ({});
        detector.processBlock (signal.data() + pos, hop);
    }
    detector.reset();
    // Reset leaves lastFrame as it was, so its time still shows that the loop processed frames;
    // zero allocations would mean little if it had not.
    EXPECT_GT (detector.lastFrame.time, 1.0);
    EXPECT_EQ (guard.allocations(), 0);
    EXPECT_EQ (guard.locks(), 0);
}

namespace
{
struct Tone
{
    double hz;
    float amplitude;
};

// Steady tones through a detector, as the processor feeds it; the last frame after `seconds`.
DetectorFrame steadyFrame (const std::vector<Tone>& tones, const DetectorSettings& settings, double seconds = 6.0)
{
    std::vector<float> signal ((size_t)(seconds * fs));
    for (size_t i = 0; i < signal.size(); ++i)
        for (const auto& t : tones)
            signal[i] += t.amplitude * (float)std::sin (juce::MathConstants<double>::twoPi * t.hz * (double)i / fs);
    return runDetector (signal, settings).frames.back();
}
} // namespace

TEST (DetectorChain, RelativeThresholdFollowsTheKWeightedLoudnessAndTheTiltAsWorkedOutByHand)
{
    // Tones at bin centres. The figures were worked out from the published 48 kHz filters of the
    // ITU-R BS.1770 K-weighting, taken at each bin's frequency, and the window's power spread over
    // the bins: 20 dB under the loudness, less 0.9 of the tilt beyond 6 dB, the tilt counted
    // within -14 and +14 dB. A bright tone is 12.6 dB above that, a dark one 12.6 dB below.
    struct Case
    {
        const char* what;
        std::vector<Tone> tones;
        float refCalDb, offsetDb;
        float loudnessDb, tiltDb, thresholdDb; // tiltDb only where it is not clamped
    };
    // The tilt grows as the low bins outweigh the high ones, so a dark tone lowers the threshold
    // and a bright one raises it. Dark: 28.456 - 20 - 0.9 × 14 = -4.144. Between: 25.725 - 20 -
    // 0.9 × (9.993 - 6) = 2.131, and the 3 dB of calibration and -2 dB of offset make it 3.131.
    const Case cases[] = {
        {"bright, on the shelf", {{6000.0, 0.2f}}, 0.0f, 0.0f, 27.935f, NAN, 20.535f},
        {"dark", {{1125.0, 0.3f}}, 0.0f, 0.0f, 28.456f, NAN, -4.144f},
        {"low, under the high-pass", {{187.5, 0.3f}}, 0.0f, 0.0f, 26.252f, NAN, -6.348f},
        {"between, calibrated", {{1125.0, 0.2f}, {6000.0, 0.0632456f}}, 3.0f, -2.0f, 25.725f, 9.993f, 3.131f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DetectorSettings s;
        s.refCalDb = c.refCalDb;
        s.thresholdOffsetDb = c.offsetDb;
        const auto f = steadyFrame (c.tones, s);
        EXPECT_NEAR (f.loudnessDb, c.loudnessDb, 0.1f);
        // NAN marks a row whose tilt is clamped. There it is enough that the tilt lies at least 1
        // dB past the 14 dB limit, since its exact value no longer affects the threshold.
        if (std::isnan (c.tiltDb))
            EXPECT_GT (std::abs (f.tiltDb - 6.0f), 15.0f);
        else
            EXPECT_NEAR (f.tiltDb, c.tiltDb, 0.1f);
        EXPECT_NEAR (f.thresholdDb, c.thresholdDb, 0.15f);
    }
}

TEST (DetectorChain, SensitivitySetsTheExponentOfTheEssLikelihood)
{
    // The likelihood is the product of the feature scores raised to 1.7 - 1.1 × sensitivity/100
    // (1.7 below 0, 0.6 above 100), times the level score, which is 1 where the band is within
    // 45 dB of the loudness.
    const auto signal = voiceWith (2.0, wispel::test::regularBursts (2.0));
    const auto reference = runDetector (signal); // sensitivity 50: exponent 1.15
    const std::pair<float, float> cases[] = {
        {-20.0f, 1.7f}, {0.0f, 1.7f}, {30.0f, 1.37f}, {100.0f, 0.6f}, {150.0f, 0.6f}};
    for (const auto& [sensitivity, exponent] : cases)
    {
        SCOPED_TRACE (sensitivity);
        DetectorSettings s;
        s.sensitivity = sensitivity;
        const auto run = runDetector (signal, s);
        int compared = 0;
        for (size_t n = 0; n < run.frames.size(); ++n)
        {
            const auto& f = reference.frames[n];
            const auto base = f.rawConfidence;
            // Logarithms of values close to 0 or 1 would magnify rounding errors, and below -45 dB
            // the level score would enter the product, so those frames cannot show the exponent.
            if (base < 0.01f || base > 0.99f || f.bandLevelDb - f.loudnessDb < -45.0f)
                continue;
            ++compared;
            // With a level score of 1 the likelihood is a product P raised to the exponent, so the
            // ratio of two logarithms is the ratio of the exponents and P cancels out. Sensitivity
            // 30 gives 1.7 - 0.33 = 1.37, and 1.37 / 1.15 is 1.191.
            ASSERT_NEAR (std::log (run.frames[n].rawConfidence) / std::log (base), exponent / 1.15f, 1.0e-3f)
                << "frame " << n;
        }
        // Guards against a run in which every frame was skipped and nothing was compared.
        EXPECT_GT (compared, 20);
    }
}

TEST (DetectorChain, AmountMovesTheMarginAndScalesTheReduction)
{
    // A long steady ess over the voice, where the likelihood is 1 and the band well over the
    // threshold: the reduction is the band's
    // excess over the voice peak beyond the margin, (100 - amount) × 0.06 - 2 dB, times
    // min (0.04 × amount, 1). Amount 150 takes the margin to -5 dB.
    auto signal = wispel::test::makeVoice (fs, (int)(2.0 * fs));
    wispel::test::Burst ess;
    ess.startSeconds = 0.5;
    ess.lengthSeconds = 1.2;
    wispel::test::addBursts (signal, fs, {ess});

    DetectorSettings wide;
    wide.rangeDb = 24.0f;
    wide.thresholdOffsetDb = -12.0f;                   // the band well over the threshold
    const auto reference = runDetector (signal, wide); // amount 100: margin -2 dB
    // The frames from 0.9 to 1.6 s lie well inside the ess, which lasts from 0.5 to 1.7 s, so its
    // onset and its end stay out of the comparison.
    const auto first = (size_t)(0.9 * fs / hop), last = (size_t)(1.6 * fs / hop);
    for (auto n = first; n < last; ++n)
    {
        const auto& f = reference.frames[n];
        ASSERT_GT (f.confidence, 0.999f) << n;
        ASSERT_GT (f.overDb, 6.0f) << n;
        // These bounds keep the formula linear in every case. Amount 10 takes 5.4 dB off the
        // excess, which stays positive from above 6 dB, and amount 150 adds 3 dB, which keeps it
        // under the 24 dB range from below 18 dB.
        ASSERT_GT (f.reductionDb, 6.0f) << n;
        ASSERT_LT (f.reductionDb, 18.0f) << n;
    }

    // The second figure is min (0.04 × amount, 1), so 10 gives 0.4 and the other two reach the
    // cap.
    const std::pair<float, float> cases[] = {{150.0f, 1.0f}, {50.0f, 1.0f}, {10.0f, 0.4f}};
    for (const auto& [amount, scale] : cases)
    {
        SCOPED_TRACE (amount);
        auto s = wide;
        s.amount = amount;
        const auto run = runDetector (signal, s);
        for (auto n = first; n < last; ++n)
            ASSERT_NEAR (run.frames[n].reductionDb,
                         scale * (reference.frames[n].reductionDb - (100.0f - amount) * 0.06f), 2.0e-3f)
                << "frame " << n;
    }
}
