/*
 * Lays out and paints a card listing keyboard shortcuts in one or two columns under group
 * headings. layout picks a grid by sheet height, splits the groups with balance, measures the
 * texts for the column widths and returns the bounds of the card, the list and each item.
 * paintSheet draws the card beneath the items, paintSection and paintRow the items, and
 * paintOverList covers rows cut by the list's edges. layout also records its grid in
 * compactActive, which paintSection and paintOverList read, so it has to run before them.
 */
#include "family/ShortcutSheetLook.h"

#include "art/Store.h"
#include "family/Cards.h"

#include <array>
#include <cmath>

namespace tamsic::family
{
namespace
{
    constexpr float textHeight = 13.0f;
    constexpr float titleTextHeight = 15.0f;
    constexpr float footerTextHeight = 12.0f;
    constexpr int minKeysWidth = 110;
    constexpr int maxKeysWidth = 240;
    // Room kept beside the card in the sheet, and the single column's width on a narrow sheet.
    constexpr int sideRoom = 60;
    constexpr int narrowSheet = 340;
    constexpr int narrowColumnBase = 280;
    constexpr int keysGap = 8;

    juce::Font familyFont (float height, bool bold)
    {
        return art::Store::get().font (height, bold, 0.0f);
    }

    // Width of the text on one line, white space included.
    float textWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        return glyphs.getBoundingBox (0, -1, true).getWidth();
    }

    // Measures what the callable returns for each row from first up to, not including, last. The
    // range is clamped to the rows, an empty one gives 0, and rounding up keeps the column from
    // being a fraction too narrow.
    template <typename Text>
    int widestText (const std::vector<ShortcutSheetLook::Row>& rows, int first, int last, Text text)
    {
        const auto font = familyFont (textHeight, false);
        float widest = 0.0f;

        for (auto i = juce::jmax (first, 0); i < juce::jmin (last, (int)rows.size()); ++i)
            widest = juce::jmax (widest, textWidth (font, text (rows[(size_t)i])));

        return (int)std::ceil (widest);
    }

    // A negative last stands for the end of the rows.
    int rowsEnd (const std::vector<ShortcutSheetLook::Row>& rows, int last)
    {
        return last < 0 ? (int)rows.size() : last;
    }

    void fillVertical (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour top, juce::Colour bottom)
    {
        const auto f = r.toFloat();
        g.setGradientFill ({top, f.getX(), f.getY(), bottom, f.getX(), f.getBottom(), false});
        g.fillRect (r);
    }
} // namespace

ShortcutSheetLook::ShortcutSheetLook (const Theme& t) : theme (t) {}

// Returns a reference to one of two lasting grids, which lets layout tell them apart by address.
const ShortcutSheetLook::Grid& ShortcutSheetLook::gridFor (int sheetHeight) const
{
    return sheetHeight < compactBelow ? compact : regular;
}

const ShortcutSheetLook::Grid& ShortcutSheetLook::activeGrid() const
{
    return compactActive ? compact : regular;
}

// Only neighbouring rows with the same group name are joined: rows in A, A, B, A give three
// groups, starting at rows 0, 2 and 3 with counts 2, 1 and 1.
std::vector<ShortcutSheetLook::Group> ShortcutSheetLook::groups (const std::vector<Row>& rows)
{
    std::vector<Group> result;

    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (result.empty() || rows[i].group != result.back().name)
            result.push_back ({rows[i].group, (int)i, 0});

        ++result.back().count;
    }

    return result;
}

// The heading at the top of a column has a height of its own, so the same group can take a
// different height depending on where the split falls. An empty range gives 0.
int ShortcutSheetLook::columnHeight (const std::vector<Group>& all, int from, int to, const Grid& grid) const
{
    int height = 0;

    for (auto i = from; i < to; ++i)
        height += (i == from ? grid.firstHeaderHeight : grid.headerHeight) + grid.rowHeight * all[(size_t)i].count;

    return height;
}

