#include "presets/Preset.h"
#include "presets/PresetHash.h"
#include "presets/Store.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>

using namespace tamsic::presets;

namespace
{
constexpr const char* exampleBody = "TAMSIC-PRESET 1\n"
                                    "product Wspl\n"
                                    "name Soft Lead\n"
                                    "params 2\n"
                                    "p amount 3f000000\n"
                                    "p range 3e800000\n"
                                    "extras 0\n";

// Closes a body with its correct checksum line.
std::string seal (const std::string& body)
{
    std::string text = body + "end ";
    appendLowerHex (text, presetHash (body), 16);
    return text + "\n";
}

std::string replaced (std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find (from);
    EXPECT_NE (at, std::string::npos) << from;
    return text.replace (at, from.size(), to);
}

std::string upper (std::string text)
{
    for (auto& c : text)
        c = (char)std::toupper ((unsigned char)c);
    return text;
}

Preset example()
{
    return {"Wspl", "Soft Lead", {{"amount", 0.5f}, {"range", 0.25f}}, {}};
}

// Files go through the store's complete reader, as a user's would.
struct PresetReader : ::testing::Test
{
    testing_support::TemporaryFolder folder;
    Store store{"Wspl", {folder.text()}};

    PresetResult read (const std::string& bytes, Preset& out)
    {
        return store.load (folder.write ("p.tmpreset", bytes), out);
    }

    Preset roundTrip (const Preset& preset)
    {
        std::string text;
        EXPECT_TRUE (serialize (preset, text).ok());
        Preset back;
        const auto result = read (text, back);
        EXPECT_TRUE (result.ok()) << result.message;
        return back;
    }
};
} // namespace

TEST (PresetFormat, ExampleIsWrittenByteForByteWithTheProductsOwnChecksum)
{
    std::string text;
    ASSERT_TRUE (serialize (example(), text).ok());
    EXPECT_EQ (text, seal (exampleBody));

    // Not the published FNV-1a basis: files of plain-FNV programs must not pass.
    EXPECT_NE (presetHash (""), 0xcbf29ce484222325ull);
    EXPECT_EQ (presetHash ("a"), (presetHash ("") ^ 'a') * 0x100000001b3ull);
}

TEST_F (PresetReader, ExampleReadsBackWithItsValuesInFileOrder)
{
    Preset back;
    ASSERT_TRUE (read (seal (exampleBody), back).ok());
    EXPECT_EQ (back.product, "Wspl");
    EXPECT_EQ (back.name, "Soft Lead");
    ASSERT_EQ (back.params.size(), 2u);
    EXPECT_EQ (back.params[0], (std::pair<std::string, float> ("amount", 0.5f)));
    EXPECT_EQ (back.params[1], (std::pair<std::string, float> ("range", 0.25f)));
    EXPECT_TRUE (back.extras.empty());
}

