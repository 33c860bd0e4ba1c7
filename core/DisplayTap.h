#pragma once

#include <array>
#include <atomic>

namespace wispel
{
// Single-producer, single-consumer ring of mono audio from the audio thread to the analyzer. Each
// side owns one index; a full ring drops the newest samples, so the writer never waits.
class DisplayTap
{
public:
    static constexpr int capacity = 16384;

    // Audio thread.
    void push (const float* source, int numSamples) noexcept;

    // Reader thread: copies at most maxSamples of what is waiting into dest and returns the count.
    int drain (float* dest, int maxSamples) noexcept;

    // Either thread: samples waiting to be drained, as seen now.
    int getNumReady() const noexcept;

    // Written only by the reader, read by the audio thread to find free room.
    std::atomic<int> readIndex{0};
    // Written only by the audio thread after the samples are in place, read by the reader.
    std::atomic<int> writeIndex{0};

private:
    // Plain floats: ownership passes through the index stores, so no sample is touched by both sides
    // at once.
    std::array<float, capacity> samples{};
};
} // namespace wispel
