/*
 * Runs the store's background work from queue to rest. A job runs on a worker; if it asks for a
 * master that is not decoded yet, the need is left for drainMain() on the message thread and the
 * job is run again afterwards. Quiet jobs are parked and handed out only while the store is idle.
 * Most tests pump the message loop until the bookkeeping is back to zero, and state shared with
 * the workers is read or planted under store.lock where they may be active.
 */
#include "ArtTestSupport.h"
#include "FakeArtSet.h"

#include "art/Store.h"

#include <gtest/gtest.h>

#include <thread>

using tamsic::family::art::Store;

namespace
{
// Static, so the images, among them a 900 x 900 noise PNG, are encoded once and not for each test.
// The broken entry exists as a file but cannot be decoded.
const FakeArtSet::Files& jobFiles()
{
    static const FakeArtSet::Files files{
        {"cap_x2.png",
         encodedImage (filledImage (juce::Image::ARGB, 6, 6, juce::Colours::red), juce::PNGImageFormat())},
        {"body_x2.png",
         encodedImage (filledImage (juce::Image::ARGB, 4, 4, juce::Colours::blue), juce::PNGImageFormat())},
        {"big_x2.png", encodedImage (noise (900, 900, 3), juce::PNGImageFormat())},
        {"broken_x2.png", "not an image"},
    };
    return files;
}

// The bookkeeping that is non-zero while work is outstanding. Waiters are not part of it, so a
// test that adds one has to check them separately. restOf() and atRest fill the fields by
// position, so a change of order here must be made there too.
struct Rest
{
    size_t needs, retries, parked, queued;
    int pending;
    bool timer;
    bool operator== (const Rest& o) const
    {
        return std::tie (needs, retries, parked, queued, pending, timer) ==
               std::tie (o.needs, o.retries, o.parked, o.queued, o.pending, o.timer);
    }
};

// Reads all the values under one hold of the lock, so they belong to the same moment. Read one by
// one, a job moving from one container to another could be missed in both.
Rest restOf (Store& store)
{
    const juce::ScopedLock sl (store.lock);
    return {store.needs.size(),      store.retries.size(), store.parked.size(),
            store.queuedKeys.size(), store.pending,        store.drainTimer.isTimerRunning()};
}

constexpr Rest atRest{0, 0, 0, 0, 0, false};

// Gives each test a store with the set "jobs" and a component to act as waiter. The members are
// public because the Busy table below reaches them through a StoreJobs&, which protected access
// from a derived test class would not allow.
class StoreJobs : public ::testing::Test
{
public:
    void TearDown() override
    {
        // Let posted repaints and drains of this test run against its own store.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        // Deleted here, while art and painter still exist, since running jobs may use both.
        // getIfExists() returns null after a test that deleted the store itself, and deleting null
        // does nothing; get() would create a new store.
        delete Store::getIfExists();
    }

    // Far enough back that the store counts as idle.
    void makeIdle()
    {
        const juce::ScopedLock sl (store.lock);
        store.lastActivity = juce::Time::getMillisecondCounterHiRes() - 1000.0;
    }

    // Builds a need as if a worker had left it. The key has the form master() uses, set name, bar,
    // stem and scale, so a decoded "cap" is found in the cache as "jobs|cap_x2".
    Store::Need needFor (const juce::String& stem, bool quiet)
    {
        int size = 0;
        const auto* data = store.resource (*set, stem + "_x2.png", size);
        return {"jobs|" + stem + "_x2", data, size, quiet};
    }

    Store& store = freshStore();
    FakeArtSet art{jobFiles()};
    // Has to stay below store and art: members are initialised in the order of declaration, and
    // this lambda uses both.
    const Store::Set* set = [this]
    {
        art.registerWith (store, "jobs");
        return store.find ("jobs");
    }();
    juce::Component painter;
};
} // namespace

