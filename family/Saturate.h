#pragma once

#include <limits>

namespace tamsic::family
{
// v as an int, with values beyond the int range (and NaN, as the low end) saturated instead of
// overflowing: layouts of huge or broken sizes stay defined.
inline int saturatedInt (double v)
{
    if (!(v > double (std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (!(v < double (std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return int (v);
}
} // namespace tamsic::family
