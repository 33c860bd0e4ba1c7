#pragma once

#include "toolkit/FeelSpec.h"
#include "toolkit/GestureCoalescer.h"
#include "toolkit/GuardedUndo.h"
#include "toolkit/PacedAttachment.h"
#include "toolkit/WheelStepper.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace brenn5::ui
{
// The value box of one parameter: shows its value as text, takes a typed value (checked against
// the range: a refused one keeps the editor open, shows a mark and says what to enter), steps the
// value with the wheel and arrow keys in one coalesced gesture, and resets it with the host's
// reset click. Subclasses that override a handler call this one from theirs. Message thread only.
class ParameterValueEntry : public juce::Component, public juce::SettableTooltipClient
{
public:
    ParameterValueEntry (juce::RangedAudioParameter& parameter, juce::String name, juce::String tooltip,
                         tamsic::GuardedUndo* undo);
    ~ParameterValueEntry() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (juce::Component::FocusChangeType) override;
    void focusLost (juce::Component::FocusChangeType) override;
    void resized() override;

    // Cancels an edit first. Both functions must be set.
    void setValueTextFunctions (std::function<juce::String (float)> toText,
                                std::function<std::optional<float> (const juce::String&)> fromText);
    void setFeel (const FeelSpec& spec);

    void beginEdit();
    // Leaves edit mode without committing: clears the error and hides the editor.
    void cancelEdit();
    // True when the editor may close: the value was sent (or unchanged); false when it was refused.
    bool commitEdit();
    void clearError();

    // Sets value (real units) as one complete host gesture, unless the parameter already has it.
    static void completeGesture (juce::RangedAudioParameter& parameter, tamsic::GuardedUndo* undo, float value,
                                 juce::Component::SafePointer<ParameterValueEntry> box);

    // Runs onBeforeGesture and asks canInteract; false when the box was destroyed meanwhile.
    bool prepareGesture();
    void closeGestureAndRepaint();

    // Sets the box's three colours and dresses the inline editor in them (transparent outlines, the
    // accent for the caret and, faded, the selection); the colour fields alone reach only the paint.
    void setColours (juce::Colour box, juce::Colour text, juce::Colour accent);

    // The inline editor's font, for owners that scale the box; text already typed takes it too.
    void setEditorFont (const juce::Font& font);

    bool isEditing() const noexcept { return editing; }
    bool isErrorShown() const noexcept { return errorShown; }
    float getShownValue() const noexcept { return shownValue; }

    static inline const juce::Colour errorColour{0xffff8677};

    // Asked before a click, wheel or key action and before editing or committing; empty means yes.
    std::function<bool()> canInteract;
    // Run before a wheel, key or reset step and before the editor opens.
    std::function<void()> onBeforeGesture;
    float scale = 1.0f;
    bool drawsBox = true;
    juce::Justification valueJustification = juce::Justification::centredLeft;
    // A caption row with the upper-cased name above the value.
    bool captionOnTop = true;
    std::function<juce::String (float)> valueToText;
    std::function<std::optional<float> (const juce::String&)> textToValue;
    juce::Colour boxColour{0xff14161a};
    juce::Colour textColour{0xffe0e3e8};
    juce::Colour accentColour{0xffff684e};

protected:
    juce::RangedAudioParameter& parameter;
    tamsic::GuardedUndo* undo;
    juce::String name;
    juce::String editStartText;
    juce::String rejectedText;
    float shownValue = 0.0f;
    bool editing = false;
    bool errorShown = false;
    FeelSpec feel;
    juce::TextEditor editor;
    brenn5::ui::PacedAttachment attachment;
    GestureCoalescer coalescer;
    WheelStepper wheel;

private:
    bool interactionAllowed() const;
    void editorLostFocus();
    void editorTextChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterValueEntry)
};
} // namespace brenn5::ui
