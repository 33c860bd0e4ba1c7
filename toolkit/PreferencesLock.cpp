/*
 * Holds an advisory flock on a lock file, created if absent: enter polls without blocking until it
 * gets the lock or time runs out, and exit releases it but keeps the descriptor open.
 */
#include "toolkit/PreferencesLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace brenn5::ui::detail
{
PreferencesLock::PreferencesLock (const juce::File& lockFile)
{
    descriptor = ::open (lockFile.getFullPathName().toRawUTF8(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
}

PreferencesLock::~PreferencesLock()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

bool PreferencesLock::enter()
{
    if (descriptor < 0)
        return false;

    const auto start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EAGAIN && errno != EINTR)
            return false;

        juce::Thread::sleep (retryStepMs);
        // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps.
        if (juce::Time::getMillisecondCounter() - start >= maximumWaitMs)
            return false;
    }
}

void PreferencesLock::exit()
{
    if (descriptor >= 0)
        ::flock (descriptor, LOCK_UN);
}
} // namespace brenn5::ui::detail
