/*
 * Exercises the shortcut sheet as a component laid over an editor: its geometry, its painted
 * pixels, how it closes, and what happens when it is shown again. The fixture owns the editor and
 * the holder that ShortcutSheet::show fills, and later calls reuse the sheet in that holder, so
 * its look and close callback carry over between them. Built-in drawing is checked by counting
 * bright pixels in an offscreen image, while a recording look captures the calls the sheet makes
 * when drawing is handed over to it.
 */
#include "tests/support/SavePng.h"
#include "tests/support/ShownImage.h"
#include "toolkit/ShortcutSheet.h"

#include <gtest/gtest.h>

using brenn5::ui::ShortcutSet;
using brenn5::ui::ShortcutSheet;
using brenn5::ui::ShortcutSheetLook;

namespace
{
// Builds a single left click without a drag: the press and current positions are the same point,
// as are the two times. The point is in the coordinates of the component passed in.
juce::MouseEvent pressAt (juce::Component& c, juce::Point<int> at)
{
    const auto p = at.toFloat();
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            p,
            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &c,
            &c,
            now,
            p,
            now,
            1,
            false};
}

// The layout numbers in the tests below rest on this set: two headers and six rows. The first
// three rows have neither keys nor an action and only describe gestures.
ShortcutSet twoGroupsOfThree()
{
    ShortcutSet set;
    set.group = "Controls";
    set.add ({}, "Drag", "Turn a knob", nullptr);
    set.add ({}, "SHIFT Drag", "Fine turn", nullptr);
    set.add ({}, "Double-click", "Reset", nullptr);
    set.group = "Keys";
    set.add (juce::KeyPress ('?'), "Show this sheet", [] {});
    set.add (juce::KeyPress ('b'), "Bypass", [] {});
    set.add (juce::KeyPress (juce::KeyPress::escapeKey), "Close", [] {});
    return set;
}

// Records what the sheet asks of its look.
struct RecordingLook : ShortcutSheetLook
{
    Layout layout (juce::Rectangle<int> sheetArea, const std::vector<ShortcutSet::Row>& rows) const override
    {
        // Unlike the built-in layout, this one depends on the sheet's size and the row count
        // alone. For an 1100 x 680 sheet the card is (100, 100, 900, 480), the list area (110,
        // 110, 880, 460), and six rows give a content height of 180.
        Layout l;
        l.card = sheetArea.reduced (100);
        l.list = l.card.reduced (10);
        l.contentWidth = 300;
        l.contentHeight = 30 * (int)rows.size();
        // Row index -1 marks a section header. Of these four entries just the first two should
        // reach the paint calls: index 99 is beyond the six rows, and the last entry names a real
        // row but has an empty rectangle.
        l.placed = {{-1, "HEAD", true, {0, 0, 300, 20}, 0},
                    {0, {}, false, {0, 20, 300, 20}, 77},
                    {99, {}, false, {0, 40, 300, 20}, 0},
                    {1, {}, false, {}, 0}};
        return l;
    }

    int scrollBarWidth() const override { return 0; }
    void paintSheet (juce::Graphics&, juce::Rectangle<int>, juce::Rectangle<int> c) override { sheetCard = c; }
    void paintSection (juce::Graphics&, juce::Rectangle<float>, const juce::String& title, bool first) override
    {
        calls.add ("section " + title + (first ? " first" : ""));
    }
    void paintRow (juce::Graphics&, juce::Rectangle<int>, int keysWidth, const ShortcutSet::Row& row) override
    {
        // The keys width is recorded as well, which shows that the 77 set in the layout is handed
        // through to the row.
        calls.add ("row " + row.description + " " + juce::String (keysWidth));
    }
    void paintOverList (juce::Graphics&, juce::Rectangle<int>, juce::Rectangle<int>, int, int contentHeight) override
    {
        overListHeight = contentHeight;
    }
    void dressScrollBar (juce::ScrollBar&) override { ++dressed; }