TEST_F (StoreJobs, AJobMissingAMasterRetriesAfterTheDrainDecodesItThenFinishesAndRests)
{
    std::vector<std::pair<int, bool>> runs; // (attempt order, got the master), worker threads only
    std::mutex runsLock;
    // An empty area stands for the whole component. The waiter has to be gone at the end, which is
    // why the wait below checks waiters as well as the rest state.
    store.await (painter, {});

    store.queue (
        "jobs|cap_x2",
        [this, &runs, &runsLock] (Store& s)
        {
            // Called on a worker, this returns an invalid image on the first run and leaves a need
            // behind, which makes the run count as one that missed.
            const auto image = s.master (*set, "cap", 0);
            const std::lock_guard<std::mutex> hold (runsLock);
            runs.emplace_back (int (runs.size()), image.isValid());
        },
        false);

    ASSERT_TRUE (pumpUntil ([&] { return restOf (store) == atRest && store.waiters.empty(); }));
    const std::lock_guard<std::mutex> hold (runsLock);
    EXPECT_EQ (runs, (std::vector<std::pair<int, bool>>{{0, false}, {1, true}}));
    EXPECT_TRUE (store.masterCache.contains ("jobs|cap_x2"));
    EXPECT_TRUE (store.failedMasters.empty());
}

TEST_F (StoreJobs, AMasterThatFailsToDecodeReleasesItsJobWithoutTheImage)
{
    std::atomic<int> runs{0};
    store.queue (
        "jobs|broken_x2",
        [this, &runs] (Store& s)
        {
            s.master (*set, "broken", 0);
            ++runs;
        },
        false);

    ASSERT_TRUE (pumpUntil ([&] { return restOf (store) == atRest; }));
    // The first run leaves the need, the drain fails to decode it and records the key. The second
    // run is then answered from that record without a new need, so the job can finish.
    EXPECT_EQ (runs.load(), 2);
    EXPECT_EQ (store.failedMasters, (std::set<juce::String>{"jobs|broken_x2"}));
}

TEST_F (StoreJobs, AJobStillMissingMastersStopsAfterItsNinthRun)
{
    std::vector<int> attempts;
    std::mutex attemptsLock;
    store.queue (
        "always-missing",
        [&] (Store&)
        {
            {
                // Successive runs may land on different workers, so the list needs its own lock.
                const std::lock_guard<std::mutex> hold (attemptsLock);
                attempts.push_back (int (attempts.size()));
            }
            Store::wantsMain() = true; // as a master that is never ready would leave it
        },
        false);

    ASSERT_TRUE (pumpUntil ([&] { return restOf (store) == atRest; }));
    const std::lock_guard<std::mutex> hold (attemptsLock);
    // Attempts are counted from zero, so the last one allowed, number maxAttempt, is run
    // maxAttempt + 1.
    EXPECT_EQ (attempts.size(), size_t (Store::maxAttempt + 1));
}

TEST_F (StoreJobs, AJobWhoseRenderThrowsCountsAsARunWithoutItsResult)
{
    // Thrown on a worker, the exception would end the host; caught, the run is retried like one
    // that missed, at most nine times, and then the job finishes and its waiters are repainted.
    std::atomic<int> runs{0};
    store.await (painter, {});
    store.queue (
        "throws",
        [&] (Store&)
        {
            ++runs;
            throw std::bad_alloc();
        },
        false);

    ASSERT_TRUE (pumpUntil ([&] { return restOf (store) == atRest && store.waiters.empty(); }));
    EXPECT_EQ (runs.load(), Store::maxAttempt + 1);
    EXPECT_FALSE (Store::wantsMain());

    // The workers go on.
    std::atomic<bool> ran{false};
    store.queue (
        "after", [&] (Store&) { ran = true; }, false);
    // ran is set inside the job, before the store has finished its bookkeeping for it, so the rest
    // state is awaited as well.
    ASSERT_TRUE (pumpUntil ([&] { return ran.load() && restOf (store) == atRest; }));
}

