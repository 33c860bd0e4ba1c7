/*
 * Checks when an update check goes out and when it is held back: by a recent answer, by a switch,
 * or by the back-off after a failure. A test prepares the settings or the back-off, calls
 * requestCheck and reads isChecking at once, since a check that starts is already marked as
 * running when the call returns. waitUntilIdle then runs the message loop until the worker has
 * ended. The local server's request count confirms what really went out; it grows over a whole
 * test, so looped cases compare it with the count taken before.
 */
#include "tests/updates/CheckerTestSupport.h"

#include <set>

using tamsic::updates::Checker;
using namespace testing_support;

namespace
{
const Checker::Backoff noBackoff{};
const char* const offer = R"({"latest":"1.1"})";
constexpr juce::int64 day = 24 * 60 * 60 * 1000;
} // namespace

TEST_F (CheckerFixture, ASuccessfulCheckIsTheLastForADayAndResetsTheBackoff)
{
    serve ({500, ""});
    auto checker = makeChecker();
    // Reports two failures directly, which builds up a back-off without sending a request.
    checker->noteResult (false);
    checker->noteResult (false);

    // The back-off lives in memory only: a new checker asks at once.
    checker = makeChecker();
    serve ({200, offer});
    checker->requestCheck();
    EXPECT_TRUE (checker->isChecking());
    checker->requestCheck(); // one check at a time
    ASSERT_TRUE (waitUntilIdle (*checker));
    EXPECT_EQ (checker->backoff().failures, 0);
    EXPECT_EQ (checker->backoff().retryNotBefore, 0);

    // The answer stored a moment ago is less than a day old, so nothing is due. The single request
    // counted below also shows that the second call during the running check was ignored.
    checker->requestCheck();
    EXPECT_FALSE (checker->isChecking());
    EXPECT_EQ (server.requests().size(), 1u);
}

TEST_F (CheckerFixture, AsksOnlyWhenTheCachedAnswerIsADayOldOrNone)
{
    const auto now = juce::Time::currentTimeMillis();
    struct Case
    {
        const char* what;
        juce::String checkedAt; // empty: not cached
        bool asks;
    };
    // Text that is not wholly a number counts as no answer, so "123abc" is not read as 123. The
    // case just under a day keeps a minute's margin for the time the loop itself takes. A time in
    // the future counts as recent.
    const Case cases[] = {
        {"never checked", {}, true},
        {"zero", "0", true},
        {"not a number", "yesterday", true},
        {"digits and more", "123abc", true},
        {"a minute old", juce::String (now - 60 * 1000), false},
        {"almost a day old", juce::String (now - day + 60 * 1000), false},
        {"a day old", juce::String (now - day - 1000), true},
        {"in the future", juce::String (now + 60 * 60 * 1000), false},
    };
    serve ({200, offer});
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A home for each case, or the answer stored by one case would keep the next from asking.
        ScopedSettingsHome scratch;
        if (c.checkedAt.isNotEmpty())
            brenn5::ui::Settings().setValue ("updates.Wspl.checkedAt", c.checkedAt);

        const auto before = server.requests().size();
        auto checker = makeChecker();
        checker->requestCheck();
        EXPECT_EQ (checker->isChecking(), c.asks);
        ASSERT_TRUE (waitUntilIdle (*checker));
        EXPECT_EQ (server.requests().size(), before + (c.asks ? 1 : 0));
    }
}

