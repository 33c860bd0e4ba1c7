#pragma once

#include "toolkit/Settings.h"
#include "toolkit/TooltipCardWindow.h"

namespace brenn5::ui
{
// Ties an editor's tooltip cards to the shared settings file (the on/off choice and the count
// of hint cards shown), to the face's tooltips switch and to the options menu. A choice made in
// one editor reaches every editor of the process. Message thread.
class TooltipHost : public detail::SharedSettingsFile::TooltipsListener
{
public:
    TooltipHost (juce::Component& editor, int delayMs);
    ~TooltipHost() override;

    void tooltipsPreferenceChanged (bool enabled) override;

    // The button becomes the tooltips switch; `onChange` hears its state whenever it is synchronised.
    void bindSwitch (juce::Button& button, std::function<void (bool)> onChange);
    void syncSwitch();

    // "Show tooltips" and, with `withUpdates`, "Check for updates".
    void addOptionsSection (juce::PopupMenu& menu, bool withUpdates);
    // "Keyboard shortcuts…", which calls `open`.
    void addShortcutsItem (juce::PopupMenu& menu, std::function<void()> open);

    TooltipCardWindow& getWindow() noexcept { return *window; }

    static constexpr int hintCards = 3;

private:
    void toggleFromUser();

    juce::Component& editor;
    Settings settings;
    std::unique_ptr<TooltipCardWindow> window;
    juce::Component::SafePointer<juce::Component> switchButton;
    std::function<void (bool)> onSwitch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipHost)
};
} // namespace brenn5::ui
