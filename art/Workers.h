#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace tamsic::family::art
{
// A few named threads that run added jobs, first added first run. JUCE's ThreadPool cannot name
// its threads, and a named thread is what a profiler or a crash report shows.
class Workers
{
public:
    Workers (const juce::String& threadName, int threadCount);
    // Stops: see stop().
    ~Workers();

    // Queues a job; dropped once stop() has begun. Any thread.
    void add (std::function<void()> job);

    // Drops the jobs not started yet and waits for the running ones, however long they take: they
    // may use their owner, which must outlive them. Not from one of these threads.
    void stop();

private:
    class Worker : public juce::Thread
    {
    public:
        Worker (const juce::String& name, Workers& owner) : juce::Thread (name), owner (owner) {}
        void run() override;

    private:
        Workers& owner;
    };

    // Blocks until a job is there or the workers stop; an empty function means stop.
    std::function<void()> next();

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopped = false;
    std::vector<std::unique_ptr<Worker>> threads;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Workers)
};
} // namespace tamsic::family::art
