#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace wispel
{
// The last 262144 samples of time-aligned dry mono, for Learn. The audio thread writes; any thread
// may read. Each entry carries the low half of its sample counter, so a reader spots entries the
// writer has overwritten under it and retries instead of waiting.
class CaptureRing
{
public:
    static constexpr int size = 1 << 18;
    static constexpr int maxReadTries = 3;

    CaptureRing();

    // Audio thread: appends the samples and publishes them.
    void push (const float* source, int numSamples) noexcept;

    // Preparation thread, while no block runs: marks where the new preparation starts.
    void prepare (double newSampleRate) noexcept;

    struct Snapshot
    {
        std::vector<float> samples; // oldest first, at most size
        double sampleRate = 0.0;
        // Samples published since the last prepare; above size once the ring has wrapped.
        std::uint64_t publishedSinceBase = 0;
    };

    // Reader thread: everything published since the last prepare. False when every try raced the
    // writer or the header was being changed.
    bool read (Snapshot& out) const;

private:
    friend struct CaptureRingProbe; // tests leave the ring as a racing writer would

    bool tryRead (Snapshot& out) const;

    // Entries and the counters are written by the audio thread; the header by prepare.
    std::unique_ptr<std::atomic<std::uint64_t>[]> entries;
    std::atomic<std::uint64_t> writeCounter{0};
    std::atomic<std::uint64_t> publishedCounter{0};
    std::atomic<std::uint64_t> baseCounter{0};
    std::atomic<std::uint64_t> sequence{0}; // odd while the header changes
    std::atomic<double> sampleRate{48000.0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CaptureRing)
};
} // namespace wispel
