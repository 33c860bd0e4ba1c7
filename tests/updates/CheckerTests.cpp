/*
 * Checks one whole update check, from the request sent to the answer stored, and the reading of a
 * stored answer at start-up. The local server plays the update service: a test sets its reply with
 * serve or respond, makes a checker, runs it through checkNow or requestCheck, and compares the
 * server's record, the checker's info and the settings on disk. Looped cases that depend on stored
 * answers each open a scratch settings home before making the checker, because an answer left by
 * an earlier case would be read as cached and hold back the next check.
 */
#include "tests/updates/CheckerTestSupport.h"

using tamsic::updates::Checker;
using namespace testing_support;

namespace
{
// A complete reply with one download per platform; the tests expect the "linux" entry to be
// chosen.
const char* const offer =
    R"({"latest":"1.1","page":"https://tamsic.audio/wispel/1.1",)"
    R"("download":{"linux":"https://tamsic.audio/wispel-1.1.deb","mac":"https://tamsic.audio/w.pkg"}})";

// Builds a valid reply of exactly `size` bytes. The opening takes 23 bytes and the closing quote
// and brace 2, so 16000 needs 15975 fillers. `size` must be at least 25, or the unsigned
// subtraction wraps.
std::string padded (size_t size)
{
    std::string json = R"({"latest":"1.1","pad":")";
    json.append (size - json.size() - 2, 'x');
    return json + "\"}";
}

// A reply naming a version beside a member nested `levels` deep, in arrays or in objects.
std::string nested (int levels, bool objects)
{
    std::string inner;
    // Wraps from the inside out: two levels give [[]] for arrays and {"x":{"x":}} for objects.
    for (int i = 0; i < levels; ++i)
        inner = objects ? R"({"x":)" + inner + "}" : "[" + inner + "]";
    // The innermost object still lacks a value. The first closing brace is its own, so putting a 0
    // before it gives {"x":{"x":0}}. This needs at least one level, as there is no brace to find
    // otherwise.
    if (objects)
        inner.replace (inner.find ("}"), 1, "0}");
    return R"({"latest":"1.1","x":)" + inner + "}";
}
} // namespace

TEST_F (CheckerFixture, AsksWithOneGetOfThePathAndItsThreeParametersInOrderForJson)
{
    struct Case
    {
        const char* product;
        const char* version;
    };
    // The second case would add parameters of its own if the values were not encoded.
    for (const auto& c : {Case{"Wspl", "1.0.4"}, Case{"W s&x=1", "1.0 #4?&platform=mac"}})
    {
        SCOPED_TRACE (c.product);
        const auto before = server.requests().size();
        Checker checker;
        checker.configure (c.product, c.version, server.address ("/api/updates"));
        checker.requestCheck();
        ASSERT_TRUE (waitUntilIdle (checker));

        const auto requests = server.requests();
        // Must hold before the last request is looked at, or back() could belong to the previous
        // case.
        ASSERT_EQ (requests.size(), before + 1);
        const auto& request = requests.back();
        EXPECT_EQ (request.method, "GET");
        EXPECT_EQ (request.headers.at ("accept"), "application/json");

        const auto target = juce::String (request.target);
        EXPECT_EQ (target.upToFirstOccurrenceOf ("?", false, false), "/api/updates");
        // Splits at "&" before decoding, so a value whose "&" was sent unencoded would give more
        // than three parts.
        const auto query = juce::StringArray::fromTokens (target.fromFirstOccurrenceOf ("?", false, false), "&", {});
        ASSERT_EQ (query.size(), 3) << target;
        const char* const names[] = {"product", "platform", "version"};
        const juce::String values[] = {c.product, "linux", c.version};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (query[i].upToFirstOccurrenceOf ("=", false, false), names[i]);
            // Decoding must bring back the exact value, with its blank, "#", "?" and "&".
            EXPECT_EQ (juce::URL::removeEscapeChars (query[i].fromFirstOccurrenceOf ("=", false, false)), values[i]);
        }
    }
}

