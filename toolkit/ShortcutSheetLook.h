#pragma once

#include "toolkit/ShortcutSet.h"

namespace brenn5::ui
{
// How a shortcut sheet looks: where its card, list and items go and how they are painted. A
// product kit implements it; a sheet without one uses its built-in look.
class ShortcutSheetLook
{
public:
    // One placed item of the list.
    struct Placed
    {
        // Index into the rows; negative for a group header.
        int row = -1;
        juce::String title;
        bool first = false;
        // In list coordinates.
        juce::Rectangle<int> bounds;
        int keysWidth = 0;
    };

    struct Layout
    {
        juce::Rectangle<int> card;
        // The scrolling list's area.
        juce::Rectangle<int> list;
        int contentWidth = 0;
        int contentHeight = 0;
        std::vector<Placed> placed;
    };

    virtual ~ShortcutSheetLook() = default;

    virtual Layout layout (juce::Rectangle<int> sheetArea, const std::vector<ShortcutSet::Row>& rows) const = 0;
    // 0 or less: the look-and-feel's default.
    virtual int scrollBarWidth() const = 0;
    // The scrim and the card.
    virtual void paintSheet (juce::Graphics&, juce::Rectangle<int> sheetArea, juce::Rectangle<int> card) = 0;
    virtual void paintSection (juce::Graphics&, juce::Rectangle<float> bounds, const juce::String& title,
                               bool first) = 0;
    virtual void paintRow (juce::Graphics&, juce::Rectangle<int> bounds, int keysWidth,
                           const ShortcutSet::Row& row) = 0;
    // Drawn over the list after the rows, for example fades at the scrolled edges.
    virtual void paintOverList (juce::Graphics&, juce::Rectangle<int> card, juce::Rectangle<int> listArea, int scrollY,
                                int contentHeight) = 0;
    virtual void dressScrollBar (juce::ScrollBar&) = 0;
};
} // namespace brenn5::ui
