/*
 * Exercises a timer that runs a callback on a thread of its own once a delay in milliseconds has
 * passed, unless it is cancelled first. The tests cover expiry, cancelling, destruction and forced
 * expiry, and count the calls to show that there is at most one per timer. Variables used by a
 * callback are declared before the timer, so they outlive it.
 */
#include "updates/RequestDeadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using tamsic::updates::RequestDeadline;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST (RequestDeadline, CallsOnceOnItsOwnThreadWhenTheTimeHasPassed)
{
    std::atomic<int> calls{0};
    std::thread::id caller;
    Clock::time_point calledAt;
    // Taken before the timer exists, so the measured span cannot come out shorter than the 100 ms
    // delay.
    const auto start = Clock::now();
    {
        RequestDeadline deadline (100,
                                  [&]
                                  {
                                      caller = std::this_thread::get_id();
                                      calledAt = Clock::now();
                                      ++calls;
                                  });
        std::this_thread::sleep_for (milliseconds (400));
    }
    // Read after the block has destroyed the timer; the caller and the time are plain variables,
    // which the callback writes before it raises the atomic count.
    ASSERT_EQ (calls.load(), 1);
    EXPECT_NE (caller, std::this_thread::get_id());
    EXPECT_GE (calledAt - start, milliseconds (100));
}

TEST (RequestDeadline, ACancelBeforeTheTimeEndsItsThreadAtOnceWithoutACall)
{
    std::atomic<int> calls{0};
    for (const bool byDestructor : {false, true})
    {
        SCOPED_TRACE (byDestructor ? "destroyed" : "cancelled");
        const auto start = Clock::now();
        {
            // The delay is ten times the bound checked below, so a cancel or destructor that sat
            // out the delay would fail.
            RequestDeadline deadline (10000, [&] { ++calls; });
            std::this_thread::sleep_for (milliseconds (20));
            if (!byDestructor)
                deadline.cancel();
        }
        EXPECT_LT (Clock::now() - start, milliseconds (1000));
    }
    EXPECT_EQ (calls.load(), 0);
}

TEST (RequestDeadline, ACancelThatRacesTheExpiryCallsAtMostOnceAndReturnsAfterTheCall)
{
    for (int i = 0; i < 200; ++i)
    {
        std::atomic<int> calls{0};
        std::atomic<bool> finished{false};
        RequestDeadline deadline (1,
                                  [&]
                                  {
                                      ++calls;
                                      std::this_thread::sleep_for (milliseconds (1));
                                      finished = true;
                                  });
        // The pause grows from 0 to 1990 microseconds, so the cancels fall before, around and
        // after the expiry at 1 ms. The callback's own 1 ms sleep widens the span in which a
        // cancel can meet it half done.
        std::this_thread::sleep_for (std::chrono::microseconds (i * 10));
        deadline.cancel();
        const auto seen = calls.load();
        ASSERT_LE (seen, 1);
        // A callback that had begun has ended by the time cancel returns, and none begins after it.
        ASSERT_EQ (finished.load(), seen == 1);
        // Longer than the whole delay, so a call that slipped past the cancel would show in the
        // count.
        std::this_thread::sleep_for (milliseconds (2));
        ASSERT_EQ (calls.load(), seen);
    }
}

TEST (RequestDeadline, ExpireNowCallsAtOnceAndOnceButNotAfterACancel)
{
    std::atomic<int> calls{0};
    std::thread::id caller;
    {
        RequestDeadline deadline (10000,
                                  [&]
                                  {
                                      caller = std::this_thread::get_id();
                                      ++calls;
                                  });
        const auto start = Clock::now();
        deadline.expireNow();
        while (calls.load() == 0 && Clock::now() - start < milliseconds (1000))
            std::this_thread::sleep_for (milliseconds (1));
        // Also fails when the callback never came, since the loop above then gives up only after
        // the full second.
        EXPECT_LT (Clock::now() - start, milliseconds (1000));
        deadline.expireNow();
    }
    EXPECT_EQ (calls.load(), 1);
    EXPECT_NE (caller, std::this_thread::get_id());

    // The count carries over from the first timer, so it must still be 1 at the end.
    RequestDeadline cancelled (10000, [&] { ++calls; });
    cancelled.cancel();
    cancelled.expireNow();
    std::this_thread::sleep_for (milliseconds (20));
    EXPECT_EQ (calls.load(), 1);
}