    juce::Rectangle<int> sheetCard;
    juce::StringArray calls;
    // Starts at a value no layout here produces, so a paint that never reaches paintOverList can
    // be told from one that passes a height.
    int overListHeight = -1;
    int dressed = 0;
};

// The holder is declared after the editor, so the sheet is destroyed while the editor still
// exists.
struct SheetFixture : ::testing::Test
{
    SheetFixture() { editor.setSize (1100, 680); }

    // An omitted look arrives as an empty pointer. The returned reference stays good across
    // further calls, because the sheet is reused, but not beyond a reset of the holder.
    ShortcutSheet& show (const ShortcutSet& set, std::shared_ptr<ShortcutSheetLook> look = {})
    {
        ShortcutSheet::show (editor, holder, set, std::move (look));
        return *holder;
    }

    juce::Component editor;
    std::unique_ptr<ShortcutSheet> holder;
};
} // namespace

TEST_F (SheetFixture, BuiltInLookLaysTheCardOutFromTheRows)
{
    auto& sheet = show (twoGroupsOfThree());
    EXPECT_EQ (sheet.getBounds(), editor.getLocalBounds());
    EXPECT_TRUE (sheet.isVisible());

    // 76 + 24 + 34 + 6 x 25 = 284 high.
    EXPECT_EQ (sheet.getCardArea(), juce::Rectangle<int> (240, 198, 620, 284));
    // The list area starts 22 in and 40 down from the card's corner, and its 212 height equals the
    // content height checked below, so these six rows fit without scrolling.
    EXPECT_EQ (sheet.getViewport().getBounds(), juce::Rectangle<int> (262, 238, 576, 212));
    EXPECT_EQ (sheet.getList().getWidth(), 576 - 8 - 2);
    EXPECT_EQ (sheet.getList().getHeight(), 4 + 24 + 34 + 150);

    struct Case
    {
        int width, height;
        int cardWidth, cardHeight;
    };

    // Width is the editor's less 20, capped at 620: 300 gives 280, while 2000 stays at 620. Height
    // is limited to the editor's less 40, so 200 gives 160, but it does not drop under 97: an
    // editor 100 high would otherwise leave 60.
    const Case cases[] = {
        {300, 680, 280, 284},
        {2000, 680, 620, 284},
        {1100, 200, 620, 160},
        {1100, 100, 620, 97},
    };

    for (const auto& c : cases)
    {
        // Resizing the editor is enough to lay the sheet out again; show is not called between the
        // cases.
        editor.setSize (c.width, c.height);
        EXPECT_EQ (sheet.getBounds(), editor.getLocalBounds());
        EXPECT_EQ (sheet.getCardArea().getWidth(), c.cardWidth) << c.width << " x " << c.height;
        EXPECT_EQ (sheet.getCardArea().getHeight(), c.cardHeight) << c.width << " x " << c.height;
    }

    // Without rows the card keeps its chrome.
    editor.setSize (1100, 680);
    EXPECT_EQ (show ({}).getCardArea().getHeight(), 97);
}

TEST_F (SheetFixture, KeysColumnFitsTheWidestLabelWithin110To240)
{
    ShortcutSet shortLabels;
    shortLabels.add (juce::KeyPress ('b'), "Bypass", [] {});
    EXPECT_EQ (show (shortLabels).getList().keysColumnWidth, 110);

    ShortcutSet longLabels;
    longLabels.add ({}, "CMD ALT SHIFT drag with the mouse wheel and the right button held", "Something", nullptr);
    EXPECT_EQ (show (longLabels).getList().keysColumnWidth, 240);

    ShortcutSet middle;
    middle.add ({}, "CMD SHIFT LEFT", "Something", nullptr);
    const auto width = show (middle).getList().keysColumnWidth;
    // The exact width depends on the font's measurements, so the test asks only that neither limit
    // was applied.
    EXPECT_GT (width, 110);
    EXPECT_LT (width, 240);

    // Painting the built-in look without a look at all.
    juce::Image image (juce::Image::ARGB, 1100, 680, true);
    juce::Graphics g (image);
    show (twoGroupsOfThree()).paintEntireComponent (g, false);
    // The image starts fully transparent and this point lies outside the card, so a non-zero alpha
    // means the area around the card is painted too.
    EXPECT_NE (image.getPixelAt (5, 5).getAlpha(), 0);
}

