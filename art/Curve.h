#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tamsic::family::art
{
// The sRGB transfer tables the pixel operations light sprites with. Built once, read-only
// afterwards, so any thread may read them without a lock.
struct Curve
{
    Curve();

    static constexpr int srgbSteps = 16384;

    std::array<float, 256> toLinear{}; // byte i/255 in linear light
    std::vector<std::uint8_t> toSrgb;  // linear i/16383 as an sRGB byte
};
} // namespace tamsic::family::art
