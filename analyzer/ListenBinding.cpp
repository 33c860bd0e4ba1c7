/*
 * Turns mouse, focus, visibility and key bay events into calls on a shared ListenGesture, and
 * lights the keys from the parameter. A mouse press opens the gesture and its release finishes it;
 * a pick without a mouse press goes through latch(), which does both at once. Calls that continue
 * afterwards check the result of run(), since a parameter change may end in the binding's
 * destruction. pressedKey follows the mouse press, activeKey a hold still to be finished, and the
 * two part after a Ctrl press or an interruption.
 */
#include "analyzer/ListenBinding.h"

#include <cmath>

namespace wispel::ui
{

namespace
{
    // Ctrl means nothing else on a listen key, so it makes no click on any platform, not only on
    // macOS, where it is the secondary click.
    bool isSecondary (const juce::ModifierKeys& mods)
    {
        return mods.isCtrlDown() || mods.isRightButtonDown();
    }
} // namespace

ListenBinding::ListenBinding (juce::RangedAudioParameter& listen, tamsic::family::KeyBay& keys)
    : parameter (&listen), bay (&keys), gesture (std::make_shared<ListenGesture> (listen)),
      alive (std::make_shared<bool> (true)),
      attachment (
          listen, [this] (float v) { refreshKeys (int (std::nearbyint (v))); }, nullptr)
{
    for (auto* key : keys.caps)
    {
        key->addMouseListener (this, false);
        key->addComponentListener (this);
    }
    keys.addComponentListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    keys.onPick = [this] (int index) { picked (index); };
    attachment.sendInitialUpdate();
}

ListenBinding::~ListenBinding()
{
    *alive = false;
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    if (bay != nullptr)
    {
        bay->removeComponentListener (this);
        for (auto* key : bay->caps)
        {
            key->removeMouseListener (this);
            key->removeComponentListener (this);
        }
        bay->onPick = nullptr;
    }
    // A run() further up the stack may still hold the gesture. Detached, it starts no new press,
    // and this finish restores the mode now or, inside a parameter call, is left pending.
    gesture->attached = false;
    gesture->finish (true, false);
}

int ListenBinding::keyIndexOf (const juce::Component* c) const
{
    if (bay == nullptr || c == nullptr)
        return -1;
    for (int i = 0; i < bay->caps.size(); ++i)
        if (bay->caps[i] == c)
            return i;
    return -1;
}

bool ListenBinding::isBayOrKey (const juce::Component& c) const
{
    return &c == bay.getComponent() || keyIndexOf (&c) >= 0;
}

void ListenBinding::refreshKeys (int mode)
{
    if (bay == nullptr)
        return;
    // Mode 0 is Off and mode n lights bit n - 1, so mode 3 gives mask 4. Modes without a key light
    // nothing.
    bay->litMask = mode >= 1 && mode <= bay->caps.size() ? juce::uint32 (1) << (mode - 1) : 0;
    bay->syncKeys();
    bay->repaint();
}

void ListenBinding::refreshKeys()
{
    refreshKeys (int (std::nearbyint (parameter->convertFrom0to1 (parameter->getValue()))));
}

void ListenBinding::mouseDown (const juce::MouseEvent& e)
{
    const auto i = keyIndexOf (e.eventComponent);
    const auto left = e.mods.isLeftButtonDown() && !e.mods.isRightButtonDown();
    if (i < 0 || activeKey >= 0 || !left || !e.eventComponent->isEnabled())
        return;

    // Off macOS the key itself still clicks on a Ctrl press; holding on to the press lets its
    // release overrule that click.
    pressedKey = i;
    if (isSecondary (e.mods))
        return;

    // Set before run(), so that an interruption arriving during the host's callbacks finds the
    // hold and can end it.
    activeKey = i;
    pressTime = e.eventTime.toMilliseconds();
    run ([i] (ListenGesture& g) { g.press (i + 1); });
}

void ListenBinding::mouseUp (const juce::MouseEvent& e)
{
    const auto i = keyIndexOf (e.eventComponent);
    if (i < 0)
        return;

    if (pressedKey == i)
    {
        pressedKey = -1;
        // False after an interruption or a Ctrl press; the release then just relights the keys.
        if (activeKey == i)
        {
            const auto* key = e.eventComponent;
            const auto p = e.position;
            const auto outside =
                p.x < 0 || p.y < 0 || p.x >= float (key->getWidth()) || p.y >= float (key->getHeight());
            const auto restore = outside || isSecondary (e.mods);
            // A release after 300 ms still latches; from 301 ms it counts as a hold.
            const auto momentary = e.eventTime.toMilliseconds() - pressTime >= momentaryAfterMs;
            // Cleared before run(), so a callback that reaches interrupt() does not finish the
            // hold a second time.
            activeKey = -1;
            if (!run ([restore, momentary] (ListenGesture& g) { g.finish (restore, momentary); }))
                return;
        }
    }
    refreshKeys();
}

void ListenBinding::picked (int index)
{
    // A mouse press on a key is handled by the press and its release; the bay's own click on that
    // release is overruled by the relighting that follows it.
    if (pressedKey >= 0)
        return;

    auto mode = index + 1;
    // A negative index names no key, so the current mode stands in. Latching the mode already on
    // turns it off: with mode 2 on, latch (2) ends at 0.
    if (index < 0)
    {
        mode = gesture->currentMode();
        if (mode <= 0)
        {
            refreshKeys (0);
            return;
        }
    }

    activeKey = -1;
    latch (mode);
}

void ListenBinding::latch (int mode)
{
    if (run (
            [mode] (ListenGesture& g)
            {
                g.press (mode);
                g.finish (false, false);
            }))
        refreshKeys();
}

void ListenBinding::interrupt (bool relight)
{
    if (activeKey < 0)
        return;
    // pressedKey stays set, so picked() still ignores the click that comes with the later release.
    activeKey = -1;
    if (run ([] (ListenGesture& g) { g.finish (true, false); }) && relight)
        refreshKeys();
}

void ListenBinding::endInteraction()
{
    interrupt (true);
}

void ListenBinding::globalFocusChanged (juce::Component* focused)
{
    if (activeKey < 0 || bay == nullptr)
        return;
    const auto* key = bay->caps[activeKey];
    // Focus landing on the held key or a child of it does not end the hold.
    if (focused == nullptr || (focused != key && !key->isParentOf (focused)))
        interrupt (true);
}

void ListenBinding::componentVisibilityChanged (juce::Component& c)
{
    if (isBayOrKey (c) && !c.isVisible())
        interrupt (true);
}

void ListenBinding::componentEnablementChanged (juce::Component& c)
{
    if (isBayOrKey (c) && !c.isEnabled())
        interrupt (true);
}

void ListenBinding::componentBeingDeleted (juce::Component& c)
{
    // The keys are going away: put the mode back, but leave the half-destroyed bay alone.
    interrupt (false);
    // When a single key goes, the bay stays. Once the bay goes, null keeps the other methods and
    // the destructor away from it.
    if (&c == bay.getComponent())
        bay = nullptr;
}

} // namespace wispel::ui
