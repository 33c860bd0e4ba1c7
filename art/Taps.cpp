/*
 * Maps each output pixel centre into source space, lays a run of taps around it and normalises
 * their kernel values. Tap indices are not clamped, so they can fall outside the source.
 */
#include "art/Taps.h"

#include <algorithm>
#include <cmath>

namespace tamsic::family::art
{
namespace
{
    constexpr double lobes = 3.0;
    constexpr double pi = 3.14159265358979323846;

    double lanczos (double t)
    {
        if (std::abs (t) < 1e-9)
            return 1.0;
        if (std::abs (t) >= lobes)
            return 0.0;
        const double pt = pi * t;
        return lobes * std::sin (pt) * std::sin (pt / lobes) / (pt * pt);
    }
} // namespace

Taps::Taps (int start, int outputs, double scale)
{
    const double b = std::max (1.0, 1.0 / scale);
    count = 2 * int (std::ceil (lobes * b)) + 1;
    first.resize (size_t (std::max (0, outputs)));
    weights.resize (first.size() * size_t (count));

    std::vector<double> w (static_cast<size_t> (count));
    for (size_t i = 0; i < first.size(); ++i)
    {
        // At scale 0.5, b is 2 and count is 13; output 0 has u = 0.5, so its taps run from -5 to
        // 7.
        const double u = (start + int (i) + 0.5) / scale - 0.5;
        first[i] = int (std::ceil (u - lobes * b));

        double sum = 0.0;
        for (int j = 0; j < count; ++j)
            sum += w[size_t (j)] = lanczos ((first[i] + j - u) / b);

        if (sum == 0.0)
            sum = 1.0;
        for (size_t j = 0; j < w.size(); ++j)
            weights[i * w.size() + j] = float (w[j] / sum);
    }
}
} // namespace tamsic::family::art
