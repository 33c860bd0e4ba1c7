#include "tests/support/ProcessThreads.h"
#include "tests/support/SilentResolver.h"
#include "tests/updates/CheckerTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <thread>

using tamsic::updates::Checker;
using namespace testing_support;
using Clock = std::chrono::steady_clock;

namespace
{
// Waits until the process has no more threads than `count`; its last few may still be ending.
bool waitForThreadCount (int count, int timeoutMs = 3000)
{
    for (int i = 0; i < timeoutMs / 5 && threadNames().size() > count; ++i)
        juce::Thread::sleep (5);
    return threadNames().size() <= count;
}

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

constexpr const char* childConfig = "WISPEL_TEST_UPDATES_CONFIG";
constexpr const char* childEndpoint = "WISPEL_TEST_UPDATES_ENDPOINT";

// Runs one of the disabled tests of this file in a new process of this binary, with this test's
// settings home and local service, and fails unless it passed and its process ended cleanly.
void passesInAnotherProcess (const char* test, const CheckerFixture& fixture)
{
    ScopedEnvironment config (childConfig, fixture.home.configHome().getFullPathName());
    ScopedEnvironment endpoint (childEndpoint, fixture.server.address());
    juce::ChildProcess child;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    ASSERT_TRUE (child.start (juce::StringArray{self, "--gtest_also_run_disabled_tests",
                                                "--gtest_filter=CheckerInAnotherProcess." + juce::String (test)}));
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (30000));
    // A sanitizer's report at exit changes the exit code.
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}

// What the disabled tests run in: the parent's settings home and checks switched on.
struct ChildSetting
{
    const char* config = std::getenv (childConfig);
    const char* endpoint = std::getenv (childEndpoint);
    ScopedEnvironment home{"XDG_CONFIG_HOME", juce::String::fromUTF8 (config != nullptr ? config : "")};
    ScopedEnvironment checksOn{Checker::noCheckVariable};
};

const juce::String silentEndpoint = "https://" + juce::String (silentHost) + "/api/updates";
} // namespace

TEST_F (CheckerFixture, ASlowReplyIsCutByTheDeadlineOnANamedWorkerThatLeavesNothingRunning)
{
    // Fast enough for the connection's own low-speed limit, far too slow to finish in 12 s.
    serve (Answer::trickling (R"({"latest":"1.1","pad":")" + std::string (20000, 'x') + "\"}", 50, 100));
    const auto threadsBefore = threadNames().size();
    auto checker = makeChecker();
    ChangeCounter counter;
    checker->addChangeListener (&counter);

    const auto start = Clock::now();
    checker->requestCheck();
    ASSERT_TRUE (server.waitForRequests (1, 5000));
    EXPECT_TRUE (threadNames().contains (Checker::workerName)) << threadNames().joinIntoString (", ");

    ASSERT_TRUE (waitUntilIdle (*checker, 20000));
    EXPECT_NEAR (secondsSince (start), Checker::deadlineMs / 1000.0, 1.0);
    EXPECT_EQ (checker->backoff().failures, 1);
    EXPECT_EQ (counter.heard, 0);
    EXPECT_EQ (settingsOnDisk().size(), 0);
    EXPECT_TRUE (waitForThreadCount (threadsBefore)) << threadNames().joinIntoString (", ");
    checker->removeChangeListener (&counter);
}

TEST_F (CheckerFixture, TheLastHolderLettingGoWhileARequestHangsReturnsPromptly)
{
    serve (Answer::hanging());
    const auto threadsBefore = threadNames().size();
    auto checker = makeChecker();
    checker->requestCheck();
    ASSERT_TRUE (server.waitForRequests (1, 5000));
    juce::Thread::sleep (200);

    const auto start = Clock::now();
    checker.reset();
    EXPECT_LT (secondsSince (start), 0.25);
    // The stream's wait for its socket wakes at least once a second to see that it was cancelled.
    EXPECT_TRUE (waitForThreadCount (threadsBefore)) << threadNames().joinIntoString (", ");
    for (int i = 0; i < 100 && server.abandonedAnswers() == 0; ++i)
        juce::Thread::sleep (10);
    EXPECT_EQ (server.abandonedAnswers(), 1);
}

