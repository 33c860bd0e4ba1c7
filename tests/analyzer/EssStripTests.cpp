/*
 * Drives the strip without a window by filling its history, cut list and event ring directly, then
 * reading back values, geometry and clicks. Click tests keep to one order: publish events, paint
 * so that the strip lays down its hit rectangles, then press at an x worked out from a geometry of
 * the same size and display time. What the callback receives collects in the fixture.
 */
#include "analyzer/EssStrip.h"
#include "tests/support/MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using wispel::ui::EssStrip;
using M = juce::ModifierKeys;
using testing_support::MouseEvents;

struct Strip : ::testing::Test
{
    Strip()
    {
        strip.setBounds (0, 0, 1056, 58);
        // Just the index and the availability flag are kept, enough to tell which ess was hit and
        // whether its data could still be read.
        strip.onClick = [this] (wispel::engine::PublishedEvent e, bool available) {
            clicks.push_back ({e.index, available});
        };
        processor.engine.telemetry.startEpoch();
    }

    void add (double t, float v)
    {
        // Writes as into a ring: the count keeps rising and its remainder picks the slot, so point
        // number 4096 overwrites slot 0.
        strip.history[(size_t)(strip.historyCount % EssStrip::historySize)] = {t, v};
        ++strip.historyCount;
        strip.newestTime = t;
    }

    // Publishes an ess from start to end seconds and returns its index.
    std::uint64_t publish (double start, double end)
    {
        wispel::engine::DetectorEvent e;
        e.start = start;
        e.end = end;
        e.peakReductionDb = 5.0f;
        processor.engine.telemetry.write (next, e, {}, false);
        // Indices start at 0 and follow the order of publishing, which is how the click tests name
        // their events.
        return next++;
    }

    // Paints the strip with the ring as it is now, so its hit rectangles match it.
    void paintAt (double displayTime)
    {
        // The head and epoch are copied in by hand because no frame update runs here. The image is
        // thrown away; the painting is done for the hit rectangles it leaves behind.
        wispel::engine::EventTelemetry::Header header;
        ASSERT_TRUE (processor.engine.telemetry.readHeader (header));
        strip.seenEpoch = header.epoch;
        strip.seenHead = header.head;
        strip.displayTime = displayTime;
        juce::Image image (juce::Image::ARGB, 1056, 58, true);
        juce::Graphics g (image);
        strip.paint (g);
    }

    WispelAudioProcessor processor;
    EssStrip strip{processor};
    MouseEvents mouse{strip};
    std::vector<std::pair<std::uint64_t, bool>> clicks;
    std::uint64_t next = 0;
};
} // namespace

TEST_F (Strip, GrAtInterpolatesTheHistoryAndHoldsItsEnds)
{
    // With no history at all the reading is 0.
    EXPECT_EQ (strip.grAt (1.0), 0.0f);

    add (1.0, 2.0f);
    add (2.0, 4.0f);
    add (3.0, 0.0f);
    struct Row
    {
        double t;
        float expected;
    };
    // Between points the reading is linear: 1.25 is a quarter of the way from 2 to 4, so 2.5.
    // Before the first point and after the last, the end values hold.
    const Row rows[] = {{0.0, 2.0f}, {1.0, 2.0f}, {1.25, 2.5f}, {2.0, 4.0f}, {2.5, 2.0f}, {3.0, 0.0f}, {9.0, 0.0f}};
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ (strip.grAt (row.t), row.expected) << row.t;

    // Only the newest 4096 points are kept: before them reads the oldest kept one.
    for (int i = 0; i < EssStrip::historySize; ++i)
        add (4.0 + i * 0.01, i == 0 ? 7.0f : 1.0f);
    // The loop wrote a full ring, so its own first point, the 7, is now the oldest.
    EXPECT_FLOAT_EQ (strip.grAt (1.0), 7.0f) << "the first three are gone; the oldest kept reads before it";
}

