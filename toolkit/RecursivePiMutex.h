#pragma once

#include <pthread.h>

namespace brenn5
{
// A recursive mutex with priority inheritance, so a high-priority thread waiting on it lifts the
// holder's priority instead of stalling behind it. Meets Lockable: use it with std::scoped_lock,
// std::unique_lock and std::try_to_lock. Never to be taken on the audio thread.
class RecursivePiMutex
{
public:
    RecursivePiMutex() noexcept;
    ~RecursivePiMutex();

    void lock() noexcept;
    bool try_lock() noexcept;
    void unlock() noexcept;

    RecursivePiMutex (const RecursivePiMutex&) = delete;
    RecursivePiMutex& operator= (const RecursivePiMutex&) = delete;

private:
    pthread_mutex_t mutex {};
};
} // namespace brenn5