TEST_F (CheckerFixture, NothingIsAskedWhileChecksAreSwitchedOffYetACachedOfferStillShows)
{
    struct Case
    {
        const char* what;
        std::optional<juce::String> variable;
        bool switchedOff;
        const char* product;
    };
    // Setting the variable is enough to stop checks, even with an empty value. Without a product
    // the cached version sits under "updates..latest" and is still offered.
    const Case cases[] = {
        {"environment variable set", "1", false, "Wspl"},
        {"environment variable set to nothing", "", false, "Wspl"},
        {"switched off in the settings", std::nullopt, true, "Wspl"},
        {"no product", std::nullopt, false, ""},
    };
    serve ({200, R"({"latest":"2.0"})"});
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedSettingsHome scratch;
        brenn5::ui::Settings settings;
        settings.setValue ("updates." + juce::String (c.product) + ".latest", "1.1");
        if (c.switchedOff)
            settings.setValue (brenn5::ui::Settings::checkForUpdatesKey, false);
        ScopedEnvironment environment (Checker::noCheckVariable, c.variable);

        Checker checker;
        checker.configure (c.product, "1.0.4", server.address());
        checker.requestCheck();
        EXPECT_FALSE (checker.isChecking());
        EXPECT_TRUE (checker.updateAvailable());
    }
    // Leaves time for a request sent in the background to arrive before the count is read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (server.requests().size(), 0u);
}

TEST_F (CheckerFixture, AFailedCheckStoresNothingAndWaitsBeforeTheNextAttempt)
{
    // The body is a valid offer, so the status alone has to make the check fail.
    serve ({503, offer});
    auto checker = makeChecker();
    ChangeCounter counter;
    checker->addChangeListener (&counter);

    const auto before = Checker::steadyNowMs();
    checker->requestCheck();
    ASSERT_TRUE (waitUntilIdle (*checker));
    EXPECT_EQ (checker->backoff().failures, 1);
    EXPECT_GE (checker->backoff().retryNotBefore, before + 60 * 1000);

    // Still due after the failure: only the back-off holds the next attempt.
    serve ({200, offer});
    checker->requestCheck();
    EXPECT_FALSE (checker->isChecking());
    EXPECT_EQ (server.requests().size(), 1u);
    EXPECT_EQ (counter.heard, 0);
    // Not even the time of the attempt is stored, so the failure cannot pass for a recent answer.
    EXPECT_EQ (settingsOnDisk().size(), 0);
    EXPECT_EQ (checker->info().checkedAt, 0);
    checker->removeChangeListener (&counter);
}

TEST (CheckerBackoff, DoublesFromAMinuteToSixHoursWithUpToAQuarterMoreAndStopsCountingAtSixteen)
{
    Checker checker;
    std::set<juce::int64> jittersAtTheCap;
    for (int before = 0; before < 30; ++before)
    {
        SCOPED_TRACE (before);
        // The wait doubles from one minute: 1, 2, 4 and so on up to 256 minutes after eight
        // earlier failures. The ninth doubling would give 512 minutes, so the cap of 360 applies
        // from there on.
        const auto wait =
            juce::jmin<juce::int64> (60 * 1000 * (juce::int64 (1) << juce::jmin (before, 9)), 6 * 60 * 60 * 1000);
        // The clock is read on both sides of noteResult, because the moment it uses lies somewhere
        // between the two.
        const auto start = Checker::steadyNowMs();
        checker.noteResult (false);
        const auto end = Checker::steadyNowMs();

        const auto backoff = checker.backoff();
        EXPECT_EQ (backoff.failures, juce::jmin (before + 1, 16));
        EXPECT_GE (backoff.retryNotBefore, start + wait);
        EXPECT_LE (backoff.retryNotBefore, end + wait + wait / 4);
        // Collects 21 values, from before = 9 to 29, all with the same capped wait, so they differ
        // by the jitter and a few milliseconds of running time.
        if (before >= 9)
            jittersAtTheCap.insert (backoff.retryNotBefore - start - wait);
    }
    // Up to 90 minutes of jitter, drawn afresh each time.
    EXPECT_GT (jittersAtTheCap.size(), 10u);

    checker.noteResult (true);
    EXPECT_EQ (checker.backoff().failures, noBackoff.failures);
    EXPECT_EQ (checker.backoff().retryNotBefore, noBackoff.retryNotBefore);
}
