#pragma once

#include "toolkit/ParameterValueEntry.h"

namespace wispel::ui
{
// The left button without Ctrl or the right button: what the band controls take as a click.
inline bool isLeftClick (const juce::ModifierKeys& mods) noexcept
{
    return mods.isLeftButtonDown() && !mods.isCtrlDown() && !mods.isRightButtonDown();
}

// The exact-value field of one band edge on the spectrum pane: a click or Return opens it for
// typing, Escape closes it, and it takes no wheel or arrow steps (the pane steps the band).
class BandValueEntry : public brenn5::ui::ParameterValueEntry
{
public:
    using ParameterValueEntry::ParameterValueEntry;

    // Sizes the caption, value and typed text by scale.
    void setTextScale (float newScale);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
};
} // namespace wispel::ui
