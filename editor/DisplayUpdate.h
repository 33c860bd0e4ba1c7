#pragma once

#include "analyzer/EssAnalyzer.h"
#include "analyzer/EssStrip.h"
#include "analyzer/InspectCard.h"

#include <array>
#include <functional>

namespace wispel::ui
{
// Moves what the audio thread published into the panes once per display frame: drains the two
// display rings into the analyzer, lets the ride line follow the detector, flashes new esses, and
// keeps the strip's recent past (reduction history, cuts matched to the published events, clock,
// and, through the analyzer's feed, the band level going in from the strip's own detector). Runs
// at most every 12.5 ms and only while the editor shows. Message thread; the editor owns it with
// the panes it was given, its vertical-blank attachment calls onVBlank and its paint, once done,
// framePainted.
//
// Frames are paced by their own cost: after a frame's work and the paint it causes, the next one
// waits at least as long as that took (up to maxRestSeconds), so however slow painting gets (a
// large window, a loaded machine) the editor leaves the message thread free at least half the
// time, to read input and run the host's own work, instead of running frames back to back.
class DisplayUpdate
{
public:
    // The time in seconds that frames, rests and the minimised check go by.
    using Clock = std::function<double()>;

    DisplayUpdate (WispelAudioProcessor& processor, juce::Component& editor, EssAnalyzer& analyzer, EssStrip& strip,
                   InspectCard& card, Clock clock = clockSeconds);

    // A vertical blank: unless the last frame asks for a rest, hands the controls their parameters'
    // changes and runs a frame at the clock's time.
    void onVBlank();
    // The editor's paint has finished: the frame that caused it, if any, sets the rest it takes.
    void framePainted();
    // timestampSec: the frame's time in seconds; a negative one reads the clock instead.
    void onDisplayFrame (double timestampSec);
    // The analyzer's feed: every drained chunk of the input ring.
    void feedAnalyzerAudio (const float* samples, int count);
    // The strip's click: fills the card with the ess and shows it.
    void showEssInInspectCard (engine::PublishedEvent event, bool available);

    // The high-resolution clock in seconds.
    static double clockSeconds();

    const double frameInterval = 0.0125;
    static constexpr double maxRestSeconds = 0.25;
    double lastFrameRun = -1.0;

private:
    // Whether the editor shows; whether its window is minimised asks the window system, so that is
    // asked again only after minimisedCheckSeconds.
    bool showing();
    static constexpr double minimisedCheckSeconds = 0.5;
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
    const Clock clock;

    // When the paced frame whose paint is awaited began (negative: none), the clock time before
    // which no paced frame starts, and the window's minimised state as last asked.
    double pacedFrameStart = -1.0;
    double restUntil = -1.0;
    const juce::ComponentPeer* minimisedPeer = nullptr;
    double minimisedAsked = -1.0;
    bool minimised = false;

    // The detector settings' parameters, read at every new point.
    std::array<std::atomic<float>*, 8> settingValues{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayUpdate)
};
} // namespace wispel::ui
