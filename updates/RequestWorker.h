#pragma once

#include <atomic>
#include <thread>
#include <utility>

namespace tamsic::updates
{
// The thread that runs one check, and the flag that tells the check to give up. One worker per
// check: once stopped it stays stopped. The destructor only joins; whoever destroys a worker whose
// body may still run stops the request first.
class RequestWorker
{
public:
    explicit RequestWorker (const char* threadName) noexcept : name (threadName) {}
    ~RequestWorker() { join(); }

    // Runs `body` on a new thread; false when this worker was started before. A thread that cannot
    // be made throws std::system_error.
    template <typename Body>
    bool start (Body&& body)
    {
        if (started)
            return false;
        started = true;
        thread = std::thread (std::forward<Body> (body));
        return true;
    }

    // Waits for the body to end; nothing when it was never started or has been joined.
    void join()
    {
        if (thread.joinable())
            thread.join();
    }

    const char* threadName() const noexcept { return name; }

    // Set by the deadline or by the checker's destructor, read by the request without a lock.
    void requestStop() noexcept { stop.store (true); }
    bool stopRequested() const noexcept { return stop.load(); }

private:
    const char* name;
    std::atomic<bool> stop{false};
    bool started = false;
    std::thread thread;

    RequestWorker (const RequestWorker&) = delete;
    RequestWorker& operator= (const RequestWorker&) = delete;
};
} // namespace tamsic::updates
