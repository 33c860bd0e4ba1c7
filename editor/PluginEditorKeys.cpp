// The editor's keyboard shortcuts, its options menu and the opening of the controller sheet.

#include "editor/KeyRouting.h"
#include "editor/OptionsMenu.h"
#include "editor/PluginEditor.h"
#include "editor/ShortcutRows.h"

// Gathers what each key does into one ShortcutActions and hands it to addShortcutRows, which pairs
// the actions with keys and wording. The lambdas capture the editor itself, which holds because
// `shortcuts` is the editor's own member.
void WispelAudioProcessorEditor::buildShortcuts()
{
    wispel::ui::ShortcutActions actions;

    actions.latchListen = [this] (int mode)
    {
        // A hold in progress ends first, as a click on another key would end it.
        const juce::Component::SafePointer<WispelAudioProcessorEditor> self (this);
        // Ending a hold may take the editor down with it, so listenBinding is reached again only
        // after the self check.
        listenBinding->endInteraction();
        if (self != nullptr)
            listenBinding->latch (mode);
    };

    actions.toggleDrawer = [this] { setDrawerVisible (!drawer.isVisible()); };
    actions.learn = [this] { runLearn(); };

    actions.toggleBypass = [this]
    {
        // getValue is normalised to 0 to 1: above 0.5 counts as on and the toggle writes 0,
        // otherwise it writes 1.
        const auto on = processor.parameters.getParameter ("bypass")->getValue() > 0.5f;
        bypassAttachment.setValueAsCompleteGesture (on ? 0.0f : 1.0f);
    };

    actions.close = [this]
    {
        // One press closes one thing. With both open the card goes first and the drawer needs a
        // second press.
        if (inspectCard.isVisible())
            closeInspectCard();
        else if (drawer.isVisible())
            setDrawerVisible (false);
    };

    wispel::ui::addShortcutRows (shortcuts, actions);
}

bool WispelAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // controllerSheet is null until the sheet is first opened, so the pointers are fetched afresh
    // for each press.
    return wispel::ui::routeKey (
        key, {controllerSheet.get(), shortcutSheet.get(), &shortcuts, [this] { showShortcutSheet(); }});
}

void WispelAudioProcessorEditor::showShortcutSheet()
{
    brenn5::ui::ShortcutSheet::show (*this, shortcutSheet, shortcuts, sheetLook);
}

juce::PopupMenu WispelAudioProcessorEditor::buildOptionsMenu()
{
    return wispel::ui::optionsMenu (
        tooltipHost, *this, [this] { openControllerSheet(); }, [this] { showShortcutSheet(); });
}

void WispelAudioProcessorEditor::showOptionsMenu()
{
    buildOptionsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (header->optionsKey.get()));
}

void WispelAudioProcessorEditor::openControllerSheet()
{
    const juce::Component::SafePointer<WispelAudioProcessorEditor> self (this);
    // Running gestures end before the sheet appears. The call may also delete the editor, so self
    // is tested after it and before a member is touched.
    if (!endControlGestures() || self == nullptr)
        return;

    if (controllerSheet == nullptr)
        controllerSheet = std::make_unique<tamsic::midi::ControllerSheet> (processor.midiLearn, *this, editorSize);

    // The sheet is made once and reused, so its theme is set on each opening and not just at
    // creation.
    controllerSheet->setTheme (wispel::ui::openingSheetTheme());
    controllerSheet->open();
}

void WispelAudioProcessorEditor::learnController (const juce::String& parameterId)
{
    const juce::Component::SafePointer<WispelAudioProcessorEditor> self (this);
    openControllerSheet();
    if (self != nullptr)
        processor.midiLearn.arm (parameterId);
}
