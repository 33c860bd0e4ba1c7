#include "AnalyzerFixture.h"
#include "tests/support/InkRows.h"

#include <cmath>

using wispel::ui::AnalyzerGeometry;

TEST (AnalyzerGeometry, ScalesTheLabelColumnWithTheEditorAndPlacesTheBandOnTheLogAxis)
{
    struct Row
    {
        float editorWidth, paneWidth;
        float s, column;
    };
    const Row rows[] = {
        {1100.0f, 1056.0f, 1.0f, 34.0f},
        {1485.0f, 1426.0f, 1.35f, 45.9f},
        {1760.0f, 1690.0f, 1.6f, 54.4f},
        {800.0f, 768.0f, 1.0f, 34.0f}, // never below the design scale
    };

    for (const auto& row : rows)
    {
        const auto g = AnalyzerGeometry::of (row.paneWidth, 372.0f, row.editorWidth);
        EXPECT_FLOAT_EQ (g.s, row.s);
        EXPECT_NEAR (row.paneWidth - g.pw, row.column, 1e-3f);
        EXPECT_FLOAT_EQ (g.ph, 354.0f);

        EXPECT_NEAR (g.xOf (4500.0) / g.pw, std::log (187.5) / std::log (20000.0 / 24.0), 1e-5);
        EXPECT_NEAR (g.xOf (10000.0) / g.pw, std::log (10000.0 / 24.0) / std::log (20000.0 / 24.0), 1e-5);
        EXPECT_FLOAT_EQ (g.xOf (24.0), 0.0f);
        EXPECT_FLOAT_EQ (g.xOf (20000.0), g.pw);
        EXPECT_FLOAT_EQ (g.xOf (10.0), 0.0f);
        EXPECT_FLOAT_EQ (g.xOf (40000.0), g.pw);
        EXPECT_NEAR (g.binX (120), g.xOf (24.0 * std::pow (20000.0 / 24.0, 120.0 / 239.0)), 0.01f);
    }

    // +6 dB at the top, -90 at the bottom, the grid every 12 dB from 0 dB down.
    const auto g = AnalyzerGeometry::of (1056.0f, 372.0f, 1100.0f);
    struct Level
    {
        float db, y;
    };
    const Level levels[] = {
        {6.0f, 0.0f},     {20.0f, 0.0f},     {0.0f, 354.0f / 16.0f},  {-84.0f, 354.0f * 15.0f / 16.0f},
        {-90.0f, 354.0f}, {-120.0f, 354.0f}, {std::nanf (""), 354.0f}};
    for (const auto& level : levels)
        EXPECT_NEAR (g.yOf (level.db), level.y, 1e-3f) << level.db;
}

namespace
{
using Fields = analyzer_testing::AnalyzerFixture;
}

TEST_F (Fields, SitOverTheBandCentreAndGrowWithThePaneUpTo135Percent)
{
    struct Row
    {
        float scale;
        juce::Rectangle<int> low, high;
    };
    // Centred on the band: at 1100 two fields of 98 x 42 with a gap of 6; they grow with the pane's
    // own width (1426 at 1.35x) and stop growing at 1.35 times.
    const Row rows[] = {{1.0f, {754, 26, 98, 42}, {858, 26, 98, 42}},
                        {1.35f, {1024, 26, 127, 54}, {1159, 26, 127, 54}},
                        {1.6f, {1233, 26, 132, 57}, {1373, 26, 132, 57}}};

    for (const auto& row : rows)
    {
        editor.setSize (juce::roundToInt (1100.0f * row.scale), juce::roundToInt (680.0f * row.scale));
        analyzer.setBounds (juce::Rectangle<int> (22, 69, 1056, 372).toFloat().operator* (row.scale).toNearestInt());
        EXPECT_EQ (field (0).getBounds(), row.low) << row.scale;
        EXPECT_EQ (field (1).getBounds(), row.high) << row.scale;
    }

    // A band at the top of the axis keeps the fields 6 px clear of the label column.
    editor.setSize (1100, 680);
    analyzer.setBounds (22, 69, 1056, 372);
    setBand (16000.0f, 20000.0f);
    EXPECT_EQ (field (0).getX(), 1022 - 202 - 6);
}

// An editor opened once keeps its text: the text must take the font of the fields' later size too.
TEST_F (Fields, AFieldReopenedAfterThePaneGrewTypesInItsNewSize)
{
    const auto typedInkRows = [this]
    {
        field (0).beginEdit();
        const auto rows =
            testing_support::lightInkRows (fieldEditor (0).createComponentSnapshot (fieldEditor (0).getLocalBounds()));
        field (0).cancelEdit();
        return rows;
    };

    analyzer.mouseDown (mouse.press (at (6000.0f)));
    typedInkRows();
    editor.setSize (1485, 918);
    analyzer.setBounds (juce::Rectangle<int> (22, 69, 1056, 372).toFloat().operator* (1.35f).toNearestInt());
    const auto reopened = typedInkRows();

    // A new value puts new text into the field, in its current font.
    setBand (4600.0f, 10000.0f);
    const auto retyped = typedInkRows();
    ASSERT_GE (retyped.first, 0);
    EXPECT_EQ (reopened, retyped);
}
