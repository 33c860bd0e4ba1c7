#include "tests/support/RealtimeGuard.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define WISPEL_SANITIZED 1
 #endif
 #if __has_feature(thread_sanitizer)
  #define WISPEL_THREAD_SANITIZED 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define WISPEL_SANITIZED 1
#endif
#if defined(__SANITIZE_THREAD__)
 #define WISPEL_THREAD_SANITIZED 1
#endif
#ifndef WISPEL_SANITIZED
 #define WISPEL_SANITIZED 0
#endif
#ifndef WISPEL_THREAD_SANITIZED
 #define WISPEL_THREAD_SANITIZED 0
#endif

namespace
{
// Plain thread-locals in static TLS: touching them allocates nothing and takes no lock.
thread_local int guardDepth = 0;
thread_local int allocationCount = 0;
thread_local int lockCount = 0;

} // namespace

#if WISPEL_SANITIZED
// A sanitizer owns the allocator; it calls this for every allocation of any kind instead.
// (GCC ships no header that declares the hook.)
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));
namespace
{
void countSanitizedAllocation (const volatile void*, std::size_t)
{
    if (guardDepth > 0)
        ++allocationCount;
}

void ignoreFree (const volatile void*) {}

// The sanitizers install neither hook unless both are given.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countSanitizedAllocation, ignoreFree);
} // namespace
#elif defined(__GLIBC__)
// Plain builds take the C library's allocation entry points themselves: operator new ends in
// malloc, aligned new in aligned_alloc, and a loaded plug-in or a C library such as FFTW calls them
// directly. The executable's definitions win over the C library's for every module in the process.
extern "C"
{
    void* __libc_malloc (std::size_t) noexcept;
    void* __libc_calloc (std::size_t, std::size_t) noexcept;
    void* __libc_realloc (void*, std::size_t) noexcept;
    void* __libc_memalign (std::size_t, std::size_t) noexcept;
    void* __libc_valloc (std::size_t) noexcept;
    void* __libc_pvalloc (std::size_t) noexcept;
}

namespace
{
void countAllocation() noexcept
{
    if (guardDepth > 0)
        ++allocationCount;
}
} // namespace

extern "C"
{
    void* malloc (std::size_t size) noexcept
    {
        countAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        countAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size) noexcept
    {
        countAllocation();
        return __libc_realloc (p, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        countAllocation();
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        auto* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }

    void* valloc (std::size_t size) noexcept
    {
        countAllocation();
        return __libc_valloc (size);
    }

    void* pvalloc (std::size_t size) noexcept
    {
        countAllocation();
        return __libc_pvalloc (size);
    }
}

#else
// Elsewhere only operator new is counted.
namespace
{
void* countedAllocation (std::size_t size, std::size_t alignment)
{
    if (guardDepth > 0)
        ++allocationCount;

    void* p = nullptr;
    if (alignment <= alignof (std::max_align_t))
        p = std::malloc (size == 0 ? 1 : size);
    else
        p = std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);

    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new (std::size_t size)
{
    return countedAllocation (size, 0);
}
void* operator new[] (std::size_t size)
{
    return countedAllocation (size, 0);
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return countedAllocation (size, (std::size_t)a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return countedAllocation (size, (std::size_t)a);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

#endif

#if ! WISPEL_THREAD_SANITIZED
// Every mutex of the standard library and of JUCE ends here; forward to the C library's own.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    static const auto next = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    if (guardDepth > 0)
        ++lockCount;
    return next (mutex);
}
#endif

namespace wispel::test
{
RealtimeGuard::RealtimeGuard() noexcept : allocationsAtStart (allocationCount), locksAtStart (lockCount)
{
    ++guardDepth;
}

RealtimeGuard::~RealtimeGuard()
{
    --guardDepth;
}

int RealtimeGuard::allocations() const noexcept
{
    return allocationCount - allocationsAtStart;
}

int RealtimeGuard::locks() const noexcept
{
    return lockCount - locksAtStart;
}

bool RealtimeGuard::countsAlignedCAllocations() noexcept
{
    return !WISPEL_THREAD_SANITIZED;
}
} // namespace wispel::test
