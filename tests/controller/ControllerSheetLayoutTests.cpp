/*
 * Pins down the sheet's geometry in pixels at chosen editor sizes, from the full wide arrangement
 * to sizes where almost nothing fits. Tests size the editor, open the sheet and read the layout it
 * has computed; several keep a reference to that layout and read it again after each change.
 * Positions of the panel, title and close word are in sheet coordinates, while those of the
 * fields, list and footer are relative to the scrolled body.
 */
#include "tests/controller/SheetFixture.h"

using namespace controller_test;

namespace
{
using Rect = juce::Rectangle<int>;

// The size is set first, so the sheet opens with its final dimensions. Calling it again on an open
// sheet gives that sheet a new size.
void openAt (Sheet& s, int width, int height)
{
    s.editor.setSize (width, height);
    s.sheet.open();
}

juce::AudioProcessorValueTreeState::ParameterLayout layoutOf (int count)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (int i = 0; i < count; ++i)
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{"p" + juce::String (i), 1},
                                                                 "P" + juce::String (i),
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    return layout;
}
} // namespace

// At scale 1 the layout's units are pixels, so the numbers can be checked by hand: the panel is
// centred, (1100 - 880) / 2 = 110 and (680 - 560) / 2 = 60, and the body is inset 24 on each side,
// giving 134 and 832.
TEST (ControllerSheetLayout, AtTheDesignSizeThePanelHoldsTheWideArrangement)
{
    Sheet s;
    openAt (s, 1100, 680);
    const auto& c = s.sheet.getLayout();

    EXPECT_EQ (s.sheet.getLook().scale, 1.0f);
    EXPECT_EQ (c.panelArea, Rect (110, 60, 880, 560));
    EXPECT_EQ (s.sheet.getOuterViewport().getBounds(), Rect (134, 112, 832, 500));
    EXPECT_EQ (s.sheet.getWord (Word::close).getRight(), 966);
    EXPECT_EQ (c.titleArea.getRight(), s.sheet.getWord (Word::close).getX());
    EXPECT_EQ (c.titleArea.withWidth (0), Rect (134, 60, 0, 52));

    EXPECT_TRUE (c.wideLayout);
    EXPECT_EQ (c.dividerX, 575);
    EXPECT_EQ (s.sheet.getField (Field::search).getBounds(), Rect (0, 20, 539, 32));
    EXPECT_EQ (c.headerArea, Rect (0, 66, 539, 24));
    EXPECT_EQ (s.sheet.getListBox().getBounds(), Rect (0, 90, 551, 352));
    EXPECT_EQ (c.footerArea, Rect (0, 460, 539, 40));
    EXPECT_EQ (c.inputCaption, Rect (600, 20, 232, 36));

    // The columns join up: range ends at 307 + 92 = 399, where learn starts, and two words of 64
    // end at 527, which is 12 short of the header's width of 539.
    const int columns[] = {c.nameX, c.nameW, c.ccX, c.chX, c.rangeX, c.rangeW, c.learnX, c.learnW, c.removeW};
    const int expected[] = {14, 179, 203, 263, 307, 92, 399, 64, 64};
    EXPECT_TRUE (std::equal (std::begin (columns), std::end (columns), std::begin (expected)));

    // The footer: Save as default at its right edge, the status line in what is left.
    ASSERT_TRUE (s.learn.setMapping (mapping ("amount", 7)));
    s.sheet.refresh (false);
    const auto save = s.sheet.getWord (Word::saveDefault).getBounds();
    EXPECT_EQ (save.getRight(), 527);
    EXPECT_EQ (save.getY(), 461);
    EXPECT_EQ (c.statusArea, Rect (0, 461, save.getX() - 16, 39));
}

