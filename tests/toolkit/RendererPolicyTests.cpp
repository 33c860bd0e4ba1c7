/*
 * Checks the choice of a drawing engine from a list of engine names and two texts, enable and
 * force, and the report for a component that has no window. The table calls chooseRenderer() with
 * plain lists, so the rows for each platform run on one machine.
 */
#include "toolkit/RendererPolicy.h"

#include <gtest/gtest.h>

namespace
{
const juce::StringArray macEngines{"Software Renderer", "CoreGraphics Renderer"};
const juce::StringArray windowsEngines{"Software Renderer", "Direct2D"};
const juce::StringArray linuxEngines{"Software Renderer"};

struct ChoiceRow
{
    const char* platform;
    // A reference: rows that write their list in place rely on brace initialisation of an
    // aggregate, which keeps the temporary alive as long as the row.
    const juce::StringArray& engines;
    const char* enable;
    const char* force;
    int engine;
    bool requested, applied;
};
} // namespace

TEST (RendererPolicy, ChoosesSoftwareUnlessTheNativeEngineIsAskedForAndNotForcedOff)
{
    // A text counts as on when its leading integer is not zero, so -1 and 2abc are on while yes is
    // off; force wins over enable. The engine is an index into the list, for example 1 for
    // Direct2D listed after CoreGraphics, and -1 when the wanted name is not found.
    const ChoiceRow rows[] = {
        {"mac, nothing set", macEngines, nullptr, nullptr, 0, false, false},
        {"mac, enable 0", macEngines, "0", "1", 0, false, false},
        {"mac, enable 1", macEngines, "1", nullptr, 1, true, true},
        {"mac, enable 1, force 0", macEngines, "1", "0", 1, true, true},
        {"mac, both 1", macEngines, "1", "1", 0, false, false},
        {"mac, enable yes", macEngines, "yes", nullptr, 0, false, false},
        {"mac, enable -1", macEngines, "-1", nullptr, 1, true, true},
        {"mac, enable 2abc", macEngines, "2abc", nullptr, 1, true, true},
        {"mac, force yes", macEngines, "1", "yes", 1, true, true},
        {"windows, nothing set", windowsEngines, nullptr, nullptr, 0, false, false},
        {"windows, enable 1", windowsEngines, "1", nullptr, 1, true, true},
        {"windows with both names", juce::StringArray{"CoreGraphics Renderer", "Direct2D", "Software Renderer"}, "1",
         nullptr, 1, true, true},
        {"linux, enable 1", linuxEngines, "1", nullptr, -1, true, false},
        {"names match case", juce::StringArray{"software renderer", "direct2d"}, "1", nullptr, -1, true, false},
        {"no software engine", juce::StringArray{"Direct2D"}, nullptr, nullptr, -1, false, false},
    };

    for (const auto& row : rows)
    {
        const auto choice = brenn5::chooseRenderer (row.engines, row.enable, row.force);
        EXPECT_EQ (choice.engine, row.engine) << row.platform;
        EXPECT_EQ (choice.nativeRequested, row.requested) << row.platform;
        EXPECT_EQ (choice.nativeApplied, row.applied) << row.platform;
    }
}

TEST (RendererPolicy, AComponentWithoutAWindowGetsTheUntouchedReport)
{
    juce::Component c;
    const auto report = brenn5::applyRendererPolicy (c);
    EXPECT_TRUE (report.available.isEmpty());
    EXPECT_TRUE (report.current.isEmpty());
    EXPECT_EQ (report.currentIndex, -1);
    EXPECT_FALSE (report.nativeRequested);
    EXPECT_FALSE (report.nativeApplied);
}
