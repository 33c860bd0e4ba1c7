/*
 * Checks how a shortcut sheet's rows become a laid-out, painted card. Rows are cut into groups,
 * balance splits the groups over two columns on a regular or compact grid, and layout turns that
 * into a card, a list area and placed headers and rows. Most tests call these steps directly with
 * the product's 24 rows or small made-up sets and compare exact pixels. The painting test works on
 * an image, and the last two tests put the look into a real sheet over an editor component.
 */
#include "family/ShortcutSheetLook.h"

#include "family/Cards.h"
#include "tests/family/ProductShortcutRows.h"
#include "tests/support/BufferedLook.h"
#include "tests/support/SavePng.h"
#include "toolkit/ShortcutSheet.h"

#include <gtest/gtest.h>

using tamsic::family::ShortcutSheetLook;
using Row = ShortcutSheetLook::Row;

namespace
{
// Builds rows with identical texts, so cases differ only in group names and counts. Naming one
// group twice, with another between, makes two separate runs.
std::vector<Row> rowsOf (std::initializer_list<std::pair<const char*, int>> groups)
{
    brenn5::ui::ShortcutSet set;

    for (const auto& [name, count] : groups)
    {
        // The set's current group applies to the rows added after it, so it is set before the
        // inner loop.
        set.group = name;

        for (int i = 0; i < count; ++i)
            set.add ({}, "KEY", "Does a thing", nullptr);
    }

    return set.rows;
}

struct FamilySheetLook : ::testing::Test
{
    ShortcutSheetLook look{tamsic::family::Theme{}};
    std::vector<Row> product = testing_support::productShortcutRows().rows;
};

// A negative row marks a header; other items hold the index of their row in the whole list, not in
// their group.
std::vector<ShortcutSheetLook::Placed> headersOf (const ShortcutSheetLook::Layout& layout)
{
    std::vector<ShortcutSheetLook::Placed> headers;

    for (const auto& item : layout.placed)
        if (item.row < 0)
            headers.push_back (item);

    return headers;
}
} // namespace

TEST_F (FamilySheetLook, GroupsAreRunsOfOneGroupNameAndANameThatReturnsStartsAnother)
{
    const auto groups = ShortcutSheetLook::groups (product);
    ASSERT_EQ (groups.size(), 3u);
    // The first index counts rows over the whole list: 0, then 7, then 7 + 7 = 14, and 14 + 10
    // reaches the 24 rows.
    const struct
    {
        const char* name;
        int first, count;
    } expected[] = {{"CONTROLS", 0, 7}, {"Wispel: mouse", 7, 7}, {"Wispel: keys", 14, 10}};

    for (size_t i = 0; i < groups.size(); ++i)
    {
        EXPECT_EQ (groups[i].name, expected[i].name);
        EXPECT_EQ (groups[i].first, expected[i].first);
        EXPECT_EQ (groups[i].count, expected[i].count);
    }

    // The second run of A starts after 2 + 1 rows, at index 3, and is not merged into the first.
    const auto again = ShortcutSheetLook::groups (rowsOf ({{"A", 2}, {"B", 1}, {"A", 3}}));
    ASSERT_EQ (again.size(), 3u);
    EXPECT_EQ (again[2].name, "A");
    EXPECT_EQ (again[2].first, 3);
    EXPECT_EQ (again[2].count, 3);
    EXPECT_TRUE (ShortcutSheetLook::groups ({}).empty());

    // Layout must keep the runs apart too: three headers, two of them with the same title.
    const auto layout = look.layout ({0, 0, 1100, 680}, rowsOf ({{"A", 2}, {"B", 1}, {"A", 3}}));
    const auto headers = headersOf (layout);
    ASSERT_EQ (headers.size(), 3u);
    EXPECT_EQ (headers[0].title, headers[2].title);
}