// Tries every cut between groups, counting one line per row and one per heading, and keeps the cut
// with the smallest difference. Groups of 5, 3 and 4 rows count 6, 4 and 5: cutting after the
// first gives 6 against 9, after the second 10 against 5, so the first cut wins.
ShortcutSheetLook::ColumnSplit ShortcutSheetLook::balance (const std::vector<Row>& rows, const Grid& grid) const
{
    const auto all = groups (rows);
    const auto n = (int)all.size();

    if (n == 0)
        return {};

    // A lone group reports split index 0 although its lines are counted on the left. layout avoids
    // this case by calling balance only for two groups or more.
    if (n == 1)
        return {0, all[0].count + 1, 0, all[0].count * grid.rowHeight + grid.firstHeaderHeight, 0};

    ColumnSplit best;
    int bestDifference = 0;
    int bestTaller = 0;

    for (int s = 1; s < n; ++s)
    {
        int left = 0;
        int right = 0;

        for (int i = 0; i < n; ++i)
            (i < s ? left : right) += all[(size_t)i].count + 1;

        const auto leftHeight = columnHeight (all, 0, s, grid);
        const auto rightHeight = columnHeight (all, s, n, grid);
        const auto difference = std::abs (right - left);
        const auto taller = juce::jmax (leftHeight, rightHeight);

        // The first cut seeds the comparison. Equal differences go to the cut whose taller column
        // is shorter, and a full tie keeps the earlier cut: three groups of 3 rows give 4 against
        // 8 either way, so the cut stays after the first.
        if (s == 1 || difference < bestDifference || (difference == bestDifference && taller < bestTaller))
        {
            best = {s, left, right, leftHeight, rightHeight};
            bestDifference = difference;
            bestTaller = taller;
        }
    }

    return best;
}

// The width stays between 110 and 240 pixels, whatever the labels need; paintRow shortens a longer
// label with an ellipsis. The padding comes from the regular grid even when the compact one is
// active.
int ShortcutSheetLook::keysColumnWidth (const std::vector<Row>& rows, int first, int last) const
{
    const auto widest = widestText (rows, first, rowsEnd (rows, last),
                                    [] (const Row& row) { return cards::plainKeys (row.keysLabel); });
    return juce::jlimit (minKeysWidth, maxKeysWidth, widest + regular.keysPad);
}

// Sums the widest description, the clamped keys column and the padding. The description has no
// upper limit here; layout decides whether the result fits.
int ShortcutSheetLook::columnWidth (const std::vector<Row>& rows, int first, int last) const
{
    const auto end = rowsEnd (rows, last);
    const auto widest =
        widestText (rows, first, end, [] (const Row& row) { return cards::plainLabel (row.description); });
    return widest + keysColumnWidth (rows, first, end) + regular.columnPad;
}

