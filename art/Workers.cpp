/*
 * Each thread loops on next, which takes a job under the mutex; the job then runs with the mutex
 * released, so a slow one does not block add or the other threads.
 */
#include "art/Workers.h"

namespace tamsic::family::art
{
Workers::Workers (const juce::String& threadName, int threadCount)
{
    for (int i = 0; i < threadCount; ++i)
    {
        threads.push_back (std::make_unique<Worker> (threadName, *this));
        threads.back()->startThread();
    }
}

Workers::~Workers()
{
    stop();
}

void Workers::add (std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> hold (mutex);
        if (stopped)
            return;
        jobs.push_back (std::move (job));
    }
    wake.notify_one();
}

void Workers::stop()
{
    // Declared outside the locked block so that dropped jobs, and whatever they captured, are
    // destroyed after the mutex is released.
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard<std::mutex> hold (mutex);
        stopped = true;
        dropped.swap (jobs);
    }
    wake.notify_all();

    for (auto& t : threads)
        t->waitForThreadToExit (-1);
}

std::function<void()> Workers::next()
{
    std::unique_lock<std::mutex> hold (mutex);
    wake.wait (hold, [this] { return stopped || !jobs.empty(); });
    if (stopped)
        return {};

    auto job = std::move (jobs.front());
    jobs.pop_front();
    return job;
}

void Workers::Worker::run()
{
    // An empty function ends the loop, so an added job must be callable.
    while (auto job = owner.next())
        job();
}
} // namespace tamsic::family::art
