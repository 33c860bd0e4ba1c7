/*
 * Checks both directions between a parameter's value and its text. splitNumber() takes a leading
 * number off a text, shownForParameter() splits what a parameter displays into number and unit,
 * and parseForParameter() turns typed text back into a value. The parse tests run tables through
 * expectParses(). A bare number depends on the value the parameter holds at that moment, so tests
 * that rely on it set the parameter first.
 */
#include "family/ValueParsing.h"
#include "tests/family/FamilyProcessor.h"
#include "tests/support/CommaLocale.h"

#include <gtest/gtest.h>

using namespace tamsic::family;

namespace
{
// The typographic minus sign, U+2212, which has to be read like the ASCII hyphen.
const juce::String minus = juce::String::charToString (juce::juce_wchar (0x2212));

struct ParseCase
{
    const char* parameter;
    juce::String text;
    // Empty means the text has to be refused as unreadable. That differs from a number beyond the
    // range, which does give a value.
    std::optional<float> expected;
};

void expectParses (testing_support::FamilyProcessor& processor, const std::vector<ParseCase>& cases)
{
    for (const auto& c : cases)
    {
        const auto parsed = parseForParameter (processor.parameter (c.parameter), c.text);
        // Both sides have to agree before *parsed is read. A failed ASSERT leaves only this
        // helper, so the rest of the table is skipped but the calling test goes on.
        ASSERT_EQ (parsed.has_value(), c.expected.has_value()) << c.parameter << " '" << c.text << "'";
        if (c.expected)
        {
            EXPECT_NEAR (*parsed, *c.expected, 1e-3f) << c.parameter << " '" << c.text << "'";
        }
    }
}
} // namespace

TEST (SplitNumber, ReadsTheLeadingNumberItsDecimalsAndTheRest)
{
    struct Case
    {
        juce::String text;
        double value;
        const char* rest;
        int decimals;
    };
    // A trailing point as in "7." counts as no decimals. A comma is not a decimal separator: "0,5"
    // reads as 0 and leaves ",5" in the rest, so that a caller can refuse it.
    const Case cases[] = {
        {"1.50 dB", 1.5, "dB", 2},  {"  12 ", 12.0, "", 0},  {minus + "3 %", -3.0, "%", 0},
        {"+2.5kHz", 2.5, "kHz", 1}, {"7. Hz", 7.0, "Hz", 0}, {"0,5", 0.0, ",5", 0},
    };
    for (const auto& c : cases)
    {
        const auto split = detail::splitNumber (c.text);
        ASSERT_TRUE (split.has_value()) << c.text;
        // Exact comparison is fine, as these values are all exactly representable in binary.
        EXPECT_EQ (split->value, c.value) << c.text;
        EXPECT_EQ (split->rest, c.rest) << c.text;
        EXPECT_EQ (split->decimals, c.decimals) << c.text;
    }

    // No digits, a lone sign, a number too large for a double, and the words for non-finite values
    // all give no result.
    for (const auto* bad : {"", "dB 6", "-", "1e999", "nan", "inf dB"})
        EXPECT_FALSE (detail::splitNumber (bad).has_value()) << bad;
}

TEST (ShownForParameter, SplitsTheTextAtItsLastBlankOrUsesTheLabel)
{
    testing_support::FamilyProcessor processor;
    struct Case
    {
        const char* parameter;
        float value;
        const char* number;
        const char* unit;
    };
    // The unit can change with the value: freq shows 1200 as "1.2" kHz but 800 as "800" Hz. The
    // plain parameter has no unit, so its whole text is the number.
    const Case cases[] = {
        {"depth", 6.0f, "6.0", "dB"}, {"freq", 1200.0f, "1.2", "kHz"},  {"freq", 800.0f, "800", "Hz"},
        {"mix", 40.0f, "40", "%"},    {"plain", 0.5f, "0.5000000", ""},
    };
    for (const auto& c : cases)
    {
        const auto shown = shownForParameter (processor.parameter (c.parameter), c.value);
        EXPECT_EQ (shown.number, c.number) << c.parameter << " " << c.value;
        EXPECT_EQ (shown.unit, c.unit) << c.parameter << " " << c.value;
    }
}