brenn5::ui::ShortcutSheetLook::Layout ShortcutSheetLook::layout (juce::Rectangle<int> area,
                                                                 const std::vector<Row>& rows) const
{
    const auto& grid = gridFor (area.getHeight());
    // Later paint calls aren't given the sheet's height, so the choice of grid is remembered for
    // them here.
    compactActive = &grid == &compact;

    const auto rowCount = (int)rows.size();
    // The list may take the grid's share of the sheet's height less the fixed parts of the card,
    // but at least one heading and one row, even on a very low sheet.
    const auto maxList = juce::jmax (grid.rowHeight + grid.firstHeaderHeight,
                                     (int)std::floor ((float)area.getHeight() * grid.heightShare) -
                                         (grid.titleHeight + grid.footerGap + 2 * grid.padY + grid.footerHeight));
    const auto barSpace = grid.barWidth + 2;
    const auto all = groups (rows);
    const auto groupCount = (int)all.size();

    // The split: the first group of the right column and its first row.
    int split = groupCount;
    int splitRow = rowCount;

    if (groupCount >= 2)
    {
        const auto balanced = balance (rows, grid);
        const auto s = balanced.leftGroups;
        const auto r = s < groupCount ? all[(size_t)s].first : rowCount;
        // The scroll bar's room is counted before the fit is tested, so two columns that need
        // scrolling are accepted only if the bar fits too.
        const auto bar = juce::jmax (balanced.leftHeight, balanced.rightHeight) > maxList ? barSpace : 0;

        // If the columns don't fit beside the side room, split stays at groupCount and all groups
        // go into one column.
        if (s >= 1 &&
            columnWidth (rows, 0, r) + 2 * grid.padX + grid.columnGap + columnWidth (rows, r, rowCount) + bar <=
                area.getWidth() - sideRoom)
        {
            split = s;
            splitRow = r;
        }
    }

    const auto twoColumns = split < groupCount;
    // With one column the second range is empty and gives 0, so the same expression serves both
    // cases.
    const auto contentHeight =
        rows.empty() ? 0 : juce::jmax (columnHeight (all, 0, split, grid), columnHeight (all, split, groupCount, grid));

    struct Column
    {
        int x = 0, width = 0, keysWidth = 0, firstGroup = 0, endGroup = 0;
    };

    std::array<Column, 2> columns;
    auto columnCount = 1;
    int totalWidth = 0;

    if (twoColumns)
    {
        const Column left{0, columnWidth (rows, 0, splitRow), keysColumnWidth (rows, 0, splitRow), 0, split};
        const Column right{grid.columnGap + left.width, columnWidth (rows, splitRow, rowCount),
                           keysColumnWidth (rows, splitRow, rowCount), split, groupCount};
        columns = {left, right};
        columnCount = 2;
        totalWidth = left.width + grid.columnGap + right.width;
    }
    else
    {
        // The two rules meet at a sheet width of 340, where 340 - 60 is also 280. A 400 pixel
        // sheet gives at most 340, less if the grid's maximum is smaller.
        const auto base = area.getWidth() < narrowSheet ? narrowColumnBase
                                                        : juce::jmin (grid.maxSingleWidth, area.getWidth() - sideRoom);
        // Bar and padding come off here and are added back for the card, so a single-column card
        // ends up exactly base wide.
        const auto width = base - (contentHeight > maxList ? barSpace : 0) - 2 * grid.padX;
        columns[0] = {0, width, keysColumnWidth (rows, 0, -1), 0, groupCount};
        totalWidth = width;
    }

    Layout result;

    for (auto c = 0; c < columnCount; ++c)
    {
        const auto& column = columns[(size_t)c];
        // Item positions are relative to the list's content, not the sheet, and y starts again at
        // 0 in each column.
        int y = 0;

        for (auto gi = column.firstGroup; gi < column.endGroup; ++gi)
        {
            const auto& group = all[(size_t)gi];
            const auto firstOfColumn = gi == column.firstGroup;
            const auto headerHeight = firstOfColumn ? grid.firstHeaderHeight : grid.headerHeight;
            // Row -1 marks a heading; the search for the list's end below skips such items.
            result.placed.push_back ({-1, group.name, firstOfColumn, {column.x, y, column.width, headerHeight}, 0});
            y += headerHeight;

            for (auto row = group.first; row < group.first + group.count; ++row)
            {
                result.placed.push_back (
                    {row, {}, false, {column.x, y, column.width, grid.rowHeight}, column.keysWidth});
                y += grid.rowHeight;
            }
        }
    }

    auto listHeight = contentHeight;
    auto barUsed = 0;

    if (contentHeight > maxList)
    {
        // End the list at the bottom of the last whole row that fits.
        listHeight = grid.rowHeight + grid.firstHeaderHeight;

        // Both columns are searched and the lowest row bottom within maxList wins. The starting
        // height already covers one heading and one row, so the list can't shrink below that.
        for (const auto& item : result.placed)
            if (item.row >= 0 && item.bounds.getBottom() <= maxList)
                listHeight = juce::jmax (listHeight, item.bounds.getBottom());

        barUsed = barSpace;
    }

    const auto listWidth = totalWidth + barUsed;
    const auto cardWidth = listWidth + 2 * grid.padX;
    const auto cardHeight = grid.titleHeight + listHeight + 2 * grid.padY + grid.footerGap + grid.footerHeight;

    // The card is centred with whole-pixel division, so an odd remainder leaves the extra pixel on
    // the right or bottom: a 401 pixel card in 600 gets 99 on the left and 100 on the right.
    result.card = {area.getX() + (area.getWidth() - cardWidth) / 2, area.getY() + (area.getHeight() - cardHeight) / 2,
                   cardWidth, cardHeight};
    result.list = {result.card.getX() + grid.padX, result.card.getY() + grid.padY + grid.titleHeight, listWidth,
                   listHeight};
    // The content width leaves out the scroll bar's room, while the list's width includes it.
    result.contentWidth = totalWidth;
    result.contentHeight = contentHeight;
    return result;
}

int ShortcutSheetLook::scrollBarWidth() const
{
    return regular.barWidth;
}

void ShortcutSheetLook::dressScrollBar (juce::ScrollBar& bar)
{
    bar.setColour (juce::ScrollBar::thumbColourId, theme.dimColour.withAlpha ((juce::uint8)0x80));
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
}

// Picks the grid from the area rather than from compactActive, so the area needs the height that
// layout was given for paddings and text to line up with the card.
void ShortcutSheetLook::paintSheet (juce::Graphics& g, juce::Rectangle<int> area, juce::Rectangle<int> card)
{
    const auto& grid = gridFor (area.getHeight());
    g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, grid.scrimAlpha)));
    g.fillRect (area);

    cards::slab (g, card.toFloat());

    // From here on this local hides the textWidth function. The lower limit of 0 keeps a card
    // narrower than its padding from giving a negative width.
    const auto textWidth = juce::jmax (card.getWidth() - 2 * grid.padX, 0);
    g.setColour (theme.textColour);
    g.setFont (familyFont (titleTextHeight, true));
    g.drawText ("Keyboard shortcuts",
                juce::Rectangle<int> (card.getX() + grid.padX, card.getY() + grid.padY, textWidth,
                                      juce::jmax (grid.titleHeight, 8) - 8),
                juce::Justification::centredLeft, true);

    // Footer and bottom padding are measured up from the card's lower edge and capped at its
    // height; taking padY off again leaves the text above the padding.
    const auto b = juce::jmin (grid.padY + grid.footerHeight, card.getHeight());
    g.setColour (theme.dimColour);
    g.setFont (familyFont (footerTextHeight, false));
    g.drawText (
        "Esc or click outside to close",
        juce::Rectangle<int> (card.getX() + grid.padX, card.getBottom() - b, textWidth, juce::jmax (b - grid.padY, 0)),
        juce::Justification::centredLeft, true);
}

