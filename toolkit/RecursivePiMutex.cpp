/*
 * Builds the pthread mutex in the constructor and hands each lock operation to it, so every lock a
 * thread takes needs its own unlock.
 */
#include "toolkit/RecursivePiMutex.h"

namespace brenn5
{
RecursivePiMutex::RecursivePiMutex() noexcept
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init (&attributes);
    pthread_mutexattr_settype (&attributes, PTHREAD_MUTEX_RECURSIVE);
    // Not every platform offers priority inheritance; the lock stays recursive without it.
    pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_INHERIT);
    if (pthread_mutex_init (&mutex, &attributes) != 0)
    {
        // The attributes still ask for a recursive mutex; only the protocol changes for the second
        // try.
        pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_NONE);
        pthread_mutex_init (&mutex, &attributes);
    }
    // An initialised mutex no longer depends on its attributes.
    pthread_mutexattr_destroy (&attributes);
}

RecursivePiMutex::~RecursivePiMutex()
{
    pthread_mutex_destroy (&mutex);
}

void RecursivePiMutex::lock() noexcept
{
    pthread_mutex_lock (&mutex);
}

bool RecursivePiMutex::try_lock() noexcept
{
    // Returns false at once while another thread holds the mutex; the holder itself succeeds and
    // goes one level deeper.
    return pthread_mutex_trylock (&mutex) == 0;
}

void RecursivePiMutex::unlock() noexcept
{
    pthread_mutex_unlock (&mutex);
}
} // namespace brenn5