TEST_F (FamilySheetLook, BalanceSplitsWhereTheLineCountsDifferLeast)
{
    const struct
    {
        const char* what;
        std::vector<Row> rows;
        bool compact;
        ShortcutSheetLook::ColumnSplit expected;
    } cases[] = {
        // Split after the first group: 8 lines against 19; after the second: 16 against 11.
        {"product, regular", product, false, {2, 16, 11, 414, 270}},
        {"product, compact", product, true, {2, 16, 11, 340, 220}},
        {"no rows", {}, false, {0, 0, 0, 0, 0}},
        {"one group", rowsOf ({{"A", 5}}), false, {0, 6, 0, 150, 0}},
        // Both splits differ by 2 lines; the later one keeps the taller column lower (174 < 198).
        {"equal difference, lower column",
         rowsOf ({{"A", 3}, {"B", 1}, {"C", 1}, {"D", 1}}),
         false,
         {2, 6, 4, 174, 126}},
        // Mirror images: equal difference and height, so the earlier split.
        {"full tie", rowsOf ({{"A", 1}, {"B", 2}, {"C", 1}}), false, {1, 2, 5, 54, 150}},
    };

    // A group counts as its rows plus one header line, so the product's groups are 8, 8 and 11
    // lines. On the regular grid a column's first header is 30 high, a later one 48 and a row 24:
    // the left column is 30 + 7 x 24 + 48 + 7 x 24 = 414 and the right one 30 + 10 x 24 = 270.
    // Compact uses 20, 40 and 20, giving 340 and 220.
    for (const auto& c : cases)
    {
        const auto split = look.balance (c.rows, c.compact ? look.compact : look.regular);
        EXPECT_EQ (split.leftGroups, c.expected.leftGroups) << c.what;
        EXPECT_EQ (split.leftLines, c.expected.leftLines) << c.what;
        EXPECT_EQ (split.rightLines, c.expected.rightLines) << c.what;
        EXPECT_EQ (split.leftHeight, c.expected.leftHeight) << c.what;
        EXPECT_EQ (split.rightHeight, c.expected.rightHeight) << c.what;
    }
}

TEST_F (FamilySheetLook, AWideSheetShowsTheProductRowsInTwoColumnsOnACentredCard)
{
    const juce::Rectangle<int> area{0, 0, 1100, 680};
    const auto layout = look.layout (area, product);

    // The row ranges exclude their end: rows 0 to 13 on the left, 14 to 23 on the right, with a
    // gap of 40 between the columns.
    const auto leftWidth = look.columnWidth (product, 0, 14);
    const auto rightWidth = look.columnWidth (product, 14, 24);
    EXPECT_EQ (layout.contentWidth, leftWidth + 40 + rightWidth);
    EXPECT_EQ (layout.contentHeight, 414);

    // Fits without a scroll bar: the list is the content.
    EXPECT_EQ (layout.list.getWidth(), layout.contentWidth);
    EXPECT_EQ (layout.list.getHeight(), 414);
    EXPECT_EQ (layout.card.getWidth(), layout.contentWidth + 2 * 26);
    // The list has 34 + 18 above it and 18 + 22 below, so the card is 506 high and starts at (680
    // - 506) / 2 = 87.
    EXPECT_EQ (layout.card.getHeight(), 34 + 414 + 2 * 18 + 22);
    EXPECT_EQ (layout.card.getX(), (1100 - layout.card.getWidth()) / 2);
    EXPECT_EQ (layout.card.getY(), (680 - layout.card.getHeight()) / 2);
    EXPECT_EQ (layout.list.getPosition(), layout.card.getPosition() + juce::Point<int> (26, 18 + 34));

    // Headers, then rows, left column first; a row carries its column's keys width.
    ASSERT_EQ (layout.placed.size(), 27u);
    // Places are relative to the list. Item 8 is the second header, after one header and 7 rows:
    // 30 + 7 x 24 = 198. Item 15 is row 13, at 198 + 48 + 6 x 24 = 390. Item 16 starts the right
    // column at the top again, and item 26 is its tenth row, at 30 + 9 x 24 = 246.
    const struct
    {
        size_t index;
        int row;
        bool first;
        juce::Rectangle<int> bounds;
        int keysWidth;
    } expected[] = {
        {0, -1, true, {0, 0, leftWidth, 30}, 0},
        {1, 0, false, {0, 30, leftWidth, 24}, look.keysColumnWidth (product, 0, 14)},
        {8, -1, false, {0, 198, leftWidth, 48}, 0},
        {15, 13, false, {0, 390, leftWidth, 24}, look.keysColumnWidth (product, 0, 14)},
        {16, -1, true, {leftWidth + 40, 0, rightWidth, 30}, 0},
        {26, 23, false, {leftWidth + 40, 246, rightWidth, 24}, look.keysColumnWidth (product, 14, 24)},
    };

    for (const auto& e : expected)
    {
        const auto& item = layout.placed[e.index];
        EXPECT_EQ (item.row, e.row) << e.index;
        EXPECT_EQ (item.first, e.first) << e.index;
        EXPECT_EQ (item.bounds, e.bounds) << e.index;
        EXPECT_EQ (item.keysWidth, e.keysWidth) << e.index;
    }

    EXPECT_EQ (layout.placed[0].title, "CONTROLS");
    EXPECT_EQ (layout.placed[16].title, "Wispel: keys");
    EXPECT_TRUE (layout.placed[1].title.isEmpty());
}

