#include "tests/support/PostedMessages.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <unistd.h>

namespace testing_support
{
PostedMessages::PostedMessages (std::chrono::milliseconds period)
{
    if (pipe (fds) != 0)
        return;

    fcntl (fds[0], F_SETFL, O_NONBLOCK);
    juce::LinuxEventLoop::registerFdCallback (fds[0],
                                              [this] (int fd)
                                              {
                                                  double at = 0.0;
                                                  while (read (fd, &at, sizeof (at)) == (ssize_t)sizeof (at))
                                                  {
                                                      const auto delay = juce::Time::getMillisecondCounterHiRes() - at;
                                                      worstDelayMs = std::max (worstDelayMs, delay);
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

void PostedMessages::post()
{
    const auto at = juce::Time::getMillisecondCounterHiRes();
    if (write (fds[1], &at, sizeof (at)) == (ssize_t)sizeof (at))
        ++posted;
}
} // namespace testing_support
