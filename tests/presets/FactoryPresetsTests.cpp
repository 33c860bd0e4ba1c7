#include "presets/FactoryPresets.h"
#include "tests/support/GestureRecorder.h"

#include <gtest/gtest.h>

#include <set>

using wispel::presets::factory;

namespace
{
const char* const rowIds[] = {"amount", "range",       "bandLo",      "bandHi",     "style",
                              "speed",  "sensitivity", "latencyMode", "stereoMode", "channelLink"};

std::vector<float> rowValues (const wispel::presets::FactoryPreset& row)
{
    return {row.amount,
            row.range,
            row.bandLo,
            row.bandHi,
            (float)row.style,
            row.speed,
            row.sensitivity,
            (float)row.latencyMode,
            (float)row.stereoMode,
            row.channelLink};
}

struct FactoryPresets : ::testing::Test
{
    WispelAudioProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.getParameters();

    float plain (const char* id)
    {
        return state.getParameter (id)->convertFrom0to1 (state.getParameter (id)->getValue());
    }
    void setPlain (const char* id, float value)
    {
        state.getParameter (id)->setValueNotifyingHost (state.getParameter (id)->convertTo0to1 (value));
    }
};
} // namespace

TEST_F (FactoryPresets, TableHasUniqueNamesContiguousCategoriesAndValuesInsideTheirRanges)
{
    const std::vector<std::string> categoryOrder{"Female Vocal", "Male Vocal",        "Spoken & Rap",
                                                 "Stacks",       "Cymbals & Strings", "Bus & Live"};
    std::vector<std::string> categories;
    std::set<std::string> names;
    for (const auto& row : factory)
    {
        EXPECT_TRUE (names.insert (row.name).second) << row.name;
        if (categories.empty() || categories.back() != row.category)
            categories.push_back (row.category);
        const auto values = rowValues (row);
        for (size_t i = 0; i < values.size(); ++i)
        {
            const auto& range = state.getParameter (rowIds[i])->getNormalisableRange();
            EXPECT_GE (values[i], range.start) << row.name << " " << rowIds[i];
            EXPECT_LE (values[i], range.end) << row.name << " " << rowIds[i];
        }
    }
    EXPECT_EQ (categories, categoryOrder);
    EXPECT_STREQ (factory[14].name, "Wide Stack Sides");
    EXPECT_EQ (factory[14].stereoMode, 2);
    EXPECT_EQ (factory[14].channelLink, 60.0f);
    EXPECT_STREQ (factory[22].name, "Live Stage Vocal");
    EXPECT_EQ (factory[22].latencyMode, 1);
    EXPECT_EQ (factory[22].style, 1);
}

TEST_F (FactoryPresets, EveryRowLoadsAsFourteenCompleteGesturesAndLeavesTheRestAlone)
{
    for (int index = 0; index < wispel::presets::numFactoryPresets; ++index)
    {
        const auto& row = factory[(size_t)index];
        setPlain ("thresholdMode", 1.0f);
        setPlain ("thresholdOffset", 5.0f);
        setPlain ("attackTrim", -20.0f);
        setPlain ("releaseTrim", 30.0f);
        setPlain ("absThreshold", -12.0f);
        setPlain ("listen", 3.0f);
        setPlain ("output", -4.5f);
        setPlain ("bypass", 1.0f);
        processor.shownPreset.set (-1, "User One");

        testing_support::GestureRecorder recorder (processor);
        wispel::presets::applyFactoryPreset (state, processor.shownPreset, index);

        std::vector<std::string> expected;
        std::vector<std::string> ids (std::begin (rowIds), std::end (rowIds));
        ids.insert (ids.end(), {"thresholdMode", "thresholdOffset", "attackTrim", "releaseTrim"});
        for (const auto& id : ids)
            expected.insert (expected.end(), {"begin " + id, "set " + id, "end " + id});
        EXPECT_EQ (recorder.events, expected) << row.name;

        const auto values = rowValues (row);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR (plain (rowIds[i]), values[i], 1.0e-3f) << row.name << " " << rowIds[i];
        for (const auto* id : {"thresholdMode", "thresholdOffset", "attackTrim", "releaseTrim"})
            EXPECT_NEAR (plain (id), 0.0f, 1.0e-4f) << row.name << " " << id;
        EXPECT_NEAR (plain ("absThreshold"), -12.0f, 1.0e-3f) << row.name;
        EXPECT_EQ (plain ("listen"), 3.0f) << row.name;
        EXPECT_NEAR (plain ("output"), -4.5f, 1.0e-3f) << row.name;
        EXPECT_EQ (plain ("bypass"), 1.0f) << row.name;

        const auto shown = processor.shownPreset.get();
        EXPECT_EQ (shown.factoryIndex, index);
        EXPECT_TRUE (shown.userName.isEmpty());
    }
}
