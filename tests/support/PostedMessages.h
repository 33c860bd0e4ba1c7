#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace testing_support
{
// A message posted every `period` from a thread of its own, through a pipe that the message loop
// watches beside JUCE's own queue, as a host's run loop watches its own sources and the window's
// input: each carries the time it was written, and the message thread keeps the longest any waited
// to run. So a callback that holds the message thread (one draining JUCE's queue while it keeps
// filling) shows as that wait. Linux only; built and destroyed on the message thread.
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
    int ran = 0;

private:
    void post();

    int fds[2]{-1, -1};
    std::atomic<bool> stopping{false};
    std::thread poster;
};
} // namespace testing_support
