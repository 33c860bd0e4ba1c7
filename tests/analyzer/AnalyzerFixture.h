/*
 * Sets up one processor, a parent component and the pane inside it, so that a test can send mouse
 * events and read back both the parameters and the recorded gestures. Tests take their points from
 * the current geometry, so a point must be computed again after a resize or it names another
 * frequency.
 */
#pragma once

#include "analyzer/AnalyzerGeometry.h"
#include "analyzer/BandValueEntry.h"
#include "analyzer/EssAnalyzer.h"
#include "tests/support/GestureRecorder.h"
#include "tests/support/MouseEvents.h"

#include <gtest/gtest.h>

namespace analyzer_testing
{
// The pane where the editor puts it at its design size, bound to a real processor, with every
// gesture the processor reports recorded.
struct AnalyzerFixture : ::testing::Test
{
    AnalyzerFixture()
    {
        editor.setSize (1100, 680);
        editor.addAndMakeVisible (analyzer);
        analyzer.setBounds (22, 69, 1056, 372);
    }

    float lo() { return processor.parameters.getRawParameterValue ("bandLo")->load(); }
    float hi() { return processor.parameters.getRawParameterValue ("bandHi")->load(); }

    void setBand (float loHz, float hiHz)
    {
        // The low edge is written again once the high one is in place: going from 4500-10000 to
        // 16000-20000, the first write puts the low edge above the old high edge.
        for (const auto& [id, hz] : {std::pair{"bandLo", loHz}, std::pair{"bandHi", hiHz}, std::pair{"bandLo", loHz}})
        {
            auto* p = processor.parameters.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (hz));
        }
        // Drops the events of this setup, so a test counts only its own gestures.
        events.clear();
    }

    wispel::ui::AnalyzerGeometry geometry() const { return wispel::ui::AnalyzerGeometry::of (analyzer); }
    // A point on the plot at this frequency, halfway down.
    juce::Point<float> at (float hz) const { return {geometry().xOf (hz), geometry().ph / 2.0f}; }

    wispel::ui::BandValueEntry& field (int edge) { return *analyzer.entries[(size_t)edge]; }
    juce::TextEditor& fieldEditor (int edge)
    {
        for (auto* child : field (edge).getChildren())
            if (auto* e = dynamic_cast<juce::TextEditor*> (child))
                return *e;
        throw std::logic_error ("no editor");
    }

    // The members below hold references to the processor, so it must be declared first and
    // destroyed last.
    WispelAudioProcessor processor;
    testing_support::GestureRecorder recorder{processor};
    std::vector<std::string>& events = recorder.events;
    juce::Component editor;
    wispel::ui::EssAnalyzer analyzer{processor};
    testing_support::MouseEvents mouse{analyzer};
};
} // namespace analyzer_testing
