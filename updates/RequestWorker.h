#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace tamsic::updates
{
// The thread that runs one check. The destructor joins; a worker whose body may not end in time
// is let go with joinWithin, after which its thread ends alone and must own all it touches.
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
        thread = std::thread (
            [ending = ending, body = std::forward<Body> (body)]() mutable
            {
                body();
                ending->reach();
            });
        return true;
    }

    // Waits for the body to end; nothing when it was never started or has been joined or let go.
    void join()
    {
        if (thread.joinable())
            thread.join();
    }

    // Waits at most `wait` for the body to end and joins the thread when it has; otherwise lets
    // the thread go on alone and returns false.
    bool joinWithin (std::chrono::milliseconds wait)
    {
        if (!thread.joinable())
            return true;
        if (!ending->waitFor (wait))
        {
            thread.detach();
            return false;
        }
        thread.join();
        return true;
    }

    const char* threadName() const noexcept { return name; }

private:
    // Shared with the thread, which may outlive the worker.
    struct Ending
    {
        void reach()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                reached = true;
            }
            wake.notify_all();
        }

        bool waitFor (std::chrono::milliseconds wait)
        {
            std::unique_lock<std::mutex> lock (mutex);
            return wake.wait_for (lock, wait, [this] { return reached; });
        }

        std::mutex mutex;
        std::condition_variable wake;
        bool reached = false; // under mutex
    };

    const char* name;
    bool started = false;
    std::shared_ptr<Ending> ending = std::make_shared<Ending>();
    std::thread thread;

    RequestWorker (const RequestWorker&) = delete;
    RequestWorker& operator= (const RequestWorker&) = delete;
};
} // namespace tamsic::updates
