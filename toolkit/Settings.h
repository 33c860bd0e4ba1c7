#pragma once

#include "toolkit/SharedSettingsFile.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

namespace brenn5::ui
{
// A handle on the shared settings file: holding one keeps the process's single file object alive.
// Writes go through it; reads use the file's getUserSettings() with the defaults below.
class Settings
{
public:
    // Keys shared by all of the maker's plug-ins, and what a missing key means.
    static constexpr const char* showTooltipsKey = "showTooltips";
    static constexpr bool showTooltipsDefault = true;
    static constexpr const char* tooltipsOffHintShownKey = "tooltipsOffHintShown";
    static constexpr int tooltipsOffHintShownDefault = 0;
    static constexpr const char* checkForUpdatesKey = "checkForUpdates";
    static constexpr bool checkForUpdatesDefault = true;

    // Per-product keys: "editor.<product>.width" and ".height" (absent: the editor's own default
    // size), "controller.<product>.default" (absent or empty: no default mapping) and
    // "updates.<plug-in code>.<name>" (absent: empty).
    static juce::String editorSizeKey (const juce::String& productKey, const char* dimension);
    static juce::String controllerDefaultKey (const juce::String& productKey);
    static juce::String updatesKey (const juce::String& pluginCode, const char* name);

    // A batch of one key; the result of SharedSettingsFile::update.
    bool setValue (juce::StringRef key, const juce::var& value);
    // Width and height in one batch. Message thread only.
    bool setEditorSize (const juce::String& productKey, juce::Point<int> size);
    // Writes the choice, then tells every tooltips listener of this process, even when the write failed.
    void setTooltipsEnabled (bool enabled);

    detail::SharedSettingsFile& file() noexcept { return *shared; }

private:
    juce::SharedResourcePointer<detail::SharedSettingsFile> shared;
};
} // namespace brenn5::ui
