#pragma once

#include "core/RealFft.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace wispel::engine
{
// What a detector owner sets before feeding it; the processor fills it from its parameter snapshot.
struct DetectorSettings
{
    float bandLoHz = 4500.0f;
    float bandHiHz = 10000.0f;
    bool absoluteThreshold = false;
    float thresholdOffsetDb = 0.0f;
    float absThresholdDb = -30.0f;
    float refCalDb = 0.0f;
    float amount = 100.0f; // percent
    float rangeDb = 6.0f;
    float marginOffsetDb = -2.0f;
    float sensitivity = 50.0f; // percent
};

// The read-out of one analysed frame. Levels are 10·log10 of summed bin power of the unnormalised
// transform, floored at -120 dB.
struct DetectorFrame
{
    double time = 0.0; // frame number since prepare × hop
    float bandLevelDb = -120.0f;
    float voiceLevelDb = -120.0f;
    float centroidHz = 0.0f;
    float flatness = 0.0f;
    float voicePeakDb = -120.0f;
    float riseDb = 0.0f;
    float bandDb = -120.0f;
    float confidence = 0.0f;
    float rawConfidence = 0.0f;
    float loudnessDb = -120.0f;
    float tiltDb = 0.0f;
    float thresholdDb = -120.0f;
    float overDb = -120.0f;
    float reductionDb = 0.0f;
};

// One ess as the detector segments it; times in seconds on the frame clock.
struct DetectorEvent
{
    double start = 0.0;
    double end = 0.0;
    double activeSeconds = 0.0;
    float peakConfidence = 0.0f;
    float peakReductionDb = 0.0f;
    float centroidHz = 0.0f;
    float centroidSpreadHz = 0.0f;
    bool transient = false;
};

// Short-time Fourier ess detector: 192-sample frames every 48 samples through a 256-point
// transform. Decides per frame how likely an ess is and how many dB it deserves, and segments
// confident frames into events kept in a ring of 64. Not thread-safe: one owner thread. After
// prepare, processBlock allocates nothing (unless capture outgrows its 65536 frames) and takes no
// lock. Owners read the public fields below between calls and never write them, except settings
// through setSettings.
class DetectorChain
{
public:
    static constexpr int fftOrder = 8;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2 + 1;
    static constexpr int frameSize = 192;
    static constexpr int hopSize = 48;
    static constexpr int eventCapacity = 64;
    static constexpr int captureCapacity = 65536;

    // The analysis bins in use, inclusive at both ends.
    struct Bins
    {
        int lo = 24, hi = 53;
        int voiceLo = 1, voiceHi = 15;
        int featureLo = 11;
        int tiltLowLo = 1, tiltLowHi = 8;
        int tiltHighLo = 16, tiltHighHi = 48;
    };

    // The band rule: lo within 1..127, hi above lo and at most 128. The engine applies it with its
    // own bin width.
    static std::pair<int, int> bandBins (float loHz, float hiHz, float binHz) noexcept;

    DetectorChain();
    ~DetectorChain();

    // Allocates (capture buffer) and restarts time, events and captured frames.
    void prepare (double sampleRate, bool capture);
    // Restarts the analysis of a prepared detector without allocating.
    void reset() noexcept;
    // Analyses one frame each time 48 new samples have arrived, however the calls are split.
    void processBlock (const float* samples, int count) noexcept;

    void setSettings (const DetectorSettings& newSettings) noexcept;
    void setBand (float loHz, float hiHz) noexcept;
    const Bins& getBins() const noexcept { return bins; }

    // Read-only for owners.
    float binHz = 187.5f;
    DetectorSettings settings;
    DetectorFrame lastFrame;
    std::array<float, numBins> binPower{};
    DetectorEvent currentEvent;
    bool eventActive = false;
    DetectorEvent pendingEvent;
    bool hasPending = false;
    std::array<DetectorEvent, eventCapacity> events{};
    int eventWriteIndex = 0;
    std::int64_t eventCount = 0;
    std::vector<DetectorFrame> captured;

private:
    void analyseFrame() noexcept;
    void updateEvents (const DetectorFrame& frame) noexcept;
    void endEvent() noexcept;
    void computeBins() noexcept;
    void computeKWeighting() noexcept;
    void clearRunningState() noexcept;

    RealFft fft{fftOrder};
    std::array<float, frameSize> window{};
    std::array<float, frameSize> fifo{};
    int fifoFill = frameSize - hopSize;
    bool frameHandlerInstalled = false; // no frame is analysed before prepare

    Bins bins;
    std::array<float, numBins> kWeight{};
    // Per bin, for the feature sums: 1 from the feature bins up and 0 below; the bin's frequency
    // from the feature bins up and 0 below.
    std::array<double, numBins> featureShare{}, featureHz{};

    float bandEnvelope = 0.0f;
    float voiceEnvelope = 0.0f;
    float smoothedCentroid = 0.0f;
    float smoothedFlatness = 0.0f;
    float voicePeak = -120.0f;
    float confidenceEnvelope = 0.0f;
    float reductionEnvelope = 0.0f;
    std::array<float, 4> pastBandDb{-120.0f, -120.0f, -120.0f, -120.0f};
    int pastIndex = 0;
    float kPower = 1.0e-12f;
    float lowTiltPower = 1.0e-12f;
    float highTiltPower = 1.0e-12f;

    float confidenceFall = 0.0f;
    float voicePeakFall = 0.0f;
    float reductionFall = 0.0f;
    float bandAttack = 0.0f;
    float bandRelease = 0.0f;
    float voiceSmoothing = 0.0f;
    float loudnessSmoothing = 0.0f;
    float tiltSmoothing = 0.0f;
    double sampleRate = 48000.0;
    double hopSeconds = hopSize / 48000.0;
    std::int64_t frameCounter = 0;
    bool capturing = false;

    // The event being built, beyond what its record holds.
    double timeBelow = 0.0;
    float earlyRiseDb = 0.0f;
    float peakBandDb = -120.0f;
    double lastNearPeakTime = 0.0;
    double weightSum = 0.0;
    double weightedCentroidSum = 0.0;
    double weightedCentroidSquareSum = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetectorChain)
};
} // namespace wispel::engine