TEST_F (StoreJobs, AKeyQueuedRunningRetryingOrParkedIsNotQueuedAgain)
{
    // Keeps the first job running while the same key is queued twice more. The wait is limited to
    // five seconds, so a failing test cannot block the worker for good.
    juce::WaitableEvent release;
    std::atomic<int> first{0}, second{0};

    store.queue (
        "busy", [&] (Store&) { ++first, release.wait (5000); }, false);
    store.queue (
        "busy", [&] (Store&) { ++second; }, false);
    store.queue (
        "busy", [&] (Store&) { ++second; }, true);
    {
        const juce::ScopedLock sl (store.lock);
        // One pending job and nothing parked: both repeats were dropped, the quiet one too.
        EXPECT_EQ (store.pending, 1);
        EXPECT_TRUE (store.parked.empty());
    }
    release.signal();
    ASSERT_TRUE (pumpUntil ([&] { return restOf (store) == atRest; }));
    EXPECT_EQ (first.load(), 1);
    EXPECT_EQ (second.load(), 0);

    // Parked: held back by a waiter, so the second queue meets the parked key.
    store.await (painter, {});
    store.queue (
        "idle", [&] (Store&) { ++first; }, true);
    store.queue (
        "idle", [&] (Store&) { ++second; }, false);
    {
        const juce::ScopedLock sl (store.lock);
        // The ordinary request does not turn the parked job into a pending one; it is dropped and
        // the parked job stays as it was.
        EXPECT_EQ (store.pending, 0);
        EXPECT_EQ (store.parked.size(), 1u);
    }
    // Takes away both things that hold the parked job back, the waiter and the recent activity.
    store.waiters.clear();
    makeIdle();
    ASSERT_TRUE (pumpUntil ([&] { return restOf (store) == atRest; }));
    // One run from "busy" and one from "idle"; the counter is shared by both halves of the test.
    EXPECT_EQ (first.load(), 2);
    EXPECT_EQ (second.load(), 0);
}

TEST_F (StoreJobs, ParkedJobsRunOnlyWhenIdleAndOneAtATimeInTheirOrder)
{
    std::vector<juce::String> order;
    std::mutex orderLock;
    // The message loop is not run while the passes below are made, so the drain timer cannot fire
    // and only the direct calls to drainMain() hand out jobs.
    for (const auto* key : {"a", "b", "c"})
        store.queue (
            key,
            [&order, &orderLock, key] (Store&)
            {
                const std::lock_guard<std::mutex> hold (orderLock);
                order.push_back (key);
            },
            true);

    // One reason for the store to count as not idle. make brings it about and undo removes it
    // again, so that a later row is not held back by an earlier one.
    struct Busy
    {
        const char* what;
        std::function<void (StoreJobs&)> make, undo;
    };
    const Busy busy[] = {
        {"recent activity",
         [] (StoreJobs& t)
         {
             const juce::ScopedLock sl (t.store.lock);
             t.store.lastActivity = juce::Time::getMillisecondCounterHiRes();
         },
         [] (StoreJobs& t) { t.makeIdle(); }},
        {"an ordinary job pending",
         [] (StoreJobs& t)
         {
             t.makeIdle();
             const juce::ScopedLock sl (t.store.lock);
             ++t.store.pending;
         },
         [] (StoreJobs& t)
         {
             const juce::ScopedLock sl (t.store.lock);
             --t.store.pending;
         }},
        {"a waiter", [] (StoreJobs& t) { t.store.await (t.painter, {}); },
         [] (StoreJobs& t) { t.store.waiters.clear(); }},
    };
    for (const auto& b : busy)
    {
        b.make (*this);
        store.drainMain();
        // A refused pass must keep all three jobs and leave the timer running, or nothing would
        // come back for them later.
        EXPECT_EQ (store.parked.size(), 3u) << b.what;
        EXPECT_TRUE (store.drainTimer.isTimerRunning()) << b.what;
        b.undo (*this);
    }

    makeIdle();
    // The number of parked jobs expected after each pass.
    for (size_t left : {2u, 1u, 0u})
    {
        store.drainMain();
        {
            const juce::ScopedLock sl (store.lock);
            EXPECT_EQ (store.parked.size(), left);
            EXPECT_EQ (store.pending, 0) << "quiet jobs are not pending";
            // Makes the next pass see an idle store, whatever this pass or its job recorded as
            // activity.
            store.lastActivity = 0.0;
        }
        // Each pass hands out one job, which runs on either worker: let it finish before the next
        // pass, so the order seen is the order they were handed out in. The message loop stays
        // still meanwhile, or the drain timer would hand out the next one.
        for (int waited = 0; waited < 5000; ++waited)
        {
            {
                const std::lock_guard<std::mutex> hold (orderLock);
                // With two jobs left one must have run, with one left two, and so on. If a job
                // never arrives, the loop gives up after 5000 sleeps of a millisecond and the
                // comparison of the order fails.
                if (order.size() == 3 - left)
                    break;
            }
            juce::Thread::sleep (1);
        }
    }
    EXPECT_FALSE (store.drainTimer.isTimerRunning());
    ASSERT_TRUE (pumpUntil ([&] { return restOf (store) == atRest; }));
    EXPECT_EQ (order, (std::vector<juce::String>{"a", "b", "c"}));
}

