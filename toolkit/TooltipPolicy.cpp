/*
 * Decides on each poll whether the card of the tip under the mouse may show. A press or a change
 * of key ends the current card and restarts the wait; otherwise a showing card is held or a
 * waiting one tested against its delay. Every way of ending a card goes through hide, which
 * records the time used for the shorter follow-up delay.
 */
#include "toolkit/TooltipPolicy.h"

namespace brenn5::ui
{
bool TooltipPolicy::poll (const juce::String& key, juce::uint32 now, juce::Point<float> position, bool pressed)
{
    if (pressed)
    {
        hide (now);
        suppressedKey = key;
        // Renewed on each pressed poll, so the quiet time runs from the last one.
        quietUntil = now + (juce::uint32)quietTime;
        quietSet = true;
        currentKey = key;
        restartWait (now, position);
        return false;
    }

    if (key != currentKey)
    {
        hide (now);
        currentKey = key;
        restartWait (now, position);

        // Moving to any other key, the empty one included, lifts the suppression.
        if (key != suppressedKey)
            suppressedKey = {};
    }

    if (key.isEmpty())
        return false;

    if (showing)
    {
        if (position.getDistanceFrom (shownPosition) <= leaveDistance)
            return true;

        hide (now);
        restartWait (now, position);
        return false;
    }

    // Measured from where the wait began, so slow creeping adds up and restarts it too.
    if (position.getDistanceFrom (waitPosition) > drift)
    {
        restartWait (now, position);
        return false;
    }

    if (key == suppressedKey || isQuiet (now))
        return false;

    const auto seen = seenKeys.count (key) > 0;
    // Being seen outranks a recent card. After a card hidden at 5000, a new tip reached at 5300
    // shows at 5700, still inside the 900 ms window.
    const auto delay = seen                                                            ? seenDelay
                       : hiddenRecently && now - lastHide < (juce::uint32)recentWindow ? soonDelay
                                                                                       : firstDelay;

    if (now - waitStart < (juce::uint32)delay)
        return false;

    showing = true;
    shownPosition = position;
    shownSight = seen ? Sight::seen : Sight::first;

    // Once the set is full, further tips keep counting as first sight.
    if (seenKeys.size() < maxSeenKeys)
        seenKeys.insert (key);

    return true;
}

void TooltipPolicy::touched (const juce::String& key, juce::uint32 now)
{
    hide (now);
    suppressedKey = key;
    quietUntil = now + (juce::uint32)quietTime;
    quietSet = true;
    waitStart = now;
}

void TooltipPolicy::hiddenElsewhere (juce::uint32 now)
{
    if (!showing)
        return;

    hide (now);
    waitStart = now;
}

void TooltipPolicy::restart (juce::uint32 now)
{
    hide (now);
    currentKey = {};
    suppressedKey = {};
}

void TooltipPolicy::hide (juce::uint32 now)
{
    if (!showing)
        return;

    showing = false;
    hiddenRecently = true;
    lastHide = now;
}

void TooltipPolicy::restartWait (juce::uint32 now, juce::Point<float> position)
{
    waitStart = now;
    waitPosition = position;
}

bool TooltipPolicy::isQuiet (juce::uint32 now) const
{
    // Signed difference: the counter wraps after 49 days.
    return quietSet && (juce::int32) (quietUntil - now) > 0;
}
} // namespace brenn5::ui
