#pragma once

#include <cmath>
#include <limits>

namespace brenn5
{
// Float comparison with both an absolute floor (the smallest normal float) and a relative
// tolerance (epsilon times the larger magnitude); non-finite values match only when identical.
// JUCE 7's own version takes the larger signed value, which is wrong for negatives.
inline bool approximatelyEqual (float a, float b) noexcept
{
    if (!std::isfinite (a) || !std::isfinite (b))
        return a == b;

    const auto diff = std::abs (a - b);
    return diff <= std::numeric_limits<float>::min() ||
           diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}
} // namespace brenn5
