#pragma once

#include "family/Theme.h"
#include "toolkit/ShortcutSheetLook.h"

namespace tamsic::family
{
// The family look of the keyboard-shortcut sheet: the rows grouped by their group name and
// balanced over one or two columns sized from the measured texts, on a card centred over a
// black scrim, with the key texts turned into reading text. Lower sheets use tighter measures.
// Message thread; the editor makes one and shares it with the sheet.
class ShortcutSheetLook : public brenn5::ui::ShortcutSheetLook
{
public:
    using Row = brenn5::ui::ShortcutSet::Row;

    // Measures of the sheet, in pixels.
    struct Grid
    {
        int padX = 26;
        int padY = 18;
        // The title takes its first titleHeight - 8 pixels.
        int titleHeight = 34;
        int footerHeight = 22;
        int rowHeight = 24;
        int firstHeaderHeight = 30;
        // Every later header is two rows high so that row edges stay on one pattern.
        int headerHeight = 48;
        int columnGap = 40;
        int columnPad = 12;
        int maxSingleWidth = 600;
        int barWidth = 6;
        int keysPad = 20;
        float heightShare = 0.8f;
        int footerGap = 0;
        float scrimAlpha = 0.55f;
    };

    // A run of consecutive rows with the same group name.
    struct Group
    {
        juce::String name;
        int first = 0;
        int count = 0;
    };

    struct ColumnSplit
    {
        // Groups in the left column; 0 when there is no split.
        int leftGroups = 0;
        // Rows plus one line per header.
        int leftLines = 0;
        int rightLines = 0;
        int leftHeight = 0;
        int rightHeight = 0;
    };

    explicit ShortcutSheetLook (const Theme& theme);

    Layout layout (juce::Rectangle<int> area, const std::vector<Row>& rows) const override;
    int scrollBarWidth() const override;
    void paintSheet (juce::Graphics&, juce::Rectangle<int> area, juce::Rectangle<int> card) override;
    void paintSection (juce::Graphics&, juce::Rectangle<float> r, const juce::String& title, bool first) override;
    void paintRow (juce::Graphics&, juce::Rectangle<int> r, int keysWidth, const Row& row) override;
    void paintOverList (juce::Graphics&, juce::Rectangle<int> card, juce::Rectangle<int> list, int scrollY,
                        int contentHeight) override;
    void dressScrollBar (juce::ScrollBar&) override;

    static std::vector<Group> groups (const std::vector<Row>& rows);
    // The split of the groups over two columns whose line counts differ least (then the lower
    // taller column, then the earlier split).
    ColumnSplit balance (const std::vector<Row>& rows, const Grid& grid) const;
    // Widths of a column holding the rows [first, last); a negative last means to the end.
    int columnWidth (const std::vector<Row>& rows, int first, int last) const;
    int keysColumnWidth (const std::vector<Row>& rows, int first, int last) const;

    const Grid regular{};
    const Grid compact{26, 10, 26, 16, 20, 20, 40, 40, 12, 600, 6, 20, 0.92f, 10, 0.55f};
    const int compactBelow = 540;
    const Theme theme;

private:
    const Grid& gridFor (int sheetHeight) const;
    const Grid& activeGrid() const;
    int columnHeight (const std::vector<Group>& all, int from, int to, const Grid& grid) const;
    juce::Colour coverColour (juce::Rectangle<int> card, float y) const;

    // The grid of the last layout, which the painters follow.
    mutable bool compactActive = false;
};
} // namespace tamsic::family
