/*
 * Shows one parameter as an editable text box and turns typing, wheel, arrow keys and reset clicks
 * into host gestures. Parameter changes come in through the attachment, which stores shownValue
 * and repaints. Values go out by two paths: typed and reset values through completeGesture, wheel
 * and key steps through the coalescer, whose open gesture is ended before an edit or a reset
 * starts. Hooks and parameter listeners may delete the box, so code that goes on after calling
 * them checks a SafePointer first.
 */
#include "toolkit/ParameterValueEntry.h"

#include "toolkit/ApproximatelyEqual.h"
#include "toolkit/HostModifiers.h"
#include "toolkit/NumberParsing.h"
#include "toolkit/glass/BrandFont.h"

#include <cmath>

namespace brenn5::ui
{
namespace
{
    using EntryPointer = juce::Component::SafePointer<ParameterValueEntry>;
    const juce::Colour transparent{0x00000000};
} // namespace

// The attachment gets no undo manager because transactions are opened through the GuardedUndo
// instead: by beforeBegin for stepped changes and by completeGesture for single ones. The
// parameter and the guard are held by reference and pointer, so both must outlive the box.
ParameterValueEntry::ParameterValueEntry (juce::RangedAudioParameter& p, juce::String boxName, juce::String tooltip,
                                          tamsic::GuardedUndo* undoGuard)
    : parameter (p), undo (undoGuard), name (std::move (boxName)), attachment (
                                                                       p,
                                                                       [this] (float v)
                                                                       {
                                                                           shownValue = v;
                                                                           repaint();
                                                                       },
                                                                       nullptr)
{
    // The box works in real units while getText expects the normalised 0 to 1 value, hence the
    // conversion; 64 is the longest text asked for.
    valueToText = [&p] (float v) { return p.getText (p.convertTo0to1 (v), 64); };
    textToValue = [] (const juce::String& text) { return parseNumberWithSuffix (text, {}); };

    // boxName has been moved from by now, so the member is used from here on.
    editor.setName (name + " exact value");
    editor.setFont (brandFont (14.0f * scale, false));
    editor.setJustification (juce::Justification::centredLeft);
    editor.setSelectAllWhenFocused (true);
    editor.setMultiLine (false);
    editor.onReturnKey = [this] { commitEdit(); };
    editor.onEscapeKey = [this] { cancelEdit(); };
    editor.onFocusLost = [this] { editorLostFocus(); };
    editor.onTextChange = [this] { editorTextChanged(); };

    setName (name);
    setTitle (name);
    setWantsKeyboardFocus (true);
    setTooltip (tooltip);

    addChildComponent (editor);
    coalescer.bind (&parameter);

    if (undo != nullptr)
        coalescer.state->beforeBegin = [guard = undo] { guard->beginTransaction ("Adjust value"); };

    // The attachment is not asked for an initial update, so without this the box would show 0
    // until the parameter first changed.
    shownValue = parameter.convertFrom0to1 (parameter.getValue());

    setColours (boxColour, textColour, accentColour);
}

ParameterValueEntry::~ParameterValueEntry()
{
    editing = false;
    // Destroying the editor takes its focus away, which must not commit.
    editor.onFocusLost = nullptr;
    // Ends a stepped gesture that is still open while the members it uses are alive.
    coalescer.endNow();
}

bool ParameterValueEntry::interactionAllowed() const
{
    return !canInteract || canInteract();
}

bool ParameterValueEntry::prepareGesture()
{
    const EntryPointer safe (this);

    if (onBeforeGesture)
    {
        // The hook is called through a copy: it may delete the box or replace onBeforeGesture, and
        // either would destroy the function while it runs.
        const auto hook = onBeforeGesture;
        hook();
    }

    // The pointer is tested first, as the box may be gone; permission is asked again because the
    // hook may have changed the answer.
    return safe != nullptr && safe->interactionAllowed();
}

void ParameterValueEntry::closeGestureAndRepaint()
{
    const EntryPointer safe (this);
    coalescer.endNow();
    if (safe != nullptr)
        repaint();
}

void ParameterValueEntry::setColours (juce::Colour box, juce::Colour text, juce::Colour accent)
{
    boxColour = box;
    textColour = text;
    accentColour = accent;

    editor.setColour (juce::TextEditor::backgroundColourId, box);
    editor.setColour (juce::TextEditor::textColourId, text);
    editor.setColour (juce::TextEditor::outlineColourId, transparent);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, transparent);
    // 0x4c is 76 of 255, so the selection is the accent at about 30% and the text stays readable
    // through it.
    editor.setColour (juce::TextEditor::highlightColourId, accent.withAlpha ((juce::uint8)0x4c));
    editor.setColour (juce::TextEditor::highlightedTextColourId, text);
    editor.setColour (juce::CaretComponent::caretColourId, accent);
    // Text already in the editor keeps the colour it was typed in.
    editor.applyColourToAllText (text);
    repaint();
}

