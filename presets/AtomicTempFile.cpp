/*
 * Replaces files whole through temporary files and clears away those left by writers that died.
 * writeTextFileAtomic creates the temporary file, writes, syncs and closes it, renames it onto the
 * target and only then commits; on an earlier return the destructor removes it. It does not take
 * the folder lock itself, so a caller must hold a FolderWriteLock around it. Taking that lock also
 * triggers the cleanup, which recognises leftovers by the process id in their names.
 */
#include "presets/AtomicTempFile.h"

#include "presets/Files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace tamsic::files
{
namespace
{
    constexpr std::size_t maxWriteChunk = 1048576;
    // Shared by the writer and the cleanup: a temporary file made with a different suffix would
    // not be recognised as a leftover.
    constexpr const char* temporarySuffix = ".tmp";

    bool writeAll (int fd, const std::string& text)
    {
        // One call may write less than asked, so the loop goes on from what was taken: 2500000
        // bytes need at least three calls, the last for 402848. Empty text succeeds without a
        // call, and a result of 0 counts as failure so that the loop cannot spin.
        for (std::size_t done = 0; done < text.size();)
        {
            const auto written = ::write (fd, text.data() + done, std::min (maxWriteChunk, text.size() - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            done += (std::size_t)written;
        }
        return true;
    }

    bool syncFile (int fd)
    {
        int result;
        do
            result = ::fsync (fd);
        while (result != 0 && errno == EINTR);
        return result == 0;
    }

    // Makes the rename itself survive a power cut. Some file systems cannot sync a folder; the new
    // content is already in place then, so a failure here does not fail the write.
    void syncFolder (const std::filesystem::path& folder)
    {
        const auto fd = ::open (folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        syncFile (fd);
        ::close (fd);
    }

    // The process id of a temporary name "<target><suffix>-<pid>-<sequence>", or 0 when the name is
    // not one.
    pid_t writerOf (const std::string& name, const std::string& infix)
    {
        // With the infix ".tmp-", "Lead.tmp-412-7" gives 412. The last occurrence is used, so a
        // target whose own name contains the infix still works.
        const auto at = name.rfind (infix);
        if (at == std::string::npos || at == 0)
            return 0;
        const auto digits = name.substr (at + infix.size());
        const auto dash = digits.find ('-');
        // At most 18 digits always fit a 64-bit integer, so the conversion below cannot throw.
        const auto allDigits = [] (const std::string& s)
        { return !s.empty() && s.size() <= 18 && s.find_first_not_of ("0123456789") == std::string::npos; };
        if (dash == std::string::npos || !allDigits (digits.substr (0, dash)) || !allDigits (digits.substr (dash + 1)))
            return 0;
        const auto pid = std::stoll (digits.substr (0, dash));
        return pid > 0 && pid == (pid_t)pid ? (pid_t)pid : 0;
    }

    bool isRunning (pid_t pid)
    {
        // Signal 0 delivers nothing and only checks the process. An error such as EPERM means it
        // exists under another user, so only ESRCH counts as gone.
        return ::kill (pid, 0) == 0 || errno != ESRCH;
    }
} // namespace

std::atomic<std::uint64_t> AtomicTempFile::sequence{0};

AtomicTempFile::AtomicTempFile (const std::filesystem::path& target, const char* suffix)
{
    const auto pid = std::to_string (::getpid());
    const auto base = target.filename().string() + suffix + "-" + pid + "-";

    for (int attempt = 0; attempt < maxTries; ++attempt)
    {
        // The file lies in the target's own folder, so the later rename stays within one file
        // system.
        const auto candidate = target.parent_path() / (base + std::to_string (sequence.fetch_add (1)));
        fd = ::open (candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            // Set only once the file has been created here, so the destructor cannot remove a file
            // that belongs to another writer. An empty path is also how the caller sees failure.
            path = candidate;
            return;
        }
        // A name already taken, perhaps by a leftover of an earlier process with the same id, is
        // worth another try with the next number; other errors would only repeat.
        if (errno != EEXIST)
            return;
    }
}

AtomicTempFile::~AtomicTempFile()
{
    close();
    if (!path.empty())
    {
        std::error_code ignored;
        std::filesystem::remove (path, ignored);
    }
}

bool AtomicTempFile::close()
{
    if (fd < 0)
        return true;
    const auto closing = fd;
    // Cleared before closing, so a second call or the destructor cannot close a descriptor number
    // that has since been reused.
    fd = -1;
    return ::close (closing) == 0;
}

bool writeTextFileAtomic (const std::string& path, const std::string& text)
{
    std::filesystem::path target;
    if (!toPath (path, target))
        return false;

    std::error_code ignored;
    // An error here needs no check: without the folder, creating the temporary file fails and the
    // write reports false.
    std::filesystem::create_directories (target.parent_path(), ignored);

    AtomicTempFile temp (target, temporarySuffix);
    if (temp.path.empty())
        return false;

    // Without the sync a power cut after the rename can leave an empty file, which the checksum
    // then refuses: the preset would be lost.
    if (!writeAll (temp.fd, text) || !syncFile (temp.fd) || !temp.close())
        return false;

    std::error_code error;
    std::filesystem::rename (temp.path, target, error);
    if (error)
        return false;
    // Only after the rename has succeeded; until then the destructor must still remove the file.
    temp.commit();
    syncFolder (target.parent_path());
    return true;
}

void removeDeadWritersTemporaries (const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    const auto infix = std::string (temporarySuffix) + "-";
    // The age limit catches leftovers whose process id now belongs to another running program,
    // which isRunning cannot tell apart.
    const auto oldest = fs::file_time_type::clock::now() - std::chrono::minutes (1);

    std::error_code error;
    for (fs::directory_iterator it (folder, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::directory_iterator(); it.increment (error))
    {
        // Kept apart from the loop's error, so that one unreadable entry does not end the walk.
        std::error_code entryError;
        const auto writer = writerOf (it->path().filename().string(), infix);
        if (writer == 0 || !it->is_regular_file (entryError))
            continue;
        const auto written = it->last_write_time (entryError);
        if (!entryError && (!isRunning (writer) || written < oldest))
            fs::remove (it->path(), entryError);
    }
}

namespace
{
    juce::File createdFolder (const std::filesystem::path& folder)
    {
        // Called from the constructor's initialiser list, so the folder is created before the lock
        // on it is set up.
        std::error_code ignored;
        std::filesystem::create_directories (folder, ignored);
        const auto text = presets::detail::fromFsPath (folder);
        return juce::File (juce::String (juce::CharPointer_UTF8 (text.c_str())));
    }
} // namespace

FolderWriteLock::FolderWriteLock (const std::filesystem::path& folder)
    : lock (createdFolder (folder), brenn5::ui::AdvisoryLock::Kind::folder, maximumWaitMs), outcome (lock.tryEnter())
{
    // Without the lock another writer may be in the middle of a write, and its temporary file must
    // stay.
    if (outcome == brenn5::ui::AdvisoryLock::Outcome::held)
        removeDeadWritersTemporaries (folder);
}

FolderWriteLock::~FolderWriteLock()
{
    if (outcome == brenn5::ui::AdvisoryLock::Outcome::held)
        lock.exit();
}
} // namespace tamsic::files