TEST_F (PresetReader, EveryDamagedVariantIsRefusedWholeWithItsMessage)
{
    const std::string good = seal (exampleBody);
    const std::string notPreset = "This is not a Tamsic preset.";
    struct Case
    {
        const char* what;
        std::string bytes;
        int code;
        std::string message;
    };
    std::string crlf;
    for (auto c : good)
        crlf += c == '\n' ? std::string ("\r\n") : std::string (1, c);

    const Case cases[] = {
        {"CR LF line ends", crlf, 8, damagedMessage},
        {"no final LF", good.substr (0, good.size() - 1), 8, damagedMessage},
        {"empty line after end", good + "\n", 8, damagedMessage},
        {"NUL byte", replaced (good, "Soft", std::string ("So\0t", 4)), 8, damagedMessage},
        {"flipped byte", replaced (good, "Soft", "Soft!"), 8, damagedMessage},
        {"upper-case value", seal (replaced (exampleBody, "3f000000", "3F000000")), 8, damagedMessage},
        {"upper-case checksum", good.substr (0, good.size() - 17) + upper (good.substr (good.size() - 17)), 8,
         damagedMessage},
        {"duplicate ID", seal (replaced (exampleBody, "p range", "p amount")), 8, damagedMessage},
        {"duplicate key", seal (replaced (exampleBody, "extras 0\n", "extras 2\nx k a\nx k b\n")), 8, damagedMessage},
        {"params over limit", seal (replaced (exampleBody, "params 2", "params 4097")), 8, damagedMessage},
        {"extras over limit", seal (replaced (exampleBody, "extras 0", "extras 17")), 8, damagedMessage},
        {"fewer p lines than counted", seal (replaced (exampleBody, "params 2", "params 3")), 8, damagedMessage},
        {"two blanks after name", seal (replaced (exampleBody, "name Soft", "name  Soft")), 8, damagedMessage},
        {"value without ID blank", seal (replaced (exampleBody, "p range 3e800000", "p range3e800000")), 8,
         damagedMessage},
        {"seven hex digits", seal (replaced (exampleBody, "3e800000", "3e80000")), 8, damagedMessage},
        {"infinity", seal (replaced (exampleBody, "3e800000", "7f800000")), 8, damagedMessage},
        {"NaN", seal (replaced (exampleBody, "3e800000", "ffc00000")), 8, damagedMessage},
        {"escape \\t", seal (replaced (exampleBody, "extras 0\n", "extras 1\nx k a\\tb\n")), 8, damagedMessage},
        {"upper-case escape", seal (replaced (exampleBody, "extras 0\n", "extras 1\nx k \\x0A\n")), 8, damagedMessage},
        {"trailing backslash", seal (replaced (exampleBody, "extras 0\n", "extras 1\nx k a\\\n")), 8, damagedMessage},
        {"bad product code", seal (replaced (exampleBody, "Wspl", "Ws pl")), 8, damagedMessage},
        {"version 0", seal (replaced (exampleBody, "PRESET 1", "PRESET 0")), 8, notPreset},
        {"no version digits", seal (replaced (exampleBody, "PRESET 1", "PRESET ")), 8, notPreset},
        {"blank after version", seal (replaced (exampleBody, "PRESET 1", "PRESET 1 ")), 8, notPreset},
        {"seven version digits", seal (replaced (exampleBody, "PRESET 1", "PRESET 0000001")), 8, notPreset},
        {"newer version", seal (replaced (exampleBody, "PRESET 1", "PRESET 2")), 10,
         "This preset was saved by a newer version of the plugin."},
        {"other product", seal (replaced (exampleBody, "Wspl", "Othr")), 9,
         "This preset belongs to a different plugin."},
    };

    for (const auto& c : cases)
    {
        Preset back{"x", "x", {{"x", 1.0f}}, {}};
        const auto result = read (c.bytes, back);
        EXPECT_EQ (result.code, c.code) << c.what;
        EXPECT_EQ (result.message, c.message) << c.what;
        EXPECT_TRUE (back.product.empty() && back.name.empty() && back.params.empty()) << c.what;
    }

    Preset back;
    EXPECT_TRUE (read (seal (replaced (exampleBody, "PRESET 1", "PRESET 01")), back).ok()) << "leading zero";
    EXPECT_TRUE (read (seal (replaced (exampleBody, "3e800000", "40000000")), back).ok()) << "out of range";
    EXPECT_EQ (back.params[1].second, 2.0f);
}

TEST_F (PresetReader, ExtrasWithEveryByteNegativeZeroAndEmptyPresetsRoundTrip)
{
    std::string everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += (char)b;
    const Preset preset{"Wspl", "All Bytes", {{"amount", -0.0f}}, {{"blob", everyByte}, {"empty", ""}}};

    std::string text;
    ASSERT_TRUE (serialize (preset, text).ok());
    EXPECT_NE (text.find ("p amount 80000000\n"), std::string::npos);
    EXPECT_NE (text.find ("\\x00\\x01"), std::string::npos);
    EXPECT_NE (text.find ("\\x09\\n\\x0b\\x0c\\r"), std::string::npos);
    EXPECT_NE (text.find ("[\\\\]"), std::string::npos);
    EXPECT_NE (text.find ("~\\x7f\x80"), std::string::npos);
    EXPECT_NE (text.find ("x empty \n"), std::string::npos);

    const auto back = roundTrip (preset);
    EXPECT_EQ (back.extras, preset.extras);
    ASSERT_EQ (back.params.size(), 1u);
    EXPECT_TRUE (std::signbit (back.params[0].second));

    const auto empty = roundTrip ({"Wspl", "Nothing", {}, {}});
    EXPECT_EQ (empty.name, "Nothing");
    EXPECT_TRUE (empty.params.empty() && empty.extras.empty());

    // Raw control bytes the writer would escape are accepted as they stand.
    std::string raw;
    ASSERT_TRUE (detail::unescapeText ("a\tb", raw));
    EXPECT_EQ (raw, "a\tb");
}