void ParameterValueEntry::setEditorFont (const juce::Font& font)
{
    editor.setFont (font);
    editor.applyFontToAllText (font);
}

void ParameterValueEntry::cancelEdit()
{
    // Cleared before the editor is hidden: hiding it takes its focus away, and editorLostFocus
    // would commit the text if it still found an edit open.
    editing = false;
    clearError();
    editor.setVisible (false);
    repaint();
}

void ParameterValueEntry::setValueTextFunctions (std::function<juce::String (float)> toText,
                                                 std::function<std::optional<float> (const juce::String&)> fromText)
{
    // Text made by the old toText must not be read by the new fromText.
    cancelEdit();
    valueToText = std::move (toText);
    textToValue = std::move (fromText);
    repaint();
}

void ParameterValueEntry::setFeel (const FeelSpec& spec)
{
    const EntryPointer safe (this);
    coalescer.endNow();
    if (safe != nullptr)
        feel = spec;
}

void ParameterValueEntry::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void ParameterValueEntry::mouseExit (const juce::MouseEvent&)
{
    closeGestureAndRepaint();
}

void ParameterValueEntry::mouseDown (const juce::MouseEvent& e)
{
    // isPopupMenu is the right button, and on macOS also Ctrl.
    if (!isEnabled() || e.mods.isPopupMenu() || !interactionAllowed())
        return;

    // Only a click with exactly the host's reset modifiers goes on to the reset; any other opens
    // the editor.
    if (!holdsExactly (e.mods, hostModifiers().reset))
    {
        beginEdit();
        return;
    }

    const EntryPointer safe (this);
    if (!prepareGesture())
        return;

    cancelEdit();
    // The reset must be a gesture of its own, not the tail of a wheel gesture.
    coalescer.endNow();

    if (safe != nullptr && interactionAllowed())
        completeGesture (parameter, undo, parameter.convertFrom0to1 (parameter.getDefaultValue()), this);
}

void ParameterValueEntry::beginEdit()
{
    // prepareGesture stands last so that the hook does not run for a refused request. The editing
    // test keeps a second request from overwriting text being typed.
    if (!isEnabled() || editing || !interactionAllowed() || !prepareGesture())
        return;

    const EntryPointer safe (this);
    coalescer.endNow();

    if (safe == nullptr || !interactionAllowed())
        return;

    clearError();
    editing = true;
    const auto text = valueToText (shownValue);
    // Kept so that untouched text closes without a write. If 0.3337 is shown as 0.33, pressing
    // Return at once leaves 0.3337 in place, where parsing would send 0.33.
    editStartText = text;
    editor.setText (text, false);
    editor.setVisible (true);
    editor.grabKeyboardFocus();
    editor.selectAll();
    repaint();
}

bool ParameterValueEntry::commitEdit()
{
    if (!editing)
        return true;

    const auto text = editor.getText();

    if (text == editStartText)
    {
        cancelEdit();
        return true;
    }

    if (!interactionAllowed())
        return false;

    const auto parsed = textToValue (text);
    const auto& range = parameter.getNormalisableRange();

    // Values outside the range are refused, not clamped; the limits themselves pass. NaN compares
    // false with both limits, so isfinite is what stops it.
    if (!parsed.has_value() || !std::isfinite (*parsed) || *parsed < range.start || *parsed > range.end)
    {
        errorShown = true;
        rejectedText = text;
        const auto message = "Invalid value. Enter " + valueToText (range.start) + " to " + valueToText (range.end);
        editor.setTooltip (message);
        setDescription (message);
        // Makes room for the mark beside the editor when there is no caption row to hold it.
        resized();
        repaint();
        return false;
    }

    // With a range from 0 in steps of 0.5, a typed 2.3 becomes 2.5.
    const auto value = range.snapToLegalValue (*parsed);
    editing = false;
    clearError();
    editor.setVisible (false);

    const EntryPointer safe (this);
    if (value != shownValue)
        completeGesture (parameter, undo, value, this);

    if (safe != nullptr)
        repaint();

    return true;
}

