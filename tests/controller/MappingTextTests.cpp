/*
 * Checks the text made from a mapping in two forms: the short one for the list, and the percentage
 * for an edit field, which must read back to the stored value.
 */
#include "controller/MappingText.h"

#include <gtest/gtest.h>

using tamsic::midi::Mapping;

TEST (MappingText, WritesControllerChannelAndRangeAsTheListShowsThem)
{
    struct Case
    {
        Mapping mapping;
        const char *cc, *channel, *range; // UTF-8
    };
    // Channel 0 reads as Any, a 14-bit mapping adds its fine controller 32 higher (7+39, 31+63),
    // and a toggle shows a word instead of its range.
    const Case cases[] = {
        {{"amount", 7, 0, 0.0f, 1.0f, false, false}, "7", "Any", u8"0 – 100"},
        {{"amount", 7, 16, 0.8f, 0.2f, true, false}, "7+39", "16", u8"80 – 20"},
        {{"amount", 31, 1, 0.5f, 0.125f, true, false}, "31+63", "1", u8"50 – 12.5"},
        {{"amount", 0, 3, 0.333f, 0.999f, false, false}, "0", "3", u8"33.3 – 99.9"},
        {{"bypass", 64, 0, 0.25f, 0.75f, false, true}, "64", "Any", "Toggle"},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (tamsic::midi::ccText (c.mapping), c.cc);
        EXPECT_EQ (tamsic::midi::channelText (c.mapping), c.channel);
        EXPECT_EQ (tamsic::midi::rangeText (c.mapping), juce::String::fromUTF8 (c.range));
    }
}

TEST (MappingText, AFieldShowsThePercentThatReadsBackToTheStoredValueInSevenCharactersAtMost)
{
    struct Case
    {
        float normalised;
        const char* text;
    };
    // Digits are added only when needed: 0.5 keeps one decimal, but 0.9996 needs two, as 100.0
    // would read back as 1.
    const Case cases[] =
        {
            {0.5f, "50.0"},           {0.125f, "12.5"},   {0.0f, "0.0"},       {1.0f, "100.0"},
            {0.0005f, "0.05"},        {0.9996f, "99.96"}, {0.00001f, "0.001"}, {0.333333f, "33.3333"},
            {1.0f / 3.0f, "33.3333"}, // the nearest in seven characters when none reads back exactly
        };
    for (const auto& c : cases)
        EXPECT_EQ (tamsic::midi::fieldPercentText (c.normalised), c.text) << c.normalised;
}
