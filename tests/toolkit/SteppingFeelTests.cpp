/*
 * Checks the helpers that turn user input into parameter values: stepping on a grid, collecting
 * wheel movement, parsing typed numbers, choosing modifier keys and setting up a knob. Most tests
 * walk a table whose rows carry their own label, so a failure names the rule it broke.
 * WheelStepper and the host modifiers keep state between calls, so their tests also check what is
 * left behind after a step or a scope. The parser and the modifiers depend on process-wide
 * settings, which the tests change through scoped objects.
 */
#include "tests/support/CommaLocale.h"
#include "tests/support/LayoutProcessor.h"
#include "toolkit/FeelSlider.h"
#include "toolkit/FeelSpec.h"
#include "toolkit/HostModifiers.h"
#include "toolkit/NumberParsing.h"
#include "toolkit/RotaryConfig.h"
#include "toolkit/WheelStepper.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>

namespace
{
using brenn5::ui::FeelSpec;

// The kind selects the grid: 0 steps by a fraction of the range, 1 by a fixed amount, 2 by a
// ratio. Other values give no grid, and the value is then merely clamped.
FeelSpec spec (int kind, double step, double origin = 0.0, double fine = 0.01)
{
    FeelSpec s;
    s.kind = kind;
    s.coarseStep = step;
    s.fineStep = fine;
    s.origin = origin;
    return s;
}

struct GridRow
{
    const char* what;
    FeelSpec feel;
    double value;
    int direction;
    // The ends may come in either order, and the expected value is the one after clamping.
    double lo, hi, expected;
};
} // namespace

TEST (StepOnGrid, MovesToTheNextGridPointAndStaysInRange)
{
    const auto linear = spec (1, 0.5);
    // A value between points first snaps to the neighbour in the direction of travel, whatever the
    // step count: 0.7 on a 0.5 grid goes to 1.0 or 0.5. From a point it moves the full count, so
    // 1.0 with 3 gives 2.5. An origin of 0.2 puts points at 0.2, 0.7 and 1.2. A ratio grid
    // multiplies, so zero can be neither its origin nor its start: the origin becomes 1, and a
    // value of 0 is read as 0.000001, which times 10 is 0.00001.
    const GridRow rows[] = {
        {"on the grid, up", linear, 0.5, 1, -100, 100, 1.0},
        {"between points, up", linear, 0.7, 1, -100, 100, 1.0},
        {"between points, down", linear, 0.7, -1, -100, 100, 0.5},
        {"within 0.001 counts as on", linear, 1.0004, 1, -100, 100, 1.5},
        {"three points at once", linear, 1.0, 3, -100, 100, 2.5},
        {"between points, any size snaps once", linear, 0.7, 3, -100, 100, 1.0},
        {"direction 0 on a point", linear, 1.0, 0, -100, 100, 1.0},
        {"direction 0 between points floors", linear, 0.7, 0, -100, 100, 0.5},
        {"origin shifts the grid", spec (1, 0.5, 0.2), 0.7, 1, -100, 100, 1.2},
        {"clamped at the top", linear, 9.8, 1, 0, 10, 10.0},
        {"ends in either order", linear, 9.8, 1, 10, 0, 10.0},
        {"ratio with origin 0 uses 1", spec (2, 2.0), 3.0, 1, 0, 100, 4.0},
        {"ratio on a point", spec (2, 2.0), 4.0, 1, 0, 100, 8.0},
        {"ratio down", spec (2, 2.0, 1000.0), 1000.0, -1, 0, 20000, 500.0},
        {"ratio of zero reads 0.000001", spec (2, 10.0), 0.0, 1, 0, 100, 0.00001},
        {"ratio step of 1 leaves the value", spec (2, 1.0), 3.0, 1, 0, 100, 3.0},
        {"ratio step of 1 still clamps", spec (2, 1.0), 300.0, 1, 0, 100, 100.0},
        {"fraction of the range", spec (0, 0.1), 25.0, 1, 0, 100, 30.0},
        {"fraction on a point", spec (0, 0.1), 30.0, -1, 0, 100, 20.0},
        {"fraction never leaves the range", spec (0, 0.1), 95.0, 3, 0, 100, 100.0},
        {"fraction of an empty range", spec (0, 0.1), 5.0, 1, 5, 5, 5.0},
        {"unknown kind leaves the value", spec (7, 0.5), 0.7, 1, 0, 10, 0.7},
        {"unknown kind still clamps", spec (7, 0.5), -3.0, 1, 0, 10, 0.0},
        {"zero step leaves the value", spec (1, 0.0), 0.7, 1, 0, 10, 0.7},
    };

    for (const auto& row : rows)
        EXPECT_NEAR (brenn5::ui::stepOnGrid (row.value, row.direction, row.feel, false, row.lo, row.hi), row.expected,
                     1.0e-9)
            << row.what;

    // The flag picks fineStep over coarseStep: 1.0 + 0.1 instead of 1.0 + 0.5.
    EXPECT_NEAR (brenn5::ui::stepOnGrid (1.0, 1, spec (1, 0.5, 0.0, 0.1), true, 0, 10), 1.1, 1.0e-9) << "fine step";
}

