/*
 * Runs the store's background jobs and brings the decoding they need back to the message thread. A
 * queued job runs on a worker; if it misses a master it is set aside with its list of needs, and a
 * drain pass on the message thread decodes those and starts it again. Parked jobs and quiet needs
 * wait until nothing ordinary is pending and a pause has gone by. A finished job triggers a
 * repaint of the waiting components. Keys, counts and lists are guarded by one lock, but the
 * waiters belong to the message thread.
 */
#include "art/Store.h"

#include <algorithm>
#include <optional>

namespace tamsic::family::art
{
namespace
{
    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }

    bool onMessageThread()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm == nullptr || mm->isThisTheMessageThread();
    }
} // namespace

// Keeps one entry per component and joins the areas. An empty area stands for the whole component
// and, once recorded, absorbs later ones. The list is changed without the lock, so this must be
// called on the message thread, where the repaint pass also uses it.
void Store::await (const juce::Component& component, juce::Rectangle<int> area)
{
    for (auto& w : waiters)
    {
        if (w.component.get() != &component)
            continue;

        w.area = w.area.isEmpty() || area.isEmpty() ? juce::Rectangle<int>() : w.area.getUnion (area);
        return;
    }

    waiters.push_back ({const_cast<juce::Component*> (&component), area});
}

// Old entries for the window are removed before a hold is added, so holds do not add up: one
// release undoes any number of them. Entries of deleted windows are cleared on the way.
void Store::holdArt (const juce::Component& window, bool hold)
{
    heldWindows.erase (std::remove_if (heldWindows.begin(), heldWindows.end(),
                                       [&window] (const auto& w) { return w == nullptr || w == &window; }),
                       heldWindows.end());
    if (hold)
        heldWindows.emplace_back (const_cast<juce::Component*> (&window));
}

bool Store::artHeld (const juce::Component& component) const
{
    for (const auto& w : heldWindows)
        if (w != nullptr && (w == &component || w->isParentOf (&component)))
            return true;
    return false;
}

void Store::want (const void* requester, const juce::String& thing)
{
    const juce::ScopedLock sl (lock);
    if (thing.isEmpty())
        wants.erase (requester);
    else
        wants[requester] = thing;
}

// The caller must hold the lock. A job queued without a want is never unwanted, and one with a
// want stays alive while any requester still names the same thing.
bool Store::unwanted (const juce::String& key) const
{
    const auto job = jobWants.find (key);
    return job != jobWants.end() &&
           std::none_of (wants.begin(), wants.end(), [&job] (const auto& w) { return w.second == job->second; });
}

void Store::queue (const juce::String& key, Task task, bool park, const juce::String& forWant)
{
    {
        const juce::ScopedLock sl (lock);
        // A key stays in the set until its job is released, so asking again while the job is
        // queued, parked, running or awaiting a retry does nothing.
        if (stopping || !queuedKeys.insert (key).second)
            return;

        if (forWant.isNotEmpty())
            jobWants[key] = forWant;

        if (workers == nullptr)
            workers = std::make_unique<Workers> ("Tamsic family art", 2);

        if (!park)
        {
            ++pending;
            lastActivity = now();
        }
        else
        {
            parked.push_back ({key, std::move (task)});
        }
    }

    // Both calls come after the lock is let go; the job is started or left for a drain pass.
    if (park)
        postDrain();
    else
        run (key, std::move (task), 0, false);
}

// The caller must hold the lock. Quiet jobs were never counted as pending, so only ordinary ones
// lower the count, which stops at zero.
void Store::release (const juce::String& key, bool quiet)
{
    queuedKeys.erase (key);
    jobWants.erase (key);
    if (!quiet)
    {
        pending = std::max (pending, 1) - 1;
        lastActivity = now();
    }
}

void Store::run (const juce::String& key, Task task, int attempt, bool quiet)
{
    {
        const juce::ScopedLock sl (lock);
        if (stopping || workers == nullptr)
        {
            release (key, quiet);
            return;
        }
    }

    // The workers outlive every job: the destructor waits for them before anything else goes.
    workers->add ([this, key, task = std::move (task), attempt, quiet] { runJob (key, task, attempt, quiet); });
}

// Runs a task with a fresh missed-master flag and itself as the current job, so that each master
// it misses is listed in its needs. Both are put back afterwards.
void Store::runJob (const juce::String& key, const Task& task, int attempt, bool quiet)
{
    {
        // Nobody waits for what it makes any more (a window passed through that size, or closed).
        const juce::ScopedLock sl (lock);
        if (unwanted (key))
        {
            release (key, quiet);
            return;
        }
    }

    Job job;
    job.quiet = quiet;
    const auto savedWantsMain = std::exchange (wantsMain(), false);
    auto* const savedJob = std::exchange (Job::current(), &job);

    // An exception out of a worker would end the host: a render that throws (std::bad_alloc, for
    // one) counts as a run that did not get its result.
    bool threw = false;
    try
    {
        task (*this);
    }
    catch (...)
    {
        threw = true;
    }

    Job::current() = savedJob;
    const auto missed = std::exchange (wantsMain(), savedWantsMain) || threw;

    // Attempts start at 0, so a job runs at most maxAttempt + 1 times; after the last it is
    // released even without a result.
    if (missed && attempt < maxAttempt)
    {
        {
            const juce::ScopedLock sl (lock);
            if (stopping)
            {
                release (key, quiet);
                return;
            }
            // The key stays queued and an ordinary job stays pending until it finally finishes.
            retries.push_back ({key, task, attempt, quiet, std::move (job.needs)});
        }
        postDrain();
        return;
    }

    {
        const juce::ScopedLock sl (lock);
        release (key, quiet);
    }

    juce::MessageManager::callAsync (
        []
        {
            if (auto* s = getIfExists())
                s->repaintWaiters();
        });
}

