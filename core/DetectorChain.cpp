/*
 * Cuts the incoming samples into overlapping windowed frames and derives from each spectrum how
 * much its band sounds like an ess and how many decibels to take off. processBlock collects
 * samples and hands each full frame to analyseFrame, which measures levels and spectral shape,
 * smooths them, and passes the result to updateEvents. That groups confident frames into events,
 * which endEvent filters, merges and stores. Most values depend on the frames before, so frames
 * must run in order. prepare sets the time constants and puts the band back to 4500 to 10000 Hz,
 * so setSettings has to follow it for another band to apply.
 */
#include "core/DetectorChain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <tuple>

namespace wispel::engine
{
namespace
{
    constexpr float floorDb = -120.0f;
    constexpr float tinyPower = 1.0e-12f;

    // Halves away from zero, in single precision, so bin edges agree with every owner's arithmetic.
    int roundBin (float value) noexcept
    {
        return (int)std::round (value);
    }

    // The share of the old value a smoother keeps per hop. With a hop of 1 ms and a time constant
    // of 30 ms it is exp (-1/30), about 0.967.
    float coefficient (double hopSeconds, double tauSeconds) noexcept
    {
        return (float)std::exp (-hopSeconds / tauSeconds);
    }

    float powerToDb (double power) noexcept
    {
        // Written as a negated comparison so that NaN also ends up at the floor.
        if (!(power > 0.0))
            return floorDb;
        return std::max (floorDb, (float)(20.0 * std::log10 (std::sqrt (power))));
    }

    float amplitudeToDb (float amplitude) noexcept
    {
        if (!(amplitude > 0.0f))
            return floorDb;
        return std::max (floorDb, 20.0f * std::log10 (amplitude));
    }

    // Levels of -100 dB and below become exactly zero, so the -120 dB floor adds nothing to an
    // envelope.
    float dbToAmplitude (float db) noexcept
    {
        return db > -100.0f ? std::pow (10.0f, 0.05f * db) : 0.0f;
    }

    float smoothStep (float x) noexcept
    {
        const auto y = juce::jlimit (0.0f, 1.0f, x);
        return y * y * (3.0f - 2.0f * y);
    }

    // Sums in lanes side by side: the same sum as one chain of additions up to rounding, and not
    // held up waiting for each addition before the next.
    constexpr int lanes = 4;
    using Lanes = std::array<double, lanes>;

    double laneSum (const Lanes& l) noexcept
    {
        return (l[0] + l[1]) + (l[2] + l[3]);
    }

    // The sum of values[lo..hi], inclusive.
    double sumOf (const float* values, int lo, int hi) noexcept
    {
        // From 3 to 9, bins 3 to 6 go into the four lanes and 7 to 9 into lane 0. A range with hi
        // below lo sums to zero.
        Lanes l{};
        auto k = lo;
        for (; k + lanes <= hi + 1; k += lanes)
            for (int j = 0; j < lanes; ++j)
                l[(size_t)j] += values[k + j];
        for (; k <= hi; ++k)
            l[0] += values[k];
        return laneSum (l);
    }

    // Power gain of one biquad stage at angular frequency w.
    double stageGain (double b0, double b1, double b2, double a1, double a2, double w) noexcept
    {
        const auto z1 = std::polar (1.0, -w);
        const auto z2 = std::polar (1.0, -2.0 * w);
        const auto num = std::norm (b0 + b1 * z1 + b2 * z2);
        const auto den = std::norm (1.0 + a1 * z1 + a2 * z2);
        return num / std::max (den, 1.0e-30);
    }
} // namespace

DetectorChain::DetectorChain()
{
    for (int i = 0; i < frameSize; ++i)
    {
        // Dividing by frameSize rather than frameSize - 1 makes the window periodic. The limit at
        // zero keeps a rounding error from reaching the square root as a negative number.
        const auto hann = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / frameSize);
        window[(size_t)i] = (float)std::sqrt (std::max (0.0, hann));
    }
    computeBins();
}

DetectorChain::~DetectorChain() = default;

