#include "tests/support/SilentResolver.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <dlfcn.h>
#include <netdb.h>

namespace
{
std::atomic<int> begun{0}, ended{0};

using Lookup = int (*) (const char*, const char*, const addrinfo*, addrinfo**);
} // namespace

// Takes the place of the C library's lookup for the whole process, the network library's
// resolver thread included; every other name goes to the real one.
extern "C" int getaddrinfo (const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    if (node != nullptr && std::strcmp (node, testing_support::silentHost) == 0)
    {
        ++begun;
        std::this_thread::sleep_for (std::chrono::milliseconds (testing_support::silenceMs));
        ++ended;
        return EAI_AGAIN;
    }
    static const auto real = reinterpret_cast<Lookup> (dlsym (RTLD_NEXT, "getaddrinfo"));
    return real (node, service, hints, result);
}

namespace testing_support
{
int silentLookupsBegun()
{
    return begun.load();
}

int silentLookupsEnded()
{
    return ended.load();
}

bool waitForSilentLookups (int count, int timeoutMs)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (begun.load() < count)
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}
} // namespace testing_support