TEST_F (StoreJobs, QuietNeedsDecodeOnePerIdlePassAndAnOrdinaryNeedJumpsTheQueue)
{
    {
        const juce::ScopedLock sl (store.lock);
        // Planted directly, without any job, so the passes below have only decoding to do.
        store.needs = {needFor ("cap", true), needFor ("body", true), needFor ("big", true)};
    }

    // Not idle: a waiter. Quiet needs wait, and the timer keeps looking every 16 ms.
    store.await (painter, {});
    store.drainMain();
    EXPECT_EQ (store.needs.size(), 3u);
    EXPECT_EQ (store.drainTimer.getTimerInterval(), 16);

    // An ordinary need is decoded in the next pass regardless, and the quiet ones stay.
    {
        const juce::ScopedLock sl (store.lock);
        // Placed in front, where an ordinary need belongs. The broken file is used because its
        // failure leaves a mark that can be checked without adding to the cache.
        store.needs.insert (store.needs.begin(), needFor ("broken", false));
    }
    store.drainMain();
    EXPECT_EQ (store.needs.size(), 3u);
    EXPECT_EQ (store.failedMasters.count ("jobs|broken_x2"), 1u);
    store.waiters.clear();

    // Once is enough for all three passes, so decoding a quiet need must not itself count as
    // recent activity.
    makeIdle();
    for (const auto* key : {"jobs|cap_x2", "jobs|body_x2", "jobs|big_x2"})
    {
        store.drainMain();
        EXPECT_TRUE (store.masterCache.contains (key));
    }
    EXPECT_TRUE (store.needs.empty());
    EXPECT_FALSE (store.drainTimer.isTimerRunning());
}

TEST_F (StoreJobs, ADrainPassStopsDecodingOrdinaryNeedsAfterAboutEightMilliseconds)
{
    // One 900 x 900 noise PNG under many keys: each decode takes a few milliseconds.
    constexpr int count = 12;
    {
        const juce::ScopedLock sl (store.lock);
        for (int i = 0; i < count; ++i)
        {
            auto need = needFor ("big", false);
            // Gives every copy a key of its own, such as "jobs|big_x2#0", so that no decode can be
            // answered from the cache by an earlier one.
            need.key << "#" << i;
            store.needs.push_back (need);
        }
    }

    const auto start = juce::Time::getMillisecondCounterHiRes();
    store.drainMain();
    const auto took = juce::Time::getMillisecondCounterHiRes() - start;

    const auto decoded = count - int (store.needs.size());
    // At least one need is decoded per pass, however long it takes, or the queue would never
    // shrink. The upper bound shows that the pass stopped early.
    EXPECT_GE (decoded, 1);
    EXPECT_LT (decoded, count) << "took " << took << " ms";
    // With ordinary needs left the timer returns after 1 ms, not after the 16 ms used while quiet
    // ones wait.
    EXPECT_EQ (store.drainTimer.getTimerInterval(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return store.needs.empty(); }, 30000));
    // Waited for on its own, because the last need can be gone before the timer has been stopped.
    EXPECT_TRUE (pumpUntil ([&] { return !store.drainTimer.isTimerRunning(); }, 200));
}