TEST_F (SheetFixture, BuiltInLookPaintsEveryHeaderAndRowInItsPlace)
{
    auto& sheet = show (twoGroupsOfThree());
    juce::Image image (juce::Image::ARGB, 1100, 680, true);
    {
        // Scoped so that the graphics context is gone, and its drawing finished, before the pixels
        // are read.
        juce::Graphics g (image);
        sheet.paintEntireComponent (g, false);
    }
    testing_support::savePng (image, "shortcut_sheet_built_in.png");

    // Text is the only thing this bright on the dark card.
    const auto inkIn = [&image] (juce::Rectangle<int> r)
    {
        int ink = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                ink += image.getPixelAt (x, y).getBrightness() > 0.35f ? 1 : 0;
        return ink;
    };

    const auto list = sheet.getViewport().getBounds();
    const auto keys = sheet.getList().keysColumnWidth;
    // Descriptions start 14 pixels after the keys column, the same offset the gap check below
    // relies on.
    const auto descriptionX = list.getX() + keys + 14;
    const auto descriptionWidth = list.getWidth() - keys - 14 - 8;

    // Headers 24 high (a later one 10 lower), rows 25 high, in list coordinates.
    struct Band
    {
        const char* what;
        int top;
        bool header;
    };
    // The tops add up from the heights: the first header fills 0 to 24 and its rows end at 99, the
    // second header starts 10 lower at 109, and its rows run from 133 to 208.
    const Band bands[] = {{"CONTROLS", 0, true},  {"Turn a knob", 24, false}, {"Fine turn", 49, false},
                          {"Reset", 74, false},   {"KEYS", 109, true},        {"Show this sheet", 133, false},
                          {"Bypass", 158, false}, {"Close", 183, false}};
    for (const auto& band : bands)
    {
        const auto top = list.getY() + band.top;
        if (band.header)
        {
            EXPECT_GT (inkIn ({list.getX(), top, 80, 24}), 10) << band.what;
            EXPECT_EQ (inkIn ({descriptionX, top, descriptionWidth, 24}), 0) << band.what << ": only a faint rule";
            continue;
        }
        EXPECT_GT (inkIn ({list.getX(), top, keys, 25}), 10) << band.what << ": its keys";
        // Samples the 10 pixels in the middle of the 14 pixel gap, so a label running over or a
        // description starting early shows up as ink.
        EXPECT_EQ (inkIn ({list.getX() + keys + 2, top, 10, 25}), 0) << band.what << ": the gap before the text";
        EXPECT_GT (inkIn ({descriptionX, top, descriptionWidth, 25}), 10) << band.what << ": its description";
    }
    // Nothing below the last row but the card's hint line.
    EXPECT_EQ (inkIn ({list.getX(), list.getY() + 208, list.getWidth(), 4}), 0);
}

