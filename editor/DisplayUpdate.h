#pragma once

#include "analyzer/EssAnalyzer.h"
#include "analyzer/EssStrip.h"
#include "analyzer/InspectCard.h"

#include <array>

namespace wispel::ui
{
// Moves what the audio thread published into the panes once per display frame: drains the two
// display rings into the analyzer, lets the ride line follow the detector, flashes new esses, and
// keeps the strip's recent past (reduction history, cuts matched to the published events, clock,
// and, through the analyzer's feed, the band level going in from the strip's own detector). Runs
// at most every 12.5 ms and only while the editor shows. Message thread; the editor owns it with
// the panes it was given, and its vertical-blank attachment calls
// onDisplayFrame (DisplayUpdate::clockSeconds()).
class DisplayUpdate
{
public:
    DisplayUpdate (WispelAudioProcessor& processor, juce::Component& editor, EssAnalyzer& analyzer, EssStrip& strip,
                   InspectCard& card);

    // timestampSec: the frame's time in seconds; a negative one reads the clock instead.
    void onDisplayFrame (double timestampSec);
    // The analyzer's feed: every drained chunk of the input ring.
    void feedAnalyzerAudio (const float* samples, int count);
    // The strip's click: fills the card with the ess and shows it.
    void showEssInInspectCard (engine::PublishedEvent event, bool available);

    // The high-resolution clock in seconds.
    static double clockSeconds();

    const double frameInterval = 0.0125;
    double lastFrameRun = -1.0;

private:
    double sampleRate() const;
    void appendPoint (double playTime, float reduction);
    void matchEvents (const engine::EventTelemetry::Header& header);
    void updateDisplayTime (double dt);
    void updateCutLabel();
    void writeBandIn (juce::int64 slot, float level);
    float parameterValue (int index) const;

    WispelAudioProcessor& processor;
    juce::Component& editor;
    EssAnalyzer& analyzer;
    EssStrip& strip;
    InspectCard& card;

    // The detector settings' parameters, read at every new point.
    std::array<std::atomic<float>*, 8> settingValues{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayUpdate)
};
} // namespace wispel::ui
