/*
 * Connects one editor's card window with the stored preferences, the switch button and the options
 * menu. The constructor loads the on/off choice and the remaining hints into the window and then
 * subscribes to changes. A user's toggle updates the window and the button first and then goes to
 * the settings, which notify the hosts; the notification only updates and never writes back, so it
 * cannot loop. The host must live as long as its editor, because the menu actions check only the
 * editor before using the host.
 */
#include "toolkit/TooltipHost.h"

namespace brenn5::ui
{
TooltipHost::TooltipHost (juce::Component& e, int delayMs)
    : editor (e), window (std::make_unique<TooltipCardWindow> (&editor, delayMs))
{
    auto& file = settings.file();
    file.refresh();
    auto* props = file.getUserSettings();

    // Without a settings file the defaults apply, here and for the hint count.
    window->setTipsEnabled (props != nullptr
                                ? props->getBoolValue (Settings::showTooltipsKey, Settings::showTooltipsDefault)
                                : Settings::showTooltipsDefault);

    const auto shown =
        props != nullptr ? props->getIntValue (Settings::tooltipsOffHintShownKey, Settings::tooltipsOffHintShownDefault)
                         : Settings::tooltipsOffHintShownDefault;
    // With three hint cards in total, a stored count of 1 leaves two, and a count of 5 leaves
    // none.
    window->setHintsRemaining (juce::jmax (0, hintCards - shown));

    window->onHint = [this]
    {
        auto* p = settings.file().getUserSettings();
        // The count is read again for each hint, so hints shown by other editors since this one
        // opened are added to and not overwritten.
        const auto count = p != nullptr ? p->getIntValue (Settings::tooltipsOffHintShownKey, 0) : 0;
        settings.setValue (Settings::tooltipsOffHintShownKey, count + 1);
    };

    file.addTooltipsListener (this);
}

TooltipHost::~TooltipHost()
{
    // Unsubscribing comes first because the notification uses the window, which is destroyed at
    // the end.
    settings.file().removeTooltipsListener (this);
    window->onHint = nullptr;

    // The switch may outlive this host; its click must not reach it.
    if (auto* button = dynamic_cast<juce::Button*> (switchButton.getComponent()))
        button->onClick = nullptr;

    switchButton = nullptr;
    window.reset();
}

void TooltipHost::tooltipsPreferenceChanged (bool enabled)
{
    // An unchanged state returns early in the window, so the echo of this host's own toggle leaves
    // the policy alone.
    window->setTipsEnabled (enabled);
    syncSwitch();
}

void TooltipHost::bindSwitch (juce::Button& button, std::function<void (bool)> onChange)
{
    switchButton = &button;
    onSwitch = std::move (onChange);
    // The button must not flip itself: its state mirrors the window's and is set only by
    // syncSwitch.
    button.setClickingTogglesState (false);
    button.onClick = [this] { toggleFromUser(); };
    window->setSwitchComponent (&button);
    button.setTitle ("Tooltips");
    // Brings the button to the current state at once, which also calls onChange before this
    // returns.
    syncSwitch();
}

void TooltipHost::syncSwitch()
{
    auto* button = dynamic_cast<juce::Button*> (switchButton.getComponent());

    // With no button bound, or after it was deleted, onSwitch is not called either.
    if (button == nullptr)
        return;

    const auto enabled = window->areTipsEnabled();
    // A notification here would count as a click and toggle the tips again.
    button->setToggleState (enabled, juce::dontSendNotification);
    button->setTooltip (
        juce::String (juce::CharPointer_UTF8 (enabled ? "Tooltips on \xe2\x80\x94 click to turn them off"
                                                      : "Tooltips off \xe2\x80\x94 click to turn them on")));
    button->repaint();

    if (onSwitch != nullptr)
        onSwitch (enabled);
}

void TooltipHost::addOptionsSection (juce::PopupMenu& menu, bool withUpdates)
{
    // The menu may be answered after the editor has closed; the pointer is null by then and the
    // action does nothing.
    const juce::Component::SafePointer<juce::Component> safeEditor (&editor);

    juce::PopupMenu::Item tooltips ("Show tooltips");
    tooltips.setTicked (window->areTipsEnabled());
    tooltips.setAction (
        [this, safeEditor]
        {
            if (safeEditor != nullptr)
                toggleFromUser();
        });
    menu.addItem (std::move (tooltips));

    if (!withUpdates)
        return;

    auto* props = settings.file().getUserSettings();
    const auto checking = props != nullptr
                              ? props->getBoolValue (Settings::checkForUpdatesKey, Settings::checkForUpdatesDefault)
                              : Settings::checkForUpdatesDefault;

    juce::PopupMenu::Item updates ("Check for updates");
    updates.setTicked (checking);
    updates.setAction (
        [this, safeEditor, checking]
        {
            // Writes the opposite of the tick shown when the menu was built.
            if (safeEditor != nullptr)
                settings.setValue (Settings::checkForUpdatesKey, !checking);
        });
    menu.addItem (std::move (updates));
}

void TooltipHost::addShortcutsItem (juce::PopupMenu& menu, std::function<void()> open)
{
    const juce::Component::SafePointer<juce::Component> safeEditor (&editor);

    juce::PopupMenu::Item shortcuts (juce::String (juce::CharPointer_UTF8 ("Keyboard shortcuts\xe2\x80\xa6")));
    // Captures no host, so only the editor has to be alive when the item is chosen.
    shortcuts.setAction (
        [safeEditor, open = std::move (open)]
        {
            if (safeEditor != nullptr && open != nullptr)
                open();
        });
    menu.addItem (std::move (shortcuts));
}

void TooltipHost::toggleFromUser()
{
    const auto enabled = !window->areTipsEnabled();
    window->setTipsEnabled (enabled);
    syncSwitch();
    // Tells every host of this process, this one included.
    settings.setTooltipsEnabled (enabled);
}
} // namespace brenn5::ui
