#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace wispel::ui
{
// What a frame's live drawing covers, column by column of a plot cut into equal columns: the rows
// each column's path segments reach and a print of those segments. Two covers give the rectangles
// a new frame must repaint: the columns whose segments changed, from the higher to the lower of
// their old and new rows. Any pixel a changed segment or the area under it can touch lies within
// `reach` of those rows, so everything outside the rectangles is the same in both frames.
class ColumnCover
{
public:
    ColumnCover (int numColumns, float plotWidth);

    // Every segment of the path, flattened, with the lines that close its sub-paths, counts in the
    // columns it spans.
    void addPath (const juce::Path& path);
    void addSegment (juce::Point<float> a, juce::Point<float> b);

    // True when both covers are of the same columns and width.
    bool isLike (const ColumnCover& other) const noexcept;

    // The rectangles to repaint between two covers of the same plot, each widened by `reach` on
    // every side; neighbouring columns share a rectangle when that adds little area.
    static std::vector<juce::Rectangle<int>> changedAreas (const ColumnCover& before, const ColumnCover& after,
                                                           float reach);

private:
    struct Column
    {
        float top = 0.0f, bottom = -1.0f; // no segment while top > bottom
        juce::uint64 print = 0;
    };

    float columnLeft (int c) const noexcept { return width * (float)c / (float)columns.size(); }

    std::vector<Column> columns;
    float width;
};
} // namespace wispel::ui
