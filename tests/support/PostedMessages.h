#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include <time.h>

namespace testing_support
{
// A message posted every `period` from a thread of its own, through a pipe that the message loop
// watches beside JUCE's own queue, as a host's run loop watches its own sources and the window's
// input: each carries the time it was written and the message thread's processor time then, and the
// message thread keeps the longest any waited to run and the most work it did meanwhile. So a
// callback that holds the message thread (one draining JUCE's queue while it keeps filling) shows as
// that wait, and as that work also where a loaded machine stretches the wait by leaving the thread
// unscheduled. Linux only; built and destroyed on the message thread.
class PostedMessages
{
public:
    explicit PostedMessages (std::chrono::milliseconds period);
    ~PostedMessages();

    // Stops posting; what was posted still runs when the message loop next looks.
    void stop();

    std::atomic<int> posted{0};
    // Message thread only.
    double worstDelayMs = 0.0;
    double worstHeldMs = 0.0;
    int ran = 0;

private:
    void post();

    struct Post
    {
        double atMs, messageThreadMs;
    };
    double messageThreadMs() const;

    clockid_t messageThreadClock{};
    int fds[2]{-1, -1};
    std::atomic<bool> stopping{false};
    std::thread poster;
};
} // namespace testing_support