TEST_F (SheetFixture, EscapeAndAClickOutsideTheCardCloseIt)
{
    int closed = 0;
    auto& sheet = show (twoGroupsOfThree());
    sheet.onClose = [&closed] { ++closed; };

    // Escape counts only without modifiers. Returning false leaves the key unconsumed, so it can
    // travel on to other handlers.
    EXPECT_FALSE (sheet.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (sheet.keyPressed (juce::KeyPress ('b')));
    EXPECT_TRUE (sheet.isVisible());

    EXPECT_TRUE (sheet.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (sheet.isVisible());
    EXPECT_EQ (closed, 1);

    // Shown again, the same sheet is reused.
    auto* first = &sheet;
    EXPECT_EQ (&show (twoGroupsOfThree()), first);

    const auto card = sheet.getCardArea();
    sheet.mouseDown (pressAt (sheet, card.getTopLeft()));
    // A rectangle's bottom right corner lies just outside it, so one pixel is taken off each way
    // to hit the last point still on the card.
    sheet.mouseDown (pressAt (sheet, card.getBottomRight() - juce::Point<int> (1, 1)));
    EXPECT_TRUE (sheet.isVisible());
    EXPECT_EQ (closed, 1);

    sheet.mouseDown (pressAt (sheet, card.getTopLeft() - juce::Point<int> (1, 0)));
    EXPECT_FALSE (sheet.isVisible());
    // The callback was set once, before the first close, so a count of 2 also shows that it
    // survives the sheet being shown again.
    EXPECT_EQ (closed, 2);
}

TEST_F (SheetFixture, ALookTakesOverLayoutAndPaintingOnceGiven)
{
    const auto set = twoGroupsOfThree();
    auto& sheet = show (set);
    // Starts from the built-in layout, so the different card below can only come from the look
    // given afterwards.
    EXPECT_EQ (sheet.getCardArea(), juce::Rectangle<int> (240, 198, 620, 284));

    auto look = std::make_shared<RecordingLook>();
    show (set, look);
    EXPECT_EQ (look->dressed, 1);
    EXPECT_EQ (sheet.getCardArea(), juce::Rectangle<int> (100, 100, 900, 480));
    EXPECT_EQ (sheet.getViewport().getBounds(), juce::Rectangle<int> (110, 110, 880, 460));
    EXPECT_EQ (sheet.getList().getHeight(), 180);

    // An empty look keeps the one the sheet has.
    show (set);
    EXPECT_EQ (sheet.getCardArea(), juce::Rectangle<int> (100, 100, 900, 480));
    EXPECT_EQ (look->dressed, 1);

    juce::Image image (juce::Image::ARGB, 1100, 680, true);
    juce::Graphics g (image);
    sheet.paintEntireComponent (g, false);
    EXPECT_EQ (look->sheetCard, sheet.getCardArea());
    EXPECT_EQ (look->calls, juce::StringArray ({"section HEAD first", "row Turn a knob 77"}));
    EXPECT_EQ (look->overListHeight, 180);
}

// The sheet paints from an image of its own: shown again with other rows or another look, open
// or closed in between, it shows them.
TEST_F (SheetFixture, ShownAgainWithOtherRowsOrAnotherLookItShowsThem)
{
    const auto rows = twoGroupsOfThree();
    auto renamed = twoGroupsOfThree();
    // Only the descriptions change, so the row count and key labels stay as they were and a new
    // size cannot be what triggers the redraw.
    for (auto& row : renamed.rows)
        row.description = row.description.toUpperCase();
    auto longer = twoGroupsOfThree();
    // A third group adds a 34 pixel header and a 25 pixel row, so here the card grows as well.
    longer.group = "Mouse";
    longer.add ({}, "Wheel", "Step a knob", nullptr);

    const struct
    {
        const char* name;
        const ShortcutSet& next;
        std::shared_ptr<ShortcutSheetLook> look;
        bool closedBetween;
    } cases[] = {
        {"renamed", renamed, {}, false},
        {"longer", longer, {}, false},
        {"renamed-after-closing", renamed, {}, true},
        {"another-look", rows, std::make_shared<RecordingLook>(), false},
    };
    for (const auto& c : cases)
    {
        auto& sheet = show (rows);
        // Taken before the sheet is closed or shown again, as the picture the later one is
        // compared with.
        const auto before = testing_support::shownImage (sheet);
        if (c.closedBetween)
            sheet.close();

        show (c.next, c.look);
        testing_support::expectShowsTheChange (sheet, before, juce::String ("shortcut-sheet-shown-") + c.name);
        // Gives each case a new sheet. A look given in one case would otherwise stay for the next,
        // since an empty look does not replace it.
        holder.reset();
    }
}
