/*
 * Runs one begin, write and end sequence on the parameter. press() notes the old mode and calls
 * write(), and finish() picks the final mode and closes. The change count tells whether the value
 * is still the gesture's own. depth marks calls into the parameter, so a finish() arriving from
 * inside one is kept pending.
 */
#include "analyzer/ListenGesture.h"

#include <cmath>

namespace wispel::ui
{

ListenGesture::ListenGesture (juce::RangedAudioParameter& listen) : parameter (&listen)
{
    parameter->addListener (this);
}

ListenGesture::~ListenGesture()
{
    parameter->removeListener (this);
}

int ListenGesture::currentMode() const
{
    return int (std::nearbyint (parameter->convertFrom0to1 (parameter->getValue())));
}

void ListenGesture::parameterValueChanged (int, float)
{
    changes.fetch_add (1);
}

// Choice indices go through the parameter's own range: setValueNotifyingHost takes 0 to 1.
void ListenGesture::set (int mode)
{
    const Inside inside (depth);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (float (mode)));
}

void ListenGesture::press (int mode)
{
    if (!attached || depth > 0 || finishing)
        return;

    finish (true, false);
    if (!attached || depth > 0)
        return;

    previous = currentMode();
    pressed = mode;
    open = true;
    wrote = false;

    const auto before = changes.load();
    {
        const Inside inside (depth);
        parameter->beginChangeGesture();
    }

    // wrote is still false here, so this finish closes the gesture without touching the value.
    if (!attached || finishPending || changes.load() != before)
    {
        finish (true, false);
        return;
    }
    write (pressed);
}

void ListenGesture::write (int mode)
{
    const auto before = changes.load();
    set (mode);
    // Expects exactly one report, its own. A second writer makes the count differ, and finish()
    // then leaves the value alone.
    writtenAt = before + 1;
    wrote = true;

    if (finishPending || !attached)
        finish (true, false);
}

void ListenGesture::finish (bool restore, bool momentary)
{
    if (!open || finishing)
        return;

    if (depth > 0)
    {
        finishPending = true;
        return;
    }

    finishPending = false;
    finishing = true;

    const auto ours = wrote && changes.load() == writtenAt && currentMode() == pressed;
    // From mode 1 with 2 pressed, restore gives 1, momentary 0 and a latch 2. From mode 2 with 2
    // pressed, a latch gives 0.
    const auto target = restore ? previous : momentary ? 0 : previous == pressed ? 0 : pressed;
    if (ours && target != currentMode())
        set (target);

    open = wrote = false;
    {
        const Inside inside (depth);
        parameter->endChangeGesture();
    }
    finishing = false;
}

} // namespace wispel::ui