TEST_F (Strip, InsideACutTheHistoryRisesToWhatItsEventsCommanded)
{
    add (1.0, 0.02f);
    add (1.1, 2.0f);
    add (1.2, 4.0f);
    add (1.3, 0.0f);

    struct Row
    {
        float takenDb;
        float at11, at12;
    };
    const Row rows[] = {
        {6.0f, 3.0f, 6.0f},   // 1.5 times
        {4.005f, 2.0f, 4.0f}, // within 0.01 of the peak: as it is
        {-1.0f, 2.0f, 4.0f},  // no event matched yet
        {3.0f, 2.0f, 4.0f},   // never lowered
    };
    for (const auto& row : rows)
    {
        // The cut runs from 1.0 to 1.3 with its peak of 4 dB at 1.2. History inside it is
        // multiplied by taken over peak, 6 / 4 = 1.5, turning 2 into 3 and 4 into 6. A taken value
        // of 3 would give 0.75, and since scaling only raises, the history stays as it is.
        strip.cuts = {{1.0, 1.3, 1.2, 4.0f, row.takenDb, false, true}};
        EXPECT_FLOAT_EQ (strip.grAt (1.1), row.at11) << row.takenDb;
        EXPECT_FLOAT_EQ (strip.grAt (1.2), row.at12) << row.takenDb;
        EXPECT_FLOAT_EQ (strip.grAt (1.0), 0.02f) << "0.03 dB or less is never scaled";
    }
}

TEST_F (Strip, CutTextUsesATrueMinus)
{
    EXPECT_EQ (EssStrip::cutText (6.0f), juce::String::fromUTF8 ("−6.0"));
    EXPECT_EQ (EssStrip::cutText (12.345f), juce::String::fromUTF8 ("−12.3"));
    // Compares raw bytes, so the check does not hang on how the compiler reads this source's
    // encoding. The literal is split because 6 would otherwise join the hex escape.
    EXPECT_EQ (std::string (EssStrip::cutText (6.0f).toRawUTF8()), "\xe2\x88\x92"
                                                                   "6.0");
}

TEST_F (Strip, GeometryAtTheDesignWidth)
{
    const auto g = EssStrip::Geo::of (1056.0f, 58.0f, 10.0);
    EXPECT_EQ (g.plotRight, 1022.0f);
    EXPECT_EQ (g.plotLeft, 2.0f);
    EXPECT_EQ (g.fadeRight, 26.0f);
    EXPECT_EQ (g.levelTop, 12.0f);
    EXPECT_EQ (g.levelBottom, 57.0f);
    EXPECT_FLOAT_EQ (g.x (10.0), 1022.0f);
    // One second is 120 px at this width: 1022 - 120 = 902.
    EXPECT_FLOAT_EQ (g.x (9.0), 902.0f);
    EXPECT_DOUBLE_EQ (g.t (902.0f), 9.0);

    struct Row
    {
        float db, y;
    };
    // From -49 to -19 dB the line is straight, 45 px over 30 dB or 1.5 px per dB: -34 lies 15 dB
    // up, at 57 - 22.5 = 34.5. Lower levels rest on the bottom.
    const Row rows[] = {{-120.0f, 57.0f}, {-49.0f, 57.0f}, {-34.0f, 34.5f}, {-19.0f, 12.0f}, {-22.0f, 16.5f}};
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ (g.levelY (row.db), row.y) << row.db;
    // Louder levels ease towards 2 px under the ceiling of 8 and never pass it.
    EXPECT_LT (g.levelY (-10.0f), 8.0f);
    EXPECT_GE (g.levelY (0.0f), 6.0f);
    EXPECT_GT (g.levelY (-15.0f), g.levelY (-10.0f));

    // 400 / 1056 would be about 0.38, so the limit of 0.5 applies.
    const auto half = EssStrip::Geo::of (400.0f, 58.0f, 0.0);
    EXPECT_FLOAT_EQ (half.scale, 0.5f) << "never below half size";
    EXPECT_EQ (half.plotRight, 366.0f) << "the label column never narrows below 34";
}

