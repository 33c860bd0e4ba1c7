#pragma once

#include "core/PublishedEvent.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace wispel::engine
{
// Ring of the last 64 published ess events, from the audio thread (the only writer) to any reader.
// Slots and the header sit under sequence counters that are odd while they change; every word is
// an atomic, so a reader racing the writer sees a failed try, never a torn event. Readers try at
// most three times and report failure rather than wait. An engine reset starts a new epoch, which
// retires every (epoch, index) handed out before.
class EventTelemetry
{
public:
    static constexpr int numSlots = 64;
    static constexpr int payloadWords = 280;
    static constexpr int maxReadTries = 3;

    EventTelemetry() = default;

    // Writer: a new epoch with no events in it.
    void startEpoch() noexcept;

    // Writer: publishes the detector's newest event when its event count moved since the last call.
    // Its spectra come from the held capture when that belongs to the event (same start).
    void publishNewest (const DetectorChain& detector, const EventCapture& held, double heldStart) noexcept;

    // Writer: publishes one event as number index of the current epoch and makes it the newest.
    void write (std::uint64_t index, const DetectorEvent& event, const EventCapture& capture,
                bool spectraBelong) noexcept;

    struct Header
    {
        std::uint64_t epoch = 0;
        std::uint64_t head = 0; // events committed in the epoch
    };

    // Reader: the epoch and head as last published; false before the first epoch or when every try
    // raced the writer.
    bool readHeader (Header& out) const noexcept;

    // Reader: event index of epoch, unless it has been overwritten, belongs to an older epoch or
    // every try raced the writer.
    bool read (std::uint64_t epoch, std::uint64_t index, PublishedEvent& out) const noexcept;

private:
    struct Slot
    {
        std::atomic<std::uint64_t> sequence{0};
        std::array<std::atomic<std::uint32_t>, payloadWords> payload{};
    };

    void publishHeader (std::uint64_t head) noexcept;
    bool tryReadHeader (Header& out) const noexcept;
    bool tryReadSlot (const Slot& slot, PublishedEvent& out) const noexcept;

    // Written by the audio thread, read by readers.
    std::array<Slot, numSlots> slots;
    std::atomic<std::uint64_t> headerSequence{0};
    std::atomic<std::uint32_t> epochLow{0}, epochHigh{0}, headLow{0}, headHigh{0};

    // Writer only.
    std::uint64_t epoch = 0;
    std::int64_t lastCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EventTelemetry)
};
} // namespace wispel::engine
