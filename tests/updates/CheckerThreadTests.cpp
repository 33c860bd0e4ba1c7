#include "tests/support/ProcessThreads.h"
#include "tests/support/SilentResolver.h"
#include "tests/updates/CheckerTestSupport.h"

#include <chrono>
#include <cstdlib>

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
    checker->configure ("Wspl", "1.0.4", "https://" + juce::String (silentHost) + "/api/updates");
    checker->requestCheck();
    ASSERT_TRUE (waitForSilentLookups (1, 5000));
    juce::Thread::sleep (200);

    // Cancelling the stream now would wait for the lookup, and so would joining the worker.
    const auto start = Clock::now();
    checker.reset();
    const auto released = secondsSince (start);
    RecordProperty ("releaseMs", juce::roundToInt (released * 1000.0));
    EXPECT_LT (released, 0.25);

    // The abandoned request ends with the lookup and touches nothing of the checker's on its way
    // out, which the address sanitizer would catch.
    EXPECT_TRUE (waitForThreadCount (threadsBefore, silenceMs + 5000)) << threadNames().joinIntoString (", ");
    EXPECT_EQ (silentLookupsEnded(), 1);
    EXPECT_EQ (settingsOnDisk().size(), 0);
}

TEST_F (CheckerFixture, TwoProcessesShareTheAnswerThroughTheSettingsFile)
{
    serve ({200, R"({"latest":"1.1","page":"https://tamsic.audio/wispel"})"});
    {
        ScopedEnvironment config (childConfig, home.configHome().getFullPathName());
        ScopedEnvironment endpoint (childEndpoint, server.address());
        juce::ChildProcess child;
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        ASSERT_TRUE (child.start (juce::StringArray{self, "--gtest_also_run_disabled_tests",
                                                    "--gtest_filter=CheckerInAnotherProcess.DISABLED_AsksAndStores"}));
        const auto output = child.readAllProcessOutput();
        ASSERT_TRUE (child.waitForProcessToFinish (30000));
        ASSERT_EQ (child.getExitCode(), 0u) << output;
        ASSERT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    }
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

// The other process of the test above; it runs only when that test starts it.
TEST (CheckerInAnotherProcess, DISABLED_AsksAndStores)
{
    const auto* config = std::getenv (childConfig);
    const auto* endpoint = std::getenv (childEndpoint);
    ASSERT_NE (config, nullptr);
    ASSERT_NE (endpoint, nullptr);
    ScopedEnvironment home ("XDG_CONFIG_HOME", juce::String::fromUTF8 (config));
    ScopedEnvironment checksOn (Checker::noCheckVariable);

    Checker checker;
    checker.configure ("Wspl", "1.0.4", juce::String::fromUTF8 (endpoint));
    checker.requestCheck();
    ASSERT_TRUE (waitUntilIdle (checker));
    EXPECT_EQ (checker.info().latest, "1.1");
}
