/*
 * Checks the factory preset table and what loading a row does to the processor. One test looks at
 * the table's structure and ranges, one compares it row by row with a second copy written out
 * here, and one loads each row and inspects the host gestures, the parameter values and
 * shownPreset. rowIds and rowValues tie these together: they turn a row into ten ids and ten plain
 * values that share an index.
 */
#include "presets/FactoryPresets.h"
#include "tests/support/GestureRecorder.h"

#include <gtest/gtest.h>

#include <set>

using wispel::presets::factory;

namespace
{
// Must stay in step with rowValues, entry for entry. The order also matters to the loading test,
// which expects the gestures to arrive in this sequence.
const char* const rowIds[] = {"amount", "range",       "bandLo",      "bandHi",     "style",
                              "speed",  "sensitivity", "latencyMode", "stereoMode", "channelLink"};

// Flattens a row into floats in the order of rowIds; the integer choices are cast so that a row
// can be compared and range-checked in one loop. A field added to the presets needs an entry both
// here and in rowIds, or the tests will not look at it.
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
    // Declared before state, which is a reference into it and is bound during construction.
    WispelAudioProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.getParameters();

    // Reads a parameter in its own units, such as Hz for a band edge, by undoing the 0 to 1 scale
    // that getValue uses.
    float plain (const char* id)
    {
        return state.getParameter (id)->convertFrom0to1 (state.getParameter (id)->getValue());
    }
    // Takes a value in the parameter's own units and notifies listeners, as a host change would.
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
        // insert reports false in second when the name is already there, so a duplicate fails on
        // its second appearance.
        EXPECT_TRUE (names.insert (row.name).second) << row.name;
        // Records a category only when it differs from the previous row's. A category split into
        // two runs would thus be listed twice and no longer match categoryOrder, which checks
        // grouping and order together.
        if (categories.empty() || categories.back() != row.category)
            categories.push_back (row.category);
        const auto values = rowValues (row);
        for (size_t i = 0; i < values.size(); ++i)
        {
            // The table holds plain values, so they are compared with the range's plain limits; a
            // value outside would be clamped on loading and the preset would not sound as written.
            const auto& range = state.getParameter (rowIds[i])->getNormalisableRange();
            EXPECT_GE (values[i], range.start) << row.name << " " << rowIds[i];
            EXPECT_LE (values[i], range.end) << row.name << " " << rowIds[i];
        }
    }
    EXPECT_EQ (categories, categoryOrder);
    // Indices count from 0, so these are the 15th and 23rd rows. They pin the position of two rows
    // whose modes differ from the usual zeros.
    EXPECT_STREQ (factory[14].name, "Wide Stack Sides");
    EXPECT_EQ (factory[14].stereoMode, 2);
    EXPECT_EQ (factory[14].channelLink, 60.0f);
    EXPECT_STREQ (factory[22].name, "Live Stage Vocal");
    EXPECT_EQ (factory[22].latencyMode, 1);
    EXPECT_EQ (factory[22].style, 1);
}

