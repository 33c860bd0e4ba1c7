// The allocation counter every real-time test leans on: if it missed a kind of call, those tests
// would pass whatever the audio thread did.
#include "tests/support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <fftw3.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <thread>

namespace
{
// Called through a volatile pointer, so the compiler cannot drop an allocation it sees freed.
template <typename Function>
Function* opaque (Function* f)
{
    Function* volatile p = f;
    return p;
}

struct AlignedBlock
{
    alignas (64) float values[16];
};

struct Call
{
    const char* name;
    std::function<void()> allocate;
    bool alignedC = false; // through posix_memalign, memalign or aligned_alloc
};

const Call allocatingCalls[] = {
    {"malloc", [] { std::free (opaque (&std::malloc) (24)); }},
    {"calloc", [] { std::free (opaque (&std::calloc) (3, 8)); }},
    {"realloc", [] { std::free (opaque (&std::realloc) (nullptr, 40)); }},
    {"posix_memalign",
     []
     {
         void* p = nullptr;
         ASSERT_EQ (opaque (&posix_memalign) (&p, 64, 100), 0);
         std::free (p);
     },
     true},
    {"memalign", [] { std::free (opaque (&memalign) (64, 100)); }, true},
    {"aligned_alloc", [] { std::free (opaque (&aligned_alloc) (64, 128)); }, true},
    {"operator new", [] { delete opaque (+[] { return new int (3); })(); }},
    {"aligned operator new", [] { delete opaque (+[] { return new AlignedBlock(); })(); }},
    {"a shared library's allocator", [] { fftwf_free (opaque (&fftwf_malloc) (256)); }, true},
};
} // namespace

TEST (RealtimeGuard, CountsEveryKindOfAllocationOnItsOwnThreadOnly)
{
    // The same calls on another thread while each guard lives; started first, since starting a
    // thread allocates.
    constexpr int count = (int)std::size (allocatingCalls);
    std::atomic<int> asked{-1}, answered{-1};
    std::thread other (
        [&]
        {
            for (int i = 0; i < count; ++i)
            {
                while (asked.load() < i)
                    std::this_thread::yield();
                allocatingCalls[i].allocate();
                answered.store (i);
            }
        });

    for (int i = 0; i < count; ++i)
    {
        const auto& call = allocatingCalls[i];
        SCOPED_TRACE (call.name);
        wispel::test::RealtimeGuard guard;
        call.allocate();
        asked.store (i);
        while (answered.load() < i)
            std::this_thread::yield();
        if (call.alignedC && !wispel::test::RealtimeGuard::countsAlignedCAllocations())
            continue;
        EXPECT_EQ (guard.allocations(), 1);
    }
    other.join();
}
