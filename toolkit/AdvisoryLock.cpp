/*
 * Polls flock without blocking, since flock itself has no timeout, until the lock is had, fails
 * for good or the wait given at construction runs out.
 */
#include "toolkit/AdvisoryLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace brenn5::ui
{
AdvisoryLock::AdvisoryLock (const juce::File& path, Kind kind, juce::uint32 wait) : waitMs (wait)
{
    const auto text = path.getFullPathName();
    // Close-on-exec keeps a started program from inheriting the descriptor, which would hold the
    // lock after this process closes its own.
    descriptor = kind == Kind::folder ? ::open (text.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                      : ::open (text.toRawUTF8(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
}

AdvisoryLock::~AdvisoryLock()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

AdvisoryLock::Outcome AdvisoryLock::tryEnter()
{
    if (descriptor < 0)
        return Outcome::unavailable;

    const auto start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
            return Outcome::held;
        if (errno != EWOULDBLOCK && errno != EAGAIN && errno != EINTR)
            return Outcome::unavailable;

        juce::Thread::sleep (retryStepMs);
        // Unsigned subtraction stays right when the counter wraps. The check follows an attempt,
        // so a wait of 0 still tries once.
        if (juce::Time::getMillisecondCounter() - start >= waitMs)
            return Outcome::busy;
    }
}

void AdvisoryLock::exit()
{
    if (descriptor >= 0)
        ::flock (descriptor, LOCK_UN);
}
} // namespace brenn5::ui