void DetectorChain::prepare (double newSampleRate, bool capture)
{
    sampleRate = newSampleRate;
    capturing = capture;
    hopSeconds = hopSize / sampleRate;

    confidenceFall = coefficient (hopSeconds, 0.030);
    voicePeakFall = coefficient (hopSeconds, 0.400);
    reductionFall = coefficient (hopSeconds, 0.035);
    bandAttack = coefficient (hopSeconds, 0.003);
    bandRelease = coefficient (hopSeconds, 0.005);
    voiceSmoothing = coefficient (hopSeconds, 0.0035);
    loudnessSmoothing = coefficient (hopSeconds, 0.250);
    tiltSmoothing = coefficient (hopSeconds, 0.800);

    computeBins();
    computeKWeighting();

    // Starts the three powers at the -120 dB floor, which also makes the first tilt start from 0
    // dB.
    kPower = lowTiltPower = highTiltPower = tinyPower;
    eventActive = false;
    hasPending = false;
    currentEvent = {};
    pendingEvent = {};
    eventWriteIndex = 0;
    eventCount = 0;
    confidenceEnvelope = 0.0f;
    frameCounter = 0;
    lastFrame = {};

    captured.clear();
    // Reserved here so that analyseFrame can append captureCapacity frames without allocating.
    // clear keeps the capacity, so a later prepare finds it still there.
    if (capturing && captured.capacity() < (size_t)captureCapacity)
    {
        std::vector<DetectorFrame> fresh;
        fresh.reserve ((size_t)captureCapacity);
        captured.swap (fresh);
    }

    frameHandlerInstalled = true;
    fifo.fill (0.0f);
    // Counting the zeros as older samples lets the first frame complete after just hopSize new
    // ones.
    fifoFill = frameSize - hopSize;
    // The envelopes, centroid, flatness, voice peak, reduction and past band levels carry over
    // from the previous run; reset() clears them.
}

// Clears the signal history and the envelopes but keeps the settings, bins, time constants and
// captured frames, so processing can go on without another prepare.
void DetectorChain::reset() noexcept
{
    fifo.fill (0.0f);
    fifoFill = frameSize - hopSize;
    kPower = lowTiltPower = highTiltPower = tinyPower;
    eventActive = false;
    hasPending = false;
    eventWriteIndex = 0;
    eventCount = 0;
    confidenceEnvelope = 0.0f;
    voicePeak = floorDb;
    reductionEnvelope = 0.0f;
    bandEnvelope = 0.0f;
    voiceEnvelope = 0.0f;
    smoothedCentroid = 0.0f;
    smoothedFlatness = 0.0f;
    pastBandDb.fill (floorDb);
    pastIndex = 0;
    frameCounter = 0;
}

void DetectorChain::processBlock (const float* samples, int count) noexcept
{
    while (count > 0)
    {
        // Takes no more than the frame has room for, so one call may complete several frames or
        // none, and the results do not depend on the block size.
        const auto n = std::min (count, frameSize - fifoFill);
        std::copy (samples, samples + n, fifo.begin() + fifoFill);
        fifoFill += n;
        samples += n;
        count -= n;
        if (fifoFill < frameSize)
            break;

        if (frameHandlerInstalled)
        {
            // The transform's input past frameSize stays zero: only the frame is ever written.
            std::transform (window.begin(), window.end(), fifo.begin(), fft.input(), std::multiplies<>());
            fft.forward();
            analyseFrame();
        }

        // Keeps the newest frameSize - hopSize samples as the start of the next frame. The ranges
        // may overlap because the destination lies before the source.
        std::copy (fifo.begin() + hopSize, fifo.end(), fifo.begin());
        fifoFill = frameSize - hopSize;
    }
}

void DetectorChain::setSettings (const DetectorSettings& newSettings) noexcept
{
    settings = newSettings;
    setBand (settings.bandLoHz, settings.bandHiHz);
}

std::pair<int, int> DetectorChain::bandBins (float loHz, float hiHz, float binWidthHz) noexcept
{
    // Leaves out bin 0 and keeps one bin free above lo, so hi = lo + 1 still fits. With bins of
    // 187.5 Hz, 4500 and 10000 Hz give 24 and 53; equal edges at 4500 Hz give 24 and 25.
    const auto lo = juce::jlimit (1, numBins - 2, roundBin (loHz / binWidthHz));
    const auto h = roundBin (hiHz / binWidthHz);
    return {lo, h > lo ? std::min (h, numBins - 1) : lo + 1};
}