// Beyond the ends the parser answers with a value outside the range (start - 25 or end + 25 for a
// 0 to 24 range), which the value box refuses with its range message.
TEST (ParseForParameter, AcceptsWhatTheParameterShowsWithOrWithoutItsUnit)
{
    testing_support::FamilyProcessor processor;
    // Values snap to what depth can show, so 6.04 becomes 6.0 and 6.06 becomes 6.1. Units match in
    // either case and with or without a blank before them, but "6 d B" and the incomplete "2 k"
    // are refused. "2 MHz" is understood and lies too high, so it gives 16000 + 15901 = 31901
    // instead of nothing.
    expectParses (processor, {
                                 {"depth", "6", 6.0f},
                                 {"depth", "6 dB", 6.0f},
                                 {"depth", " 6 DB ", 6.0f},
                                 {"depth", "6dB", 6.0f},
                                 {"depth", "6.04", 6.0f},
                                 {"depth", "6.06", 6.1f},
                                 {"depth", "+2", 2.0f},
                                 {"depth", "6 Hz", std::nullopt},
                                 {"depth", "dB", std::nullopt},
                                 {"depth", "six", std::nullopt},
                                 {"depth", "6 d B", std::nullopt},
                                 {"depth", minus + "3", -25.0f},
                                 {"depth", "-3 dB", -25.0f},
                                 {"depth", "30", 49.0f},
                                 {"freq", "2 kHz", 2000.0f},
                                 {"freq", "2khz", 2000.0f},
                                 {"freq", "2000 Hz", 2000.0f},
                                 {"freq", "800 Hz", 800.0f},
                                 {"freq", "2 k", std::nullopt},
                                 {"freq", "2 MHz", 15901.0f + 16000.0f},
                                 {"mix", "40", 40.0f},
                                 {"mix", "40 %", 40.0f},
                             });
}

// A number typed without a unit takes the unit the box shows now.
TEST (ParseForParameter, ABareNumberIsReadInTheShownUnit)
{
    testing_support::FamilyProcessor processor;
    auto& freq = processor.parameter ("freq");
    // At 1200 the parameter shows kHz, so "2" means 2000 and "0.8" means 800.
    // setValueNotifyingHost() takes the 0 to 1 position, hence the conversion.
    freq.setValueNotifyingHost (freq.convertTo0to1 (1200.0f));
    expectParses (processor, {{"freq", "2", 2000.0f}, {"freq", "0.8", 800.0f}});

    // Now the text is in Hz, and a bare "900" is taken as it stands.
    freq.setValueNotifyingHost (freq.convertTo0to1 (800.0f));
    expectParses (processor, {{"freq", "900", 900.0f}});
}

TEST (ParseForParameter, ReadsADecimalPointUnderACommaLocale)
{
    // Has to stay alive to the end of the test, so that the parsing below runs under the comma
    // locale.
    const testing_support::ScopedCommaLocale comma;
    if (!comma.active)
        GTEST_SKIP() << "no comma locale available";
    // Proves that the C library really reads a comma now; otherwise the checks below would pass
    // without testing anything.
    ASSERT_EQ (std::strtod ("6,5", nullptr), 6.5) << "the locale reads a comma";

    testing_support::FamilyProcessor processor;
    expectParses (processor, {{"depth", "6.5", 6.5f}, {"depth", "6.5 dB", 6.5f}, {"depth", "6,5", std::nullopt}});
    const auto split = detail::splitNumber ("2.25 kHz");
    ASSERT_TRUE (split.has_value());
    EXPECT_EQ (split->value, 2.25);
}