TEST_F (FamilySheetLook, SheetsLowerThan540PixelsUseTheCompactGrid)
{
    // The first entry names std::tuple so that the list's element type can be deduced; the braced
    // ones convert to it.
    for (const auto& [height, rowHeight, firstHeader] : {std::tuple{539, 20, 20}, {540, 24, 30}, {400, 20, 20}})
    {
        const auto layout = look.layout ({0, 0, 1100, height}, product);
        EXPECT_EQ (layout.placed[0].bounds.getHeight(), firstHeader) << height;
        EXPECT_EQ (layout.placed[1].bounds.getHeight(), rowHeight) << height;
    }
}

TEST_F (FamilySheetLook, OneColumnForOneGroupOrWhenTwoDoNotFit)
{
    const struct
    {
        const char* what;
        std::vector<Row> rows;
        int width;
        int cardWidth;
    } cases[] = {
        {"one group on a wide sheet", rowsOf ({{"A", 4}}), 1100, 600},
        {"two columns too wide", product, 500, 440},
        {"narrower than 340", product, 339, 280},
        {"340 wide", product, 340, 280},
    };

    // The card is 60 narrower than the sheet, 500 to 440 and 340 to 280, but 339 still gives 280,
    // not 279. On the wide sheet a single column stops at 600.
    for (const auto& c : cases)
    {
        const auto layout = look.layout ({0, 0, c.width, 680}, c.rows);
        EXPECT_EQ (layout.card.getWidth(), c.cardWidth) << c.what;

        for (const auto& item : layout.placed)
            EXPECT_EQ (item.bounds.getX(), 0) << c.what;

        EXPECT_EQ (headersOf (layout).front().first, true) << c.what;
        // The content ends exactly at the last row's bottom, with no slack to scroll into.
        EXPECT_EQ (layout.placed.back().bounds.getBottom(), layout.contentHeight) << c.what;
    }

    // In one column every later header is a divided one.
    const auto headers = headersOf (look.layout ({0, 0, 500, 680}, product));
    ASSERT_EQ (headers.size(), 3u);
    EXPECT_FALSE (headers[1].first);
    EXPECT_FALSE (headers[2].first);
}

