/*
 * Tests learning the band, the amount and the level calibration from captured audio, in three
 * stages. Hand-built detector frames check the statistics, a capture ring filled with known
 * samples checks what is read from it, and the last two tests run the whole action on a real
 * processor. A successful run writes three parameters as host gestures, stores the calibration and
 * sets the key's text and tip. A failed run must leave parameters and calibration alone and change
 * nothing but the key.
 */
#include "tests/editor/ActionsFixture.h"
#include "tests/support/CaptureRingProbe.h"
#include "tests/support/GestureRecorder.h"
#include "tests/support/PlayThrough.h"
#include "tests/support/VoiceSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <random>

using testing_support::ActionsFixture;
using wispel::CaptureRing;
using wispel::CaptureRingProbe;
using wispel::engine::DetectorFrame;
using wispel::ui::Learn;
using wispel::ui::LearnResult;
namespace learn = wispel::ui::learn;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// Builds a frame from the quantities the tests vary. The band level is derived so that excessDb is
// what the statistics should find: with the default 6 it is -40 + 6 - 2 = -36 dB, so the
// statistics have to count 2 dB on top of the plain difference of 4.
DetectorFrame frameAt (float hz, float confidence = 0.9f, float overDb = 10.0f, float excessDb = 6.0f)
{
    DetectorFrame frame;
    frame.centroidHz = hz;
    frame.confidence = confidence;
    frame.overDb = overDb;
    frame.voicePeakDb = -40.0f;
    frame.bandLevelDb = frame.voicePeakDb + excessDb - 2.0f;
    return frame;
}

// Identical frames make each percentile the same value, so expected results follow from a single
// frequency.
std::vector<DetectorFrame> framesAt (size_t count, float hz)
{
    return std::vector<DetectorFrame> (count, frameAt (hz));
}

void pushSamples (CaptureRing& ring, size_t count, float value = 0.25f)
{
    const std::vector<float> block (4096, value);
    // Pushes whole blocks of 4096 and then the rest. 96000 samples become 23 full blocks and one
    // of 1792, and a count of 1 pushes a single sample.
    for (size_t done = 0; done < count; done += block.size())
        ring.push (block.data(), (int)std::min (block.size(), count - done));
}

// A counting ramp, so positions in the copy can be checked.
void pushRamp (CaptureRing& ring, size_t count)
{
    // Sample number n has the value n. A float holds whole numbers exactly up to 16777216, far
    // above the 400000 used here, so positions can be compared with equality.
    std::vector<float> block (4096);
    for (size_t done = 0; done < count; done += block.size())
    {
        const auto n = std::min (block.size(), count - done);
        // Fills just the part that is pushed. The ramp continues from done, so there is no jump
        // between blocks.
        std::iota (block.begin(), block.begin() + (std::ptrdiff_t)n, (float)done);
        ring.push (block.data(), (int)n);
    }
}
} // namespace

TEST (LearnStatistics, PercentileIsTheSelectedElementAtTheFlooredRank)
{
    std::vector<float> values (40);
    std::iota (values.begin(), values.end(), 1.0f);
    std::shuffle (values.begin(), values.end(), std::mt19937 (7));

    // The values are 1 to 40, so the element at index i is i + 1. The rank is the fraction times
    // 39, counted from 0: 0.1 gives 3.9, then index 3, which holds 4. Shuffling first shows that
    // the input need not be sorted.
    EXPECT_EQ (learn::percentile (values, 0.1f), 4.0f);  // floor(3.9)
    EXPECT_EQ (learn::percentile (values, 0.5f), 20.0f); // floor(19.5)
    EXPECT_EQ (learn::percentile (values, 0.9f), 36.0f); // floor(35.1)
    // A fraction above 1 would give rank 58.5. It is held at the last index, 39.
    EXPECT_EQ (learn::percentile (values, 1.5f), 40.0f);
    EXPECT_EQ (learn::percentile ({3.0f}, 0.9f), 3.0f);
}