TEST_F (Strip, AClickReReadsTheEssUnderItNewestFirst)
{
    publish (8.0, 8.3);
    publish (8.2, 8.5);  // overlaps the first
    publish (5.0, 5.01); // a short one
    paintAt (10.0);

    const auto g = EssStrip::Geo::of (1056.0f, 58.0f, 10.0);
    const struct
    {
        double t;
        M mods;
        std::vector<std::pair<std::uint64_t, bool>> expected;
    } rows[] = {
        {8.25, MouseEvents::leftButton(), {{1, true}}}, // the newer of the two
        {8.05, MouseEvents::leftButton(), {{0, true}}},
        {5.005, MouseEvents::leftButton(), {{2, true}}},
        {6.5, MouseEvents::leftButton(), {}},
        {8.25, M (M::rightButtonModifier), {}},
        {8.25, MouseEvents::leftWith (M::ctrlModifier), {}},
    };
    for (const auto& row : rows)
    {
        clicks.clear();
        strip.mouseDown (mouse.press ({g.x (row.t), 30.0f}, row.mods));
        EXPECT_EQ (clicks, row.expected) << row.t;
    }

    // A short ess is still a 6 px target, plus 3 either side.
    clicks.clear();
    // This ess lasts 0.01 s, or 1.2 px. Widened to 6 px with 3 more on each side, it reaches 6 px
    // from its centre, so 5.5 hits and 6.5 misses.
    strip.mouseDown (mouse.press ({g.x (5.005) + 5.5f, 30.0f}));
    strip.mouseDown (mouse.press ({g.x (5.005) + 6.5f, 30.0f}));
    EXPECT_EQ (clicks, (std::vector<std::pair<std::uint64_t, bool>>{{2, true}}));
}

TEST_F (Strip, AClickOnAnEssThatLeftTheRingStillCallsBackAsNotAvailable)
{
    publish (8.0, 8.3);
    paintAt (10.0);
    // With the first event these make 64, which the ring still holds. The next one pushes the
    // first out, but the strip is not painted again, so its rectangle can still be clicked.
    for (int i = 0; i < 63; ++i)
        publish (9.0, 9.01);

    const auto g = EssStrip::Geo::of (1056.0f, 58.0f, 10.0);
    strip.mouseDown (mouse.press ({g.x (8.1), 30.0f}));
    publish (9.0, 9.01);
    strip.mouseDown (mouse.press ({g.x (8.1), 30.0f}));
    EXPECT_EQ (clicks, (std::vector<std::pair<std::uint64_t, bool>>{{0, true}, {0, false}}));

    // With the callback cleared, a press on the same ess must simply do nothing.
    strip.onClick = nullptr;
    strip.mouseDown (mouse.press ({g.x (8.1), 30.0f}));
}

TEST_F (Strip, AResetEmptiesThePastButKeepsTheCallbacks)
{
    add (1.0, 3.0f);
    // Gives the fields values a fresh strip would not have, so that the checks below show the
    // reset at work.
    strip.cuts.push_back ({});
    strip.bandIn[5] = -30.0f;
    strip.bandInNewest = 5;
    strip.detectorRate = 48000.0;
    strip.resetModel();

    EXPECT_EQ (strip.historyCount, 0);
    EXPECT_TRUE (strip.cuts.empty());
    EXPECT_EQ (strip.bandIn[5], -120.0f);
    EXPECT_EQ (strip.bandInNewest, -1);
    EXPECT_EQ (strip.detectorRate, 0.0);
    EXPECT_EQ (strip.lastFrameTime, -1.0);
    EXPECT_EQ (strip.cutLabel, "0.0");
    EXPECT_TRUE (strip.onClick != nullptr);
}
