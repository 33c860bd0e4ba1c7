#include "AnalyzerFixture.h"

#include "ProductDeck.h"
#include "tests/support/PlayThrough.h"
#include "tests/support/SavePng.h"
#include "tests/support/VoiceSignal.h"

namespace
{
using Painting = analyzer_testing::AnalyzerFixture;

juce::Image snapshot (juce::Component& c, float scale = 1.0f)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}

// A backdrop painter that counts its calls and reports its art ready or not.
struct CountingPainter
{
    int calls = 0;
    bool ready = true;

    wispel::ui::HeldBackdrop::Painter make()
    {
        return [this] (juce::Graphics& g)
        {
            ++calls;
            g.fillAll (juce::Colour (0xff203040));
            return ready;
        };
    }
};

} // namespace

TEST_F (Painting, AScreenReaderIsToldWhatThePaneShows)
{
    EXPECT_TRUE (analyzer.isAccessible());
    EXPECT_EQ (analyzer.getTitle(), "Ess analyzer");
    EXPECT_EQ (analyzer.getDescription(), "Input and output spectra; removed energy shaded; band pane and ride line");
}

TEST_F (Painting, TheStillLayerIsCachedUntilTheBandOrThePlacementChanges)
{
    CountingPainter painter;
    EXPECT_FALSE (analyzer.isOpaque());
    analyzer.backdrop.hold (analyzer, painter.make());
    EXPECT_TRUE (analyzer.isOpaque());

    snapshot (analyzer);
    snapshot (analyzer);
    EXPECT_EQ (painter.calls, 1);

    // What moves every frame is drawn over the cache.
    analyzer.rideShownDb = -20.0f;
    analyzer.inBins.fill (-30.0f);
    snapshot (analyzer);
    EXPECT_EQ (painter.calls, 1);

    setBand (5000.0f, 10000.0f);
    snapshot (analyzer);
    EXPECT_EQ (painter.calls, 2);

    // At 1.5 the top edge (69 * 1.5) falls between physical pixels: no cache.
    snapshot (analyzer, 1.5f);
    snapshot (analyzer, 1.5f);
    EXPECT_EQ (painter.calls, 4);
    // At 2 it is cached again, once per scale.
    snapshot (analyzer, 2.0f);
    snapshot (analyzer, 2.0f);
    EXPECT_EQ (painter.calls, 5);

    // Art that was not ready is painted but not kept.
    painter.ready = false;
    analyzer.backdrop.hold (analyzer, painter.make());
    snapshot (analyzer);
    snapshot (analyzer);
    EXPECT_EQ (painter.calls, 7);
    // Once it is ready, the paint after the one that said so is kept again.
    painter.ready = true;
    for (int i = 0; i < 3; ++i)
        snapshot (analyzer);
    EXPECT_EQ (painter.calls, 9);
    EXPECT_TRUE (analyzer.backdrop.valid);

    analyzer.backdrop.hold (analyzer, {});
    EXPECT_FALSE (analyzer.isOpaque());
}

// Drawing the dB grid takes the context's opacity, and a painter may leave any colour behind
// (the editor's paint ends on its faint hairline): over the held backdrop every line still shows
// as bright as over a painter that leaves opaque black.
TEST_F (Painting, TheDbGridShowsOverAHeldBackdropWhateverColourItsPainterLeaves)
{
    const auto geo = geometry();
    const auto x = juce::roundToInt (geo.xOf (70.0)); // away from the frequency lines and the band
    // How far each line, at 0, -12, ... -72 dB, stands out from the row midway to the next.
    const auto lineContrast = [&] (const juce::Image& image)
    {
        std::vector<float> contrast;
        for (int line = 0; line < 7; ++line)
        {
            const auto y = geo.yOf (-12.0f * (float)line);
            const auto between = image.getPixelAt (x, (int)geo.yOf (-12.0f * (float)line - 6.0f)).getBrightness();
            float most = 0.0f;
            for (const auto row : {(int)std::floor (y - 0.5f), (int)std::floor (y)})
                most = std::max (most, std::abs (image.getPixelAt (x, row).getBrightness() - between));
            contrast.push_back (most);
        }
        return contrast;
    };

    std::vector<float> opaque;
    for (const auto left : {juce::Colours::black, juce::Colour (0x14ffffff), juce::Colours::transparentBlack})
    {
        analyzer.backdrop.hold (analyzer,
                                [left] (juce::Graphics& g)
                                {
                                    g.fillAll (juce::Colour (0xff203040));
                                    g.setColour (left);
                                    return true;
                                });
        const auto contrast = lineContrast (snapshot (analyzer));
        ASSERT_TRUE (analyzer.backdrop.valid);
        if (opaque.empty())
            opaque = contrast;
        for (size_t line = 0; line < contrast.size(); ++line)
        {
            EXPECT_GT (opaque[line], 0.02f) << line;
            EXPECT_NEAR (contrast[line], opaque[line], 0.002f) << left.toString() << " line " << line;
        }
    }
}

