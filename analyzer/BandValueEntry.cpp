/*
 * Replaces the value field's mouse, wheel and key handling: a plain left click or Return starts an
 * edit, and a second Return commits it.
 */
#include "analyzer/BandValueEntry.h"

#include "toolkit/glass/BrandFont.h"

namespace wispel::ui
{
void BandValueEntry::setTextScale (float newScale)
{
    scale = newScale;
    setEditorFont (brenn5::brandFont (14.0f * scale, false));
    resized();
    repaint();
}

void BandValueEntry::mouseDown (const juce::MouseEvent& e)
{
    if (isLeftClick (e.mods))
        beginEdit();
}

void BandValueEntry::mouseDoubleClick (const juce::MouseEvent& e)
{
    mouseDown (e);
}

// The event ends here: neither the base class's handling nor juce's forwarding to the parent runs.
void BandValueEntry::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

bool BandValueEntry::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        cancelEdit();
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        if (editing)
            commitEdit();
        else
            beginEdit();
        return true;
    }

    const auto mods = key.getModifiers().withoutMouseButtons();
    const auto arrow = key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey) ||
                       key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::rightKey);
    // Returns true without doing anything, so plain and Shift arrows count as used and go no
    // further; other combinations travel on to the parent.
    return arrow && (!mods.isAnyModifierKeyDown() || mods == juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
}
} // namespace wispel::ui
