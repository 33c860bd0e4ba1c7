#pragma once

#include <juce_core/juce_core.h>

namespace brenn5::ui
{
// An exclusive advisory lock across processes on a lock file or a folder, taken with a bounded wait:
// it keeps the settings file's read-modify-save cycles apart, and the writes into a preset folder.
// Owns the lock file's descriptor; the lock file is created when missing (0600) and never written or
// deleted. A folder is locked through its own descriptor instead, which adds no file. Locks are per
// open file, so a second AdvisoryLock on the same path, even in this process, waits for the first.
class AdvisoryLock
{
public:
    static constexpr juce::uint32 maximumWaitMs = 150;
    static constexpr int retryStepMs = 2;

    enum class Outcome
    {
        held,
        busy,       // another holder kept it for the whole wait
        unavailable // not opened, or the file system takes no lock
    };

    enum class Kind
    {
        lockFile,
        folder
    };

    // A lock file or folder that cannot be opened leaves the lock unusable: every enter() fails at once.
    explicit AdvisoryLock (const juce::File& path, Kind kind = Kind::lockFile, juce::uint32 waitMs = maximumWaitMs);
    ~AdvisoryLock();

    bool isOpen() const noexcept { return descriptor >= 0; }

    // Takes the exclusive lock, waiting at most the wait given; false when it could not be had.
    bool enter() { return tryEnter() == Outcome::held; }
    Outcome tryEnter();
    void exit();

private:
    int descriptor = -1;
    juce::uint32 waitMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvisoryLock)
};
} // namespace brenn5::ui