TEST (LearnStatistics, BandCalibrationAndAmountFollowTheConfidentFrames)
{
    struct Case
    {
        const char* name;
        std::vector<DetectorFrame> frames;
        std::optional<LearnResult> expected;
    };

    // Frequencies from 3000 to 6900 in steps of 100. Index 3 is 3300 and index 35 is 6500, the low
    // and high tenths the expected band is built from.
    std::vector<DetectorFrame> spread;
    for (int i = 0; i < 40; ++i)
        spread.push_back (frameAt (3000.0f + 100.0f * (float)i));
    std::shuffle (spread.begin(), spread.end(), std::mt19937 (3));

    // There are 42 frames, but just 39 are confident enough to count. NaN has to fall on the
    // unsure side too, although it compares false with any threshold.
    auto withUnsure = framesAt (39, 3000.0f);
    for (const auto confidence : {0.59f, 0.0f, notANumber})
        withUnsure.push_back (frameAt (9000.0f, confidence));

    auto justEnough = framesAt (39, 3000.0f);
    // Confidence 0.6 itself counts, which brings the total to exactly 40.
    justEnough.push_back (frameAt (3000.0f, 0.6f));

    // The 41 frames run from 0 to 40 dB in overDb, so the median is 20. The expected calibration
    // is 14 there and 4 for frames at a steady 10, in both cases 6 below the median.
    const auto excessOf = [] (float excessDb)
    {
        std::vector<DetectorFrame> frames;
        for (int i = 0; i < 41; ++i)
            frames.push_back (frameAt (3000.0f, 0.9f, (float)i, excessDb));
        return frames;
    };

    // The band runs from 0.71 of the low tenth to 1.41 of the high tenth: at 3000 Hz, 2130 to
    // 4230. At 700 Hz both ends fall under 1000, so the low end is raised to 1000 and the high end
    // to 1400. At 23000 Hz the products 16330 and 32430 are held at 16000 and 20000. The amount
    // stays within 30 to 150, and an excess of 0.5 dB or less gives 100.
    const Case cases[] = {
        {"all at 3 kHz", framesAt (40, 3000.0f), LearnResult{2130.0f, 4230.0f, 4.0f, 50.0f}},
        {"39 confident", withUnsure, std::nullopt},
        {"exactly 40 confident", justEnough, LearnResult{2130.0f, 4230.0f, 4.0f, 50.0f}},
        {"spread: 10th and 90th by rank", spread, LearnResult{0.71f * 3300.0f, 1.41f * 6500.0f, 4.0f, 50.0f}},
        {"low: band floor", framesAt (40, 1400.0f), LearnResult{1000.0f, 1.41f * 1400.0f, 4.0f, 50.0f}},
        {"lower: 1.4 times the floor", framesAt (40, 700.0f), LearnResult{1000.0f, 1400.0f, 4.0f, 50.0f}},
        {"high: both ceilings", framesAt (40, 23000.0f), LearnResult{16000.0f, 20000.0f, 4.0f, 50.0f}},
        {"excess 1 dB", excessOf (1.0f), LearnResult{2130.0f, 4230.0f, 14.0f, 150.0f}},
        {"excess 20 dB", excessOf (20.0f), LearnResult{2130.0f, 4230.0f, 14.0f, 30.0f}},
        {"excess 0.5 dB", excessOf (0.5f), LearnResult{2130.0f, 4230.0f, 14.0f, 100.0f}},
        {"band under the voice", excessOf (-10.0f), LearnResult{2130.0f, 4230.0f, 14.0f, 100.0f}},
        {"no frames", {}, std::nullopt},
    };

    for (const auto& c : cases)
    {
        const auto result = learn::fromFrames (c.frames);
        // Checked before either optional is read. Cases that expect no result stop here.
        ASSERT_EQ (result.has_value(), c.expected.has_value()) << c.name;
        if (!result.has_value())
            continue;
        EXPECT_NEAR (result->bandLo, c.expected->bandLo, 0.01f) << c.name;
        EXPECT_NEAR (result->bandHi, c.expected->bandHi, 0.01f) << c.name;
        EXPECT_NEAR (result->refCalDb, c.expected->refCalDb, 1.0e-4f) << c.name;
        EXPECT_NEAR (result->amount, c.expected->amount, 1.0e-3f) << c.name;
    }
}

