#include "updates/ReplyReading.h"

#include <gtest/gtest.h>

using tamsic::updates::isSafeWebAddress;
using tamsic::updates::readReply;

TEST (ReplyReading, TakesTheFirstVersionTextAndThePlatformsAddresses)
{
    struct Case
    {
        const char* what;
        const char* json;
        const char* platform;
        const char* latest;
        const char* page;
        const char* download;
    };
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
        {"version of 64 characters", R"({"latest":"1234567890123456789012345678901234567890123456789012345678901234"})",
         "linux", "1234567890123456789012345678901234567890123456789012345678901234", "", ""},
        {"version of 65 characters",
         R"({"latest":"12345678901234567890123456789012345678901234567890123456789012345"})", "linux", "", "", ""},
        {"control character in the version", R"({"latest":"1.8\u001b[2J"})", "linux", "", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto reply = readReply (juce::String::fromUTF8 (c.json), c.platform);
        EXPECT_EQ (reply.latest, c.latest);
        EXPECT_EQ (reply.page, c.page);
        EXPECT_EQ (reply.download, c.download);
    }
}

TEST (ReplyReading, OnlyHttpsAddressesWithoutWhiteSpaceQuotesBackslashesOrControlsAreSafe)
{
    struct Case
    {
        juce::String address;
        bool safe;
    };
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