// The title sits in the lowest row height of the heading, so extra height becomes space above it.
// Headings that don't open a column also get a hairline half a row height below their top.
void ShortcutSheetLook::paintSection (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& title,
                                      bool first)
{
    const auto& grid = activeGrid();

    if (!first)
    {
        g.setColour (theme.hairlineColour);
        g.fillRect (juce::Rectangle<float> (r.getX(), r.getY() + (float)(grid.rowHeight / 2), r.getWidth(), 1.0f));
    }

    const auto h = juce::jmin (r.getHeight(), (float)grid.rowHeight);
    g.setColour (theme.updateInk (false, false));
    g.setFont (familyFont (textHeight, true));
    g.drawText (cards::sentence (title),
                juce::Rectangle<float> (r.getX(), r.getBottom() - h, r.getWidth(), h).toNearestInt(),
                juce::Justification::centredLeft, true);
}

// Descriptions start at keysWidth, which layout sets alike for all rows of a column, so they line
// up. The keys text stops 8 pixels earlier to keep a gap, and both texts end in an ellipsis when
// too long.
void ShortcutSheetLook::paintRow (juce::Graphics& g, juce::Rectangle<int> r, int keysWidth, const Row& row)
{
    g.setFont (familyFont (textHeight, false));

    g.setColour (theme.dimColour.interpolatedWith (theme.captionColour, theme.shape[Theme::unitTextMix]));
    g.drawText (cards::plainKeys (row.keysLabel),
                juce::Rectangle<int> (r.getX(), r.getY(), juce::jmax (keysWidth, keysGap) - keysGap, r.getHeight()),
                juce::Justification::centredLeft, true);

    g.setColour (theme.textColour);
    g.drawText (
        cards::plainLabel (row.description),
        juce::Rectangle<int> (r.getX() + keysWidth, r.getY(), juce::jmax (r.getWidth() - keysWidth, 0), r.getHeight()),
        juce::Justification::centredLeft, true);
}

// Gives the card's colour at height y: on a card 400 high starting at 100, y 200 lies a quarter of
// the way from slabTop to slabBottom. Heights outside the card take the nearer end colour, and a
// card of height 0 doesn't divide by zero.
juce::Colour ShortcutSheetLook::coverColour (juce::Rectangle<int> card, float y) const
{
    const auto t = (y - (float)card.getY()) / (float)juce::jmax (card.getHeight(), 1);
    return cards::slabTop.interpolatedWith (cards::slabBottom, juce::jlimit (0.0f, 1.0f, t));
}

// Hides rows that the list shows only in part by painting card colour over them. With a first
// heading of 30 and rows of 20, scrolling by 45 cuts 15 into a row, so its remaining 5 pixels at
// the top are covered; a list 200 high then ends at 245, 15 into a row, and those 15 are covered
// too. The modulo finds row edges only while later headings are a whole number of rows high.
void ShortcutSheetLook::paintOverList (juce::Graphics& g, juce::Rectangle<int> card, juce::Rectangle<int> list,
                                       int scrollY, int contentHeight)
{
    const auto& grid = activeGrid();

    // How far into a row or the first header a list edge at content position v cuts.
    const auto cut = [&grid] (int v)
    { return v > grid.firstHeaderHeight ? (v - grid.firstHeaderHeight) % grid.rowHeight : v % grid.firstHeaderHeight; };

    const auto cover = [&] (juce::Rectangle<int> r)
    { fillVertical (g, r, coverColour (card, (float)r.getY()), coverColour (card, (float)r.getBottom())); };

    // Nothing is covered at the bottom once the content's end is in view, as no row is cut there.
    if (scrollY + list.getHeight() < contentHeight)
    {
        const auto c = cut (scrollY + list.getHeight());

        if (c > 0)
            cover ({list.getX(), list.getBottom() - c, list.getWidth(), c});
    }

    if (scrollY > 0)
    {
        const auto c = cut (scrollY);

        if (c > 0)
        {
            // Above the first heading's end the cut item is the heading itself, so its height, not
            // a row's, gives what remains to cover.
            const auto u = scrollY >= grid.firstHeaderHeight ? grid.rowHeight : grid.firstHeaderHeight;
            cover ({list.getX(), list.getY(), list.getWidth(), juce::jmax (u - c, 0)});
        }
    }
}
} // namespace tamsic::family
