#include "updates/RequestWorker.h"

#include <gtest/gtest.h>

#include <chrono>

using std::chrono::milliseconds;
using tamsic::updates::RequestWorker;

TEST (RequestWorker, RunsItsBodyOnceOnANewThreadAndRefusesASecondStart)
{
    std::atomic<int> runs{0};
    std::thread::id runner;
    {
        RequestWorker worker ("test worker");
        EXPECT_STREQ (worker.threadName(), "test worker");
        EXPECT_FALSE (worker.stopRequested());
        ASSERT_TRUE (worker.start (
            [&]
            {
                runner = std::this_thread::get_id();
                ++runs;
            }));
        EXPECT_FALSE (worker.start ([&] { ++runs; }));

        worker.requestStop();
        worker.requestStop();
        EXPECT_TRUE (worker.stopRequested());
    }
    EXPECT_EQ (runs.load(), 1);
    EXPECT_NE (runner, std::this_thread::get_id());
}

TEST (RequestWorker, DestructionWaitsForABodyStillRunningAndOnlyJoinsAFinishedOne)
{
    std::atomic<bool> finished{false};
    {
        RequestWorker worker ("slow");
        worker.start (
            [&]
            {
                std::this_thread::sleep_for (milliseconds (100));
                finished = true;
            });
    }
    EXPECT_TRUE (finished.load());

    RequestWorker joined ("quick");
    joined.start ([] {});
    joined.join();
    joined.join();
}
