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

    // The toSrgb entry of a linear value already scaled to the table (times srgbSteps - 1, plus 0.5
    // to round). Clamped before the conversion to int, which would overflow for a light far past
    // white (a glow of strength 1e7) and is undefined for NaN; NaN gives entry 0.
    static constexpr int srgbIndex (double scaled) noexcept
    {
        return scaled >= double (srgbSteps - 1) ? srgbSteps - 1 : scaled > 0.0 ? int (scaled) : 0;
    }

    std::array<float, 256> toLinear{}; // byte i/255 in linear light
    std::vector<std::uint8_t> toSrgb;  // linear i/16383 as an sRGB byte
};
} // namespace tamsic::family::art
