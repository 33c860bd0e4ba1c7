#pragma once

#include "editor/CompareAction.h"
#include "editor/Learn.h"
#include "editor/PresetActions.h"
#include "presets/Preset.h"
#include "tests/support/ScopedSettingsHome.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace testing_support
{
// The editor as its actions see it: a component owning the preset menu and the three actions,
// with the gesture hook, the header's name and lit word and the utility bay recorded. Deleting it
// deletes the actions, as closing the editor would.
struct ActionsEditor : juce::Component
{
    ActionsEditor (WispelAudioProcessor& p, std::vector<std::string> folders)
        : processor (p), presetMenu (tamsic::presets::Adapter{&p,
                                                              "Wspl",
                                                              "Wispel De-Esser",
                                                              {"bypass", "listen", "output"},
                                                              {},
                                                              {},
                                                              {},
                                                              {},
                                                              {},
                                                              &p.shownPreset,
                                                              std::move (folders)})
    {
        presetMenu.owner = this;
        // As the editor shows a loaded user preset's name.
        presetMenu.onNameShown = [this] (const juce::String& name) { shownNames.add (name); };
        presets.notify = [this] (const juce::String& title, const std::string& message)
        { notices.push_back (title + ": " + juce::String::fromUTF8 (message.c_str())); };
        presets.startProcess = [this] (const juce::StringArray& arguments)
        {
            started.push_back (arguments);
            return processStarts;
        };
    }

    wispel::ui::ActionContext context()
    {
        return {processor, *this,
                [this]
                {
                    ++gestureEnds;
                    const auto hook = endGestures;
                    return hook();
                }};
    }

    WispelAudioProcessor& processor;
    tamsic::presets::UserPresetMenu presetMenu;

    // What ending the face's gestures does; the editor's hook returns false once it is gone.
    std::function<bool()> endGestures = [] { return true; };
    int gestureEnds = 0;
    juce::StringArray shownNames;
    std::vector<int> litWords;
    // The shown-preset record each time a switch asked the face to show it.
    std::vector<wispel::ShownPreset::Snapshot> shownRecords;
    std::vector<juce::String> notices;
    std::vector<juce::StringArray> started;
    bool processStarts = true;
    std::unique_ptr<tamsic::family::KeyBay> utilityBay;

    wispel::ui::PresetActions presets{context(), presetMenu,
                                      [this] (const juce::String& name) { shownNames.add (name); }};
    wispel::ui::CompareAction compare{context(), [this] (int word) { litWords.push_back (word); },
                                      [this] { shownRecords.push_back (processor.shownPreset.get()); }};
    wispel::ui::Learn learn{context(), [this] { return utilityBay.get(); }};
};

// A processor with an actions editor over one temporary preset folder.
struct ActionsFixture : ::testing::Test
{
    ScopedSettingsHome home;
    WispelAudioProcessor processor;
    TemporaryFolder presetFolder;
    std::unique_ptr<ActionsEditor> editor =
        std::make_unique<ActionsEditor> (processor, std::vector<std::string>{presetFolder.text()});

    juce::RangedAudioParameter& param (const char* id) { return *processor.parameters.getParameter (id); }
    float plain (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }
    void setPlain (const char* id, float value) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (value)); }

    // Writes a user preset file with the given plain values into the preset folder.
    std::string writePreset (const std::string& name, const std::vector<std::pair<const char*, float>>& values,
                             const std::string& product = "Wspl")
    {
        tamsic::presets::Preset preset{product, name, {}, {}};
        for (const auto& [id, value] : values)
            preset.params.emplace_back (id, param (id).convertTo0to1 (value));
        std::string text;
        EXPECT_TRUE (tamsic::presets::serialize (preset, text).ok());
        std::string file;
        for (auto c : name)
            file += juce::CharacterFunctions::isLetterOrDigit ((juce::juce_wchar)c) ? c : '_';
        return presetFolder.write (file + ".tmpreset", text);
    }
};
} // namespace testing_support
