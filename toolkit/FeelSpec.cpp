/*
 * Moves a value from grid point to grid point. stepAlongFeel repeats single steps: kind 0 goes
 * through the caller's two conversions, other kinds through stepOnGrid. Both paths take the target
 * index from nextGridIndex and clamp what they get.
 */
#include "toolkit/FeelSpec.h"

#include <algorithm>
#include <cmath>

namespace brenn5::ui
{
double nextGridIndex (double t, int direction) noexcept
{
    const auto r = std::round (t);

    // The tolerance absorbs rounding error: going up, t = 2.9999 counts as 3 and gives 4, while t
    // = 2.4 gives 3.
    if (std::abs (t - r) < 0.001)
        return r + direction;

    return direction > 0 ? std::ceil (t) : std::floor (t);
}

double stepOnGrid (double value, int direction, const FeelSpec& spec, bool fine, double a, double b)
{
    const auto lo = std::min (a, b), hi = std::max (a, b);
    const auto step = spec.stepFor (fine);

    if (spec.kind == 0 && hi > lo && step > 0.0)
    {
        const auto n = nextGridIndex ((value - lo) / (hi - lo) / step, direction);
        value = std::clamp (step * n, 0.0, 1.0) * (hi - lo) + lo;
    }
    else if (spec.kind == 1 && step > 0.0)
    {
        value = step * nextGridIndex ((value - spec.origin) / step, direction) + spec.origin;
    }
    else if (spec.kind == 2 && step > 1.0)
    {
        const auto o = spec.origin > 0.0 ? spec.origin : 1.0;
        // The lower bound keeps the logarithm's argument positive. With origin 100, step 2 and
        // value 300, t is about 1.58, so a step up gives 400 and one down 200.
        const auto t = std::log (std::max (value, 0.000001) / o) / std::log (step);
        value = o * std::pow (step, nextGridIndex (t, direction));
    }

    return std::clamp (value, lo, hi);
}

double stepAlongFeel (double value, int steps, const FeelSpec& spec, bool fine, double a, double b,
                      const std::function<double (double)>& toProportion,
                      const std::function<double (double)>& fromProportion)
{
    const auto direction = steps > 0 ? 1 : -1;

    for (int i = 0; i < std::abs (steps); ++i)
    {
        if (spec.kind != 0)
        {
            value = stepOnGrid (value, direction, spec, fine, a, b);
            continue;
        }

        const auto step = spec.stepFor (fine);
        if (step <= 0.0)
            break;

        const auto n = nextGridIndex (toProportion (value) / step, direction);
        value = fromProportion (std::clamp (step * n, 0.0, 1.0));
    }

    return value;
}
} // namespace brenn5::ui
