/*
 * Checks the three style buttons of the editor: where they land at several scales, how their
 * curves are coloured and weighted, and what a click sends to the parameters. The fixture places
 * the glyphs in an 1100 x 680 editor and empties the gesture record after each parameter change it
 * makes, so a test reads just the events of its own clicks. Button rectangles and curves are
 * relative to the glyph component, so curves are shifted by its position before they are compared
 * with editor coordinates.
 */
#include "analyzer/StyleGlyphs.h"
#include "analyzer/Theme.h"
#include "tests/support/GestureRecorder.h"
#include "tests/support/LayoutProcessor.h"

#include <gtest/gtest.h>

using wispel::ui::StyleGlyphs;

namespace
{
struct GlyphFixture : ::testing::Test
{
    // The recorder and the glyphs are built from the processor, so it has to be declared before
    // them; it is then also destroyed after them.
    testing_support::LayoutProcessor processor;
    testing_support::GestureRecorder recorder{processor};
    juce::Component editor;
    StyleGlyphs glyphs{processor.parameter ("style"), processor.parameter ("latencyMode"), nullptr};

    GlyphFixture()
    {
        editor.setBounds (0, 0, 1100, 680);
        editor.addAndMakeVisible (glyphs);
        glyphs.place (1.0f);
    }

    void set (const char* id, int index)
    {
        auto& p = processor.parameter (id);
        // The host call takes a normalised value, so the plain index is converted to 0..1 first.
        p.setValueNotifyingHost (p.convertTo0to1 (float (index)));
        recorder.events.clear();
    }

    // The curve's bounds in editor coordinates.
    juce::Rectangle<float> curveInEditor (int k, float p = 1.0f)
    {
        return glyphs.curve (k, p).getBounds() + glyphs.getPosition().toFloat();
    }
};
} // namespace

TEST_F (GlyphFixture, ButtonsSitOnTheirDesignRectanglesAndTheCurvesAboveThem)
{
    // Three buttons 44 wide, 76 apart, span 2 * 76 + 44 = 196. The first one's centre is 302 + 22
    // = 324, and the loop steps on from there by 76.
    EXPECT_EQ (glyphs.getBounds(), juce::Rectangle<int> (302, 637, 196, 28));
    EXPECT_EQ (glyphs.glyphs[1]->getBounds(), juce::Rectangle<int> (76, 0, 44, 28));
    for (int k = 0; k < 3; ++k)
    {
        const auto bounds = curveInEditor (k);
        EXPECT_NEAR (bounds.getCentreX(), 324.0f + 76.0f * k, 0.5f) << k;
        EXPECT_NEAR (bounds.getCentreY(), 651.0f, 0.5f) << k;
        EXPECT_FLOAT_EQ (bounds.getHeight(), 20.0f) << k;
    }

    // Scaled, each rectangle is the smallest whole-pixel one that holds its design rectangle.
    struct Case
    {
        float scale;
        juce::Rectangle<int> all, middle;
    };
    // At 1.5 the top 637 becomes 955.5 and the bottom 665 becomes 997.5, so the rows run from 955
    // to 998, 43 high. At 1.6 the middle button spans 604.8 to 675.2, widened to 604..676: 72
    // wide, starting 604 - 483 = 121 from the left.
    const Case cases[] = {{1.5f, {453, 955, 294, 43}, {114, 0, 66, 43}},
                          {1.6f, {483, 1019, 314, 45}, {121, 0, 72, 45}}};
    for (const auto& c : cases)
    {
        glyphs.place (c.scale);
        EXPECT_EQ (glyphs.getBounds(), c.all) << c.scale;
        EXPECT_EQ (glyphs.glyphs[1]->getBounds(), c.middle) << c.scale;
        EXPECT_NEAR (curveInEditor (2).getCentreX(), 476.0f * c.scale, 0.75f) << c.scale;
    }
}

