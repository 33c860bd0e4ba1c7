#include "editor/DisplayUpdate.h"

#include "tests/analyzer/ProductDeck.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/PlayThrough.h"
#include "tests/support/SavePng.h"
#include "tests/support/VoiceSignal.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using wispel::engine::PublishedEvent;
using wispel::ui::EssStrip;

constexpr double rate = 48000.0;
constexpr int block = 720; // 15 ms: one display frame per block

// The panes where the editor puts them at its design size, on screen, with the frame update's
// callbacks installed as the editor installs them. Frames are driven by hand with chosen
// timestamps.
struct Display : ::testing::Test
{
    Display()
    {
        wispel::test::ignoreXErrors();
        editor.setSize (1100, 680);
        editor.addAndMakeVisible (analyzer);
        editor.addAndMakeVisible (strip);
        editor.addChildComponent (card);
        analyzer.setBounds (22, 69, 1056, 372);
        strip.setBounds (22, 441, 1056, 58);
        card.setBounds (38, 225, 330, 200);
        editor.setTopLeftPosition (0, 0);
        editor.addToDesktop (0);
        editor.setVisible (true);

        analyzer.feed = [this] (const float* samples, int count) { update.feedAnalyzerAudio (samples, count); };
        strip.onClick = [this] (PublishedEvent event, bool available)
        { update.showEssInInspectCard (event, available); };
        processor.prepareToPlay (rate, block);
    }

    void frame()
    {
        update.onDisplayFrame (clock);
        clock += 0.015;
    }

    // One frame with the meters as the audio thread would have left them.
    void at (double playSeconds, float reductionDb)
    {
        processor.meters.playSeconds.store (playSeconds);
        processor.meters.gainReductionDb.store (reductionDb);
        frame();
    }

    void publish (double start, double end, float reductionDb)
    {
        wispel::engine::EventTelemetry::Header header;
        processor.engine.telemetry.readHeader (header);
        wispel::engine::DetectorEvent e;
        e.start = start;
        e.end = end;
        e.peakReductionDb = reductionDb;
        processor.engine.telemetry.write (header.head, e, {}, false);
    }

    WispelAudioProcessor processor;
    juce::Component editor;
    wispel::ui::EssAnalyzer analyzer{processor};
    EssStrip strip{processor};
    wispel::ui::InspectCard card;
    // What the update reads as the time; frames driven by hand pass their own timestamps.
    double wallClock = 1000.0;
    wispel::ui::DisplayUpdate update{processor, editor, analyzer, strip, card, [this] { return wallClock; }};
    double clock = 100.0;
};
} // namespace

TEST_F (Display, RunsAtMostEvery12AndAHalfMillisecondsAndOnlyWhileShowing)
{
    ASSERT_TRUE (editor.isShowing());
    // A 120 Hz display: every second refresh runs.
    int runs = 0;
    for (int i = 0; i < 12; ++i)
    {
        const auto before = analyzer.frameTime;
        update.onDisplayFrame (200.0 + i / 120.0);
        runs += analyzer.frameTime != before ? 1 : 0;
    }
    EXPECT_EQ (runs, 6);

    update.onDisplayFrame (300.0);
    update.onDisplayFrame (300.005);
    EXPECT_EQ (analyzer.frameTime, 300.0);
    update.onDisplayFrame (300.013);
    EXPECT_EQ (analyzer.frameTime, 300.013);

    editor.setVisible (false);
    update.onDisplayFrame (301.0);
    EXPECT_EQ (analyzer.frameTime, 300.013);
}

