#pragma once

namespace wispel::test
{
// Counts the heap allocations and mutex locks the calling thread makes while a guard lives, so a
// test can show that an audio callback does neither. Other threads are not counted.
class RealtimeGuard
{
public:
    RealtimeGuard() noexcept;
    ~RealtimeGuard();

    int allocations() const noexcept;
    int locks() const noexcept;

    // False under ThreadSanitizer, whose allocation hook is not called for posix_memalign, memalign
    // and aligned_alloc; the plain and address-sanitized builds count those too.
    static bool countsAlignedCAllocations() noexcept;

    RealtimeGuard (const RealtimeGuard&) = delete;
    RealtimeGuard& operator= (const RealtimeGuard&) = delete;

private:
    int allocationsAtStart = 0;
    int locksAtStart = 0;
};
} // namespace wispel::test
