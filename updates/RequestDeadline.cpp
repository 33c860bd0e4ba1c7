/*
 * Runs a callback on its own thread once a time has passed or expireNow is called, unless cancel
 * comes first. cancel also joins that thread, so the callback is no longer running when it
 * returns, and the callback must not call cancel itself.
 */
#include "updates/RequestDeadline.h"

#include <chrono>

namespace tamsic::updates
{
RequestDeadline::RequestDeadline (int milliseconds, std::function<void()> callback)
    : onExpiry (std::move (callback)), thread ([this, milliseconds] { wait (milliseconds); })
{
}

RequestDeadline::~RequestDeadline()
{
    cancel();
}

void RequestDeadline::cancel()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        cancelled = true;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}

void RequestDeadline::expireNow()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        due = true;
    }
    wake.notify_all();
}

void RequestDeadline::wait (int milliseconds)
{
    std::unique_lock<std::mutex> lock (mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    wake.wait_until (lock, deadline, [this] { return cancelled || due; });
    if (cancelled)
        return;

    // Released first so that cancel and expireNow can take the mutex while the callback runs.
    lock.unlock();
    if (onExpiry)
        onExpiry();
}
} // namespace tamsic::updates