TEST_F (PresetReader, CountAndSizeLimitsHoldAtTheirExactBoundaries)
{
    std::string text;
    Preset many{"Wspl", "Many", {}, {}};
    for (int i = 0; i < 4096; ++i)
        many.params.emplace_back ("p" + std::to_string (i), 0.5f);
    EXPECT_EQ (roundTrip (many).params.size(), 4096u);
    many.params.emplace_back ("one-more", 0.5f);
    EXPECT_EQ (serialize (many, text).message, "Too many settings to save.");
    EXPECT_TRUE (text.empty());

    Preset extras{"Wspl", "Extras", {}, {}};
    for (int i = 0; i < 16; ++i)
        extras.extras.emplace_back ("k" + std::to_string (i), "v");
    EXPECT_EQ (roundTrip (extras).extras.size(), 16u);
    extras.extras.emplace_back ("k16", "v");
    EXPECT_EQ (serialize (extras, text).code, 7);

    Preset big{"Wspl", "Big", {}, {{"k", std::string (524288, 'a')}}};
    EXPECT_EQ (roundTrip (big).extras[0].second.size(), 524288u);
    big.extras[0].second += 'a';
    EXPECT_EQ (serialize (big, text).message, "An extra could not be saved: k");

    // Two extras fill the text before the end line to exactly its limit.
    Preset full{"Wspl", "Full", {}, {{"a", ""}, {"b", ""}}};
    ASSERT_TRUE (serialize (full, text).ok());
    const auto room = limits::maxTextBeforeEnd - (text.size() - 21);
    full.extras[0].second.assign (room / 2, '\x80');
    full.extras[1].second.assign (room - room / 2, 'z');
    ASSERT_TRUE (serialize (full, text).ok());
    EXPECT_EQ (text.size(), 1048565u);
    EXPECT_EQ (roundTrip (full).extras, full.extras);
    full.extras[1].second += 'z';
    EXPECT_EQ (serialize (full, text).message, "The preset is too large to save.");

    // The reader's whole-file limit: 1 MiB is read (and found damaged), one byte more is too large.
    Preset out;
    EXPECT_EQ (read (std::string (limits::maxFileBytes, 'a'), out).code, 8);
    EXPECT_EQ (read (std::string (limits::maxFileBytes + 1, 'a'), out).message,
               "That file is too large to be a preset.");
}

TEST (PresetFormat, WriterRefusesWhatItCannotWriteAndLeavesTheOutputEmpty)
{
    struct Case
    {
        const char* what;
        Preset preset;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"empty product", {"", "A", {}, {}}, 8, "Bad product code."},
        {"17-byte product", {"ABCDEFGHIJKLMNOPQ", "A", {}, {}}, 8, "Bad product code."},
        {"untrimmed name", {"Wspl", " A", {}, {}}, 1, "The name must be trimmed before saving."},
        {"invalid name", {"Wspl", "...", {}, {}}, 1, "Please use letters or numbers in the name."},
        {"ID with blank", {"Wspl", "A", {{"a b", 0.5f}}, {}}, 8, "A parameter could not be saved: a b"},
        {"129-byte ID",
         {"Wspl", "A", {{std::string (129, 'i'), 0.5f}}, {}},
         8,
         "A parameter could not be saved: " + std::string (129, 'i')},
        {"NaN value", {"Wspl", "A", {{"amount", std::nanf ("")}}, {}}, 8, "A parameter could not be saved: amount"},
        {"infinite value", {"Wspl", "A", {{"amount", INFINITY}}, {}}, 8, "A parameter could not be saved: amount"},
        {"bad key", {"Wspl", "A", {}, {{"a/b", "v"}}}, 7, "An extra could not be saved: a/b"},
        {"empty key", {"Wspl", "A", {}, {{"", "v"}}}, 7, "An extra could not be saved: "},
    };
    for (const auto& c : cases)
    {
        std::string text = "stale";
        const auto result = serialize (c.preset, text);
        EXPECT_EQ (result.code, c.code) << c.what;
        EXPECT_EQ (result.message, c.message) << c.what;
        EXPECT_TRUE (text.empty()) << c.what;
    }

    std::string text;
    EXPECT_TRUE (serialize ({"Wspl", "A", {{std::string (128, '~'), 1.0f}}, {}}, text).ok());
}

namespace
{
// A locale that groups thousands: any number written or read through it would change.
struct GroupingPunct : std::numpunct<char>
{
    char do_thousands_sep() const override { return '.'; }
    char do_decimal_point() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
};
} // namespace

TEST_F (PresetReader, NumbersDoNotDependOnTheProcessLocale)
{
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new GroupingPunct));
    Preset many{"Wspl", "Locale", {}, {}};
    for (int i = 0; i < 1234; ++i)
        many.params.emplace_back ("p" + std::to_string (i), 0.75f);
    std::string text;
    const auto result = serialize (many, text);
    Preset back;
    const auto readBack = read (text, back);
    std::locale::global (previous);

    ASSERT_TRUE (result.ok());
    EXPECT_NE (text.find ("\nparams 1234\np p0 3f400000\n"), std::string::npos);
    EXPECT_TRUE (readBack.ok());
    EXPECT_EQ (back.params.size(), 1234u);
}
