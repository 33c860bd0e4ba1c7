/*
 * Decides whether a controller number or a whole mapping may be used, and compares mappings field
 * by field with exact floats.
 */
#include "core/Mapping.h"

#include <cmath>

namespace tamsic::midi
{
bool isSupportedController (int cc) noexcept
{
    return cc >= 0 && cc <= 119 && cc != 6 && cc != 38 && ! (cc >= 96 && cc <= 101);
}

bool Mapping::isWellFormed() const noexcept
{
    const auto normalised = [] (float v) { return std::isfinite (v) && v >= 0.0f && v <= 1.0f; };
    // High resolution needs a partner at cc + 32, so cc 7 pairs with 39 while 40 is refused.
    return parameter.isNotEmpty() && isSupportedController (cc) && channel >= 0 && channel <= 16 && normalised (min) &&
           normalised (max) && ! (highResolution && (cc > 31 || toggle));
}

bool Mapping::operator== (const Mapping& other) const noexcept
{
    return parameter == other.parameter && cc == other.cc && channel == other.channel && min == other.min &&
           max == other.max && highResolution == other.highResolution && toggle == other.toggle;
}
} // namespace tamsic::midi
