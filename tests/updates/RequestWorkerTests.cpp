/*
 * Exercises a worker that runs one body on a new named thread. Its destructor waits for the body,
 * unless a timed join has given up on it first; from then on the body runs alone and must own
 * whatever it uses.
 */
#include "updates/RequestWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

using std::chrono::milliseconds;
using tamsic::updates::RequestWorker;
using Clock = std::chrono::steady_clock;

TEST (RequestWorker, RunsItsBodyOnceOnANewThreadAndRefusesASecondStart)
{
    std::atomic<int> runs{0};
    std::thread::id runner;
    {
        RequestWorker worker ("test worker");
        EXPECT_STREQ (worker.threadName(), "test worker");
        ASSERT_TRUE (worker.start (
            [&]
            {
                runner = std::this_thread::get_id();
                ++runs;
            }));
        // Had this second body been accepted, the count below would be 2.
        EXPECT_FALSE (worker.start ([&] { ++runs; }));
    }
    EXPECT_EQ (runs.load(), 1);
    EXPECT_NE (runner, std::this_thread::get_id());
}

TEST (RequestWorker, DestructionWaitsForABodyStillRunning)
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
}

TEST (RequestWorker, JoinWithinJoinsABodyThatEndsInTimeAndLetsGoOfOneThatDoesNot)
{
    {
        std::atomic<bool> finished{false};
        RequestWorker worker ("quick");
        worker.start ([&] { finished = true; });
        EXPECT_TRUE (worker.joinWithin (milliseconds (1000)));
        EXPECT_TRUE (finished.load());
    }

    // The body owns what it touches; the worker is gone long before the body ends.
    auto owned = std::make_shared<int> (0);
    const std::weak_ptr<int> watch = owned;
    // Keeps the body blocked until the test lets it go, so the join below has to time out. The
    // future makes the lambda move-only, so start must take bodies that cannot be copied.
    std::promise<void> release;
    {
        RequestWorker worker ("stuck");
        worker.start (
            [owned, released = release.get_future()]
            {
                released.wait();
                ++*owned;
            });
        // Leaves the body's copy as the only owner, so the weak pointer expires exactly when the
        // body is destroyed.
        owned.reset();
        const auto start = Clock::now();
        EXPECT_FALSE (worker.joinWithin (milliseconds (50)));
        EXPECT_LT (Clock::now() - start, milliseconds (250));
    }
    // Reaching this line shows that the destructor did not wait: the body is released only further
    // down, and waiting for it would hang the test.
    EXPECT_FALSE (watch.expired());

    release.set_value();
    for (int i = 0; i < 200 && !watch.expired(); ++i)
        std::this_thread::sleep_for (milliseconds (5));
    EXPECT_TRUE (watch.expired()) << "the body ended and let go of what it owned";
}