TEST_F (GlyphFixture, SnappedPointsSitOnPhysicalPixelCentres)
{
    for (int k = 0; k < 3; ++k)
    {
        const auto path = glyphs.curve (k, 2.0f);
        juce::Path::Iterator it (path);
        std::vector<juce::Point<float>> points;
        while (it.next())
        {
            points.emplace_back (it.x1, it.y1);
            // A quadratic segment holds its control point first and its end point second, and both
            // have to be on the grid.
            if (it.elementType == juce::Path::Iterator::quadraticTo)
                points.emplace_back (it.x2, it.y2);
        }
        ASSERT_GE (points.size(), 3u);
        points.pop_back(); // the end of the flat top is not snapped
        for (auto point : points)
        {
            const auto inEditor = point + glyphs.getPosition().toFloat();
            // At two physical pixels per unit the pixel centres fall at .25 and .75, which both
            // leave 0.25 modulo 0.5.
            EXPECT_FLOAT_EQ (std::fmod (inEditor.x, 0.5f), 0.25f) << k;
            EXPECT_FLOAT_EQ (std::fmod (inEditor.y, 0.5f), 0.25f) << k;
        }
    }
}

TEST_F (GlyphFixture, InkAndWidthFollowStyleLatencyAndHover)
{
    set ("style", 1);
    EXPECT_EQ (glyphs.strokeFor (1).ink, wispel::theme::light);
    EXPECT_FLOAT_EQ (glyphs.strokeFor (1).width, 1.75f);
    EXPECT_FLOAT_EQ (glyphs.strokeFor (0).width, 1.25f);
    EXPECT_EQ (glyphs.strokeFor (0).ink, StyleGlyphs::dimInk.withAlpha (juce::uint8 (0xcc)));

    glyphs.glyphs[0]->setState (juce::Button::buttonOver);
    // Hover replaces the faded dim ink with the opaque colour halfway to the middle ink.
    EXPECT_EQ (glyphs.strokeFor (0).ink, StyleGlyphs::dimInk.interpolatedWith (StyleGlyphs::midInk, 0.5f));
    glyphs.glyphs[1]->setState (juce::Button::buttonDown);
    EXPECT_EQ (glyphs.strokeFor (1).ink, wispel::theme::light) << "the selected glyph ignores hover";

    const auto unselectedSurgical = glyphs.strokeFor (2);
    set ("latencyMode", 1);
    EXPECT_EQ (glyphs.strokeFor (2).ink, unselectedSurgical.ink) << "unselected Surgical is the same in Live";

    set ("style", 2);
    // The same mode does change the glyph once it is selected: its ink keeps 40% of its
    // saturation.
    EXPECT_EQ (glyphs.strokeFor (2).ink, wispel::theme::light.withMultipliedSaturation (0.4f));
    set ("latencyMode", 0);
    EXPECT_EQ (glyphs.strokeFor (2).ink, wispel::theme::light);

    glyphs.place (1.2f);
    // At scale 1.2 the strokes grow by 1.02, not by 1.2: 1.75 becomes 1.785 and 1.25 becomes
    // 1.275.
    EXPECT_FLOAT_EQ (glyphs.strokeFor (2).width, 1.02f * 1.75f);
    EXPECT_FLOAT_EQ (glyphs.strokeFor (0).width, 1.02f * 1.25f);
}

TEST_F (GlyphFixture, AClickSelectsItsStyleInOneGesture)
{
    set ("style", 2);
    glyphs.glyphs[2]->triggerClick();
    // triggerClick posts a message instead of clicking at once, so the message loop has to run
    // before the outcome can be read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (recorder.events.empty()) << "the selected glyph sends nothing";

    glyphs.glyphs[0]->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (recorder.events, (std::vector<std::string>{"begin style", "set style", "end style"}));
    EXPECT_EQ (processor.plainValue ("style"), 0.0f);
    EXPECT_EQ (glyphs.style, 0);
}

TEST_F (GlyphFixture, GlyphsAreQuietClickTargets)
{
    auto* glyph = glyphs.glyphs[1];
    EXPECT_EQ (glyph->getName(), "Style Split");
    EXPECT_EQ (glyph->getTooltip(),
               juce::String::fromUTF8 ("STYLE \xe2\x80\x94 Split. Smooth tilt, Split band or Surgical "
                                       "per-ess reduction; in Live mode Surgical runs as Split"));
    EXPECT_FALSE (glyph->getWantsKeyboardFocus());
    EXPECT_FALSE (glyph->isAccessible());
    EXPECT_FALSE (glyphs.isAccessible());
}