// The frames a display's blanks run rest as long as each frame and its paint took, at most a
// quarter of a second, and hand the controls the parameters' changes; a paint that did not follow
// its frame's blank sets no rest. The update's clock is the test's, so a loaded machine's slow
// sleeps and threads cannot move the rests.
TEST_F (Display, BlanksRunFramesThatRestAsLongAsTheyTookAndDeliverTheParameters)
{
    using wispel::ui::DisplayUpdate;
    auto& amount = *processor.parameters.getParameter ("amount");
    std::vector<float> delivered;
    brenn5::ui::PacedAttachment attachment (amount, [&] (float v) { delivered.push_back (v); });
    const auto moveElsewhere = [&amount] (float v)
    { std::thread ([&amount, v] { amount.setValueNotifyingHost (amount.convertTo0to1 (v)); }).join(); };
    // A blank, and whether a frame ran in it.
    const auto blank = [this]
    {
        const auto before = update.lastFrameRun;
        update.onVBlank();
        return update.lastFrameRun != before;
    };
    constexpr double justUnder = 0.001;

    struct Case
    {
        double paintSeconds;
        double restSeconds;
    };
    for (const auto& c : {Case{0.15, 0.15}, Case{0.4, DisplayUpdate::maxRestSeconds}})
    {
        SCOPED_TRACE (c.paintSeconds);
        const auto value = (float)(c.paintSeconds * 100.0);
        wallClock += 0.02;
        moveElsewhere (value);
        ASSERT_TRUE (blank());
        ASSERT_FALSE (delivered.empty());
        EXPECT_EQ (delivered.back(), value);

        wallClock += c.paintSeconds;
        update.framePainted();
        moveElsewhere (1.0f);
        wallClock += c.restSeconds - justUnder;
        EXPECT_FALSE (blank()) << "within the rest";
        EXPECT_EQ (delivered.back(), value);

        wallClock += 2.0 * justUnder;
        EXPECT_TRUE (blank()) << "after the rest";
        EXPECT_EQ (delivered.back(), 1.0f);
    }

    // A frame, a blank within the frame interval that runs none, then a paint: not that frame's,
    // so no rest.
    wallClock += 0.02;
    ASSERT_TRUE (blank());
    wallClock += 0.005;
    ASSERT_FALSE (blank());
    wallClock += 0.1;
    update.framePainted();
    wallClock += 0.01;
    EXPECT_TRUE (blank());
}

TEST_F (Display, ACutOpensAboveThreeHundredthsOfADecibelAndEndsBelow)
{
    struct Step
    {
        double play;
        float reduction;
        size_t cuts;
        bool open, falling;
        float peak;
    };
    const Step steps[] = {
        {1.00, 0.0f, 0, false, false, 0.0f}, {1.01, 0.5f, 1, true, false, 0.5f}, {1.02, 6.0f, 1, true, false, 6.0f},
        {1.03, 5.96f, 1, true, false, 6.0f}, {1.04, 5.9f, 1, true, true, 6.0f},  {1.05, 6.5f, 1, true, false, 6.5f},
        {1.06, 0.02f, 1, false, true, 6.5f}, {1.07, 0.0f, 1, false, true, 6.5f},
    };
    for (const auto& step : steps)
    {
        at (step.play, step.reduction);
        ASSERT_EQ (strip.cuts.size(), step.cuts) << step.play;
        if (step.cuts == 0)
            continue;
        const auto& cut = strip.cuts.back();
        EXPECT_EQ (cut.open, step.open) << step.play;
        EXPECT_EQ (cut.falling, step.falling) << step.play;
        EXPECT_FLOAT_EQ (cut.peakDb, step.peak) << step.play;
    }

    // It starts at the point before the one that opened it and ends at the one that closed it.
    EXPECT_DOUBLE_EQ (strip.cuts.back().startTime, 1.00);
    EXPECT_DOUBLE_EQ (strip.cuts.back().endTime, 1.06);
    EXPECT_DOUBLE_EQ (strip.cuts.back().peakTime, 1.05);
    EXPECT_EQ (strip.historyCount, 8);
}

TEST_F (Display, EventsRaiseTheCutsTheyReachWithinThreeHundredthsAndTheLargerAmountLabelsIt)
{
    struct Row
    {
        double eventEnd;
        float commanded;
        float taken;
        const char* label;
    };
    const Row rows[] = {
        {1.97, 8.0f, 8.0f, "−8.0"},  // ends 0.02 s before the cut starts (at the point before 2.00)
        {1.95, 8.0f, -1.0f, "−6.0"}, // 0.04 s before: not this cut's
        {2.05, 3.0f, 3.0f, "−6.0"},  // less than the meter's peak
    };

    for (const auto& row : rows)
    {
        strip.resetModel();
        processor.engine.telemetry.startEpoch();
        at (1.99, 0.0f);
        at (2.00, 6.0f);
        at (2.05, 4.0f);
        at (2.10, 0.0f);
        publish (row.eventEnd - 0.05, row.eventEnd, row.commanded);
        for (int i = 0; i < 6; ++i)
            at (2.10 + 0.015 * (i + 1), 0.0f);

        ASSERT_EQ (strip.cuts.size(), 1u);
        EXPECT_FLOAT_EQ (strip.cuts[0].takenDb, row.taken) << row.eventEnd;
        EXPECT_EQ (strip.cutLabel, juce::String::fromUTF8 (row.label)) << row.eventEnd;
    }

    // A cut under 1 dB never labels the readout.
    strip.resetModel();
    at (3.00, 0.5f);
    at (3.02, 0.0f);
    at (3.10, 0.0f);
    EXPECT_EQ (strip.cutLabel, "0.0");
}

