/*
 * Keeps the latest samples of a stream in a ring that can be copied while it is being written,
 * without locks. push tags each sample with its position and then publishes the new count; prepare
 * starts a new stretch by moving the base up to the current position. read copies what lies
 * between base and count and tries again when the checks show that the data changed meanwhile.
 * push and prepare must not overlap, since both work from a plain load of writeCounter.
 */
#include "core/CaptureRing.h"

#include <cmath>
#include <cstring>

namespace wispel
{
namespace
{
    // Works as a modulo only while size is a power of two.
    constexpr std::uint64_t mask = CaptureRing::size - 1;

    std::uint64_t lowHalf (std::uint64_t counter) noexcept
    {
        return counter & 0xffffffffu;
    }

    std::uint32_t floatBits (float value) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    }

    float bitsToFloat (std::uint32_t bits) noexcept
    {
        float value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }
} // namespace

CaptureRing::CaptureRing() : entries (new std::atomic<std::uint64_t>[size])
{
    for (int i = 0; i < size; ++i)
        entries[(size_t)i].store (0, std::memory_order_relaxed);
}

void CaptureRing::push (const float* source, int numSamples) noexcept
{
    auto counter = writeCounter.load (std::memory_order_relaxed);
    // The tag sits in the upper 32 bits and the sample in the lower, so one atomic store keeps
    // them together. Position 0x100000005 has tag 5.
    for (int i = 0; i < numSamples; ++i, ++counter)
        entries[counter & mask].store ((lowHalf (counter) << 32) | floatBits (source[i]), std::memory_order_relaxed);

    writeCounter.store (counter, std::memory_order_relaxed);
    // The release store comes after the entries, so a reader that sees this count also sees them.
    publishedCounter.store (counter, std::memory_order_release);
}

void CaptureRing::prepare (double newSampleRate) noexcept
{
    const auto counter = writeCounter.load (std::memory_order_relaxed);
    // The sequence is odd while the fields below change, which makes tryRead give up.
    sequence.fetch_add (1);
    baseCounter.store (counter);
    sampleRate.store (newSampleRate);
    publishedCounter.store (counter);
    sequence.fetch_add (1);
}

bool CaptureRing::read (Snapshot& out) const
{
    out.samples.reserve ((size_t)size);
    for (int attempt = 0; attempt < maxReadTries; ++attempt)
        if (tryRead (out))
            return true;

    // A failed read leaves no samples, but the other fields keep their earlier values.
    out.samples.clear();
    return false;
}

bool CaptureRing::tryRead (Snapshot& out) const
{
    const auto seq = sequence.load (std::memory_order_acquire);
    if ((seq & 1) != 0)
        return false;

    const auto rate = sampleRate.load (std::memory_order_acquire);
    const auto published = publishedCounter.load (std::memory_order_acquire);
    const auto base = baseCounter.load (std::memory_order_acquire);
    if (base > published || !std::isfinite (rate) || rate <= 0.0)
        return false;

    const auto count = std::min<std::uint64_t> (published - base, (std::uint64_t)size);
    out.samples.clear();
    for (auto c = published - count; c < published; ++c)
    {
        const auto entry = entries[c & mask].load (std::memory_order_relaxed);
        const auto value = bitsToFloat ((std::uint32_t) (entry & 0xffffffffu));
        // A slot overwritten a lap later carries another tag. One such slot, or one sample that
        // isn't finite, rejects the whole copy.
        if ((entry >> 32) != lowHalf (c) || !std::isfinite (value))
            return false;
        out.samples.push_back (value);
    }

    // The entry loads must not drift past the re-checks below.
    std::atomic_thread_fence (std::memory_order_acquire);
    const auto publishedNow = publishedCounter.load (std::memory_order_relaxed);
    if (publishedNow < published || publishedNow - published >= (std::uint64_t)size ||
        sequence.load (std::memory_order_relaxed) != seq)
        return false;

    out.sampleRate = rate;
    // Counts everything since prepare, so it can exceed the number of samples copied.
    out.publishedSinceBase = published - base;
    return true;
}
} // namespace wispel
