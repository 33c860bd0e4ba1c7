#include "AnalyzerFixture.h"

#include "ProductDeck.h"
#include "analyzer/ColumnCover.h"
#include "tests/support/PlayThrough.h"
#include "tests/support/ShownImage.h"
#include "tests/support/VoiceSignal.h"

namespace
{
using LiveRepaint = analyzer_testing::AnalyzerFixture;
using testing_support::differingPixels;

// The pane painted the way a window paints it: the areas to paint are cleared, then painted.
void paintOver (juce::Image& image, juce::Component& pane, const juce::RectangleList<int>& areas)
{
    for (const auto& area : areas)
        image.clear (area);
    juce::Graphics g (image);
    g.reduceClipRegion (areas);
    pane.paintEntireComponent (g, true);
}

float cover (const juce::RectangleList<int>& areas)
{
    float pixels = 0.0f;
    for (const auto& r : areas)
        pixels += (float)(r.getWidth() * r.getHeight());
    return pixels;
}
} // namespace

TEST (ColumnCover, ASegmentCountsInTheColumnsItSpansAndAChangeRepaintsItsOldAndNewRows)
{
    // Ten columns of 10 px.
    wispel::ui::ColumnCover before (10, 100.0f), after (10, 100.0f), same (10, 100.0f);
    for (auto* c : {&before, &same})
    {
        c->addSegment ({10.0f, 50.0f}, {20.0f, 60.0f}); // column 1 exactly, despite its shared edges
        c->addSegment ({35.0f, 10.0f}, {72.0f, 12.0f}); // columns 3 to 7
    }
    after.addSegment ({10.0f, 50.0f}, {20.0f, 40.0f});
    after.addSegment ({35.0f, 10.0f}, {72.0f, 12.0f});

    EXPECT_TRUE (wispel::ui::ColumnCover::changedAreas (before, same, 2.0f).empty());

    const auto areas = wispel::ui::ColumnCover::changedAreas (before, after, 2.0f);
    ASSERT_EQ (areas.size(), 1u);
    EXPECT_EQ (areas[0], juce::Rectangle<int> (8, 38, 14, 24));

    // A segment that disappears repaints where it was; one that appears, where it is.
    wispel::ui::ColumnCover empty (10, 100.0f);
    EXPECT_EQ (wispel::ui::ColumnCover::changedAreas (before, empty, 0.0f).size(), 2u);
    EXPECT_EQ (wispel::ui::ColumnCover::changedAreas (empty, after, 0.0f).size(), 2u);
}

// Every frame of a voice playing through, with the ride, the flash and runs of taken-off energy
// that close back over several bins: the pane painted only where takeLiveChanges says, over the
// frame before, is the pane painted whole.
TEST_F (LiveRepaint, PaintingTheChangedAreasOverTheFrameBeforeGivesTheWholeNewFrame)
{
    analyzer.backdrop.hold (analyzer, analyzer_testing::productDeckPainter());

    constexpr double rate = 48000.0;
    constexpr int block = 480;
    auto voice = wispel::test::makeVoice (rate, (int)(1.2 * rate));
    wispel::test::addBursts (voice, rate, wispel::test::regularBursts (1.2, 0.4, 0.2, 0.1));
    processor.prepareToPlay (rate, block);

    const auto frame = [this]
    {
        analyzer.drainAndTransform (processor.dryTap, analyzer.inHistory, analyzer.inFilled, analyzer.inBins, nullptr);
        analyzer.drainAndTransform (processor.wetTap, analyzer.outHistory, analyzer.outFilled, analyzer.outBins,
                                    nullptr);
    };
    testing_support::playThrough (processor, voice, block, frame);

    const auto whole = [this]
    {
        juce::Image image (juce::Image::ARGB, analyzer.getWidth(), analyzer.getHeight(), true,
                           juce::SoftwareImageType());
        paintOver (image, analyzer, juce::RectangleList<int> (analyzer.getLocalBounds()));
        return image;
    };

    EXPECT_FALSE (analyzer.takeLiveChanges().has_value()) << "the first ask repaints the whole pane";
    auto shownImage = whole();

    juce::Random random (7);
    float painted = 0.0f;
    constexpr int frames = 40;
    for (int i = 0; i < frames; ++i)
    {
        testing_support::playThrough (
            processor, std::vector<float> (voice.begin() + i * block, voice.begin() + (i + 1) * block), block, frame);
        analyzer.frameTime = 10.0 + 0.02 * i;
        if (i % 9 == 3)
            analyzer.flashTime = analyzer.frameTime;
        analyzer.rideShownDb = i % 7 == 0 ? -120.0f : -30.0f + 20.0f * random.nextFloat();
        if (i % 5 == 1)
        {
            // Input above the output below the floor of a run, then a run: its close reaches back.
            const auto start = 10 + random.nextInt (150);
            for (int k = start; k < start + 12; ++k)
            {
                analyzer.inBins[(size_t)k] = -84.0f;
                analyzer.outBins[(size_t)k] = -90.0f;
            }
            analyzer.inBins[(size_t)start + 12] = -30.0f - 10.0f * random.nextFloat();
            analyzer.outBins[(size_t)start + 12] = -60.0f;
        }

        const auto changes = analyzer.takeLiveChanges();
        ASSERT_TRUE (changes.has_value()) << i;
        paintOver (shownImage, analyzer, *changes);
        painted += cover (*changes);

        ASSERT_EQ (differingPixels (shownImage, whole()), 0) << "frame " << i;
    }

    // A narrower band keeps the size: the ride's word past the band's edge is repainted too.
    setBand (6000.0f, 6500.0f);
    shownImage = whole();
    analyzer.takeLiveChanges();
    analyzer.rideShownDb = -10.0f;
    paintOver (shownImage, analyzer, *analyzer.takeLiveChanges());
    EXPECT_EQ (differingPixels (shownImage, whole()), 0);

    // Far from the whole pane each frame, or there is nothing to gain.
    EXPECT_LT (painted / (float)frames, 0.8f * (float)(analyzer.getWidth() * analyzer.getHeight()));

    // A new size repaints the whole pane once.
    analyzer.setBounds (22, 69, 1000, 372);
    EXPECT_FALSE (analyzer.takeLiveChanges().has_value());
    EXPECT_TRUE (analyzer.takeLiveChanges().has_value());
}
