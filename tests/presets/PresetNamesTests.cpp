#include "presets/PresetHash.h"
#include "presets/PresetNames.h"

#include <gtest/gtest.h>

using namespace tamsic::presets;

namespace
{
std::string repeat (const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

const std::string notText = "That name is not valid text.";
const std::string noName = "A preset needs a name.";
const std::string control = "Preset names cannot contain control characters.";
const std::string tooLong = "Preset names can be up to 64 characters.";
const std::string onlyDots = "Please use letters or numbers in the name.";
} // namespace

TEST (PresetNames, ValidateNameTrimsBlanksAndRefusesWhatCannotBeShown)
{
    struct Case
    {
        std::string input, message, stored;
    };
    const Case cases[] = {
        {"  Lead Vocal  ", "", "Lead Vocal"},
        {"\tLead", control, ""},
        {"Lead\t", control, ""},
        {"", noName, ""},
        {"    ", noName, ""},
        {repeat ("a", 64), "", repeat ("a", 64)},
        {repeat ("\xf0\x9f\x8e\xa4", 64), "", repeat ("\xf0\x9f\x8e\xa4", 64)},
        {repeat ("a", 65), tooLong, ""},
        {repeat (".", 65), tooLong, ""},
        {"...", onlyDots, ""},
        {". .", "", ". ."},
        {"a\xe2\x80\x8f"
         "b",
         control, ""},                  // U+200F
        {"\xe2\x80\xa8", control, ""},  // U+2028
        {"x\xef\xbb\xbf", control, ""}, // U+FEFF
        {"x\xc2\x85", control, ""},     // U+0085, a C1 control
        {"x\xd8\x9c", control, ""},     // U+061C
        {"\xc2\xa0No Break\xc2\xa0", "", "\xc2\xa0No Break\xc2\xa0"},
        {"\xc0\x80", notText, ""},         // overlong NUL
        {"\xed\xa0\x80", notText, ""},     // surrogate
        {"\xf4\x90\x80\x80", notText, ""}, // above U+10FFFF
        {"caf\xc3", notText, ""},          // cut short
        {"\xff", notText, ""},
        {std::string ("a\0b", 3), control, ""},
    };
    for (const auto& c : cases)
    {
        std::string out = "stale";
        const auto result = validateName (c.input, out);
        EXPECT_EQ (result.code, c.message.empty() ? 0 : 1) << c.input;
        EXPECT_EQ (result.message, c.message) << c.input;
        EXPECT_EQ (out, c.stored) << c.input;
    }
}

TEST (PresetNames, FileStemsAvoidReservedCharactersAndDeviceNames)
{
    const std::pair<std::string, std::string> cases[] = {
        {"A/B: take 2?", "A_B_ take 2_"},
        {"Hi..", "Hi"},
        {".hidden", "_hidden"},
        {"con", "_con"},
        {"Con.mix", "_Con.mix"},
        {"LPT1", "_LPT1"},
        {"com\xc2\xb9", "_com\xc2\xb9"},
        {"com10", "com10"},
        {"console", "console"},
        {"lpt", "lpt"},
        {" .", "preset"},
        {"a\x7f"
         "b\xc2\x9f"
         "c",
         "a_b_c"},
        {"bad\xff"
         "byte",
         "bad_byte"},
        {"\"*<>|\\", "______"},
    };
    for (const auto& [name, stem] : cases)
        EXPECT_EQ (fileStemFor (name), stem) << name;
}

TEST (PresetNames, LongStemsAreCutAtACharacterAndEndInTheNameHash)
{
    const auto suffix = [] (const std::string& name)
    {
        std::string hex = "-";
        appendLowerHex (hex, presetHash (name) & 0xffffffffu, 8);
        return hex;
    };

    const auto threeByte = repeat ("\xe2\x82\xac", 64); // 192 bytes
    EXPECT_EQ (fileStemFor (threeByte), repeat ("\xe2\x82\xac", 29) + suffix (threeByte));
    EXPECT_EQ (fileStemFor (threeByte).size(), 96u);

    const auto fourByte = repeat ("\xf0\x9f\x8e\xa4", 60); // cut at byte 84, not inside a character
    EXPECT_EQ (fileStemFor (fourByte), repeat ("\xf0\x9f\x8e\xa4", 21) + suffix (fourByte));

    // Blanks and dots left at the cut are trimmed before the suffix.
    const auto spaced = repeat ("a", 86) + " .b" + repeat ("c", 20);
    EXPECT_EQ (fileStemFor (spaced), repeat ("a", 86) + suffix (spaced));

    const auto exact = repeat ("a", 96);
    EXPECT_EQ (fileStemFor (exact), exact);
}

TEST (PresetNames, PresetFileNamesEndInTheExtensionInAnyCase)
{
    EXPECT_TRUE (detail::isPresetFileName ("a.tmpreset"));
    EXPECT_TRUE (detail::isPresetFileName ("Lead.TMPreset"));
    EXPECT_FALSE (detail::isPresetFileName (".tmpreset"));
    EXPECT_FALSE (detail::isPresetFileName ("a.tmpreset.tmp-1-0"));
    EXPECT_FALSE (detail::isPresetFileName ("a.tmpresetx"));
}
