#pragma once

#include "analyzer/HeldBackdrop.h"
#include "core/WispelAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace wispel::ui
{
// The pane under the spectrum: the ess band going in over the last seconds, and lit over it what
// was taken off each ess, labelled with the reduction; a click on an ess hands it (re-read from
// the processor's event ring) to the inspect card. The editor's frame update writes the model
// members; paint only reads them. Message thread.
class EssStrip : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int historySize = 4096;
    static constexpr int maxCuts = 96;
    static constexpr int bandInSlots = 8192;
    static constexpr int slotsPerSecond = 240;
    static constexpr float floorDb = -120.0f;
    static constexpr float cutThresholdDb = 0.03f;

    struct HistoryPoint
    {
        double time = 0.0;      // play clock, seconds
        float reduction = 0.0f; // dB, never negative
    };

    // One stretch of the history with reduction above 0.03 dB.
    struct Cut
    {
        double startTime = 0.0;
        double endTime = 0.0;
        double peakTime = 0.0;
        float peakDb = 0.0f;
        float takenDb = -1.0f; // largest commanded reduction of the events matched to it; -1 for none
        bool open = false;
        bool falling = false;
    };

    // One clickable ess as last painted.
    struct HitRect
    {
        juce::Rectangle<float> area;
        engine::PublishedEvent event;
    };

    // Where things go, from the strip's size and the time shown at the plot's right edge.
    struct Geo
    {
        static Geo of (float width, float height, double timeAtRight);

        float x (double t) const noexcept { return plotRight - (float)((timeAtRight - t) * pixelsPerSecond); }
        double t (float xPos) const noexcept { return timeAtRight - (double)(plotRight - xPos) / pixelsPerSecond; }
        float m() const noexcept { return std::max (scale, 1.0f); }
        // Levels on the strip's scale: -49 dB on levelBottom, -19 dB on levelTop, higher ones
        // easing towards a ceiling just above it.
        float levelY (float db) const noexcept;

        float scale = 1.0f;
        float width = 0.0f, height = 0.0f;
        float plotRight = 0.0f, plotLeft = 0.0f, fadeRight = 0.0f;
        float levelTop = 0.0f, levelBottom = 0.0f;
        double pixelsPerSecond = 120.0;
        double timeAtRight = 0.0;
    };

    struct BandPt
    {
        float posX = 0.0f;
        float levelDb = 0.0f;
        float reductionDb = 0.0f;
        double atTime = 0.0;
    };

    struct Measured
    {
        juce::Font cachedFont;
        juce::String cachedText;
        float cachedWidth = 0.0f;
    };

    explicit EssStrip (WispelAudioProcessor& processor);

    // The reduction to draw at play-clock time t: the history interpolated, raised inside a cut to
    // the reduction its matched events commanded.
    float grAt (double t) const;
    // "−6.0" for 6: the readout of a cut.
    static juce::String cutText (float db);
    // Back to an empty past, as when the play clock goes back; callbacks and backdrop stay.
    void resetModel();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void (engine::PublishedEvent, bool)> onClick;
    WispelAudioProcessor& processor;
    std::function<juce::Font (float, bool)> fontFor;

    std::array<HistoryPoint, historySize> history{};
    juce::int64 historyCount = 0;
    std::vector<Cut> cuts;
    juce::String cutLabel{"0.0"};
    float labelAge = 1.0f;
    float labelScroll = 0.0f;
    double newestTime = 0.0;
    double displayTime = 0.0;
    double lastFrameTime = -1.0;
    double stallTime = 1.0;
    bool displayTimeSet = false;
    juce::uint64 seenEpoch = 0, seenHead = 0;
    juce::int64 fedSamples = 0;
    double feedOffset = 0.0;
    bool feedOffsetSet = false;
    engine::DetectorChain detector;
    std::array<float, engine::DetectorChain::hopSize> hop{};
    int hopFill = 0;
    double detectorRate = 0.0;
    std::vector<float> bandIn;
    juce::int64 bandInNewest = -1;

    HeldBackdrop backdrop;
    std::vector<HitRect> hitRects; // newest first

private:
    juce::Font font (float height, bool bold) const;
    float textWidth (const juce::Font& font, const juce::String& text) const;
    float scaled (const HistoryPoint& point) const;
    std::pair<float, float> smoothedBandIn (juce::int64 slot) const;
    float bandLevelAt (double t) const;
    void paintStill (juce::Graphics& g, const Geo& geo) const;
    void paintBand (juce::Graphics& g, const Geo& geo, float k);
    void drawLayers (juce::Graphics& g, const Geo& geo, bool fadeZone);
    void drawCutLabel (juce::Graphics& g, const juce::String& text, float x, float baselineY, float alpha) const;
    void collectHitRects (const Geo& geo);

    std::vector<BandPt> bandPts;
    std::vector<double> runTimes;
    juce::Image fadeImage;
    mutable std::vector<Measured> measured;

    // Paths of the current paint, kept so their storage is reused.
    juce::Path bandLine, fadeLine, bandFill, fadeFill;
    juce::Path takenFill, takenTop, takenBottom, fadeTakenFill, fadeTakenTop, fadeTakenBottom;
    std::vector<juce::Rectangle<int>> legendGuards;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EssStrip)
};
} // namespace wispel::ui