TEST (WheelStepper, TurnsWheelMovementIntoWholeSteps)
{
    struct Event
    {
        float deltaX, deltaY;
        bool smooth, reversed;
        // The gap between two of these times decides whether a remainder survives; the remainder
        // column is what the stepper still holds after the event.
        juce::int64 atMs;
        int steps;
        float remainderAfter;
    };
    struct Run
    {
        const char* what;
        std::vector<Event> events;
    };
    // A smooth step costs 0.06: 0.05 + 0.05 gives one step and leaves 0.04. Up to 500 ms between
    // events the remainder is kept, from 501 ms on it is dropped. A notch gives at least one step
    // and leaves nothing over. With both axes moving, the larger one counts, and the horizontal
    // one with its sign turned, so 0.3 across against 0.1 up is -1.
    const Run runs[] = {
        {"smooth movement collects",
         {{0, 0.05f, true, false, 1000, 0, 0.05f}, {0, 0.05f, true, false, 1010, 1, 0.04f}}},
        {"reversal drops the remainder",
         {{0, 0.05f, true, false, 1000, 0, 0.05f}, {0, -0.05f, true, false, 1010, 0, -0.05f}}},
        {"a pause of 501 ms drops it",
         {{0, 0.05f, true, false, 1000, 0, 0.05f}, {0, 0.05f, true, false, 1501, 0, 0.05f}}},
        {"a pause of 500 ms keeps it",
         {{0, 0.05f, true, false, 1000, 0, 0.05f}, {0, 0.05f, true, false, 1500, 1, 0.04f}}},
        {"a small notch is one step", {{0, 0.1f, false, false, 1000, 1, 0.0f}}},
        {"a big notch is several", {{0, 1.0f, false, false, 1000, 2, 0.0f}}},
        {"a reversed notch", {{0, 0.1f, false, true, 1000, -1, 0.0f}}},
        {"horizontal counts turned round", {{0.3f, 0.1f, false, false, 1000, -1, 0.0f}}},
        {"a notch clears smooth leftovers",
         {{0, 0.05f, true, false, 1000, 0, 0.05f}, {0, 0.1f, false, false, 1010, 1, 0.0f}}},
        {"zero delta changes nothing",
         {{0, 0.05f, true, false, 1000, 0, 0.05f}, {0, 0.0f, true, false, 5000, 0, 0.05f}}},
    };

    for (const auto& run : runs)
    {
        // Each run needs a fresh stepper, while the events inside a run share one, since the
        // remainder and the last time carry over between them.
        brenn5::ui::WheelStepper stepper;
        for (const auto& e : run.events)
        {
            // JUCE's struct takes the reversed flag before the smooth one, the other way round
            // from the table's columns.
            const juce::MouseWheelDetails wheel{e.deltaX, e.deltaY, e.reversed, e.smooth, false};
            EXPECT_EQ (stepper.step (wheel, juce::Time (e.atMs)), e.steps) << run.what;
            EXPECT_NEAR (stepper.remainder, e.remainderAfter, 1.0e-6f) << run.what;
        }
    }

    // The pause is measured from the last real movement. If an event without movement renewed the
    // time, a stream of them would keep an old remainder alive.
    brenn5::ui::WheelStepper untouched;
    untouched.step ({0, 0.05f, false, true, false}, juce::Time (1000));
    untouched.step ({0, 0.0f, false, true, false}, juce::Time (9000));
    EXPECT_EQ (untouched.lastTime, 1000) << "a zero delta keeps the time";
}

TEST (ParseNumberWithSuffix, AcceptsOnlyANumberWithTheOptionalSuffix)
{
    struct Row
    {
        const char* text;
        const char* suffix;
        std::optional<float> expected;
    };
    // The suffix is optional and compared without regard to case, but nothing else may follow the
    // number, so "12 dB" fails when no suffix is given. Results must be finite floats: 1e39 is
    // beyond the float range of about 3.4e38. A number too small to represent, 1e-400, is refused
    // as well and not read as 0.
    const Row rows[] = {
        {"  12 Hz  ", "hz", 12.0f},
        {"12.5 dB", "dB", 12.5f},
        {"12.5dB", "dB", 12.5f},
        {"12.5 DB", "dB", 12.5f},
        {"Hz", "Hz", std::nullopt},
        {"1e3", "", 1000.0f},
        {"12 Hz extra", "Hz", std::nullopt},
        {"inf", "", std::nullopt},
        {"nan", "", std::nullopt},
        {"1e39", "", std::nullopt},
        {"", "", std::nullopt},
        {"   ", "", std::nullopt},
        {"12 dB", "", std::nullopt},
        {"-3.5", "", -3.5f},
        {"+2", "", 2.0f},
        {"1e-400", "", std::nullopt},
        {"12,5", "", std::nullopt},
    };

    for (const auto& row : rows)
        EXPECT_EQ (brenn5::ui::parseNumberWithSuffix (juce::String (row.text), juce::String (row.suffix)), row.expected)
            << "'" << row.text << "' with '" << row.suffix << "'";
}

