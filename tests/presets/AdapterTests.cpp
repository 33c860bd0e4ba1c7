/*
 * Exercises coveredParameters and applyPreset on a real processor: which parameters a user preset
 * covers, what values they end up with, and which presets or callers are turned away. Each test
 * first moves parameters to known values, applies a preset built in place, then reads the
 * parameters and shownPreset back. Preset values are normalised, 0 to 1, while setPlain takes a
 * parameter's own units. The last test swaps in a stub processor with a single lossy parameter to
 * check how rounding is undone.
 */
#include "presets/Adapter.h"
#include "tests/support/StubEditor.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>

using namespace tamsic::presets;

namespace
{
// GoogleTest builds a new fixture for each test, so hooks or excluded ids changed on the adapter
// in one test do not reach the next. The adapter is declared last because its initialiser takes
// the addresses of processor and shownPreset and the folder's text, so those members must be
// constructed before it and outlive it.
struct PresetAdapter : ::testing::Test
{
    WispelAudioProcessor processor;
    testing_support::TemporaryFolder folder;
    Adapter adapter{&processor,
                    "Wspl",
                    "Wispel De-Esser",
                    {"bypass", "listen", "output"},
                    {},
                    {},
                    {},
                    {},
                    {},
                    &processor.shownPreset,
                    {folder.text()}};

    // The id must exist: the looked-up pointer is dereferenced without a check.
    juce::RangedAudioParameter& param (const char* id) { return *processor.getParameters().getParameter (id); }

    void setPlain (const char* id, float plain) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (plain)); }
};
} // namespace

TEST_F (PresetAdapter, CoversTheFifteenParametersOtherThanBypassListenAndOutputInHostOrder)
{
    std::vector<std::string> ids;
    for (auto* p : coveredParameters (adapter))
        ids.push_back (p->paramID.toStdString());
    // Vectors compare element by element, so a changed order fails as surely as a missing id.
    EXPECT_EQ (ids, (std::vector<std::string>{"amount", "range", "bandLo", "bandHi", "style", "speed", "thresholdMode",
                                              "thresholdOffset", "absThreshold", "latencyMode", "stereoMode",
                                              "channelLink", "attackTrim", "releaseTrim", "sensitivity"}));

    // The host's bypass parameter is never covered, even when not excluded by name.
    adapter.excludedIds.clear();
    // The fifteen above plus listen and output, which are no longer excluded; bypass still stays
    // out.
    EXPECT_EQ (coveredParameters (adapter).size(), 17u);
    EXPECT_EQ (adapter.makeStore().folders, std::vector<std::string>{folder.text()});
}

TEST_F (PresetAdapter, MissingParametersGoToDefaultsAndExcludedOrUnknownIdsAreIgnored)
{
    setPlain ("amount", 40.0f);
    setPlain ("range", 20.0f);
    setPlain ("output", 6.0f);
    setPlain ("listen", 2.0f);
    processor.shownPreset.set (5, "Old");

    // Four cases in one preset: amount is absent, range lies above 1, output and listen are
    // excluded yet present, and "nope" matches no parameter.
    const Preset preset{"Wspl", "Mine", {{"range", 1.5f}, {"output", 0.0f}, {"listen", 0.0f}, {"nope", 0.3f}}, {}};
    ASSERT_TRUE (applyPreset (adapter, preset).ok());

    EXPECT_EQ (param ("amount").getValue(), param ("amount").getDefaultValue());
    EXPECT_EQ (param ("range").getValue(), 1.0f) << "clamped to the top of the range";
    EXPECT_FLOAT_EQ (param ("output").convertFrom0to1 (param ("output").getValue()), 6.0f);
    EXPECT_FLOAT_EQ (param ("listen").convertFrom0to1 (param ("listen").getValue()), 2.0f);
    const auto shown = processor.shownPreset.get();
    EXPECT_EQ (shown.userName, "Mine");
    EXPECT_EQ (shown.factoryIndex, 5) << "the factory index is not the user preset's to change";
}

TEST_F (PresetAdapter, ValuesThatAreNotFiniteGoToDefaults)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const char* const ids[] = {"speed", "sensitivity", "amount"};
    // Starting from 0.3 normalised exposes a bad value that is merely skipped, as long as the
    // default lies elsewhere.
    for (const auto* id : ids)
        setPlain (id, param (id).convertFrom0to1 (0.3f));

    const Preset preset{"Wspl", "Damaged", {{"speed", std::nanf ("")}, {"sensitivity", inf}, {"amount", -inf}}, {}};
    ASSERT_TRUE (applyPreset (adapter, preset).ok());
    for (const auto* id : ids)
        EXPECT_EQ (param (id).getValue(), param (id).getDefaultValue()) << id;
}