TEST_F (StoreJobs, AwaitUnitesTheAreasOfOneComponentAndEmptyMeansAllOfIt)
{
    juce::Component other;
    store.await (painter, {0, 0, 10, 10});
    store.await (other, {5, 5, 1, 1});
    store.await (painter, {20, 20, 5, 5});
    ASSERT_EQ (store.waiters.size(), 2u);
    // The smallest rectangle around both areas: from (0, 0) to the far corner of the second, 20 +
    // 5 = 25 each way. The other component keeps its own entry and is not merged in.
    EXPECT_EQ (store.waiters[0].area, juce::Rectangle<int> (0, 0, 25, 25));
    EXPECT_EQ (store.waiters[1].area, juce::Rectangle<int> (5, 5, 1, 1));

    store.await (painter, {});
    EXPECT_TRUE (store.waiters[0].area.isEmpty());
    // Once the whole component is wanted, a later small area must not narrow it. A plain union
    // would, since an empty rectangle adds nothing to one.
    store.await (painter, {1, 1, 2, 2});
    EXPECT_TRUE (store.waiters[0].area.isEmpty());
}

TEST_F (StoreJobs, AFinishedJobRepaintsWaitersAndSkipsDeletedComponents)
{
    auto gone = std::make_unique<juce::Component>();
    store.await (*gone, {});
    store.await (painter, {1, 1, 4, 4});
    // Deletes the component while its waiter is still listed, so finishing the job has to notice
    // that it is gone and must not repaint it.
    gone.reset();

    store.queue (
        "done", [] (Store&) {}, false);
    ASSERT_TRUE (pumpUntil ([&] { return store.waiters.empty() && restOf (store) == atRest; }));
}

TEST_F (StoreJobs, AskOffScreenRendersAtOnceAndNeverQueues)
{
    int renders = 0;
    // Starts as true so the check below proves that ask() wrote to it.
    bool missed = true;
    // painter was never put on screen, so the image is rendered inside this call. That happens on
    // the message thread, where master() can decode at once and nothing is missed.
    const auto image = store.ask (
        painter, {},
        [&] (Store& s)
        {
            ++renders;
            return s.master (*set, "cap", 0);
        },
        &missed);

    EXPECT_TRUE (image.isValid());
    EXPECT_FALSE (missed);
    EXPECT_EQ (renders, 1);
    EXPECT_EQ (restOf (store), atRest);
    EXPECT_TRUE (store.waiters.empty());
}

TEST_F (StoreJobs, DeletingTheStoreWaitsForTheRunningJobAndDropsTheRest)
{
    juce::WaitableEvent started;
    std::atomic<bool> finished{false};
    std::atomic<int> later{0};
    store.queue (
        "slow",
        [&] (Store&)
        {
            started.signal();
            juce::Thread::sleep (100);
            finished = true;
        },
        false);
    ASSERT_TRUE (started.wait (5000));
    // Both workers busy, so these wait in line and are dropped.
    store.queue (
        "slow too", [&] (Store&) { juce::Thread::sleep (100); }, false);
    for (int i = 0; i < 20; ++i)
        store.queue (
            "later" + juce::String (i), [&] (Store&) { ++later; }, false);

    // The jobs hold references to the locals of this test, so none may still run once this
    // returns. The store reference is dangling from here on, and only getIfExists() may be asked.
    delete &store;
    EXPECT_TRUE (finished.load());
    EXPECT_LT (later.load(), 20);
    EXPECT_EQ (Store::getIfExists(), nullptr);
}
