/*
 * Copies detector events into a ring that readers poll without locks. The writer packs an event
 * and its capture into one record, stores it word by word in a slot and then publishes a header
 * with the epoch and head. A reader checks the header, copies the slot and checks the header
 * again. Slots and header share one scheme: a counter turns odd before the data changes and even
 * after it, and a reader keeps a copy only if the counter was even and did not move.
 */
#include "core/EventTelemetry.h"

#include <cstring>
#include <type_traits>

namespace wispel::engine
{
// The record crosses as raw words through memcpy, which needs a trivially copyable type that fits
// the payload.
static_assert (std::is_trivially_copyable_v<PublishedEvent>);
static_assert (sizeof (PublishedEvent) <= EventTelemetry::payloadWords * sizeof (std::uint32_t));

namespace
{
    std::uint64_t join (std::uint32_t low, std::uint32_t high) noexcept
    {
        return (std::uint64_t)low | ((std::uint64_t)high << 32);
    }
} // namespace

void EventTelemetry::startEpoch() noexcept
{
    ++epoch;
    // Fits a detector whose event count restarts at zero, so that its first event counts as new.
    lastCount = 0;
    publishHeader (0);
}

void EventTelemetry::publishNewest (const DetectorChain& detector, const EventCapture& held, double heldStart) noexcept
{
    if (detector.eventCount == lastCount || detector.eventCount < 1)
        return;

    // The newest event sits one behind the write index; adding 64 before the subtraction keeps
    // index 0 from going negative and gives 63.
    const auto& newest = detector.events[(size_t)((detector.eventWriteIndex + DetectorChain::eventCapacity - 1) %
                                                  DetectorChain::eventCapacity)];
    write ((std::uint64_t) (detector.eventCount - 1), newest, held, heldStart == newest.start);
    lastCount = detector.eventCount;
}

void EventTelemetry::write (std::uint64_t index, const DetectorEvent& event, const EventCapture& capture,
                            bool spectraBelong) noexcept
{
    PublishedEvent record{};
    record.epoch = epoch;
    record.index = index;
    record.event = event;
    record.number = index;
    record.binHz = capture.binHz;
    record.spectrumKind = capture.spectrumKind;
    // Spectra held for another event are still copied but flagged as absent.
    record.hasSpectra = capture.hasSpectra && spectraBelong;
    record.inputDb = capture.inputDb;
    record.outputDb = capture.outputDb;

    std::array<std::uint32_t, payloadWords> words{};
    std::memcpy (words.data(), &record, sizeof record);

    // Event 70 lands in slot 6, over event 6.
    auto& slot = slots[(size_t)(index % numSlots)];
    const auto sequence = slot.sequence.load (std::memory_order_relaxed);
    slot.sequence.store (sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release); // the odd count is seen before any word
    for (int i = 0; i < payloadWords; ++i)
        slot.payload[(size_t)i].store (words[(size_t)i], std::memory_order_relaxed);
    slot.sequence.store (sequence + 2, std::memory_order_release);

    // The header follows the slot, so a reader that sees this head finds the event already
    // committed.
    publishHeader (index + 1);
}

void EventTelemetry::publishHeader (std::uint64_t head) noexcept
{
    const auto sequence = headerSequence.load (std::memory_order_relaxed);
    headerSequence.store (sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    epochLow.store ((std::uint32_t)epoch, std::memory_order_relaxed);
    epochHigh.store ((std::uint32_t) (epoch >> 32), std::memory_order_relaxed);
    headLow.store ((std::uint32_t)head, std::memory_order_relaxed);
    headHigh.store ((std::uint32_t) (head >> 32), std::memory_order_relaxed);
    headerSequence.store (sequence + 2, std::memory_order_release);
}

bool EventTelemetry::tryReadHeader (Header& out) const noexcept
{
    const auto sequence = headerSequence.load (std::memory_order_acquire);
    // Zero means nothing was published yet, odd means a write is under way.
    if (sequence == 0 || (sequence & 1) != 0)
        return false;

    const auto readEpoch = join (epochLow.load (std::memory_order_relaxed), epochHigh.load (std::memory_order_relaxed));
    const auto readHead = join (headLow.load (std::memory_order_relaxed), headHigh.load (std::memory_order_relaxed));
    std::atomic_thread_fence (std::memory_order_acquire); // the loads above complete before the re-check
    if (headerSequence.load (std::memory_order_relaxed) != sequence)
        return false;

    out = {readEpoch, readHead};
    return true;
}

bool EventTelemetry::readHeader (Header& out) const noexcept
{
    for (int attempt = 0; attempt < maxReadTries; ++attempt)
        if (tryReadHeader (out))
            return true;
    return false;
}

bool EventTelemetry::tryReadSlot (const Slot& slot, PublishedEvent& out) const noexcept
{
    const auto sequence = slot.sequence.load (std::memory_order_acquire);
    if (sequence == 0 || (sequence & 1) != 0)
        return false;

    // Gathering the words in a local array leaves out untouched when the counter moved.
    std::array<std::uint32_t, payloadWords> words;
    for (int i = 0; i < payloadWords; ++i)
        words[(size_t)i] = slot.payload[(size_t)i].load (std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_acquire);
    if (slot.sequence.load (std::memory_order_relaxed) != sequence)
        return false;

    std::memcpy (static_cast<void*> (&out), words.data(), sizeof out);
    return true;
}

bool EventTelemetry::read (std::uint64_t wantedEpoch, std::uint64_t index, PublishedEvent& out) const noexcept
{
    const auto stillHeld = [&]
    {
        Header header;
        // With head 70 the ring holds events 6 to 69, since 70 - 6 is 64 and 70 - 5 is one too
        // many. Testing head > index first keeps the unsigned difference from wrapping.
        return readHeader (header) && header.epoch == wantedEpoch && header.head > index &&
               header.head - index <= (std::uint64_t)numSlots;
    };

    if (!stillHeld())
        return false;

    const auto& slot = slots[(size_t)(index % numSlots)];
    PublishedEvent copy;
    bool copied = false;
    for (int attempt = 0; attempt < maxReadTries && !copied; ++attempt)
        copied = tryReadSlot (slot, copy);

    // The writer replaces a slot before it moves the header, so the copy may already be event
    // index + 64 while the header still vouches for the old one; the record's own epoch and index
    // reveal that.
    if (!copied || copy.epoch != wantedEpoch || copy.index != index || !stillHeld())
        return false;

    out = copy;
    return true;
}
} // namespace wispel::engine
