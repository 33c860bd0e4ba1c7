#pragma once

#include "analyzer/AnalyzerGeometry.h"
#include "analyzer/ColumnCover.h"
#include "analyzer/HeldBackdrop.h"
#include "core/WispelAudioProcessor.h"
#include "toolkit/GestureCoalescer.h"
#include "toolkit/PacedAttachment.h"
#include "toolkit/WheelStepper.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace wispel::ui
{
class BandValueEntry;

// The spectrum pane: input and output levels over 24 Hz to 20 kHz drained from the processor's
// display rings, the energy taken off shaded between them, the ride line, the flash of a new ess,
// and the detection band ("bandLo" and "bandHi"), which the user drags, wheels, steps with the
// arrow keys, resets with a double-click or types into its two edge fields. Every band change is a
// host gesture through a coalescer, so a drag or a burst of steps is one gesture. Message thread.
class EssAnalyzer : public juce::Component, public juce::TooltipClient
{
public:
    static constexpr int numBins = 240;
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int drainChunk = 2048;
    static constexpr float floorDb = -90.0f;
    static constexpr float defaultLoHz = 4500.0f;
    static constexpr float defaultHiHz = 10000.0f;

    using Levels = std::array<float, numBins>;
    using Feed = std::function<void (const float*, int)>;

    explicit EssAnalyzer (WispelAudioProcessor& processor);
    ~EssAnalyzer() override;

    // Drains the ring into history (the newest fftSize samples, oldest first) and, once the history
    // is full and something came, turns it into the display levels. Each chunk (non-finite samples
    // zeroed) goes to the feed when one is given. With nothing drained the levels fall. True when
    // the levels moved enough to repaint.
    bool drainAndTransform (WispelAudioProcessor::DisplayTap& ring, std::vector<float>& history, int& filled,
                            Levels& bins, const Feed* feedToCall);

    // Band setters: every write goes through the coalescers (a host gesture opens on the first).
    void setEdge (int edge, float hz);
    void setPair (float lo, float hi);
    void moveBody (double lo, double hi, double factor);
    void anchorDrag (float x);
    void endWheelGesturesNow();
    // Closes both fields' drafts; false when the pane was destroyed meanwhile.
    bool cancelDrafts();
    // Lets go of every band interaction: drags, coalesced steps and typed drafts.
    void endInteraction();
    void layoutEntries();
    float bandLoHz() const;
    float bandHiHz() const;
    // -1 none, 0 low edge, 1 high edge, 2 band body.
    int zoneAt (juce::Point<float> position) const;

    // Asks for a repaint of what the newest levels, ride and flash change against the last ask:
    // the columns whose curves moved and the ride line and flash where they were and are. Every
    // other change (band, hover, fields, size) repaints the whole pane.
    void repaintLive();
    // The areas repaintLive repaints, nothing when the pane's size or scale changed since the last
    // call (the whole pane then); remembers the present levels, ride and flash as the last ask.
    std::optional<juce::RectangleList<int>> takeLiveChanges();

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    juce::String getTooltip() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusLost (juce::Component::FocusChangeType) override;

    static const std::array<float, 9> gridHz;

    WispelAudioProcessor& processor;
    // Runs with every drained chunk of the input ring; the editor installs it.
    Feed feed;

    std::vector<float> inHistory, outHistory;
    int inFilled = 0, outFilled = 0;
    Levels inBins, outBins;

    // Display state written by the editor's frame update, read by paint.
    double frameTime = 0.0; // seconds
    float rideShownDb = -120.0f;
    juce::uint64 seenEpoch = 0, seenHead = 0;
    double flashTime = -10.0; // frame time the newest ess was noticed

    HeldBackdrop backdrop;
    int hoverZone = -1;
    int dragZone = -1;
    bool fieldsShown = false;
    int keyZone = -1;

    // [0] low edge, [1] high edge; hidden children of the pane.
    std::array<std::unique_ptr<BandValueEntry>, 2> entries;
    std::array<brenn5::ui::GestureCoalescer, 2> coalescers;

private:
    struct LivePaths
    {
        juce::Path inLine, removed, outLine;
    };
    // What the last repaintLive asked for.
    struct Shown
    {
        std::optional<ColumnCover> cover;
        juce::Rectangle<float> ride, flash;
        float s = 0.0f, ph = 0.0f;
    };

    LivePaths livePaths (const AnalyzerGeometry& geo) const;
    std::optional<float> rideY (const AnalyzerGeometry& geo) const;
    bool flashShown() const;
    void paintStill (juce::Graphics& g, float xLo, float xHi);
    void paintScales (juce::Graphics& g);
    void refreshGrid (float k);
    void showFields (bool shown);
    // Limits of one edge given the other: empty (lower above upper) when none is left.
    juce::Range<float> edgeLimits (int edge) const;
    std::optional<float> parseEdge (int edge, const juce::String& text) const;
    void closeDraft (int edge);

    juce::dsp::FFT fft{fftOrder};
    std::array<float, fftSize> hann;
    std::array<float, numBins> binHz;
    std::vector<float> fftWork;

    Shown shown;
    juce::Image gridImage;
    int gridImageWidth = 0, gridImageHeight = 0;
    float gridImageScale = 0.0f;

    juce::RangedAudioParameter& loParameter;
    juce::RangedAudioParameter& hiParameter;
    brenn5::ui::PacedAttachment loAttachment, hiAttachment;

    float dragAnchorX = 0.0f, dragVirtualX = 0.0f, dragLastX = 0.0f;
    double anchorLo = 0.0, anchorHi = 0.0;
    brenn5::ui::WheelStepper wheel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EssAnalyzer)
};
} // namespace wispel::ui