TEST (LearnCapture, TakesTheNewestRingfulOnceTwoSecondsWerePublished)
{
    struct Case
    {
        const char* name;
        double rate;
        size_t published;
        bool reads;
    };
    // The limit is two seconds at the prepared rate and is inclusive: 96000 samples at 48 kHz, and
    // 2001 at 1000.5 Hz.
    const Case cases[] = {
        {"48 kHz, a sample short of two seconds", 48000.0, 95999, false},
        {"48 kHz, two seconds", 48000.0, 96000, true},
        {"48 kHz, three seconds", 48000.0, 144000, true},
        {"48 kHz, long", 48000.0, 400000, true},
        {"192 kHz, a sample short", 192000.0, 383999, false},
        {"192 kHz, two seconds beyond the ring", 192000.0, 384000, true},
        {"just above 1000 Hz", 1000.5, 2001, true},
    };

    for (const auto& c : cases)
    {
        CaptureRing ring;
        pushSamples (ring, 777); // from before the preparation: never read
        // Preparing has to restart the count. If the 777 earlier samples still counted, the case
        // one short of two seconds would hold 96776 and be read.
        ring.prepare (c.rate);
        pushRamp (ring, c.published);

        const auto input = learn::readCapture (ring);
        ASSERT_EQ (input.has_value(), c.reads) << c.name;
        if (!input.has_value())
            continue;

        // The copy has the ring's full size however little was captured. What is missing is zeros
        // at the front, so the audio always ends at the last element.
        ASSERT_EQ (input->samples.size(), (size_t)CaptureRing::size) << c.name;
        EXPECT_EQ (input->sampleRate, c.rate) << c.name;
        const auto captured = std::min (c.published, (size_t)CaptureRing::size);
        const auto silence = (size_t)CaptureRing::size - captured;
        EXPECT_TRUE (std::all_of (input->samples.begin(), input->samples.begin() + (std::ptrdiff_t)silence,
                                  [] (float v) { return v == 0.0f; }))
            << c.name;
        // The newest sample last, the oldest kept one right after the silence.
        EXPECT_EQ (input->samples[silence], (float)(c.published - captured)) << c.name;
        EXPECT_EQ (input->samples.back(), (float)(c.published - 1)) << c.name;
    }
}

TEST_F (ActionsFixture, LearnFailsCleanlyOnEveryUnreadableOrTooShortCapture)
{
    // The learn action reports through the first cap of the utility bay, so the test builds that
    // bay itself before running it.
    editor->utilityBay = std::make_unique<tamsic::family::KeyBay> (tamsic::family::Theme(), "wispel", "util",
                                                                   juce::StringArray{"Learn", "Drawer", "Bypass"},
                                                                   tamsic::family::KeyBay::independent);
    auto& key = *editor->utilityBay->caps[0];

    struct Case
    {
        const char* name;
        double rate;
        std::function<void (CaptureRing&)> fill;
    };
    const auto seconds = [] (double rate, double s) { return (size_t)(rate * s); };
    // Cases with a bad rate still push plenty of samples, so length alone cannot explain the
    // refusal. At 1000 Hz, 5000 samples are more than two seconds, and at the subnormal rate two
    // seconds are practically no samples at all.
    const Case cases[] = {
        {"sample rate 0", 0.0, [&] (CaptureRing& r) { pushSamples (r, seconds (48000, 3)); }},
        {"sample rate NaN", notANumber, [&] (CaptureRing& r) { pushSamples (r, seconds (48000, 3)); }},
        {"sample rate infinite", HUGE_VAL, [&] (CaptureRing& r) { pushSamples (r, seconds (48000, 3)); }},
        {"sample rate negative", -48000.0, [&] (CaptureRing& r) { pushSamples (r, seconds (48000, 3)); }},
        {"sample rate subnormal", 1.0e-310, [&] (CaptureRing& r) { pushSamples (r, 1000); }},
        {"sample rate 1000 Hz", 1000.0, [&] (CaptureRing& r) { pushSamples (r, seconds (1000, 5)); }},
        {"too short", 48000.0, [&] (CaptureRing& r) { pushSamples (r, seconds (48000, 1.9)); }},
        {"a NaN sample", 48000.0,
         [&] (CaptureRing& r)
         {
             // Three seconds are long enough, so the single NaN at the very end must be what
             // causes the refusal.
             pushSamples (r, seconds (48000, 3));
             pushSamples (r, 1, notANumber);
         }},
        {"an infinite sample", 48000.0,
         [&] (CaptureRing& r)
         {
             // Good samples follow the infinity, so looking at the newest sample alone would miss
             // it.
             pushSamples (r, seconds (48000, 3));
             pushSamples (r, 1, HUGE_VALF);
             pushSamples (r, 100);
         }},
        {"header being rewritten", 48000.0,
         [&] (CaptureRing& r)
         {
             pushSamples (r, seconds (48000, 3));
             CaptureRingProbe::setSequence (r, 7);
         }},
        {"base past the published counter", 48000.0,
         [&] (CaptureRing& r)
         {
             pushSamples (r, seconds (48000, 3));
             CaptureRingProbe::setBase (r, 1u << 30);
         }},
        {"an entry overwritten under the reader", 48000.0,
         [&] (CaptureRing& r)
         {
             pushSamples (r, seconds (48000, 3));
             CaptureRingProbe::overwrite (r, 20000);
         }},
        {"silence: no confident frames", 48000.0, [&] (CaptureRing& r) { pushSamples (r, seconds (48000, 5), 0.0f); }},
    };

    for (const auto& c : cases)
    {
        key.setButtonText ("Learn");
        // The cases share one ring. This clears the sequence number 7 that an earlier case leaves
        // behind, before the ring is prepared again.
        CaptureRingProbe::setSequence (processor.captureRing, 0);
        // Recognisable values that a failed run must leave in place.
        processor.refCalDb = 1.5f;
        setPlain ("bandLo", 4321.0f);
        setPlain ("bandHi", 8765.0f);
        setPlain ("amount", 77.0f);
        processor.captureRing.prepare (c.rate);
        c.fill (processor.captureRing);

        // Created after the parameters are set up, so the setup itself does not appear among the
        // events.
        testing_support::GestureRecorder recorder (processor);
        EXPECT_FALSE (editor->learn.run()) << c.name;

        EXPECT_TRUE (recorder.events.empty()) << c.name;
        EXPECT_EQ (processor.refCalDb.load(), 1.5f) << c.name;
        EXPECT_EQ (key.getButtonText(), "Learn?") << c.name;
        EXPECT_EQ (key.getTooltip(), juce::String::fromUTF8 (Learn::failedTip)) << c.name;
        EXPECT_EQ (key.getDescription(), juce::String::fromUTF8 (Learn::failedTip)) << c.name;
    }
    // Each case sets these values again, so these checks speak for the last one. For the others,
    // the empty event list inside the loop shows that no parameter was written.
    EXPECT_FLOAT_EQ (plain ("bandLo"), 4321.0f);
    EXPECT_FLOAT_EQ (plain ("bandHi"), 8765.0f);
    EXPECT_FLOAT_EQ (plain ("amount"), 77.0f);
}

