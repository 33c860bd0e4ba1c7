/*
 * Multiplies a component's own scale, the desktop's and the platform's into one factor for sizing
 * art.
 */
#include "art/DeviceScale.h"

namespace tamsic::family::art
{
float deviceScaleOf (const juce::Component& component)
{
    double platform = 1.0;
    if (auto* peer = component.getPeer())
        platform = peer->getPlatformScaleFactor();
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        platform = display->scale;

    const auto scale = juce::Component::getApproximateScaleFactorForComponent (&component) *
                       juce::Desktop::getInstance().getGlobalScaleFactor() * float (platform);
    // A component at half size on a display of scale 1 still gives 1.
    return std::max (1.0f, scale);
}
} // namespace tamsic::family::art