// An editor of 550 x 340 is half the design, but the scale stays at 0.75, so a row of 32 units is
// 24 pixels high. The panel then takes a larger share of the editor: at 120 x 96 just the 8-pixel
// margins remain, leaving 104 x 80.
TEST (ControllerSheetLayout, BelowThreeQuartersOfTheDesignTheUnitsStopShrinking)
{
    struct Case
    {
        juce::Point<int> editor;
        Rect panel;
    };
    const Case cases[] = {
        {{550, 340}, {24, 21, 502, 298}}, {{120, 96}, {8, 8, 104, 80}}, // the 8 px margins at least
    };

    Sheet s;
    for (const auto& c : cases)
    {
        openAt (s, c.editor.x, c.editor.y);
        EXPECT_EQ (s.sheet.getLook().scale, 0.75f);
        EXPECT_EQ (s.sheet.getLayout().panelArea, c.panel);
        EXPECT_EQ (s.sheet.getListBox().getRowHeight(), 24);
    }

    // Only the header fits: the body gets no height, and painting still works.
    openAt (s, 300, 46);
    EXPECT_EQ (s.sheet.getLayout().panelArea.getHeight(), 30);
    EXPECT_EQ (s.sheet.getOuterViewport().getHeight(), 0);
    juce::Image image (juce::Image::ARGB, 300, 46, true);
    juce::Graphics g (image);
    s.editor.paintEntireComponent (g, false);
}

// Height counts as well as width: at 1100 wide, 400 high is still wide but 380 is not. The compact
// arrangement is recognised by a negative divider position.
TEST (ControllerSheetLayout, TheArrangementIsWideOnlyWithRoomForBothColumns)
{
    struct Case
    {
        juce::Point<int> editor;
        bool wide;
    };
    const Case cases[] = {
        {{1100, 680}, true},  {{2200, 1360}, true}, {{1100, 400}, true},
        {{1100, 380}, false}, {{700, 1000}, true},  {{500, 1000}, false},
    };

    for (const auto& c : cases)
    {
        Sheet s;
        openAt (s, c.editor.x, c.editor.y);
        const auto& layout = s.sheet.getLayout();
        EXPECT_EQ (layout.wideLayout, c.wide) << c.editor.toString();
        EXPECT_EQ (layout.dividerX >= 0, c.wide) << c.editor.toString();
        const auto& body = s.sheet.getBody();
        const auto& viewport = s.sheet.getOuterViewport();
        if (c.wide)
        {
            EXPECT_EQ (body.getHeight(), viewport.getHeight()) << c.editor.toString();
        }
        else
        {
            // The compact list shows every row and the body scrolls instead.
            EXPECT_EQ (s.sheet.getListBox().getHeight(), 18 * s.sheet.getListBox().getRowHeight());
            EXPECT_GT (body.getHeight(), viewport.getHeight()) << c.editor.toString();
            // The body must end before the scroll bar, or its right edge would be covered.
            EXPECT_LE (body.getRight(), viewport.getWidth() - viewport.getScrollBarThickness());
        }
    }
}

// At 500 pixels every column fits. At 420 the range column goes and the words keep 48, and at 350
// they shrink to 42 too.
TEST (ControllerSheetLayout, ANarrowTableDropsRangeFirstThenNarrowsLearnAndRemove)
{
    struct Case
    {
        int editorWidth;
        int rangeW, learnW; // pixels at the 0.75 scale: 92 units are 69, 64 are 48, 56 are 42
    };
    const Case cases[] = {{500, 69, 48}, {420, 0, 48}, {350, 0, 42}};

    for (const auto& c : cases)
    {
        Sheet s;
        openAt (s, c.editorWidth, 1000);
        const auto& layout = s.sheet.getLayout();
        ASSERT_FALSE (layout.wideLayout);
        EXPECT_EQ (layout.rangeW, c.rangeW) << c.editorWidth;
        EXPECT_EQ (layout.learnW, c.learnW) << c.editorWidth;
        EXPECT_EQ (layout.removeW, c.learnW) << c.editorWidth;
        // Learn and remove always end 9 pixels before the search field's right edge, which is 12
        // units at scale 0.75, whatever was dropped to their left.
        EXPECT_EQ (layout.learnX + 2 * c.learnW, s.sheet.getField (Field::search).getWidth() - 9);
    }
}

// Eight and nine lie on either side of the limit. The prompt carries the right count even while
// the field is hidden.
TEST (ControllerSheetLayout, TheCompactListHidesSearchForEightControlsOrFewer)
{
    for (const auto count : {8, 9})
    {
        Sheet s (layoutOf (count));
        openAt (s, 500, 1000);
        EXPECT_EQ (s.sheet.getField (Field::search).isVisible(), count > 8) << count;
        EXPECT_EQ (s.sheet.getField (Field::search).getTextToShowWhenEmpty(),
                   "Search " + juce::String (count) + " controls");
    }
}