TEST_F (PresetAdapter, SavedValuesSurviveTheRangeRoundTripExactly)
{
    // A fixed seed repeats the same 200 rounds on each run, so a failing round can be reproduced.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int round = 0; round < 200; ++round)
    {
        Preset preset{"Wspl", "Exact", {}, {}};
        for (auto* p : coveredParameters (adapter))
        {
            p->setValueNotifyingHost (unit (random));
            // Stores what the parameter reports, not the random number it was given, since the
            // range may snap that number to its grid.
            preset.params.emplace_back (p->paramID.toStdString(), p->getValue());
        }
        // Scrambles the values again, so that a match afterwards has to come from the preset.
        for (auto* p : coveredParameters (adapter))
            p->setValueNotifyingHost (unit (random));

        ASSERT_TRUE (applyPreset (adapter, preset).ok());
        // Compares for exact equality: one float step of drift would fail.
        for (const auto& [id, value] : preset.params)
            ASSERT_EQ (param (id.c_str()).getValue(), value) << id << " in round " << round;
    }
}

TEST_F (PresetAdapter, RefusesOtherProductsAndOtherThreadsBeforeChangingAnything)
{
    setPlain ("amount", 40.0f);
    processor.shownPreset.set (-1, "Before");
    const Preset preset{"Wspl", "After", {{"amount", 1.0f}}, {}};
    auto called = false;
    adapter.beforeApply = [&] { called = true; };

    PresetResult offThread;
    // Joining at once means offThread is fully written before it is read, and the two calls never
    // overlap.
    std::thread ([&] { offThread = applyPreset (adapter, preset); }).join();
    EXPECT_EQ (offThread.code, 13);
    EXPECT_EQ (offThread.message, "Presets must be loaded from the plugin window.");

    auto other = preset;
    other.product = "Othr";
    const auto result = applyPreset (adapter, other);
    EXPECT_EQ (result.code, 9);
    EXPECT_EQ (result.message, "This preset belongs to a different plugin.");

    // Both refusals have to come before beforeApply, the values and the shown name, so one check
    // of each after the two calls covers them both.
    EXPECT_FALSE (called);
    EXPECT_FLOAT_EQ (param ("amount").convertFrom0to1 (param ("amount").getValue()), 40.0f);
    EXPECT_EQ (processor.shownPreset.get().userName, "Before");
}

TEST_F (PresetAdapter, HooksRunAroundTheValuesAndSkippedParametersKeepTheirValue)
{
    std::vector<std::string> calls;
    // Each hook logs the amount it sees, which pins the order: 0 before the values are written, 1
    // once they are in.
    adapter.beforeApply = [&] { calls.push_back ("before amount=" + std::to_string (param ("amount").getValue())); };
    adapter.applyExtras = [&] (const Preset& p) { calls.push_back ("extras " + p.extras.at (0).second); };
    adapter.afterApply = [&] { calls.push_back ("after amount=" + std::to_string (param ("amount").getValue())); };
    adapter.skipParameter = [] (const std::string& id) { return id == "range"; };
    param ("amount").setValueNotifyingHost (0.0f);
    param ("range").setValueNotifyingHost (0.75f);

    ASSERT_TRUE (applyPreset (adapter, {"Wspl", "Hooks", {{"amount", 1.0f}, {"range", 0.0f}}, {{"k", "v"}}}).ok());
    EXPECT_EQ (calls, (std::vector<std::string>{"before amount=0.000000", "extras v", "after amount=1.000000"}));
    // The expected value takes the same trip through the range as the parameter's own, because
    // 0.75 need not lie on the range's grid.
    EXPECT_EQ (param ("range").getValue(), param ("range").convertTo0to1 (param ("range").convertFrom0to1 (0.75f)));
}

namespace
{
// A processor whose one parameter reports one float step above what it was given, as a lossy range
// conversion can: only a neighbour of the stored value makes it report that value again.
struct LossyProcessor : testing_support::StubProcessor
{
    // The first lambda turns normalised into plain and leaves the value alone; the second, used
    // when the parameter reports itself, adds one float step upwards. Given 0.5, the parameter
    // therefore reports the next float above 0.5.
    LossyProcessor()
    {
        juce::NormalisableRange<float> lossy (
            0.0f, 1.0f, [] (float, float, float x) { return x; },
            [] (float, float, float y) { return std::nextafter (y, 2.0f); });
        addParameter (new juce::AudioParameterFloat (juce::ParameterID{"lossy", 1}, "Lossy", lossy, 0.25f));
    }
};
} // namespace

TEST (PresetAdapterRange, PicksTheNeighbourThatMakesALossyParameterReportTheStoredValue)
{
    LossyProcessor lossy;
    Adapter adapter;
    adapter.processor = &lossy;
    adapter.productCode = "Wspl";
    auto* parameter = lossy.getParameters()[0];

    // To read back exactly 0.5 the parameter must be set to the float just below it, which the
    // upward step then lifts to 0.5.
    ASSERT_TRUE (applyPreset (adapter, {"Wspl", "Lossy", {{"lossy", 0.5f}}, {}}).ok());
    EXPECT_EQ (parameter->getValue(), 0.5f);
}
