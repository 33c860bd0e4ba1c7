/*
 * Computes both sRGB tables once, in the constructor, so that pixel loops look values up instead
 * of calling pow.
 */
#include "art/Curve.h"

#include <cmath>

namespace tamsic::family::art
{
Curve::Curve() : toSrgb (srgbSteps)
{
    for (size_t i = 0; i < toLinear.size(); ++i)
    {
        const double x = double (i) / 255.0;
        toLinear[i] = float (x <= 0.04045 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4));
    }

    for (size_t i = 0; i < toSrgb.size(); ++i)
    {
        // The divisor is srgbSteps - 1, so that the last entry is full white, 255.
        const double x = double (i) / double (srgbSteps - 1);
        const double v = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow (x, 1.0 / 2.4) - 0.055;
        // nearbyint rounds halves to even in the default rounding mode.
        toSrgb[i] = std::uint8_t (std::nearbyint (255.0 * v));
    }
}
} // namespace tamsic::family::art