TEST_F (FactoryPresets, EveryRowHoldsTheTunedValues)
{
    // Written out independently of the table in the program: style 0 Smooth, 1 Split, 2 Surgical;
    // latency 0 Precise, 1 Live; stereo 0 Stereo, 1 Mid Focus, 2 Sides.
    // clang-format off
    const wispel::presets::FactoryPreset expected[] = {
    { "Close Pop Lead",    "Female Vocal",      "close condenser, modern pop chain",  100, 7, 5200, 11500, 2,   0, 50, 0, 0, 100 },
    { "Bright Condenser",  "Female Vocal",      "airy capsule that spits at 8k",      110, 9, 4800, 12500, 2,  10, 55, 0, 0, 100 },
    { "Airy Ballad",       "Female Vocal",      "keeps the air, touches the esses",    85, 5, 5500, 11000, 2, -10, 45, 0, 0, 100 },
    { "Soprano Belt",      "Female Vocal",      "high tessitura, hot top octave",     105, 8, 6000, 13000, 2,   5, 55, 0, 0, 100 },
    { "Whisper Track",     "Female Vocal",      "whisper is mostly sibilance; easy",   70, 4, 5000, 12000, 0, -15, 40, 0, 0, 100 },
    { "Dark Male VO",      "Male Vocal",        "low voice, esses sit low too",       100, 7, 3200,  7500, 2,   0, 55, 0, 0, 100 },
    { "Baritone Crooner",  "Male Vocal",        "ribbon-warm, only the edges",         90, 6, 3000,  7000, 2, -10, 50, 0, 0, 100 },
    { "Rock Lead",         "Male Vocal",        "driven chain sharpens every S",      105, 8, 3800,  9000, 2,  10, 55, 0, 0, 100 },
    { "Tenor Pop",         "Male Vocal",        "bright male lead, pop top end",      100, 7, 4200,  9500, 2,   0, 50, 0, 0, 100 },
    { "Fast Rap",          "Spoken & Rap",      "dense flow, quick close events",     105, 8, 4500, 10500, 2,  20, 55, 0, 0, 100 },
    { "Podcast Spoken",    "Spoken & Rap",      "conversational mic, mid distance",    95, 6, 4000,  9000, 2,   0, 50, 0, 0, 100 },
    { "Broadcast VO",      "Spoken & Rap",      "proximity chain, compressed hard",   100, 7, 3600,  8500, 2,   5, 55, 0, 0, 100 },
    { "Audiobook Soft",    "Spoken & Rap",      "intimate level, gentle hand",         85, 5, 4200,  9500, 2, -10, 45, 0, 0, 100 },
    { "BV Blend",          "Stacks",            "stacked backers, tilt not surgery",  100, 8, 5000, 12000, 0,   0, 50, 0, 0, 100 },
    { "Wide Stack Sides",  "Stacks",            "sizzle lives in the sides only",     100, 8, 5500, 12500, 0,   0, 50, 0, 2,  60 },
    { "Duet Unlinked",     "Stacks",            "two voices L/R, each rides alone",   100, 7, 4500, 10500, 2,   0, 50, 0, 0,  20 },
    { "Hi-Hat Tamer",      "Cymbals & Strings", "per-hit bite control",               100, 9, 6500, 14000, 2,  25, 60, 0, 0, 100 },
    { "Cymbal Wash",       "Cymbals & Strings", "overheads, ease the wash",            90, 6, 7000, 16000, 0,  10, 45, 0, 0, 100 },
    { "Acoustic Sparkle",  "Cymbals & Strings", "steel-string zing, kept alive",       85, 5, 5500, 12000, 0,   0, 45, 0, 0, 100 },
    { "Vocal Bus Glue",    "Bus & Live",        "gentle catch-all after the blend",    90, 5, 4500, 11000, 0,  -5, 45, 0, 0, 100 },
    { "Full Mix De-Harsh", "Bus & Live",        "master-bus harshness, feather it",    80, 4, 5000,  9500, 0, -10, 40, 0, 0, 100 },
    { "Streaming Sheen",   "Bus & Live",        "post-limiter top-end sheen",          85, 4, 6000, 12000, 0,   0, 45, 0, 0, 100 },
    { "Live Stage Vocal",  "Bus & Live",        "zero latency; Split runs honest",    100, 8, 4200,  9500, 1,  10, 55, 1, 0, 100 },
    { "Tracking Monitor",  "Bus & Live",        "cue-mix safety while cutting",        90, 6, 4500, 10000, 0,   0, 50, 1, 0, 100 },
    };
    // clang-format on
    static_assert (std::size (expected) == wispel::presets::numFactoryPresets);

    // The array takes its length from the rows above, and the static_assert stops the build if
    // that differs from numFactoryPresets, so this loop visits the whole preset count.
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& row = factory[i];
        const auto& want = expected[i];
        // Counts from 1, so index 14 is reported as row 15.
        SCOPED_TRACE ("row " + std::to_string (i + 1));
        EXPECT_STREQ (row.name, want.name);
        EXPECT_STREQ (row.category, want.category);
        EXPECT_STREQ (row.note, want.note);
        // Compares all ten values at once and exactly; no parameter range is involved, so no
        // rounding has to be allowed for.
        EXPECT_EQ (rowValues (row), rowValues (want));
    }
}

TEST_F (FactoryPresets, EveryRowLoadsAsFourteenCompleteGesturesAndLeavesTheRestAlone)
{
    for (int index = 0; index < wispel::presets::numFactoryPresets; ++index)
    {
        const auto& row = factory[(size_t)index];
        // Set again for each row, because the load in the previous pass returned the first four to
        // zero. The other four, from absThreshold to bypass, get values that must survive the
        // load.
        setPlain ("thresholdMode", 1.0f);
        setPlain ("thresholdOffset", 5.0f);
        setPlain ("attackTrim", -20.0f);
        setPlain ("releaseTrim", 30.0f);
        setPlain ("absThreshold", -12.0f);
        setPlain ("listen", 3.0f);
        setPlain ("output", -4.5f);
        setPlain ("bypass", 1.0f);
        processor.shownPreset.set (-1, "User One");

        // Created after the setup calls, so that only the events of the load are compared, and
        // anew for each row, so that events do not pile up.
        testing_support::GestureRecorder recorder (processor);
        wispel::presets::applyFactoryPreset (state, processor.shownPreset, index);

        std::vector<std::string> expected;
        std::vector<std::string> ids (std::begin (rowIds), std::end (rowIds));
        ids.insert (ids.end(), {"thresholdMode", "thresholdOffset", "attackTrim", "releaseTrim"});
        // Ten row ids plus the four reset ones make 14 gestures of three events, 42 in all. Each
        // must be complete before the next begins, and a value that does not change still needs
        // its own: the first two rows share style 2, yet style is expected for both.
        for (const auto& id : ids)
            expected.insert (expected.end(), {"begin " + id, "set " + id, "end " + id});
        EXPECT_EQ (recorder.events, expected) << row.name;

        const auto values = rowValues (row);
        // The values have been to the 0 to 1 scale and back, hence a small tolerance instead of
        // equality.
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR (plain (rowIds[i]), values[i], 1.0e-3f) << row.name << " " << rowIds[i];
        // These four are not in the table, but a load has to return them to zero from the values
        // set above.
        for (const auto* id : {"thresholdMode", "thresholdOffset", "attackTrim", "releaseTrim"})
            EXPECT_NEAR (plain (id), 0.0f, 1.0e-4f) << row.name << " " << id;
        EXPECT_NEAR (plain ("absThreshold"), -12.0f, 1.0e-3f) << row.name;
        EXPECT_EQ (plain ("listen"), 3.0f) << row.name;
        EXPECT_NEAR (plain ("output"), -4.5f, 1.0e-3f) << row.name;
        EXPECT_EQ (plain ("bypass"), 1.0f) << row.name;

        // The index replaces the -1 set above and the user name is cleared, so the display cannot
        // show "User One" for a factory preset.
        const auto shown = processor.shownPreset.get();
        EXPECT_EQ (shown.factoryIndex, index);
        EXPECT_TRUE (shown.userName.isEmpty());
    }
}
