/*
 * Builds the key names and turns each write into one batch for the shared file object, so a call
 * costs a single locked re-read and save.
 */
#include "toolkit/Settings.h"

namespace brenn5::ui
{
juce::String Settings::editorSizeKey (const juce::String& productKey, const char* dimension)
{
    // The "editor." prefix matters: update() goes by it when it refuses a key off the message
    // thread.
    return "editor." + productKey + "." + dimension;
}

juce::String Settings::controllerDefaultKey (const juce::String& productKey)
{
    return "controller." + productKey + ".default";
}

juce::String Settings::updatesKey (const juce::String& pluginCode, const char* name)
{
    return "updates." + pluginCode + "." + name;
}

bool Settings::setValue (juce::StringRef key, const juce::var& value)
{
    juce::NamedValueSet batch;
    // A juce::Identifier must not be empty, so an empty key leaves the batch empty.
    if (key.isNotEmpty())
        batch.set (juce::String (key), value);
    return shared->update (batch);
}

bool Settings::setEditorSize (const juce::String& productKey, juce::Point<int> size)
{
    juce::NamedValueSet batch;
    // In one batch a failed save restores both values, never just one.
    batch.set (editorSizeKey (productKey, "width"), size.x);
    batch.set (editorSizeKey (productKey, "height"), size.y);
    return shared->update (batch);
}

void Settings::setTooltipsEnabled (bool enabled)
{
    setValue (showTooltipsKey, enabled);
    shared->callTooltipsListeners (enabled);
}
} // namespace brenn5::ui