TEST (ParseNumberWithSuffix, ReadsADecimalPointUnderACommaLocale)
{
    const testing_support::ScopedCommaLocale comma;
    if (!comma.active)
        GTEST_SKIP() << "no comma locale available";

    // Proves that the comma locale is really in force; without this the two checks below would
    // pass under any locale and show nothing.
    ASSERT_EQ (std::strtod ("12,5", nullptr), 12.5) << "the locale reads a comma";
    EXPECT_EQ (brenn5::ui::parseNumberWithSuffix ("12.5", ""), 12.5f);
    EXPECT_EQ (brenn5::ui::parseNumberWithSuffix ("12,5", ""), std::nullopt);
}

TEST (HostModifiers, ProToolsSwapsFineToCommandAndResetToAlt)
{
    using M = juce::ModifierKeys;
    struct Row
    {
        bool proTools;
        int fine, reset;
    };
    for (const auto& row :
         {Row{false, M::shiftModifier, M::commandModifier}, Row{true, M::commandModifier, M::altModifier}})
    {
        const auto mods = brenn5::ui::HostModifiers::forHost (row.proTools);
        EXPECT_EQ (mods.fine.getRawFlags(), row.fine);
        EXPECT_EQ (mods.reset.getRawFlags(), row.reset);

        // Overrides the shared modifiers until the end of the loop body. The check after the loop
        // relies on the destructor putting the process's own choice back.
        const brenn5::ui::ScopedHostModifiers host (row.proTools);
        EXPECT_EQ (brenn5::ui::hostModifiers().reset.getRawFlags(), row.reset);
    }
    EXPECT_EQ (brenn5::ui::hostModifiers().reset.getRawFlags(), M::commandModifier) << "a test process is no Pro Tools";
}

TEST (HostModifiers, ExactlyTheWantedKeysMustBeHeldWhateverTheButtons)
{
    using M = juce::ModifierKeys;
    const M command (M::commandModifier);
    // Mouse buttons are left out of the comparison, since a click or drag sets their flags too. An
    // extra key such as shift must still make it fail, or two gestures could match at once.
    EXPECT_TRUE (brenn5::ui::holdsExactly (M (M::commandModifier | M::leftButtonModifier), command));
    EXPECT_FALSE (brenn5::ui::holdsExactly (M (M::commandModifier | M::shiftModifier), command));
    EXPECT_FALSE (brenn5::ui::holdsExactly (M (M::leftButtonModifier), command));
}

TEST (ConfigureRotary, SetsUpAKnobAndItsResetSurvivesAParameterAttachment)
{
    testing_support::LayoutProcessor processor;

    struct Row
    {
        double reset;
        bool enabled;
    };
    // The reset of 30 differs from the parameter's default of 100, so the value read at the end
    // shows which of the two won.
    for (const auto& row : {Row{30.0, true}, Row{30.0, false}})
    {
        brenn5::ui::FeelSlider slider;
        brenn5::ui::configureRotary (slider, "Amount", row.reset, row.enabled);

        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (slider.isTextBoxEditable());
        EXPECT_EQ (slider.getTextBoxWidth(), 72);
        EXPECT_EQ (slider.getTextBoxHeight(), 22);
        EXPECT_TRUE (slider.getVelocityBasedMode());
        EXPECT_DOUBLE_EQ (slider.getVelocitySensitivity(), 0.85);
        EXPECT_EQ (slider.getVelocityThreshold(), 1);
        EXPECT_DOUBLE_EQ (slider.getVelocityOffset(), 0.05);
        EXPECT_TRUE (slider.getVelocityModeIsSwappable());
        EXPECT_EQ (slider.getNumDecimalPlacesToDisplay(), 1);
        EXPECT_EQ (slider.getName(), "Amount");
        EXPECT_EQ (slider.getTitle(), "Amount");
        EXPECT_TRUE (slider.getWantsKeyboardFocus());

        // The attachment would enable a return to the parameter's default (100).
        juce::AudioProcessorValueTreeState::SliderAttachment attachment (processor.state, "amount", slider);
        EXPECT_EQ (slider.isDoubleClickReturnEnabled(), row.enabled);
        if (row.enabled)
        {
            EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), row.reset);
        }
    }
}