TEST (ControllerSheetLayout, TheMappingSectionShowsOnlyWhileEditingAndTheButtonRowOnlyForSwitches)
{
    Sheet s;
    ASSERT_TRUE (s.learn.setMapping (mapping ("amount", 7)));
    ASSERT_TRUE (s.learn.setMapping (mapping ("bypass", 64)));
    openAt (s, 1100, 680);
    const auto& layout = s.sheet.getLayout();
    EXPECT_TRUE (layout.editCaption.isEmpty());

    s.sheet.selectParameter ("amount");
    EXPECT_FALSE (layout.editCaption.isEmpty());
    EXPECT_FALSE (layout.bitsLabel.isEmpty());
    EXPECT_TRUE (layout.buttonLabel.isEmpty());
    EXPECT_TRUE (s.sheet.getWord (Word::toggle).getBounds().isEmpty());
    // Apply sits on the last row of the section: beside the resolution here, one row lower once a
    // switch adds its button row.
    EXPECT_EQ (s.sheet.getWord (Word::apply).getY(), layout.bitsLabel.getY());
    EXPECT_EQ (layout.helpArea.getHeight(), 0);

    s.sheet.selectParameter ("bypass");
    EXPECT_FALSE (layout.buttonLabel.isEmpty());
    EXPECT_EQ (s.sheet.getWord (Word::apply).getY(), layout.buttonLabel.getY());
    click (s.sheet.getWord (Word::toggle));
    EXPECT_EQ (layout.helpArea.getHeight(), 32) << "the toggle help line";
    EXPECT_EQ (layout.helpArea.getY(), layout.buttonLabel.getBottom());

    s.sheet.learnParameter ("bypass");
    EXPECT_TRUE (layout.editCaption.isEmpty()) << "no editing while a parameter is armed";
    EXPECT_TRUE (s.sheet.getField (Field::cc).getBounds().isEmpty());

    // In the compact arrangement the body gets shorter instead.
    s.sheet.cancelLearning();
    s.sheet.selectParameter ("amount");
    s.editor.setSize (500, 1000);
    const auto editing = s.sheet.getBody().getHeight();
    s.sheet.learnParameter ("amount");
    EXPECT_LT (s.sheet.getBody().getHeight(), editing);
}

TEST (ControllerSheetLayout, AFocusedSizeWordScrollsTheCompactBodyToShowTheSizeStatusToo)
{
    Sheet s;
    openAt (s, 500, 1000);
    // The status area is empty without a notice, and there would be nothing to scroll to.
    s.editorSize.setNotice ("Window fitted to this display");
    s.sheet.updateSizes();
    const auto status = s.sheet.getLayout().sizeStatusArea;
    ASSERT_FALSE (status.isEmpty());

    auto& viewport = s.sheet.getOuterViewport();
    // The viewport limits this to its lowest position. The status then lies above the visible
    // part, so revealing the word has to scroll up far enough for both.
    viewport.setViewPosition (0, 100000);
    ASSERT_GT (viewport.getViewPositionY(), status.getBottom());
    auto& word = *s.sheet.getSizeWords().back().second;
    s.sheet.revealControl (word);
    EXPECT_TRUE (viewport.getViewArea().contains (status));
    EXPECT_TRUE (viewport.getViewArea().contains (word.getBounds()));
}

TEST (ControllerSheetLayout, TheSearchPromptTakesTheDimTextOfANewTheme)
{
    Sheet s;
    openAt (s, 1100, 680);
    auto& search = s.sheet.getField (Field::search);
    ASSERT_TRUE (search.isEmpty());

    // The brightest red of the empty field's pixels: only the prompt is drawn in red.
    const auto reddest = [&search]
    {
        // Renders the field off screen and scores each pixel by how far red exceeds the stronger
        // of green and blue. Greys score 0, whatever their brightness.
        const auto image = search.createComponentSnapshot (search.getLocalBounds());
        int best = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                best = juce::jmax (best, c.getRed() - juce::jmax (c.getGreen(), c.getBlue()));
            }
        return best;
    };
    EXPECT_LT (reddest(), 40);

    tamsic::midi::SheetTheme theme;
    // This colour scores 255 - 32 = 223. The threshold of 120 leaves room for glyph edges blended
    // with the background.
    theme.textDim = juce::Colour (0xffff2020);
    // A JUCE text editor holds the prompt's colour together with its text, so the sheet has to
    // hand the new one to the existing field; a repaint alone would keep the old colour.
    s.sheet.setTheme (theme);
    EXPECT_GT (reddest(), 120);
}