TEST_F (Painting, TheRideLineSitsThirtyEightDecibelsUnderTheRideAndOnlyInsideThePlot)
{
    CountingPainter painter;
    analyzer.backdrop.hold (analyzer, painter.make());
    const auto g = geometry();
    const auto x = juce::roundToInt ((g.xOf (4500.0) + g.xOf (10000.0)) / 2.0f);

    // The brightest row of the band's middle column, when anything there is as bright as the line.
    const auto lineRow = [&] (float ride)
    {
        analyzer.rideShownDb = ride;
        const auto image = snapshot (analyzer);
        int row = -1;
        float best = 0.5f;
        // Above the output curve, which lies along the floor.
        for (int y = 0; y < (int)g.ph - 3; ++y)
            if (const auto b = image.getPixelAt (x, y).getBrightness(); b > best)
                best = b, row = y;
        return row;
    };

    EXPECT_NEAR (lineRow (-20.0f), g.yOf (-58.0f), 1.0f);
    EXPECT_NEAR (lineRow (5.0f), g.yOf (-33.0f), 1.0f);
    // Out of the ride's range, or closer than 4 px to the bottom of the plot: none.
    for (const auto ride : {-84.0f, 6.0f, -51.5f})
        EXPECT_EQ (lineRow (ride), -1) << ride;
}

// The pane over the product's backdrop at its design size, with the spectra of a voice going
// into the de-esser in the middle of an ess, written to analyzer.png.
TEST_F (Painting, APictureOfAVoiceMidEss)
{
    analyzer.backdrop.hold (analyzer, analyzer_testing::productDeckPainter());

    constexpr double rate = 48000.0;
    constexpr int block = 480; // one display frame of 10 ms
    const auto length = (int)(0.66 * rate);
    auto voice = wispel::test::makeVoice (rate, length);
    wispel::test::addBursts (voice, rate, wispel::test::regularBursts (0.8, 0.4, 0.2, 0.1));

    processor.prepareToPlay (rate, block);
    testing_support::playThrough (processor, voice, block,
                                  [this]
                                  {
                                      analyzer.drainAndTransform (processor.dryTap, analyzer.inHistory,
                                                                  analyzer.inFilled, analyzer.inBins, nullptr);
                                      analyzer.drainAndTransform (processor.wetTap, analyzer.outHistory,
                                                                  analyzer.outFilled, analyzer.outBins, nullptr);
                                  });
    analyzer.rideShownDb = processor.meters.rideDb.load();
    analyzer.frameTime = 10.0;
    analyzer.flashTime = 9.9;
    analyzer.hoverZone = 2;

    const auto image = snapshot (analyzer);
    const auto file = testing_support::savePng (image, "analyzer.png");
    EXPECT_TRUE (file.existsAsFile());

    // The ess shows: between the band's edges the output stays under the input.
    float taken = 0.0f;
    for (int k = 0; k < wispel::ui::EssAnalyzer::numBins; ++k)
        if (24.0f * std::pow (833.333f, (float)k / 239.0f) > 5000.0f)
            taken = std::max (taken, analyzer.inBins[(size_t)k] - analyzer.outBins[(size_t)k]);
    EXPECT_GT (taken, 3.0f);
}