TEST_F (Display, TheNinetySeventhCutDropsTheOldestThirtyTwo)
{
    double t = 1.0;
    for (int i = 0; i < EssStrip::maxCuts; ++i)
    {
        at (t += 0.01, 2.0f);
        at (t += 0.01, 0.0f);
    }
    ASSERT_EQ (strip.cuts.size(), 96u);
    const auto thirtyThird = strip.cuts[32].startTime;
    at (t += 0.01, 2.0f);
    EXPECT_EQ (strip.cuts.size(), 65u);
    EXPECT_DOUBLE_EQ (strip.cuts.front().startTime, thirtyThird);
}

TEST_F (Display, APlayClockThatGoesBackStartsANewPast)
{
    at (5.000, 0.0f);
    at (5.015, 3.0f);
    strip.bandInNewest = 10;
    at (4.97, 0.0f); // back by less than 0.05 s: kept, no point added
    EXPECT_EQ (strip.historyCount, 2);

    at (3.0, 0.0f);
    EXPECT_EQ (strip.historyCount, 1);
    EXPECT_TRUE (strip.cuts.empty());
    EXPECT_EQ (strip.bandInNewest, -1);
    EXPECT_DOUBLE_EQ (strip.newestTime, 3.0);
    EXPECT_DOUBLE_EQ (strip.displayTime, 3.0 - 0.05);
}

TEST_F (Display, TheRideGlidesTowardsTheDetectorsThreshold)
{
    processor.meters.rideDb.store (-20.0f);
    at (1.0, 0.0f);
    EXPECT_FLOAT_EQ (analyzer.rideShownDb, -120.0f + 0.35f * 100.0f);
    at (1.015, 0.0f);
    EXPECT_FLOAT_EQ (analyzer.rideShownDb, -85.0f + 0.35f * 65.0f);

    // Within 0.15 dB it rests.
    processor.meters.rideDb.store (analyzer.rideShownDb + 0.1f);
    const auto resting = analyzer.rideShownDb;
    at (1.03, 0.0f);
    EXPECT_EQ (analyzer.rideShownDb, resting);
}

TEST_F (Display, TheViewRunsWithThePlayClockAndComesToRestOnItsEndWhenStopped)
{
    double t = 1.0;
    at (t, 0.0f);
    EXPECT_DOUBLE_EQ (strip.displayTime, 0.95);
    for (int i = 0; i < 40; ++i)
    {
        at (t += 0.015, 0.0f);
        // The view trails the newest point by at most 50 ms and never passes it.
        EXPECT_GE (strip.displayTime, t - 0.05 - 1e-9);
        EXPECT_LE (strip.displayTime, t);
    }

    // Stopped: the newest point reaches the right edge and the view stays there.
    for (int i = 0; i < 30; ++i)
        at (t, 0.0f);
    EXPECT_EQ (strip.displayTime, t);
    at (t, 0.0f);
    EXPECT_EQ (strip.displayTime, t);

    // A jump of more than a second is not glided over.
    at (t += 3.0, 0.0f);
    EXPECT_DOUBLE_EQ (strip.displayTime, t - 0.05);
}