void Store::repaintWaiters()
{
    // The list is emptied before any repaint, so a component that waits again from then on joins a
    // new list and is not lost.
    const auto due = std::exchange (waiters, {});
    if (due.empty())
        return;

    {
        const juce::ScopedLock sl (lock);
        lastActivity = now();
    }

    for (const auto& w : due)
    {
        if (auto* c = w.component.get())
        {
            if (w.area.isEmpty())
                c->repaint();
            else
                c->repaint (w.area);
        }
    }
}

// Keeps at most one drain message under way. The flag drops before the drain starts, so a need
// recorded during it can post another; a failed post drops it too, or no drain could be posted
// again.
void Store::postDrain()
{
    if (drainPosted.exchange (true))
        return;

    const auto posted = juce::MessageManager::callAsync (
        []
        {
            if (auto* s = getIfExists())
            {
                s->drainPosted = false;
                s->drainMain();
            }
        });

    if (!posted)
        drainPosted = false;
}

// Each pass decodes some needs, restarts the jobs that were waiting for them, and sets the timer
// for what is left. Idle work gets one quiet need or one parked job per pass, needs first.
void Store::drainMain()
{
    if (!onMessageThread())
        return;

    const auto isQuiet = [] (const Need& n) { return n.quiet; };
    std::optional<Need> chosen;
    std::optional<Parked> idleJob;
    {
        const juce::ScopedLock sl (lock);
        // Ordinary needs are inserted ahead of quiet ones, so a quiet need at the front means that
        // no ordinary one is left.
        if (!needs.empty() && !needs.front().quiet)
        {
            chosen = needs.front();
        }
        else if (!needs.empty() || !parked.empty())
        {
            const bool idle = pending == 0 && waiters.empty() && std::all_of (needs.begin(), needs.end(), isQuiet) &&
                              now() - lastActivity >= idleMs;
            if (idle && !needs.empty())
            {
                chosen = needs.front();
            }
            else if (idle)
            {
                // Its key stays queued while it runs.
                idleJob = std::move (parked.front());
                parked.erase (parked.begin());
            }
        }

        if (chosen)
            needs.erase (needs.begin());
    }

    if (chosen)
    {
        const auto start = now();
        // Needs are decoded here even inside a painter's Deferring scope.
        auto* const savedScope = std::exchange (Deferring::current(), nullptr);
        auto need = *chosen;

        for (;;)
        {
            if (!decodeOnThisThread (need.key, need.data, need.size).isValid())
            {
                const juce::ScopedLock sl (lock);
                // Remembering the failure makes a retried job get an empty image at once instead
                // of recording the same need again.
                failedMasters.insert (need.key);
            }

            // The time is checked after a decode, so even a slow pass finishes at least one need;
            // a quiet need ends the pass by itself.
            if (need.quiet || now() - start >= drainPassMs)
                break;

            const juce::ScopedLock sl (lock);
            if (needs.empty() || needs.front().quiet)
                break;
            need = needs.front();
            needs.erase (needs.begin());
        }

        Deferring::current() = savedScope;
    }

    std::vector<Retry> ready;
    bool urgent = false, idleWork = false;
    {
        const juce::ScopedLock sl (lock);
        const auto stillNeeded = [this] (const juce::String& key)
        { return std::any_of (needs.begin(), needs.end(), [&key] (const Need& n) { return n.key == key; }); };

        for (auto it = retries.begin(); it != retries.end();)
        {
            // A job that threw without missing a master has no needs and is therefore ready at
            // once.
            if (std::none_of (it->needs.begin(), it->needs.end(), stillNeeded))
            {
                ready.push_back (std::move (*it));
                it = retries.erase (it);
            }
            else
            {
                ++it;
            }
        }

        urgent = !std::all_of (needs.begin(), needs.end(), isQuiet);
        idleWork = std::any_of (needs.begin(), needs.end(), isQuiet) || !parked.empty();
    }

    for (auto& r : ready)
        run (r.key, std::move (r.task), r.attempt + 1, r.quiet);

    if (idleJob)
        run (idleJob->key, std::move (idleJob->task), 0, true);

    // Ordinary needs bring the next pass after a millisecond, while idle work is looked at about
    // every 16.
    if (urgent)
        drainTimer.startTimer (1);
    else if (idleWork)
        drainTimer.startTimer (16);
    else
        drainTimer.stopTimer();
}
} // namespace tamsic::family::art
