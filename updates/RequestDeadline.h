#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tamsic::updates
{
// A one-shot watchdog for one request: its own thread calls `onExpiry` once when the time has
// passed or expireNow() brings it forward, unless cancel() came first. cancel() returns only after
// the thread has ended, so once it returns the callback is neither running nor ever called. Never
// cancel from inside the callback.
class RequestDeadline
{
public:
    // Starts the thread at once; a thread that cannot be made throws std::system_error.
    RequestDeadline (int milliseconds, std::function<void()> onExpiry);
    ~RequestDeadline();

    void cancel();
    // Has the thread call `onExpiry` now, without waiting for it.
    void expireNow();

private:
    void wait (int milliseconds);

    std::mutex mutex;
    std::condition_variable wake;
    bool cancelled = false; // under mutex
    bool due = false;       // under mutex
    std::function<void()> onExpiry;
    std::thread thread;

    RequestDeadline (const RequestDeadline&) = delete;
    RequestDeadline& operator= (const RequestDeadline&) = delete;
};
} // namespace tamsic::updates
