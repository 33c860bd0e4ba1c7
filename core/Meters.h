#pragma once

#include <atomic>

namespace wispel
{
// Values the audio thread writes once per block and the editor reads whenever it paints. Each is a
// single relaxed store; readers accept values from different blocks.
struct Meters
{
    // Written by the audio thread, read by the editor.
    std::atomic<float> gainReductionDb{0.0f}; // reduction of the block's last chunk
    std::atomic<float> rideDb{-120.0f};       // detector threshold in force, drawn as the ride line
    std::atomic<double> playSeconds{0.0};     // samples processed since prepare / sample rate
};
} // namespace wispel