void ParameterValueEntry::clearError()
{
    const auto markWasShown = errorShown;
    errorShown = false;
    rejectedText.clear();
    setDescription ({});
    // Puts the box's own tooltip back in place of the error message.
    editor.setTooltip (getTooltip());

    if (markWasShown)
        resized();
}

void ParameterValueEntry::editorLostFocus()
{
    // Changed text stays in the open editor while interaction is refused; unchanged text goes on
    // to commitEdit, which simply closes.
    if (editing && editor.getText() != editStartText && canInteract && !canInteract())
        return;

    // An accepted value is kept; a refused one is dropped quietly.
    if (editing && !commitEdit())
        cancelEdit();
}

void ParameterValueEntry::editorTextChanged()
{
    // A change callback that still carries the refused text leaves the mark up; any other text
    // removes it.
    if (!errorShown || editor.getText() != rejectedText)
        clearError();

    repaint();
}

// Static, and works only on its arguments, so it can finish after the box is deleted halfway
// through.
void ParameterValueEntry::completeGesture (juce::RangedAudioParameter& parameter, tamsic::GuardedUndo* undo,
                                           float value, juce::Component::SafePointer<ParameterValueEntry> box)
{
    const auto normalised = parameter.convertTo0to1 (value);
    if (approximatelyEqual (normalised, parameter.getValue()))
        return;

    if (undo != nullptr)
        undo->beginTransaction ({});

    if (box == nullptr)
        return;

    parameter.beginChangeGesture();
    // A listener may delete the box as the gesture begins. The value is then skipped, but the
    // gesture is still ended, so begin and end stay paired.
    if (box != nullptr)
        parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

void ParameterValueEntry::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    if (!isEnabled() || editing || e.mods.isAnyMouseButtonDown() || !interactionAllowed())
        return;

    // The hook runs only when the movement yields a step.
    const auto steps = wheel.step (details, e.eventTime);

    if (steps == 0)
        coalescer.touch(); // a slow trackpad keeps the gesture open
    else if (prepareGesture())
        coalescer.stepBy (steps, feel, e.mods.isShiftDown());
}

bool ParameterValueEntry::keyPressed (const juce::KeyPress& key)
{
    if (!isEnabled())
        return false;

    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        beginEdit();
        return true;
    }

    // Outside an edit, Escape falls through to the final return false, so a parent can use it.
    if (key.isKeyCode (juce::KeyPress::escapeKey) && editing)
    {
        cancelEdit();
        return true;
    }

    // Arrows step alone or with Shift; Ctrl+Up, for one, is passed on unhandled.
    const auto mods = key.getModifiers().withoutMouseButtons();
    if (mods.isAnyModifierKeyDown() && mods != juce::ModifierKeys (juce::ModifierKeys::shiftModifier))
        return false;

    int direction = 0;
    if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::rightKey))
        direction = 1;
    else if (key.isKeyCode (juce::KeyPress::downKey) || key.isKeyCode (juce::KeyPress::leftKey))
        direction = -1;
    else
        return false;

    // A refused arrow key still counts as handled, so it does not travel on to the parent.
    if (!interactionAllowed())
        return true;

    if (prepareGesture())
        coalescer.stepBy (direction, feel, mods.isShiftDown());

    return true;
}

void ParameterValueEntry::enablementChanged()
{
    if (isEnabled())
    {
        repaint();
        return;
    }

    // The edit goes first, because ending the gesture may delete the box.
    cancelEdit();
    closeGestureAndRepaint();
}

void ParameterValueEntry::focusGained (juce::Component::FocusChangeType)
{
    repaint();
}

void ParameterValueEntry::focusLost (juce::Component::FocusChangeType)
{
    closeGestureAndRepaint();
}

