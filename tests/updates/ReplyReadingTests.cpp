/*
 * Checks, from tables of input and expected result, how a reply's raw bytes become text, how a
 * version and two addresses are picked out of its JSON, and which addresses are accepted. A
 * refusal shows up as an empty string or as false, so the tables cannot tell a refused value from
 * one that was absent. The three functions are called separately here, each with its own input,
 * and no row depends on another.
 */
#include "updates/ReplyReading.h"

#include <gtest/gtest.h>

using tamsic::updates::isSafeWebAddress;
using tamsic::updates::readReply;
using tamsic::updates::replyText;

// The version is the first non-empty text among latest, the platform's own version member and
// version, so {"latest":2,"version":"1.4"} gives 1.4. Trimming comes after that choice: a latest
// of two blanks is taken, becomes empty and hides the 1.2 behind it. A refused address empties
// only its own field and the version stays, whereas broken JSON or too deep nesting loses the
// version as well.
TEST (ReplyReading, TakesTheFirstVersionTextAndThePlatformsAddresses)
{
    struct Case
    {
        const char* what;
        const char* json;
        // Selects both the version member, linuxVersion for linux, and the entry read from
        // download; another platform's entries are passed over.
        const char* platform;
        const char* latest;
        const char* page;
        // Stays empty when download is a plain text instead of an object with one entry per
        // platform.
        const char* download;
    };
    // Some literals are split after a hex escape because the escape would swallow a following hex
    // digit: \xae and 4 would be read as one number. The row with alert(1) needs its own raw
    // string delimiter, as its text contains the pair that would end a plain one. The outer object
    // counts as a level, so seven arrays inside it make eight and pass, while eight make nine and
    // fail. The accented version is 4 characters plus 28 of two bytes each: 32 characters in 60
    // bytes.
    const Case cases[] = {
        {"full reply",
         R"({"latest":"1.1","page":"https://tamsic.audio/wispel","download":{"linux":"https://tamsic.audio/w.deb","mac":"https://tamsic.audio/w.pkg"}})",
         "linux", "1.1", "https://tamsic.audio/wispel", "https://tamsic.audio/w.deb"},
        {"the platform's own member", R"({"latest":"1.1","download":{"linux":"https://a.b/l","mac":"https://a.b/m"}})",
         "mac", "1.1", "", "https://a.b/m"},
        {"platform version after an empty latest",
         R"({"latest":"","linuxVersion":"1.2","macVersion":"7","version":"9"})", "linux", "1.2", "", ""},
        {"mac version", R"({"macVersion":"1.2","version":"9"})", "mac", "1.2", "", ""},
        {"plain version, trimmed", R"({"version":" 1.3 "})", "linux", "1.3", "", ""},
        {"blank latest is taken and trims to nothing", R"({"latest":"  ","version":"1.2"})", "linux", "", "", ""},
        {"a number is not a version text", R"({"latest":2,"version":"1.4"})", "linux", "1.4", "", ""},
        {"download as text", R"({"latest":"1.5","download":"https://tamsic.audio/d"})", "linux", "1.5", "", ""},
        {"page not text", R"({"latest":"1.5","page":["https://a.b"]})", "linux", "1.5", "", ""},
        {"addresses trimmed", R"({"latest":"1.5","page":" https://a.b/p ","download":{"linux":"\thttps://a.b/d\n"}})",
         "linux", "1.5", "https://a.b/p", "https://a.b/d"},
        {"array", R"(["1.6"])", "linux", "", "", ""},
        {"text", R"("1.6")", "linux", "", "", ""},
        {"broken JSON", R"({"latest":"1.6")", "linux", "", "", ""},
        {"hostile addresses",
         R"json({"latest":"1.7","page":"https://a.b/\" onload=\"x","download":{"linux":"javascript:alert(1)"}})json",
         "linux", "1.7", "", ""},
        {"version of 32 characters", R"({"latest":"12345678901234567890123456789012"})", "linux",
         "12345678901234567890123456789012", "", ""},
        {"version of 33 characters", R"({"latest":"123456789012345678901234567890123"})", "linux", "", "", ""},
        {"32 characters, not 32 bytes",
         "{\"latest\":\"1.0 \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\"}",
         "linux",
         "1.0 "
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3"
         "\xa9"
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3"
         "\xa9",
         "", ""},
        {"control character in the version", R"({"latest":"1.8\u001b[2J"})", "linux", "", "", ""},
        {"right-to-left override",
         "{\"latest\":\"1.1\xe2\x80\xae"
         "4.0\"}",
         "linux", "", "", ""},
        {"right-to-left isolate",
         "{\"latest\":\"\xe2\x81\xa7"
         "9.9\"}",
         "linux", "", "", ""},
        {"right-to-left mark", "{\"latest\":\"1.1\xe2\x80\x8f\"}", "linux", "", "", ""},
        {"line separator",
         "{\"latest\":\"1.1\xe2\x80\xa8"
         "2\"}",
         "linux", "", "", ""},
        {"eight levels", R"({"latest":"1.9","x":[[[[[[[]]]]]]]})", "linux", "1.9", "", ""},
        {"nine levels", R"({"latest":"1.9","x":[[[[[[[[]]]]]]]]})", "linux", "", "", ""},
        {"nine levels of objects", R"({"latest":"1.9","x":{"x":{"x":{"x":{"x":{"x":{"x":{"x":{}}}}}}}}})", "linux", "",
         "", ""},
        {"brackets in strings do not nest", R"({"latest":"1.9","x":"\"[[[[[[[[[[{{{{{{{{{{"})", "linux", "1.9", "", ""},
    };
    for (const auto& c : cases)
    {
        // All rows share the same three expectations, so this label is what tells which row
        // failed.
        SCOPED_TRACE (c.what);
        const auto reply = readReply (juce::String::fromUTF8 (c.json), c.platform);
        EXPECT_EQ (reply.latest, c.latest);
        EXPECT_EQ (reply.page, c.page);
        EXPECT_EQ (reply.download, c.download);
    }
}

// The scheme is matched without regard to case, and a host must follow it directly: a path or a
// query right after the two slashes is refused.
TEST (ReplyReading, OnlyHttpsAddressesWithoutWhiteSpaceQuotesBackslashesOrControlsAreSafe)
{
    struct Case
    {
        juce::String address;
        bool safe;
    };
    // The length limit counts the scheme: 8 + 2040 = 2048 characters pass and 2049 do not. The
    // last characters are built from their code points, which puts one character beyond ASCII into
    // the address instead of its separate bytes.
    const Case cases[] = {
        {"https://tamsic.audio/downloads", true},
        {"HTTPS://tamsic.audio/w?v=1.1&p=linux#top", true},
        {"https://tamsic.audio", true},
        {"https://" + juce::String::repeatedString ("a", 2040), true},
        {"https://" + juce::String::repeatedString ("a", 2041), false},
        {"http://tamsic.audio/downloads", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://", false},
        {"https:///path", false},
        {"https://?q", false},
        {"https://tamsic.audio/a b", false},
        {"https://tamsic.audio/a\tb", false},
        {"https://tamsic.audio/a\"b", false},
        {"https://tamsic.audio/a'b", false},
        {"https://tamsic.audio/a\\b", false},
        {"https://tamsic.audio/a\nb", false},
        {"https://tamsic.audio/a" + juce::String::charToString (0x7f), false},
        {"https://tamsic.audio/a" + juce::String::charToString (0x85), false},
        {"https://tamsic.audio/a" + juce::String::charToString (0x2028), false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (isSafeWebAddress (c.address), c.safe) << c.address.quoted();
}

TEST (ReplyReading, OnlyAValidUtf8BodyBecomesText)
{
    struct Case
    {
        const char* what;
        // Holds its own length, since a body may contain zero bytes that would end a C string
        // early.
        std::string body;
        const char* text;
    };
    // A leading byte-order mark is dropped, but one invalid or unfinished sequence empties the
    // whole text; nothing is replaced or cut off. The UTF-16 row passes its length of 6
    // explicitly, because the literal would otherwise stop at its first zero byte, after three.
    const Case cases[] = {
        {"ASCII", R"({"latest":"1.1"})", R"({"latest":"1.1"})"},
        {"UTF-8", "{\"n\":\"\xc3\xa9\"}", "{\"n\":\"\xc3\xa9\"}"},
        {"byte-order mark", "\xef\xbb\xbf{}", "{}"},
        {"Windows-1252", "{\"latest\":\"1.\xff\xfe\"}", ""},
        {"cut inside a character", "{\"n\":\"\xc3", ""},
        {"UTF-16", std::string ("\xff\xfe{\0}\0", 6), ""},
        {"one stray byte", "\xe9", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (replyText (juce::MemoryBlock (c.body.data(), c.body.size())), juce::String::fromUTF8 (c.text));
    }
}
