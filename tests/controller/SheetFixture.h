#pragma once

#include "controller/ControllerSheet.h"
#include "core/ParameterLayout.h"
#include "tests/support/FakeMidiInputs.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/ScopedSettingsHome.h"
#include "tests/support/StubEditor.h"
#include "toolkit/EditorSize.h"
#include "toolkit/RecursivePiMutex.h"

#include <gtest/gtest.h>

namespace controller_test
{
using tamsic::midi::ControllerSheet;
using tamsic::midi::Mapping;
using Word = ControllerSheet::Word;
using Field = ControllerSheet::Field;
using tamsic::midi::ControllerWord;

inline Mapping mapping (const char* parameter, int cc, int channel = 0, float min = 0.0f, float max = 1.0f,
                        bool highResolution = false, bool toggle = false)
{
    return {parameter, cc, channel, min, max, highResolution, toggle};
}

// A processor with a parameter state and a state lock: the product's layout unless given another.
class SheetProcessor : public testing_support::StubProcessor
{
public:
    explicit SheetProcessor (
        juce::AudioProcessorValueTreeState::ParameterLayout layout = wispel::params::createLayout())
        : parameters (*this, nullptr, "PARAMETERS", std::move (layout))
    {
    }

    juce::AudioProcessorValueTreeState parameters;
    brenn5::RecursivePiMutex stateLock;
};

// A click as the mouse makes it: press and release inside the component.
inline void click (juce::Component& c)
{
    testing_support::MouseEvents mouse (c);
    const juce::Point<float> centre (c.getWidth() / 2.0f, c.getHeight() / 2.0f);
    c.mouseDown (mouse.press (centre));
    c.mouseUp (mouse.release (centre));
}

// Everything a sheet works with, in the editor's order: the engine with fake MIDI inputs, an
// editor of the design size with a size keeper, and the sheet itself (destroyed first).
struct Sheet
{
    explicit Sheet (juce::AudioProcessorValueTreeState::ParameterLayout layout = wispel::params::createLayout())
        : processor (std::move (layout))
    {
    }

    // The engine's device list as the pump would have read it.
    void plug (const juce::String& identifier)
    {
        midi.plug (identifier);
        learn.refreshDevices();
    }
    void unplug (const juce::String& identifier)
    {
        midi.unplug (identifier);
        learn.refreshDevices();
    }

    juce::StringArray rowIds() const
    {
        juce::StringArray ids;
        for (const auto& row : sheet.getRows())
            ids.add (row.id);
        return ids;
    }

    juce::StringArray deviceNames() const
    {
        juce::StringArray names;
        for (const auto& word : sheet.getDeviceWords())
            names.add (word->getButtonText() + (word->getToggleState() ? "*" : ""));
        return names;
    }

    testing_support::ScopedSettingsHome home;
    SheetProcessor processor;
    testing_support::FakeMidiInputs::Devices midi;
    tamsic::midi::MidiLearn learn{processor.parameters, processor.stateLock, "Wispel",
                                  std::make_unique<testing_support::FakeMidiInputs> (midi)};
    testing_support::StubEditor editor{processor, true};
    brenn5::ui::EditorSize editorSize{editor, "Wispel", {1100, 680}};
    ControllerSheet sheet{learn, editor, editorSize};
};
} // namespace controller_test