void DetectorChain::setBand (float loHz, float hiHz) noexcept
{
    std::tie (bins.lo, bins.hi) = bandBins (loHz, hiHz, binHz);
}

void DetectorChain::computeBins() noexcept
{
    binHz = (float)(sampleRate / fftSize);
    bins.voiceLo = std::max (1, roundBin (150.0f / binHz));
    bins.voiceHi = roundBin (2800.0f / binHz);
    bins.featureLo = roundBin (2000.0f / binHz);
    setBand (4500.0f, 10000.0f);
    bins.tiltLowLo = bins.voiceLo;
    bins.tiltLowHi = roundBin (1500.0f / binHz);
    bins.tiltHighLo = roundBin (3000.0f / binHz);
    bins.tiltHighHi = std::min (roundBin (9000.0f / binHz), numBins - 1);

    for (int k = 0; k < numBins; ++k)
    {
        // A factor of one or zero replaces a test for each bin, so the summing loop in
        // analyseFrame has no branch.
        featureShare[(size_t)k] = k >= bins.featureLo ? 1.0 : 0.0;
        featureHz[(size_t)k] = featureShare[(size_t)k] * (k * (double)binHz);
    }
}

void DetectorChain::computeKWeighting() noexcept
{
    const auto fs = sampleRate;

    // ITU-R BS.1770 pre-filter (shelf) and RLB high-pass, designed at fs.
    const auto ks = std::tan (5284.078578647624 / fs);
    const auto vh = 1.5848647011308556;
    const auto vb = 1.2587209302325617;
    const auto qs = 0.7071752369554196;
    const auto a0s = 1.0 + ks / qs + ks * ks;
    const auto sb0 = (vh + vb * ks / qs + ks * ks) / a0s;
    const auto sb1 = 2.0 * (ks * ks - vh) / a0s;
    const auto sb2 = (vh - vb * ks / qs + ks * ks) / a0s;
    const auto sa1 = 2.0 * (ks * ks - 1.0) / a0s;
    const auto sa2 = (1.0 - ks / qs + ks * ks) / a0s;

    const auto kh = std::tan (119.8061151453059 / fs);
    const auto qh = 0.5003270373238773;
    const auto a0h = 1.0 + kh / qh + kh * kh;
    const auto ha1 = 2.0 * (kh * kh - 1.0) / a0h;
    const auto ha2 = (1.0 - kh / qh + kh * kh) / a0h;

    for (int k = 0; k < numBins; ++k)
    {
        const auto f = std::max (k * fs / fftSize, 1.0);
        const auto w = juce::MathConstants<double>::twoPi * f / fs;
        // These are power gains, so the two stages multiply and the result applies to a bin's
        // power directly.
        kWeight[(size_t)k] = (float)(stageGain (sb0, sb1, sb2, sa1, sa2, w) * stageGain (1.0, -2.0, 1.0, ha1, ha2, w));
    }
}

