#pragma once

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
} // namespace tamsic::files
