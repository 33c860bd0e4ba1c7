/*
 * Moves mono samples through a ring in which each side stores only its own index: push copies in
 * and then advances the write index, drain copies out and then advances the read index, so an
 * index store hands over finished slots.
 */
#include "core/DisplayTap.h"

#include <algorithm>
#include <cstring>

namespace wispel
{
void DisplayTap::push (const float* source, int numSamples) noexcept
{
    const auto write = writeIndex.load (std::memory_order_relaxed);
    auto free = readIndex.load (std::memory_order_acquire) - write;
    if (free <= 0)
        free += capacity;
    --free; // one slot stays empty so that full and empty differ

    const auto count = std::min (numSamples, free);
    if (count <= 0)
        return;

    // The copy splits at the array's end: writing at 16000 with the reader at 100 leaves 484 - 1 =
    // 483 free, so 384 samples go to the end, 99 to the front, and the next index is 99.
    const auto first = std::min (count, capacity - write);
    std::memcpy (samples.data() + write, source, (size_t)first * sizeof (float));
    std::memcpy (samples.data(), source + first, (size_t)(count - first) * sizeof (float));

    auto next = write + count;
    if (next >= capacity)
        next -= capacity;
    writeIndex.store (next);
}

int DisplayTap::drain (float* dest, int maxSamples) noexcept
{
    const auto read = readIndex.load (std::memory_order_relaxed);
    auto available = writeIndex.load (std::memory_order_acquire) - read;
    if (available < 0)
        available += capacity;

    // A negative maxSamples copies nothing.
    const auto count = std::max (0, std::min (available, maxSamples));
    const auto first = std::min (count, capacity - read);
    std::memcpy (dest, samples.data() + read, (size_t)first * sizeof (float));
    std::memcpy (dest + first, samples.data(), (size_t)(count - first) * sizeof (float));

    readIndex.store ((read + count) % capacity);
    return count;
}

int DisplayTap::getNumReady() const noexcept
{
    const auto ready = writeIndex.load() - readIndex.load();
    return ready < 0 ? ready + capacity : ready;
}
} // namespace wispel