TEST_F (Display, LateHopsRaiseTheirSlotAndFarOnesClearTheBandRing)
{
    std::vector<float> noise (48);
    juce::Random random (3);
    for (auto& s : noise)
        s = random.nextFloat() * 0.6f - 0.3f;

    // Every hop of these 48 samples lands in slot 240 (one second in).
    const auto feedSlot240 = [&]
    {
        strip.fedSamples = 48000;
        update.feedAnalyzerAudio (noise.data(), 48);
    };
    strip.feedOffsetSet = true;
    strip.feedOffset = 0.0;

    feedSlot240();
    EXPECT_EQ (strip.bandInNewest, 240);
    const auto level = strip.bandIn[240];
    EXPECT_GT (level, -119.0f);

    // Ahead: the gap holds the newest level.
    strip.fedSamples = 48000 + 2000; // slot 250
    update.feedAnalyzerAudio (noise.data(), 48);
    EXPECT_EQ (strip.bandInNewest, 250);
    EXPECT_EQ (strip.bandIn[245], level);

    // 100 slots behind the newest: that slot is raised, nothing else moves.
    strip.bandInNewest = 340;
    strip.bandIn[340] = -30.0f;
    strip.bandIn[240] = -119.5f;
    feedSlot240();
    EXPECT_EQ (strip.bandInNewest, 340);
    EXPECT_GT (strip.bandIn[240], -119.0f);
    EXPECT_EQ (strip.bandIn[340], -30.0f);

    // 300 behind: the whole ring is cleared first.
    strip.bandInNewest = 540;
    feedSlot240();
    EXPECT_EQ (strip.bandInNewest, 240);
    EXPECT_EQ (strip.bandIn[340], -120.0f);
}

// A voice with an ess every 0.4 s through the processor, one frame per block: one cut per burst,
// each matched to its event; a click on an ess fills the card until 64 newer esses push it out.
// Paints the strip to strip.png.
TEST_F (Display, EveryBurstBecomesACutThatOpensItsEssInTheCard)
{
    const auto seconds = 10.0; // more than the strip shows, so its left edge fades
    auto voice = wispel::test::makeVoice (rate, (int)((seconds + 0.6) * rate));
    const auto bursts = wispel::test::regularBursts (seconds);
    wispel::test::addBursts (voice, rate, bursts);

    testing_support::playThrough (processor, voice, block, [this] { frame(); });
    for (int i = 0; i < 30; ++i) // the host stops: the view glides to the end
        frame();

    // The detector publishes an ess once the next one has ended (it may still merge with it), so
    // every cut but the newest has its event.
    int lit = 0;
    for (const auto& cut : strip.cuts)
        if (std::max (cut.takenDb, cut.peakDb) >= 1.0f)
        {
            ++lit;
            if (&cut != &strip.cuts.back())
            {
                EXPECT_GT (cut.takenDb, 0.0f) << cut.startTime;
            }
        }
    EXPECT_EQ (lit, (int)bursts.size());
    EXPECT_EQ (strip.displayTime, strip.newestTime);

    strip.fontFor = [] (float h, bool bold) { return tamsic::family::art::Store::get().font (h, bold, 0.0f); };
    strip.backdrop.hold (strip, analyzer_testing::productDeckPainter());
    const auto image = strip.createComponentSnapshot (strip.getLocalBounds(), true, 2.0f);
    EXPECT_TRUE (testing_support::savePng (image, "strip.png").existsAsFile());
    ASSERT_FALSE (strip.hitRects.empty());

    // The newest published ess: the burst before the last.
    const auto geo = EssStrip::Geo::of (1056.0f, 58.0f, strip.displayTime);
    const auto& last = bursts[bursts.size() - 2];
    const juce::Point<float> onIt (geo.x (last.startSeconds + last.lengthSeconds / 2.0), 40.0f);
    testing_support::MouseEvents mouse{strip};
    strip.mouseDown (mouse.press (onIt));
    ASSERT_TRUE (card.isVisible());
    EXPECT_TRUE (card.linked);
    EXPECT_GT (card.event.event.peakReductionDb, 0.0f);

    for (int i = 0; i < 63; ++i)
        publish (seconds + 1.0, seconds + 1.01, 3.0f);
    card.setVisible (false);
    strip.mouseDown (mouse.press (onIt));
    EXPECT_TRUE (card.isVisible());
    EXPECT_TRUE (card.linked);

    publish (seconds + 1.0, seconds + 1.01, 3.0f);
    strip.mouseDown (mouse.press (onIt));
    EXPECT_FALSE (card.linked);
    EXPECT_EQ (card.note, "This event has expired from the capture history");
}
