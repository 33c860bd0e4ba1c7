/*
 * Measures how long the message thread leaves a waiting source unserved. A poster thread writes
 * small timestamped records into a pipe, and the message loop's callback reads them and keeps the
 * worst figures. Those figures stay on the message thread, while the posted count and the stop
 * flag cross threads as atomics.
 */
#include "tests/support/PostedMessages.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace testing_support
{
PostedMessages::PostedMessages (std::chrono::milliseconds period)
{
    // Taken here because the constructor runs on the message thread; the poster later reads that
    // thread's clock through it.
    pthread_getcpuclockid (pthread_self(), &messageThreadClock);
    if (pipe (fds) != 0)
        return;

    // The callback reads until the pipe is empty; a blocking read would then hang the message
    // loop.
    fcntl (fds[0], F_SETFL, O_NONBLOCK);
    juce::LinuxEventLoop::registerFdCallback (fds[0],
                                              [this] (int fd)
                                              {
                                                  Post p{};
                                                  while (read (fd, &p, sizeof (p)) == (ssize_t)sizeof (p))
                                                  {
                                                      const auto delay =
                                                          juce::Time::getMillisecondCounterHiRes() - p.atMs;
                                                      worstDelayMs = std::max (worstDelayMs, delay);
                                                      // A record written at 100 ms and read at 130 ms,
                                                      // while the thread's processor time went from 40 to
                                                      // 45 ms, gives a delay of 30 and 5 held.
                                                      worstHeldMs =
                                                          std::max (worstHeldMs, messageThreadMs() - p.messageThreadMs);
                                                      ++ran;
                                                  }
                                              });
    poster = std::thread (
        [this, period]
        {
            while (!stopping)
            {
                post();
                std::this_thread::sleep_for (period);
            }
        });
}

PostedMessages::~PostedMessages()
{
    // The poster must have ended before the descriptors it writes to are closed.
    stop();
    if (fds[0] < 0)
        return;

    juce::LinuxEventLoop::unregisterFdCallback (fds[0]);
    close (fds[0]);
    close (fds[1]);
}

void PostedMessages::stop()
{
    stopping = true;
    if (poster.joinable())
        poster.join();
}

double PostedMessages::messageThreadMs() const
{
    timespec t{};
    clock_gettime (messageThreadClock, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1.0e6;
}

void PostedMessages::post()
{
    const Post p{juce::Time::getMillisecondCounterHiRes(), messageThreadMs()};
    if (write (fds[1], &p, sizeof (p)) == (ssize_t)sizeof (p))
        ++posted;
}
} // namespace testing_support