TEST_F (CheckerFixture, LettingGoWhileTheNameServerIsSilentReturnsAtOnceAndTheRequestEndsAlone)
{
    const auto threadsBefore = threadNames().size();
    auto checker = std::make_unique<Checker>();
    checker->configure ("Wspl", "1.0.4", silentEndpoint);
    checker->requestCheck();
    ASSERT_TRUE (waitForSilentLookups (1, 5000));
    juce::Thread::sleep (200);

    const auto start = Clock::now();
    checker.reset();
    const auto released = secondsSince (start);
    RecordProperty ("releaseMs", juce::roundToInt (released * 1000.0));
    EXPECT_LT (released, 0.25);
    // The worker has left; only the lookup's own thread (which bears the worker's name) is still there.
    EXPECT_LE (threadNames().size(), threadsBefore + 1) << threadNames().joinIntoString (", ");

    // The lookup's thread ends with the lookup and touches nothing of the checker's on its way
    // out, which the address sanitizer would catch.
    EXPECT_TRUE (waitForThreadCount (threadsBefore, silenceMs + 5000)) << threadNames().joinIntoString (", ");
    EXPECT_EQ (silentLookupsEnded(), 1);
    EXPECT_EQ (settingsOnDisk().size(), 0);
}

TEST_F (CheckerFixture, TwoProcessesShareTheAnswerThroughTheSettingsFile)
{
    serve ({200, R"({"latest":"1.1","page":"https://tamsic.audio/wispel"})"});
    passesInAnotherProcess ("DISABLED_AsksAndStores", *this);
    ASSERT_EQ (server.requests().size(), 1u);

    // This process opens the file only now, as an editor opened later would.
    auto checker = makeChecker();
    const auto info = checker->info();
    EXPECT_EQ (info.latest, "1.1");
    EXPECT_EQ (info.page, "https://tamsic.audio/wispel");
    EXPECT_GT (info.checkedAt, 0);
    EXPECT_TRUE (checker->updateAvailable());

    checker->requestCheck();
    EXPECT_FALSE (checker->isChecking());
    EXPECT_EQ (server.requests().size(), 1u);
}

TEST_F (CheckerFixture, AnEditorReopenedWhileTheNameServerIsSilentStillChecksAndItsProcessExitsCleanly)
{
    serve ({200, R"({"latest":"1.1"})"});
    const auto start = Clock::now();
    passesInAnotherProcess ("DISABLED_ReopensWhileLookupsHang", *this);
    // It did not wait for its lookups to end.
    EXPECT_LT (secondsSince (start), silenceMs / 1000.0);
    EXPECT_EQ (server.requests().size(), 1u);
}

// The other processes of the tests above; each runs only when its test starts it.
TEST (CheckerInAnotherProcess, DISABLED_AsksAndStores)
{
    const ChildSetting setting;
    ASSERT_NE (setting.config, nullptr);
    ASSERT_NE (setting.endpoint, nullptr);

    Checker checker;
    checker.configure ("Wspl", "1.0.4", juce::String::fromUTF8 (setting.endpoint));
    EXPECT_TRUE (checkNow (checker));
    EXPECT_EQ (checker.info().latest, "1.1");
}

TEST (CheckerInAnotherProcess, DISABLED_ReopensWhileLookupsHang)
{
    const ChildSetting setting;
    ASSERT_NE (setting.config, nullptr);
    ASSERT_NE (setting.endpoint, nullptr);

    // A thread made and ended first, so that the baseline holds what a runtime starts along with
    // the first one (the thread sanitizer's own thread).
    std::thread ([] {}).join();
    const auto threadsBefore = threadNames().size();
    // An editor opened and closed five times, each time while its lookup gets no answer.
    RecordProperty ("threadsBefore", threadsBefore);
    constexpr int reopens = 5;
    for (int i = 1; i <= reopens; ++i)
    {
        auto editorsChecker = std::make_unique<juce::SharedResourcePointer<Checker>>();
        (*editorsChecker)->configure ("Wspl", "1.0.4", silentEndpoint);
        (*editorsChecker)->requestCheck();
        ASSERT_TRUE (waitForSilentLookups (i, 5000));

        const auto start = Clock::now();
        editorsChecker.reset();
        const auto closeMs = juce::roundToInt (secondsSince (start) * 1000.0);
        RecordProperty ("closeMs" + std::to_string (i), closeMs);
        EXPECT_LT (closeMs, 250);
        // One thread per abandoned request: its lookup's.
        EXPECT_LE (threadNames().size(), threadsBefore + i) << threadNames().joinIntoString (", ");
    }
    RecordProperty ("threadsAfterReopens", threadNames().size());

    // The next check is held by none of them.
    {
        juce::SharedResourcePointer<Checker> checker;
        checker->configure ("Wspl", "1.0.4", juce::String::fromUTF8 (setting.endpoint));
        const auto start = Clock::now();
        EXPECT_TRUE (checkNow (*checker));
        RecordProperty ("checkMs", juce::roundToInt (secondsSince (start) * 1000.0));
        EXPECT_LT (secondsSince (start), 2.0);
        EXPECT_EQ (checker->info().latest, "1.1");
    }

    // The process now exits while every lookup still hangs.
    EXPECT_EQ (silentLookupsEnded(), 0);
}
