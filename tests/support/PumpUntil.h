#pragma once

#include <juce_events/juce_events.h>

namespace testing_support
{
// Runs the message loop until the condition holds; false when the time ran out first.
template <typename Condition>
bool pumpUntil (Condition done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + juce::uint32 (timeoutMs);
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}
} // namespace testing_support
