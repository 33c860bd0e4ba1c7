#pragma once

#include <csignal>
#include <sys/resource.h>

namespace testing_support
{
// Limits the size of files this process writes for its lifetime, so saves fail as on a full disk,
// for root too (read-only folders do not stop root). Writes past the limit fail instead of
// raising SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        auto limited = previous;
        limited.rlim_cur = bytes;
        oldHandler = std::signal (SIGXFSZ, SIG_IGN);
        ::setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, oldHandler);
    }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

private:
    rlimit previous{};
    void (*oldHandler) (int) = nullptr;
};
} // namespace testing_support