TEST_F (FamilySheetLook, ATallListEndsAtTheLastWholeRowAndMakesRoomForTheScrollBar)
{
    // Compact: the list may be floor(400 x 0.92) - 72 = 296 high; the left column is 340.
    const auto low = look.layout ({0, 0, 1100, 400}, product);
    EXPECT_EQ (low.contentHeight, 340);
    // Compact row edges fall on multiples of 20, so of the 296 allowed the list takes 280 and cuts
    // no row.
    EXPECT_EQ (low.list.getHeight(), 280);
    // The scroll bar's 8 px are added beside the content, which keeps its own width.
    EXPECT_EQ (low.list.getWidth(), low.contentWidth + 8);
    EXPECT_EQ (low.card.getHeight(), 26 + 280 + 2 * 10 + 10 + 16);

    // One column on a narrow sheet: the bar's room comes out of the column, not the card.
    const auto narrow = look.layout ({0, 0, 500, 400}, product);
    EXPECT_EQ (narrow.card.getWidth(), 440);
    // The card stays at 440, so the column gives up the 8 px as well as the two margins: 440 - 8 -
    // 52 = 380.
    EXPECT_EQ (narrow.contentWidth, 440 - 8 - 2 * 26);
    EXPECT_EQ (narrow.list.getWidth(), narrow.contentWidth + 8);
    EXPECT_EQ ((narrow.list.getHeight() - 20) % 20, 0);
    EXPECT_LE (narrow.list.getHeight(), 296);
}

TEST_F (FamilySheetLook, KeysColumnStaysBetween110And240)
{
    auto rows = rowsOf ({{"A", 2}});
    // An end of -1 means up to the last row. The empty range from 1 to 1 still gets the minimum of
    // 110.
    EXPECT_EQ (look.keysColumnWidth (rows, 0, -1), 110);
    EXPECT_EQ (look.keysColumnWidth (rows, 1, 1), 110);

    rows[1].keysLabel = "CMD SHIFT ALT CTRL ENTER BACKSPACE RETURN DELETE SPACE ARROWS";
    EXPECT_EQ (look.keysColumnWidth (rows, 0, -1), 240);
    // The long label is in row 1, which the exclusive end leaves out, so the width falls back to
    // the minimum.
    EXPECT_EQ (look.keysColumnWidth (rows, 0, 1), 110);
    // A column is wider than its keys part plus 12, since the descriptions need room as well.
    EXPECT_GT (look.columnWidth (rows, 0, -1), 240 + 12);
}

