#pragma once

#include <juce_graphics/juce_graphics.h>

#include <set>

namespace brenn5::ui
{
// When a tooltip card shows: after the mouse has rested on a tip, sooner right after another
// card, later for a tip already seen, and never for a while after a press, drag or wheel step.
// A pure function of the times, mouse positions and presses it is given; times are 32-bit
// millisecond counter values compared by unsigned differences, positions are screen points.
class TooltipPolicy
{
public:
    enum class Sight
    {
        first = 1,
        seen = 2
    };

    // One poll with the key of the tip under the mouse (empty for none): true when its card
    // should be shown now.
    bool poll (const juce::String& key, juce::uint32 now, juce::Point<float> position, bool pressed);

    // A press, drag or wheel step on the tip with this key: hides the card and keeps cards away
    // for the quiet time, and this tip away until the mouse reaches another one.
    void touched (const juce::String& key, juce::uint32 now);

    // The card was hidden by something else (a click the tooltip window handled itself).
    void hiddenElsewhere (juce::uint32 now);

    // Cards switched on or off: forget the tip under the mouse.
    void restart (juce::uint32 now);

    bool isShowing() const noexcept { return showing; }
    // Whether the showing card's tip was seen before it showed.
    Sight sight() const noexcept { return shownSight; }

    static constexpr size_t maxSeenKeys = 1024;

    int firstDelay = 850;
    int soonDelay = 400;
    int seenDelay = 1800;
    int quietTime = 1200;
    int recentWindow = 900;
    float drift = 3.0f;
    float leaveDistance = 10.0f;

private:
    void hide (juce::uint32 now);
    void restartWait (juce::uint32 now, juce::Point<float> position);
    bool isQuiet (juce::uint32 now) const;

    juce::String currentKey, suppressedKey;
    juce::uint32 waitStart = 0, quietUntil = 0, lastHide = 0;
    bool quietSet = false;
    juce::Point<float> waitPosition, shownPosition;
    bool showing = false, hiddenRecently = false;
    Sight shownSight = Sight::first;
    std::set<juce::String> seenKeys;
};
} // namespace brenn5::ui