TEST_F (ActionsFixture, LearnPlacesTheBandAroundTheEssesPlayedThroughTheProcessor)
{
    constexpr double rate = 48000.0;
    constexpr int length = (int)(6.0 * rate);
    auto signal = wispel::test::makeVoice (rate, length);
    wispel::test::addBursts (signal, rate, wispel::test::regularBursts (6.0, 0.3, 0.2, 0.1));

    editor->utilityBay = std::make_unique<tamsic::family::KeyBay> (tamsic::family::Theme(), "wispel", "util",
                                                                   juce::StringArray{"Learn", "Drawer", "Bypass"},
                                                                   tamsic::family::KeyBay::independent);
    auto& key = *editor->utilityBay->caps[0];
    // Starts from the text a failed run leaves, so success has to bring back "Learn".
    key.setButtonText ("Learn?");

    processor.prepareToPlay (rate, 512);
    testing_support::playThrough (processor, signal, 512);
    // Learning happens after playback has been released, so the captured audio must outlive
    // releaseResources.
    processor.releaseResources();

    // Opens the band to its widest, so both ends have to move inwards. This is done before the
    // recorder exists and is not part of its events.
    setPlain ("bandLo", 1000.0f);
    setPlain ("bandHi", 20000.0f);
    testing_support::GestureRecorder recorder (processor);
    ASSERT_TRUE (editor->learn.run());

    // Bursts of noise band-passed to 4 to 11 kHz: the band closes in from the full range to a
    // margin around them (0.71 of the low tenth of their frequencies, 1.41 of the high tenth).
    EXPECT_GT (plain ("bandLo"), 2000.0f);
    // With the tenths right at the edges of the noise, the band would be 0.71 x 4000 = 2840 to
    // 1.41 x 11000 = 15510, inside the limits checked here.
    EXPECT_LT (plain ("bandLo"), 4000.0f);
    EXPECT_GT (plain ("bandHi"), 9000.0f);
    EXPECT_LT (plain ("bandHi"), 16000.0f);
    EXPECT_GE (plain ("amount"), 30.0f);
    EXPECT_LE (plain ("amount"), 150.0f);
    EXPECT_TRUE (std::isfinite (processor.refCalDb.load()));
    EXPECT_NE (processor.refCalDb.load(), 0.0f);

    // Each parameter gets a complete gesture before the next one begins. The calibration is not a
    // parameter, so it produces no event.
    EXPECT_EQ (recorder.events,
               std::vector<std::string> ({"begin bandLo", "set bandLo", "end bandLo", "begin bandHi", "set bandHi",
                                          "end bandHi", "begin amount", "set amount", "end amount"}));
    EXPECT_EQ (key.getButtonText(), "Learn");
    EXPECT_EQ (key.getTooltip(), juce::String::fromUTF8 (Learn::readyTip));
}