void ParameterValueEntry::resized()
{
    // At scale 1 a 120 by 40 box with a caption puts the editor at (5, 18), 110 wide and 19 high.
    const auto scaled = [this] (float v) { return juce::roundToInt (v * scale); };
    const auto mx = scaled (5.0f), my = scaled (3.0f);
    const auto top = captionOnTop ? scaled (15.0f) : 0;
    const auto right = (!captionOnTop && errorShown) ? scaled (16.0f) : 0;

    editor.setBounds (mx, top + my, juce::jmax (0, juce::jmax (0, getWidth() - 2 * mx) - right),
                      juce::jmax (0, juce::jmax (0, getHeight() - 2 * my) - top));
}

void ParameterValueEntry::paint (juce::Graphics& g)
{
    const auto s = scale;
    const auto scaled = [s] (float v) { return juce::roundToInt (v * s); };
    const auto w = (float)getWidth(), h = (float)getHeight();
    const auto wInner = juce::jmax (0.0f, w - 1.0f), hInner = juce::jmax (0.0f, h - 1.0f);
    // Counts focus in the child editor too, so the accent outline stays while typing.
    const auto focused = hasKeyboardFocus (true);
    const auto enabled = isEnabled();

    if (drawsBox)
    {
        // The half-pixel inset keeps a 1 px outline on whole pixels: a 100 px width runs from 0.5
        // to 99.5.
        const juce::Rectangle<float> box (0.5f, 0.5f, wInner, hInner);
        g.setColour (boxColour);
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8)0x47));
        g.drawLine (4.5f, 1.5f, w - 4.5f, 1.5f, 1.0f);
        g.setColour (textColour.withAlpha ((juce::uint8)0x0d));
        g.drawLine (4.5f, h - 1.5f, w - 4.5f, h - 1.5f, 1.0f);

        if (errorShown)
            g.setColour (errorColour);
        else if (focused)
            g.setColour (accentColour);
        else
            g.setColour (textColour.withAlpha ((juce::uint8) (isMouseOver (true) ? 0x73 : 0x29)));
        g.drawRoundedRectangle (box, 4.0f, errorShown || focused ? 1.4f : 1.0f);
    }
    else if (focused || errorShown)
    {
        g.setColour (errorShown ? errorColour : accentColour.withAlpha ((juce::uint8)0xcc));
        g.drawRoundedRectangle ({2.0f, 2.0f, juce::jmax (0.0f, wInner - 3.0f), juce::jmax (0.0f, hInner - 3.0f)}, 3.0f,
                                1.0f);
    }

    // At scale 1 a 40 px height leaves 32 px inside the margins: 14 for the caption, 18 for the
    // value.
    const auto px = scaled (9.0f), py = scaled (4.0f);
    juce::Rectangle<int> area (px, py, juce::jmax (0, getWidth() - 2 * px), juce::jmax (0, getHeight() - 2 * py));
    auto valueRow = area;
    juce::Rectangle<int> captionRow;
    if (captionOnTop)
        captionRow = valueRow.removeFromTop (juce::jmin (area.getHeight(), scaled (14.0f)));

    const auto markRoom = scaled (16.0f);

    if (captionOnTop)
    {
        g.setColour (textColour.withAlpha ((juce::uint8) (enabled ? 0xa6 : 0x4c)));
        g.setFont (brandFont (10.0f * s, false).withExtraKerningFactor (0.06f));
        auto row = captionRow;
        if (errorShown)
            row.removeFromRight (markRoom);
        g.drawText (name.toUpperCase(), row, juce::Justification::centredLeft, true);
    }

    if (errorShown)
    {
        const auto row = captionOnTop ? captionRow : area;
        // The mark is 14 units wide in the 16 kept free, which leaves a small gap after the text.
        const auto side = juce::jmin (scaled (14.0f), area.getWidth());
        g.setColour (textColour);
        g.setFont (brandFont (12.0f * s, false));
        g.drawText ("!", juce::Rectangle<int> (row.getRight() - side, row.getCentreY() - side / 2, side, side),
                    juce::Justification::centred, false);
    }

    // The open editor covers this row, so the value is not drawn beneath it.
    if (!editing)
    {
        auto row = valueRow;
        if (errorShown && !captionOnTop)
            row.removeFromRight (markRoom);
        g.setColour (textColour.withAlpha ((juce::uint8) (enabled ? 0xff : 0x66)));
        g.setFont (brandFont (14.0f * s, false));
        g.drawText (valueToText (shownValue), row, valueJustification, true);
    }
}
} // namespace brenn5::ui