void DetectorChain::analyseFrame() noexcept
{
    const auto* spectrum = fft.spectrum();
    for (int k = 0; k < numBins; ++k)
        binPower[(size_t)k] = spectrum[2 * k] * spectrum[2 * k] + spectrum[2 * k + 1] * spectrum[2 * k + 1];

    // Sums over inclusive bin ranges.
    const auto sum = [this] (int lo, int hi) { return sumOf (binPower.data(), lo, hi); };
    const auto bandSum = sum (bins.lo, bins.hi);
    const auto voiceSum = sum (bins.voiceLo, bins.voiceHi);

    // The K-weighted sum leaves bin 0 out; the feature sums start at the feature bins. Bins 1 to 128
    // in lanes side by side, by factors of each bin that the compiler can take four at a time.
    static_assert ((numBins - 1) % lanes == 0);
    Lanes kLanes{}, totalLanes{}, weightedLanes{};
    for (int k = 1; k < numBins; k += lanes)
        for (int j = 0; j < lanes; ++j)
        {
            const auto p = (double)binPower[(size_t)(k + j)];
            kLanes[(size_t)j] += p * kWeight[(size_t)(k + j)];
            totalLanes[(size_t)j] += p * featureShare[(size_t)(k + j)];
            weightedLanes[(size_t)j] += p * featureHz[(size_t)(k + j)];
        }
    const auto kSum = laneSum (kLanes);
    // The lanes start at bin 1, so bin 0 is added by itself. The weighted sum needs no such term,
    // as bin 0 has a frequency of zero.
    const auto total = binPower[0] * featureShare[0] + laneSum (totalLanes);
    const auto weighted = laneSum (weightedLanes);

    float centroid = 0.0f, flatness = 0.0f;
    if (bins.featureLo < numBins)
    {
        // The logarithm of products of eight bins at a time: a power is a float, so eight of them
        // (each at least 1e-20) stay inside a double's range.
        const auto flatLo = std::max (bins.lo, bins.featureLo);
        // Zero when the whole band lies below the feature bins; flatness then comes out as zero.
        const auto n = std::max (0, bins.hi - flatLo + 1);
        double logSum = 0.0, product = 1.0;
        for (int k = flatLo; k <= bins.hi; ++k)
        {
            // The small addend keeps the logarithm finite for an empty bin.
            product *= (double)binPower[(size_t)k] + 1.0e-20;
            if ((k - flatLo) % 8 == 7)
            {
                logSum += std::log (product);
                product = 1.0;
            }
        }
        // Takes in the last, incomplete group; after a complete one the product is 1 and adds
        // nothing.
        logSum += std::log (product);
        const auto inBand = n == 0 ? 0.0 : flatLo == bins.lo ? bandSum : sum (flatLo, bins.hi);

        centroid = total > 1.0e-12 ? (float)(weighted / total) : 0.0f;
        const auto count = (double)std::max (n, 1);
        const auto mean = inBand / count;
        // Geometric mean over arithmetic mean: near 1 for even noise, near 0 for a lone tone.
        // Powers of 1 and 4 give 2 / 2.5 = 0.8.
        flatness = mean > 1.0e-20 ? (float)(std::exp (logSum / count) / mean) : 0.0f;
    }

    DetectorFrame frame;
    frame.time = (double)frameCounter * hopSeconds;
    frame.bandDb = powerToDb (bandSum);
    const auto voiceDb = powerToDb (voiceSum);

    // The slot about to be overwritten holds the oldest level, so it must be read first. After
    // reset it holds the floor, and the first rises are measured from -120 dB.
    frame.riseDb = frame.bandDb - pastBandDb[(size_t)pastIndex];
    pastBandDb[(size_t)pastIndex] = frame.bandDb;
    pastIndex = (pastIndex + 1) % (int)pastBandDb.size();

    const auto bandAmplitude = dbToAmplitude (frame.bandDb);
    const auto bandCoef = bandAmplitude > bandEnvelope ? bandAttack : bandRelease;
    bandEnvelope = bandCoef * bandEnvelope + (1.0f - bandCoef) * bandAmplitude;

    voiceEnvelope = voiceSmoothing * voiceEnvelope + (1.0f - voiceSmoothing) * dbToAmplitude (voiceDb);
    smoothedCentroid = voiceSmoothing * smoothedCentroid + (1.0f - voiceSmoothing) * centroid;
    smoothedFlatness = voiceSmoothing * smoothedFlatness + (1.0f - voiceSmoothing) * flatness;

    frame.bandLevelDb = amplitudeToDb (bandEnvelope);
    frame.voiceLevelDb = amplitudeToDb (voiceEnvelope);
    frame.centroidHz = smoothedCentroid;
    frame.flatness = smoothedFlatness;

    // Follows a louder voice at once and sinks towards a quieter one over 400 ms, so the reference
    // for the reduction outlasts short gaps between vowels.
    voicePeak = frame.voiceLevelDb > voicePeak
                    ? frame.voiceLevelDb
                    : voicePeakFall * voicePeak + (1.0f - voicePeakFall) * frame.voiceLevelDb;
    frame.voicePeakDb = voicePeak;

    const auto lowSum = sum (std::max (1, bins.tiltLowLo), bins.tiltLowHi);
    const auto highSum = sum (std::max (1, bins.tiltHighLo), bins.tiltHighHi);
    kPower = loudnessSmoothing * kPower + (1.0f - loudnessSmoothing) * (float)kSum;
    lowTiltPower = tiltSmoothing * lowTiltPower + (1.0f - tiltSmoothing) * (float)lowSum;
    highTiltPower = tiltSmoothing * highTiltPower + (1.0f - tiltSmoothing) * (float)highSum;
    frame.loudnessDb = powerToDb (kPower);
    // Positive when the low range is the stronger: powers of 0.01 and 0.0001 give -20 - (-40) = 20
    // dB.
    frame.tiltDb = powerToDb (lowTiltPower) - powerToDb (highTiltPower);

    // The relative threshold follows loudness and drops for dark voices. At -40 dB loudness, 16 dB
    // tilt and no calibration it is -40 - 20 - 0.9 × 10 = -69 dB. The limit keeps the tilt's share
    // within 12.6 dB either way.
    const auto threshold = settings.absoluteThreshold ? settings.absThresholdDb
                                                      : frame.loudnessDb - 20.0f + settings.refCalDb -
                                                            0.9f * juce::jlimit (-14.0f, 14.0f, frame.tiltDb - 6.0f);
    frame.thresholdDb = threshold + settings.thresholdOffsetDb;
    frame.overDb = frame.bandLevelDb - frame.thresholdDb;

    // Each term runs from 0 to 1 over its range: band level from 8 dB below the voice to 2 dB
    // above, flatness from 0.1 to 0.28, centroid from 3000 to 4800 Hz, and band level from 55 to
    // 45 dB below loudness.
    const auto a = (frame.bandLevelDb - frame.voiceLevelDb + 8.0f) / 10.0f;
    const auto b = (frame.flatness - 0.1f) / 0.18f;
    const auto d = (frame.centroidHz - 3000.0f) / 1800.0f;
    const auto e = (frame.bandLevelDb - frame.loudnessDb + 55.0f) / 10.0f;
    // The base lies between 0 and 1, so a smaller exponent raises the confidence. Sensitivity 0
    // gives 1.7 and 100 gives 0.6, which turns a product of 0.5 into 0.31 or 0.66. Negative values
    // act like 0.
    const auto exponent =
        settings.sensitivity < 0.0f ? 1.7f : 1.7f - 1.1f * std::min (settings.sensitivity, 100.0f) / 100.0f;
    // The terms multiply, so a single one at zero rules the frame out.
    frame.rawConfidence = std::pow (smoothStep (a) * smoothStep (b) * smoothStep (d), exponent) * smoothStep (e);
    confidenceEnvelope = frame.rawConfidence > confidenceEnvelope
                             ? frame.rawConfidence
                             : confidenceFall * confidenceEnvelope + (1.0f - confidenceFall) * frame.rawConfidence;
    frame.confidence = confidenceEnvelope;

    // An amount of 100 needs no margin over the voice peak, and 50 needs 3 dB, before the offset.
    const auto margin = (100.0f - settings.amount) * 0.06f + settings.marginOffsetDb;
    const auto excess = std::max (0.0f, frame.bandLevelDb - frame.voicePeakDb - margin);
    // The range caps the excess before the other factors scale it. The threshold factor is full
    // from 6 dB over, and the amount factor from 25 up; an amount of 10 gives 0.4.
    const auto r = std::min (excess, settings.rangeDb) * frame.confidence * smoothStep (frame.overDb / 6.0f) *
                   std::min (0.04f * settings.amount, 1.0f);
    reductionEnvelope = r > reductionEnvelope ? r : r * (1.0f - reductionFall) + reductionEnvelope * reductionFall;
    frame.reductionDb = reductionEnvelope;

    // Runs after the envelopes because events record the smoothed confidence and reduction of this
    // frame.
    updateEvents (frame);

    lastFrame = frame;
    if (capturing)
        captured.push_back (frame);
    ++frameCounter;
}

