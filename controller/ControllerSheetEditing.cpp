// The edit block of the controller sheet and the machine default.
#include "controller/ControllerSheet.h"

#include "core/ControllerTree.h"
#include "toolkit/Settings.h"

namespace tamsic::midi
{
namespace
{
    constexpr const char* digits = "0123456789";

    // Digits with at most one point, and at least one digit.
    bool isUsableNumber (const juce::String& t)
    {
        return t.isNotEmpty() && t.containsAnyOf (digits) && t.containsOnly ("0123456789.") &&
               t.indexOfChar ('.') == t.lastIndexOfChar ('.');
    }
} // namespace

void ControllerSheet::initialiseField (juce::TextEditor& field, const juce::String& title, const juce::String& tooltip)
{
    body.addAndMakeVisible (field);
    field.setTitle (title);
    if (tooltip.isNotEmpty())
        field.setDescription (tooltip);
    field.setTooltip (tooltip);
    field.setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    field.setJustification (juce::Justification::centredLeft);
    // Typing after focus replaces the old value instead of adding to it.
    field.setSelectAllWhenFocused (true);
    // Tab stays free to move focus to the next control.
    field.setTabKeyUsedAsCharacter (false);
    field.onEscapeKey = [this] { close(); };
}

bool ControllerSheet::selectedIsBoolean() const
{
    // The ID exists only on ranged parameters, hence the cast. An ID that matches no parameter
    // counts as not boolean.
    for (auto* p : editor.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ranged != nullptr && ranged->getParameterID() == selectedId)
            return ranged->isBoolean();
    return false;
}

void ControllerSheet::setEditEnabled (bool enabled)
{
    for (auto* field : {&ccField, &channelField, &fromField, &toField})
        field->setEnabled (enabled);
    fourteenBitWord.setEnabled (enabled);
    toggleWord.setEnabled (enabled && selectedIsBoolean());
    // The enabled state of applyWord doubles as the flag that a mapping can be edited:
    // updateOptionWords, mappingHelpText and layoutEdit all read it.
    applyWord.setEnabled (enabled);
    if (getWidth() > 0)
        resized();
}

// Returns false only when moving focus or disabling a control destroyed the sheet; the caller must
// then touch no member.
bool ControllerSheet::updateOptionWords()
{
    const SafePointer<ControllerSheet> self (this);
    // The range and the 14-bit choice are open only while editing is on and toggle mode is off.
    const auto free = applyWord.isEnabled() && !toggleWord.getToggleState();
    if (free)
    {
        fromField.setEnabled (true);
        toField.setEnabled (true);
        fourteenBitWord.setEnabled (true);
    }
    else
    {
        for (auto* c : std::initializer_list<juce::Component*>{&fromField, &toField, &fourteenBitWord})
        {
            // Focus never stays on a control that is being disabled.
            if (c->hasKeyboardFocus (true))
            {
                closeWord.grabKeyboardFocus();
                if (self == nullptr)
                    return false;
            }
            c->setEnabled (false);
            if (self == nullptr)
                return false;
        }
    }

    if (getWidth() > 0)
        resized();
    return true;
}

// The 7-bit and follow words hold no choice of their own; they mirror the opposite of their
// partners. layoutEdit calls this whenever it lays out the block, so a change to a partner shows
// at the next layout.
void ControllerSheet::syncChoicePairs()
{
    sevenBitWord.setToggleState (!fourteenBitWord.getToggleState(), juce::dontSendNotification);
    sevenBitWord.setEnabled (fourteenBitWord.isEnabled());
    followWord.setToggleState (!toggleWord.getToggleState(), juce::dontSendNotification);
    followWord.setEnabled (toggleWord.isEnabled());
}

void ControllerSheet::fourteenBitClicked()
{
    // The order of the test matters: after a false result neither the width nor the body may be
    // touched.
    if (updateOptionWords() && getWidth() > 0)
        body.repaint();
}

void ControllerSheet::toggleClicked()
{
    // Toggle mode is 7-bit only, so 14-bit is switched off before the layout in updateOptionWords
    // mirrors it to the 7-bit word.
    if (toggleWord.getToggleState())
        fourteenBitWord.setToggleState (false, juce::dontSendNotification);
    // An old message would hide the toggle help, because mappingHelpText puts the message first.
    editMessage.clear();
    updateOptionWords();
}

// layoutEdit calls this too and reserves the help lines only when the text is not empty.
juce::String ControllerSheet::mappingHelpText() const
{
    if (editMessage.isNotEmpty())
        return editMessage;
    if (applyWord.isEnabled() && toggleWord.getToggleState())
        return "Toggle switches Off/On once per press; range is unused.\n7-bit only. Release does not switch.";
    return {};
}

void ControllerSheet::applyEdit()
{
    const auto* cached = cachedMapping (selectedId);
    if (cached == nullptr)
        return;

    const SafePointer<ControllerSheet> self (this);
    // A copy, from which toggle mode takes its unused range, so the stored From and To survive an
    // edit made in that mode.
    const auto previous = *cached;
    const auto toggle = toggleWord.getToggleState();
    const auto cc = ccField.getText();
    const auto channel = channelField.getText();
    const auto from = fromField.getText();
    const auto to = toField.getText();

    // In toggle mode the range is unused, so From and To are not looked at.
    if (!isUsableNumber (cc) || !isUsableNumber (channel) ||
        (!toggle && (!isUsableNumber (from) || !isUsableNumber (to))))
    {
        editMessage = "Enter a number in each field.";
        resized();
        return;
    }
    // Checked second, so a CC of "1.5" passes as a number and gets this more exact message. From
    // and To may keep their decimals.
    if (!cc.containsOnly (digits) || !channel.containsOnly (digits))
    {
        editMessage = "CC and channel must be whole numbers.";
        resized();
        return;
    }

    Mapping mapping;
    mapping.parameter = selectedId;
    mapping.cc = cc.getIntValue();
    mapping.channel = channel.getIntValue();
    // The fields hold percentages and the mapping holds fractions: "25" is stored as 0.25.
    mapping.min = toggle ? previous.min : (float)(from.getDoubleValue() / 100.0);
    mapping.max = toggle ? previous.max : (float)(to.getDoubleValue() / 100.0);
    mapping.highResolution = fourteenBitWord.getToggleState();
    mapping.toggle = toggle;

    // Range and limits are the engine's to check; one message serves every refusal.
    const auto stored = learn.setMapping (mapping);
    if (self == nullptr)
        return;

    if (stored)
    {
        setNotice ({});
        // Copied because refresh() runs in between and may change the selection that has to be
        // restored.
        const auto kept = selectedId;
        refresh (false);
        if (self == nullptr)
            return;
        selectParameter (kept);
        if (self == nullptr)
            return;
        // Set last, so that neither refresh() nor selectParameter() can overwrite it.
        editMessage = "Mapping updated.";
    }
    else
    {
        editMessage =
            juce::String::fromUTF8 (u8"Not a usable CC. 14-bit needs 0–31;\n6, 38, 96–101 and 120–127 are reserved.");
    }

    if (getWidth() > 0)
        resized();
}

//==============================================================================
void ControllerSheet::saveDefault()
{
    const auto tree = serialise (learn.mappings());
    juce::String xml;
    // createXml gives null for an invalid tree, so the pointer is tested before use.
    if (const auto element = tree.createXml())
        xml = element->toString();

    brenn5::ui::Settings settings;
    const auto ok = settings.setValue (brenn5::ui::Settings::controllerDefaultKey (learn.productName), xml);
    learn.status = ok ? "Default saved for new instances" : "Could not save default - please try again";
    setNotice (ok ? "Saved as the default for new instances." : learn.status);
    // Read back instead of assumed from ok: after a failed write, an earlier default may still be
    // there to clear.
    hasDefault = learn.hasDefault();
    resized();
}

void ControllerSheet::clearDefault()
{
    const SafePointer<ControllerSheet> self (this);
    brenn5::ui::Settings settings;
    // An empty value means no default.
    const auto ok = settings.setValue (brenn5::ui::Settings::controllerDefaultKey (learn.productName), juce::String());
    learn.status = ok ? "Default cleared" : "Could not clear default - please try again";
    setNotice (ok ? "New instances start with nothing mapped." : learn.status);

    // The word is about to disappear.
    if (clearDefaultWord.hasKeyboardFocus (true))
    {
        closeWord.grabKeyboardFocus();
        if (self == nullptr)
            return;
    }

    // layoutTable shows the clear word according to this flag, so it is refreshed before the
    // layout.
    hasDefault = learn.hasDefault();
    resized();
}
} // namespace tamsic::midi