TEST_F (CheckerFixture, StoresWhatAReplyNamesAndTellsItsListenersOnlyWhenItNamesAVersion)
{
    // One reply and what must come of it. `ok` is the result of the check, and the last three are
    // the expected fields, empty where the reply names nothing usable.
    struct Case
    {
        const char* what;
        Answer answer;
        bool ok;
        const char* latest;
        const char* page;
        const char* download;
    };
    // An empty "latest" gives way to another version member, but one of blanks fails the check. An
    // unusable page or download is dropped while the version is kept. The 404 and 500 replies
    // carry a valid offer, so their status decides. The version may have 32 characters:
    // "1.0.0-rc.1+build." is 17, and 15 digits fit where 16 do not. The deep replies are 16021 and
    // 16222 bytes, close to the accepted 16000, so they test nesting rather than great length.
    const Case cases[] = {
        {"offer", {200, offer}, true, "1.1", "https://tamsic.audio/wispel/1.1", "https://tamsic.audio/wispel-1.1.deb"},
        {"platform version", {200, R"({"latest":"","linuxVersion":"1.2"})"}, true, "1.2", "", ""},
        {"plain version", {200, R"({"version":"1.2"})"}, true, "1.2", "", ""},
        {"blank latest", {200, R"({"latest":"  ","version":"1.2"})"}, false, "", "", ""},
        {"download as text", {200, R"({"latest":"1.3","download":"https://tamsic.audio/d"})"}, true, "1.3", "", ""},
        {"hostile page", {200, R"({"latest":"1.4","page":"https://x.y/\"><script>"})"}, true, "1.4", "", ""},
        {"not an object", {200, R"(["1.5"])"}, false, "", "", ""},
        {"empty body", {200, ""}, false, "", "", ""},
        {"not found", {404, offer}, false, "", "", ""},
        {"server error", {500, offer}, false, "", "", ""},
        {"16000 bytes", {200, padded (16000)}, true, "1.1", "", ""},
        {"not UTF-8", {200, "{\"latest\":\"1.\xff\xfe\"}"}, false, "", "", ""},
        {"right-to-left override", {200, "{\"latest\":\"1.1\xe2\x80\xae\"}"}, false, "", "", ""},
        {"33 characters", {200, R"({"latest":"1.0.0-rc.1+build.1234567890123456"})"}, false, "", "", ""},
        {"32 characters",
         {200, R"({"latest":"1.0.0-rc.1+build.123456789012345"})"},
         true,
         "1.0.0-rc.1+build.123456789012345",
         "",
         ""},
        {"deep arrays", {200, nested (8000, false)}, false, "", "", ""},
        {"deep objects", {200, nested (2700, true)}, false, "", "", ""},
        {"oversize, cut at the limit", {200, padded (40000)}, false, "", "", ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedSettingsHome scratch;
        serve (c.answer);
        auto checker = makeChecker();
        ChangeCounter counter;
        checker->addChangeListener (&counter);

        // Brackets the check in wall-clock time, so that the stored checkedAt can be held between
        // the two readings.
        const auto before = juce::Time::currentTimeMillis();
        EXPECT_EQ (checkNow (*checker), c.ok);
        const auto after = juce::Time::currentTimeMillis();
        // Gives a second change message time to arrive, since exactly one is expected for a
        // success and none for a failure.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        EXPECT_EQ (counter.heard, c.ok ? 1 : 0);

        const auto disk = settingsOnDisk();
        const auto info = checker->info();
        EXPECT_EQ (info.latest, c.latest);
        EXPECT_EQ (info.page, c.page);
        EXPECT_EQ (info.download, c.download);
        if (c.ok)
        {
            EXPECT_EQ (disk["updates.Wspl.latest"], c.latest);
            EXPECT_EQ (disk["updates.Wspl.page"], c.page);
            EXPECT_EQ (disk["updates.Wspl.download"], c.download);
            // An empty string would pass this test too, but it reads as 0 and then fails the lower
            // bound below.
            EXPECT_TRUE (disk["updates.Wspl.checkedAt"].containsOnly ("0123456789"));
            const auto checkedAt = disk["updates.Wspl.checkedAt"].getLargeIntValue();
            EXPECT_GE (checkedAt, before);
            EXPECT_LE (checkedAt, after);
            EXPECT_EQ (info.checkedAt, checkedAt);
            EXPECT_EQ (info.product, "Wspl");
            EXPECT_EQ (info.current, "1.0.4");
        }
        else
        {
            // A failed check must leave no trace on disk, so that the next one is still due.
            EXPECT_EQ (disk.size(), 0) << disk.getDescription();
            EXPECT_EQ (info.checkedAt, 0);
        }
        // The counter is destroyed before the checker, which would otherwise keep a pointer to it.
        checker->removeChangeListener (&counter);
    }
}

TEST_F (CheckerFixture, FollowsTwoRedirectsButNotThree)
{
    for (const int hops : {2, 3})
    {
        SCOPED_TRACE (hops);
        ScopedSettingsHome scratch;
        respond (
            [hops] (const Request& request)
            {
                // A target without "/hop" gives 0, so the first request counts as hop 0.
                const auto hop =
                    juce::String (request.target).fromFirstOccurrenceOf ("/hop", false, false).getIntValue();
                // With hops = 2 the requests run from the start to /hop1 and /hop2, which answers
                // with the offer. With hops = 3 the offer waits at /hop3, behind a third redirect
                // that is not followed.
                if (hop < hops)
                    return Answer{302, "", "Location: /hop" + std::to_string (hop + 1) + "\r\n"};
                return Answer{200, offer};
            });
        auto checker = makeChecker();
        EXPECT_EQ (checkNow (*checker), hops == 2);
        EXPECT_EQ (checker->info().latest, hops == 2 ? "1.1" : "");
    }
}

TEST_F (CheckerFixture, FollowsNoRedirectToAnotherScheme)
{
    // Both point back at this server, which would see the request (or hold it) if it were followed.
    for (const juce::String scheme : {"https", "ftp"})
    {
        SCOPED_TRACE (scheme);
        ScopedSettingsHome scratch;
        // Keeps the address from its first colon on, so only the scheme differs from the server's
        // own.
        const auto elsewhere = scheme + server.address().fromFirstOccurrenceOf (":", true, false);
        serve ({302, "", ("Location: " + elsewhere + "\r\n").toStdString()});
        const auto before = server.requests().size();
        const auto start = juce::Time::getMillisecondCounter();

        auto checker = makeChecker();
        EXPECT_FALSE (checkNow (*checker));
        // Trying the other scheme against this plain HTTP server could hang, so a quick end is
        // part of the proof that it was not tried.
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 2000u);
        EXPECT_EQ (server.requests().size(), before + 1);
    }
}

// No check is started here: makeChecker configures the checker, and that alone has to load the
// cached values. They must therefore be stored before it is called.
TEST_F (CheckerFixture, ReadsTheCachedAnswerWhenConfiguredAndComparesItWithTheRunningVersion)
{
    struct Case
    {
        const char* what;
        const char* latest; // cached; null: nothing cached
        const char* dismissed;
        const char* kept; // what the checker takes from the cache
        bool available;
        bool isDismissed;
    };
    // 1.1 is newer than 1.0.4 because the second number decides. Putting off a version covers that
    // exact text, so neither a later version nor a trailing blank matches. A cached version with
    // line breaks is dropped, and its equal dismissed text then counts for nothing.
    const Case cases[] = {
        {"nothing cached", nullptr, nullptr, "", false, false},
        {"same version", "1.0.4", nullptr, "1.0.4", false, false},
        {"older version", "1.0.3", nullptr, "1.0.3", false, false},
        {"newer version", "1.1", nullptr, "1.1", true, false},
        {"newer version put off", "1.1", "1.1", "1.1", true, true},
        {"an older one put off", "1.2", "1.1", "1.2", true, false},
        {"put off must match exactly", "1.1", "1.1 ", "1.1", true, false},
        {"cached garbage", "1.1\n\n\n\n", "1.1\n\n\n\n", "", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedSettingsHome scratch;
        {
            brenn5::ui::Settings settings;
            if (c.latest != nullptr)
            {
                settings.setValue ("updates.Wspl.latest", c.latest);
                settings.setValue ("updates.Wspl.page", "https://tamsic.audio/p");
                settings.setValue ("updates.Wspl.download", "ftp://tamsic.audio/d");
                settings.setValue ("updates.Wspl.checkedAt", "1700000000000");
            }
            if (c.dismissed != nullptr)
                settings.setValue ("updates.Wspl.dismissed", c.dismissed);
        }
        auto checker = makeChecker();
        const auto info = checker->info();
        EXPECT_EQ (info.latest, c.kept);
        EXPECT_EQ (checker->updateAvailable(), c.available);
        EXPECT_EQ (checker->dismissed(), c.isDismissed);
        if (c.latest != nullptr)
        {
            // These hold for the garbage case as well: an unusable version does not discard the
            // page or the time stored beside it.
            EXPECT_EQ (info.page, "https://tamsic.audio/p");
            EXPECT_EQ (info.download, ""); // not https
            EXPECT_EQ (info.checkedAt, 1700000000000);
        }
        EXPECT_EQ (checker->key ("dismissed"), "updates.Wspl.dismissed");
    }
}