void DetectorChain::updateEvents (const DetectorFrame& frame) noexcept
{
    const auto t = frame.time;

    // Opening takes 0.5 but staying open only 0.3, so a confidence hovering around one value does
    // not chop an event up.
    if (!eventActive && frame.rawConfidence >= 0.5f)
    {
        eventActive = true;
        currentEvent = {};
        currentEvent.start = currentEvent.end = t;
        timeBelow = 0.0;
        earlyRiseDb = 0.0f;
        peakBandDb = floorDb;
        lastNearPeakTime = t;
        weightSum = weightedCentroidSum = weightedCentroidSquareSum = 0.0;
    }

    if (!eventActive)
        return;

    currentEvent.peakConfidence = std::max (currentEvent.peakConfidence, frame.confidence);
    currentEvent.peakReductionDb = std::max (currentEvent.peakReductionDb, frame.reductionDb);
    if (frame.rawConfidence >= 0.35f)
        currentEvent.activeSeconds += hopSeconds;
    // Only the first 8 ms count, since endEvent judges the onset by this rise.
    if (t - currentEvent.start < 0.008)
        earlyRiseDb = std::max (frame.riseDb, earlyRiseDb);
    peakBandDb = std::max (frame.bandDb, peakBandDb);
    // Measured against the peak so far. The last such time tells endEvent how long the sound
    // stayed loud.
    if (frame.bandDb >= peakBandDb - 12.0f)
        lastNearPeakTime = t;

    if (frame.rawConfidence >= 0.3f)
    {
        // The end stays at the last frame that reached 0.3, so the wait before closing does not
        // lengthen the event.
        currentEvent.end = t;
        timeBelow = 0.0;
        const auto w = (double)dbToAmplitude (frame.bandLevelDb);
        const auto c = (double)frame.centroidHz;
        weightSum += w;
        weightedCentroidSum += w * c;
        weightedCentroidSquareSum += w * c * c;
    }
    else
    {
        timeBelow += hopSeconds;
        // A dip shorter than 12 ms leaves the event open.
        if (timeBelow >= 0.012)
            endEvent();
    }
}