TEST_F (FamilySheetLook, PaintOverListCoversOnlyRowsCutByTheListEdges)
{
    const juce::Rectangle<int> card{0, 0, 240, 200};
    const juce::Rectangle<int> list{20, 40, 200, 110};
    const auto marker = juce::Colours::red;

    // On the regular grid row edges lie at 30 + k x 24.
    const struct
    {
        int scrollY, listHeight, contentHeight;
        // Pixels covered at the list's two edges. With scroll 10 and height 110 the view runs from
        // 10 to 120: the first header ends at 30, so 20 px go at the top, and the row from 102 to
        // 126 is cut, so 120 - 102 = 18 px go at the bottom.
        int topCover, bottomCover;
    } cases[] = {
        {0, 102, 400, 0, 0},    // bottom on a row edge
        {0, 110, 400, 0, 8},    // bottom 8 px into a row
        {0, 110, 110, 0, 0},    // everything shown
        {10, 110, 400, 20, 18}, // 10 px into the first header: the rest of it goes
        {40, 110, 400, 14, 0},  // 10 px into a row
        {54, 96, 400, 0, 0},    // both edges on row edges
        {30, 100, 400, 0, 4},
    };

    for (const auto& c : cases)
    {
        // The image is filled with an opaque marker, so a pixel that differs from it was painted
        // by the look.
        juce::Image image (juce::Image::RGB, 240, 200, false);
        const auto shown = list.withHeight (c.listHeight);
        {
            // The scope ends the graphics context, and with it the drawing, before pixels are
            // read.
            juce::Graphics g (image);
            g.fillAll (marker);
            look.paintOverList (g, card, shown, c.scrollY, c.contentHeight);
        }

        // One column of pixels is enough: x 100 is well inside the list, which spans 20 to 220.
        const auto covered = [&] (int y) { return image.getPixelAt (100, y) != marker; };
        const auto label = "scroll " + std::to_string (c.scrollY) + ", list " + std::to_string (c.listHeight);

        for (int y = shown.getY(); y < shown.getBottom(); ++y)
        {
            const auto expectCovered = y < shown.getY() + c.topCover || y >= shown.getBottom() - c.bottomCover;
            EXPECT_EQ (covered (y), expectCovered) << label << " at y " << y;
        }

        // The rows just above and below the list and the pixel to its left must keep the marker,
        // so the cover may not spill over the list's edges.
        EXPECT_FALSE (covered (shown.getY() - 1)) << label;
        EXPECT_FALSE (covered (shown.getBottom())) << label;
        EXPECT_EQ (image.getPixelAt (shown.getX() - 1, shown.getBottom() - 1), marker) << label;
    }

    // The cover is the card's own colour at that height.
    juce::Image image (juce::Image::RGB, 240, 200, false);
    {
        juce::Graphics g (image);
        look.paintOverList (g, card, list, 0, 400);
    }
    // Row 149 is the list's last, inside the 8 px bottom cover. Its middle, 149.5, is 0.7475 of
    // the way down the 200 px card, so a flat colour or a gradient over the list alone would not
    // match.
    const auto expected =
        tamsic::family::cards::slabTop.interpolatedWith (tamsic::family::cards::slabBottom, (149.5f - 0.0f) / 200.0f);
    const auto got = image.getPixelAt (100, 149);
    // A difference of 1 per channel allows for rounding in the blend.
    EXPECT_NEAR (got.getRed(), expected.getRed(), 1);
    EXPECT_NEAR (got.getBlue(), expected.getBlue(), 1);
}

TEST_F (FamilySheetLook, TheSheetTakesTheLooksScrollBar)
{
    juce::Component editor;
    // At 400 high the product rows do not fit, so this sheet has to scroll.
    editor.setSize (1100, 400);
    std::unique_ptr<brenn5::ui::ShortcutSheet> holder;
    // The look is kept here as well as given to the sheet, so the test can ask it for the layout
    // it should have produced.
    auto shared = std::make_shared<ShortcutSheetLook> (tamsic::family::Theme{});
    brenn5::ui::ShortcutSheet::show (editor, holder, testing_support::productShortcutRows(), shared);

    const auto& viewport = holder->getViewport();
    EXPECT_EQ (viewport.getScrollBarThickness(), 6);
    // The sheet hands out its viewport read-only; the bar's colours are only read here.
    auto& bar = const_cast<juce::Viewport&> (viewport).getVerticalScrollBar();
    EXPECT_EQ (bar.findColour (juce::ScrollBar::thumbColourId),
               tamsic::family::Theme{}.dimColour.withAlpha ((juce::uint8)0x80));
    // The expected list comes from the rows the sheet itself holds, over the editor's full area,
    // which ties the real viewport to the computed layout.
    EXPECT_EQ (viewport.getBounds(), shared->layout (editor.getLocalBounds(), holder->getList().rows).list);
}

TEST_F (FamilySheetLook, TheSheetLooksAsPaintedDirectlyAtEveryScale)
{
    juce::Component editor;
    // At this size the product list fits without a scroll bar, so all rows are in view.
    editor.setSize (1100, 680);
    std::unique_ptr<brenn5::ui::ShortcutSheet> holder;
    brenn5::ui::ShortcutSheet::show (editor, holder, testing_support::productShortcutRows(),
                                     std::make_shared<ShortcutSheetLook> (tamsic::family::Theme{}));

    testing_support::expectBufferedLooksDirect (editor, *holder, "shortcut-sheet-scaled");
}
