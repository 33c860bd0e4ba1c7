#include "presets/AtomicTempFile.h"

#include "presets/Files.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace tamsic::files
{
namespace
{
    constexpr std::size_t maxWriteChunk = 1048576;

    bool writeAll (int fd, const std::string& text)
    {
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
} // namespace

std::atomic<std::uint64_t> AtomicTempFile::sequence{0};

AtomicTempFile::AtomicTempFile (const std::filesystem::path& target, const char* suffix)
{
    const auto pid = std::to_string (::getpid());
    const auto base = target.filename().string() + suffix + "-" + pid + "-";

    for (int attempt = 0; attempt < maxTries; ++attempt)
    {
        const auto candidate = target.parent_path() / (base + std::to_string (sequence.fetch_add (1)));
        fd = ::open (candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            path = candidate;
            return;
        }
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
    fd = -1;
    return ::close (closing) == 0;
}

bool writeTextFileAtomic (const std::string& path, const std::string& text)
{
    std::filesystem::path target;
    if (!toPath (path, target))
        return false;

    std::error_code ignored;
    std::filesystem::create_directories (target.parent_path(), ignored);

    AtomicTempFile temp (target, ".tmp");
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
    temp.commit();
    syncFolder (target.parent_path());
    return true;
}
} // namespace tamsic::files
