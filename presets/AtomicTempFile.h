#pragma once

#include "toolkit/AdvisoryLock.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tamsic::files
{
// An exclusively created temporary file beside a target, named after the target, the suffix, the
// process id and a process-wide sequence number, so that instances and processes writing into one
// folder never share one. Removed on destruction unless committed.
class AtomicTempFile
{
public:
    AtomicTempFile (const std::filesystem::path& target, const char* suffix);
    ~AtomicTempFile();

    // Closes the descriptor first; false when the close reports an error.
    bool close();
    // The file has been renamed onto its target: nothing is left to remove.
    void commit() { path.clear(); }

    std::filesystem::path path;
    int fd = -1;

    // Advanced once for every temporary name tried, by any thread.
    static std::atomic<std::uint64_t> sequence;
    static constexpr int maxTries = 64;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AtomicTempFile)
};

// Writes `text` as the whole content of the file at the UTF-8 `path`, creating missing folders:
// through an exclusive temporary file, flushed to stable storage, renamed onto the target, and the
// folder flushed after. The target is always its old or its new complete content. True when the new
// content is in place.
bool writeTextFileAtomic (const std::string& path, const std::string& text);

// Keeps the writes into one folder by all processes apart, so that a write and the removals that
// follow it are one step for every other writer: two writers of case twins each removing the other's
// file would otherwise leave neither. Creates the folder. While it is held, the temporary files of
// writers that died mid-write are removed.
class FolderWriteLock
{
public:
    // A write, with its sync, and a look through the folder: far less than this, even on a busy disk.
    static constexpr juce::uint32 maximumWaitMs = 2000;

    explicit FolderWriteLock (const std::filesystem::path& folder);
    ~FolderWriteLock();

    // Another writer kept the folder for the whole wait: writing now could undo its write. A folder
    // that takes no lock at all is written as before, unlocked.
    bool busy() const noexcept { return outcome == brenn5::ui::AdvisoryLock::Outcome::busy; }

private:
    brenn5::ui::AdvisoryLock lock;
    brenn5::ui::AdvisoryLock::Outcome outcome;

    JUCE_DECLARE_NON_COPYABLE (FolderWriteLock)
};

// Removes the temporary files of writeTextFileAtomic in `folder` whose writer is gone: its process no
// longer runs, or the file is older than a minute. Only while holding the folder's FolderWriteLock,
// which every live writer holds while its temporary file exists.
void removeDeadWritersTemporaries (const std::filesystem::path& folder);
} // namespace tamsic::files
