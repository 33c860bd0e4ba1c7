#pragma once

#include "editor/ActionContext.h"
#include "presets/UserPresetMenu.h"

#include <functional>
#include <memory>
#include <vector>

namespace wispel::ui
{

// The editor's preset browsing: stepping through the factory presets, the preset menu (factory
// presets by category in two columns, the user's own presets, save, rename, delete and the preset
// folder) and carrying out the item picked. Every item that changes parameters first ends the
// face's running gestures. A factory preset writes each parameter as its own host gesture, a user
// preset without gestures. Message thread only.
class PresetActions
{
public:
    // Menu item IDs: factory rows are 1 to 24, then these.
    static constexpr int noUserPresetsItem = 10000;
    static constexpr int saveItem = 10001;
    static constexpr int folderItem = 10002;
    static constexpr int loadBase = 10100;
    static constexpr int renameBase = 10500;
    static constexpr int deleteBase = 10900;
    static constexpr int userItemsEnd = 11300;
    static constexpr int maxUserItems = 400;

    // showName is the editor's way of putting a name in the header.
    PresetActions (ActionContext, tamsic::presets::UserPresetMenu&, std::function<void (const juce::String&)> showName);
    ~PresetActions();

    // Previous (-1) or next (+1) factory preset, wrapping; from a user preset or none, next is the
    // first row and previous the last.
    void step (int delta);

    // The preset menu as shown, ticking the factory row named shownName while no user preset is
    // current. Lists the user presets afresh and keeps the first 400 as the menu's entries, which
    // the IDs picked from this menu refer to.
    juce::PopupMenu buildMenu (const juce::String& shownName);
    // Shows the menu at target; a pick arriving after the editor closed is dropped.
    void showMenu (juce::Component* target, const juce::String& shownName);

    void pick (int id);

    // Starts a program with its arguments, each handed over as it stands (no shell); false when it
    // could not be started. The preset folder is shown with {"xdg-open", folder}.
    std::function<bool (const juce::StringArray&)> startProcess;
    // Reports a failed action; the preset menu's notice unless replaced.
    std::function<void (const juce::String& title, const std::string& message)> notify;

    // Looks the program up on PATH (ChildProcess would report a missing program as started) and
    // starts it; finished children are reaped on the next start and when the actions go.
    bool startProgram (const juce::StringArray& arguments);

private:
    void pickUserItem (int id);
    void loadUserPreset (const tamsic::presets::Entry& entry);
    void showPresetFolder();
    void reapChildren();

    ActionContext context;
    tamsic::presets::UserPresetMenu& presetMenu;
    std::function<void (const juce::String&)> showName;
    std::vector<std::unique_ptr<juce::ChildProcess>> children;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetActions)
};

} // namespace wispel::ui
