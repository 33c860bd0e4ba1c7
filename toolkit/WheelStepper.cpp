/*
 * Each event is first reduced to one signed number, from which a smooth device spends a running
 * remainder in step-sized portions, while a notched wheel rounds its own movement and clears that
 * remainder. Both fields carry over between events, so a stepper shared by two controls would mix
 * their leftovers.
 */
#include "toolkit/WheelStepper.h"

#include <cmath>

namespace brenn5::ui
{
namespace
{
    constexpr float smoothPerStep = 0.06f;
    constexpr float notchPerStep = 0.42f;
    constexpr juce::int64 forgetAfterMs = 500;
} // namespace

int WheelStepper::step (const juce::MouseWheelDetails& wheel, juce::Time eventTime)
{
    // Horizontal movement counts with its sign turned round.
    const auto d = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    const auto e = wheel.isReversed ? -d : d;

    if (d == 0.0f)
        return 0;

    const auto now = eventTime.toMilliseconds();
    if (now - lastTime > forgetAfterMs)
        remainder = 0.0f;
    lastTime = now;

    if (wheel.isSmooth)
    {
        if (remainder != 0.0f && (remainder > 0.0f) != (e > 0.0f))
            remainder = 0.0f;

        const auto s = e + remainder;
        // The cast truncates toward zero, so the remainder keeps the sign of s: 0.05 carried plus
        // 0.04 gives 0.09, which is one step with 0.03 left.
        const auto n = (int)(s / smoothPerStep);
        remainder = s - (float)n * smoothPerStep;
        return n;
    }

    remainder = 0.0f;
    const auto n = std::max (1, (int)std::round (std::abs (d) / notchPerStep));
    return e > 0.0f ? n : -n;
}
} // namespace brenn5::ui
