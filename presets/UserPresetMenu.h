#pragma once

#include "presets/Adapter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tamsic::presets
{
// The editor's user preset actions: load a listed preset, save the current settings (asking before
// replacing), rename and delete, each reported in a small modal dialog of the owner's look. The
// file actions are plain functions returning their result; the prompts are a thin layer over them.
// Message thread only. Dialogs still open when the menu goes are closed without running their
// action and let go of the owner and its look at once.
class UserPresetMenu
{
public:
    explicit UserPresetMenu (Adapter presetAdapter);
    ~UserPresetMenu();

    // `current` becomes the user name of the processor's shown-preset record (empty without one).
    void adoptShown();
    // `current` and the record's user name become empty.
    void forgetCurrent();

    // Loads and applies a listed preset; a failure shows "Could not load preset".
    void loadEntry (const Entry& entry);
    PresetResult applyEntry (const Entry& entry);

    void promptSave();
    PresetResult saveAs (const juce::String& name, bool replace);

    void promptRename (Entry entry);
    PresetResult renameEntry (const Entry& entry, const juce::String& newName);

    void confirmDelete (Entry entry);
    // Deleting the shown preset clears the shown-preset record and advances its generation, so the
    // header stops naming a preset that no longer exists.
    PresetResult deleteEntry (const Entry& entry);

    juce::AlertWindow* makeWindow (const juce::String& title, const juce::String& message);
    void showNotice (const juce::String& title, const std::string& message);
    void showTextDialog (const juce::String& title, const juce::String& prompt, const juce::String& initialText,
                         const juce::String& buttonText, std::function<void (const juce::String&)> onEntered);
    void showConfirm (const juce::String& title, const juce::String& message, const juce::String& buttonText,
                      std::function<void()> onConfirmed);

    static constexpr int maxNameCharacters = 64;

    Adapter adapter;
    std::function<void (const juce::String&)> onNameShown;
    std::function<void()> onChanged;
    juce::Component* owner = nullptr;
    std::vector<Entry> entries;
    juce::String current;

private:
    void changed();

    std::vector<juce::Component::SafePointer<juce::AlertWindow>> openDialogs;
    // Every dialog callback holds a copy and does nothing once the menu is gone.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserPresetMenu)
};
} // namespace tamsic::presets
