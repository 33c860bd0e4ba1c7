#pragma once

#include "core/CaptureRing.h"

namespace wispel
{
// Leaves a capture ring as a writer racing its reader would: the header half rewritten, the base
// past the published counter, an entry already overwritten by a later sample.
struct CaptureRingProbe
{
    static void setSequence (CaptureRing& ring, std::uint64_t value) { ring.sequence.store (value); }
    static void setBase (CaptureRing& ring, std::uint64_t value) { ring.baseCounter.store (value); }

    // The entry of the sample `back` samples before the newest, as the sample a ringful later
    // leaves it.
    static void overwrite (CaptureRing& ring, std::uint64_t back)
    {
        const auto counter = ring.publishedCounter.load() - 1 - back;
        const auto later = counter + (std::uint64_t)CaptureRing::size;
        auto& entry = ring.entries[counter & (std::uint64_t) (CaptureRing::size - 1)];
        entry.store (((later & 0xffffffffu) << 32) | (entry.load() & 0xffffffffu));
    }
};
} // namespace wispel
