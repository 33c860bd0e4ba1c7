#pragma once

#include "core/CoefficientRuns.h"
#include "core/Crossover.h"
#include "core/CutoffGlide.h"
#include "core/DetectorChain.h"
#include "core/EventTelemetry.h"
#include "core/PublishedEvent.h"
#include "core/Stft.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace wispel::engine
{
// The engine's per-block parameter snapshot; it starts with the detector's own settings.
struct EngineSettings : DetectorSettings
{
    int style = 2; // 0 Smooth, 1 Split, 2 Surgical
    bool live = false;
    int stereoMode = 0;         // 0 Stereo, 1 Mid Focus, 2 Sides
    float channelLink = 100.0f; // percent
    float speed = 0.0f;         // percent
    float attackTrim = 0.0f;    // percent
    float releaseTrim = 0.0f;   // percent
    float voiceFloorDb = -10.0f;
    bool legacyTiming = false;
    int loBin = 24, hiBin = 53;
    float binHz = 187.5f;
};

// Turns a reduction in dB into audio. Precise: a 129-bin gain mask applied through one Fourier
// stage per channel and one sample more, `latency` samples late. Live: no latency; a three-band
// Linkwitz-Riley crossover with a gain on the band (Split, Surgical) or a dynamic high shelf
// (Smooth), whose edges and corner glide when moved. Also owns the detector and the event telemetry.
// Audio thread only, apart from prepare and reset while no block runs; nothing but prepare allocates.
class WispelEngine
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int numBins = Stft::numBins;
    static constexpr int chunkSize = Stft::hopSize;
    // The Fourier stage's 191 and one sample more: hosts whose latency-compensation copies misbehave
    // on delays that are not a multiple of 16 samples (Ardour 7.3 with AVX-512) then line up cleanly.
    static constexpr int latency = Stft::latency + 1;
    static_assert (latency % 16 == 0);

    enum Style
    {
        smooth = 0,
        split = 1,
        surgical = 2
    };

    WispelEngine();
    ~WispelEngine();

    void prepare (double newSampleRate, int maximumBlockSize, int numChannels);
    void reset() noexcept;

    // Precise only: builds the target mask for settings.style from the reduction, then smooths once.
    void updateMask (float gr) noexcept;

    // Renders count samples of one channel in place along the path in use; removed, when given,
    // receives the path's removed-signal output. At most chunkSize samples a call; in Live Smooth
    // channel 0's call moves the shelf's corner on and channel 1's, for the same samples, follows.
    void renderPath (float* samples, int count, int channel, float* removed) noexcept;
    // Both channels, with the same output as renderPath for each, in one pass where the path allows.
    void renderPaths (float* left, float* right, int count, float* removedLeft, float* removedRight) noexcept;

    // Live: moves liveReductionDb one detector hop towards gainReductionDb. Run once per hop, not
    // per render call, so the timing does not depend on how the host slices its blocks.
    void advanceLiveReduction() noexcept;

    // A filter cutoff kept inside the range where the designs hold: below Nyquist, above 2 Hz.
    float limitCutoff (float hz) const noexcept;

    // Clears both Fourier stages and every Live filter state; masks, reductions and detector stay.
    // hopPhase is how far into the detector's hop the next sample lies: the stages' frames stay on
    // the hops, where the mask changes, whatever sample the reset falls on.
    void resetPaths (int hopPhase) noexcept;

    // After a value that is not finite reached the rendering: clears the paths, the masks and the
    // reductions, so that it cannot stay in any recursion. The detector and the path switch stay.
    void clearRenderState (int hopPhase) noexcept;

    // Every bin of the smoothed mask exactly 1: the frames then skip the transforms.
    bool maskIsOnes() const noexcept;

    // Once per chunk after gainReductionDb is set: follows the detector's events in progress and
    // pending with the capture records and publishes a newly recorded event.
    void captureEvents() noexcept;

    DetectorChain detector;
    EngineSettings settings;
    std::array<float, numBins> targetMask{};
    std::array<float, numBins> smoothedMask{};
    float attackCoef = 0.5f;
    float releaseCoef = 0.9f;
    float gainReductionDb = 0.0f;
    float liveReductionDb = 0.0f;

    // Path switching, driven by the processor.
    int fadeState = 0; // 0 steady, 1 fading out, 2 fading in
    float fadeGain = 1.0f;
    bool liveInUse = false, liveTarget = false, initialised = false;
    int styleInUse = surgical, styleTarget = surgical;
    int stereoModeInUse = 0, stereoModeTarget = 0;

    // Work vectors of chunkSize for the stereo modes, and the delay of the unprocessed mid or side.
    std::vector<float> detectorInput, focus, other, removedFocus;
    std::vector<float> otherDelay;
    int otherDelayIndex = 0;

    EventTelemetry telemetry;
    EventCapture liveCapture, heldCapture;
    double liveStart = -1.0, heldStart = -1.0, heldEnd = -1.0;
    float livePeakDb = -1.0f, heldPeakDb = -1.0f;

    double sampleRate = 48000.0;
    float binHz = 187.5f;

private:
    struct Shelf
    {
        juce::SpinLock lock;
        // Transposed direct form while the corner holds still, direct form I while it glides: the
        // first's states hold products of the old coefficients, so every change of them is a small
        // step, while the second's are the last inputs and outputs, kept in both forms for the
        // change from one to the other.
        float z1 = 0.0f, z2 = 0.0f;
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
        bool direct = false;
    };

    struct ShelfCoefficients
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    // The shelf coefficients last worked out for a still corner, with the gain, corner and rate they
    // were made for.
    struct ShelfDesign
    {
        float gain = -1.0f, cornerHz = -1.0f;
        double sampleRate = 0.0;
        ShelfCoefficients coefficients;
    };

    // Whether each channel's cut follows its own band level, so the channels' masks differ.
    bool cutsPerChannel() const noexcept;
    void applyMask (float* spectrum) noexcept;
    void buildSplit (float gain) noexcept;
    void buildSmooth (float gr) noexcept;
    void buildSurgical (float gr) noexcept;
    void setEdges (int lo, int hi) noexcept;
    std::pair<int, int> bandBins() const noexcept;
    // Moves the shelf's corner on by count samples and works out the run's coefficients.
    void startShelfRun (int count) noexcept;
    void renderShelf (float* samples, int count, int channel) noexcept;
    void clearShelf (int channel) noexcept;
    void setUp (double newSampleRate);
    void clearState() noexcept;
    // The sample of delay that takes the Fourier stage's output from its own latency to `latency`.
    void delayOneSample (float* samples, int count, int channel) noexcept;

    std::array<Stft, maxChannels> stages;
    std::array<float, maxChannels> stageTail{};
    ComplexFft pairTransform{Stft::fftOrder}; // both stages' frames at once, under one mask
    std::array<Shelf, maxChannels> shelves;
    ShelfDesign shelfDesign;
    // The shelf's corner glides as the crossover's edges do; both channels play the run of the
    // coefficients channel 0 worked out.
    CutoffGlide shelfCorner;
    CoefficientRuns<ShelfCoefficients, 1, chunkSize> shelfRun;
    std::array<Crossover, maxChannels> crossovers;
    // The Smooth rise of each bin for the band's low edge it was worked out for: it depends on that
    // edge alone, and its logarithms would otherwise be taken again every frame.
    std::array<float, numBins> smoothRise{};
    int smoothRiseLo = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WispelEngine)
};
} // namespace wispel::engine