void DetectorChain::endEvent() noexcept
{
    eventActive = false;

    if (earlyRiseDb > 20.0f && lastNearPeakTime - currentEvent.start < 0.015)
        return; // a click or plosive onset, not an ess

    if (weightSum > 0.0)
    {
        const auto mean = weightedCentroidSum / weightSum;
        currentEvent.centroidHz = (float)mean;
        // The mean of the squares less the square of the mean. Equal weights at 5000 and 7000 Hz
        // give a mean of 6000 and a spread of 1000 Hz. The limit at zero absorbs rounding.
        currentEvent.centroidSpreadHz =
            (float)std::sqrt (std::max (0.0, weightedCentroidSquareSum / weightSum - mean * mean));
    }

    // A gap under 25 ms joins the two events. The centroid and its spread stay those of the first
    // part.
    if (hasPending && currentEvent.start - pendingEvent.end < 0.025)
    {
        pendingEvent.end = currentEvent.end;
        pendingEvent.activeSeconds += currentEvent.activeSeconds;
        pendingEvent.peakConfidence = std::max (pendingEvent.peakConfidence, currentEvent.peakConfidence);
        pendingEvent.peakReductionDb = std::max (pendingEvent.peakReductionDb, currentEvent.peakReductionDb);
        return;
    }

    // An event waits as pending until a separate one ends, because it may still grow by a merge.
    // One that spans under 10 ms or was active for under 8 ms is dropped here.
    if (hasPending && pendingEvent.end - pendingEvent.start >= 0.01 && pendingEvent.activeSeconds >= 0.008)
    {
        events[(size_t)eventWriteIndex] = pendingEvent;
        // Wraps round, so the newest events overwrite the oldest, while eventCount goes on
        // counting past the capacity.
        eventWriteIndex = (eventWriteIndex + 1) % eventCapacity;
        ++eventCount;
    }

    pendingEvent = currentEvent;
    hasPending = true;
}
} // namespace wispel::engine
