#pragma once

#include <juce_core/juce_core.h>

#include <ctime>

namespace wispel::bench
{
// Processor time of the calling thread, and of the whole process, in seconds.
inline double threadSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1.0e-9;
}

inline double processSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1.0e-9;
}

// Wall time in milliseconds.
inline double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace wispel::bench
