#include "core/WispelEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wispel::engine
{
namespace
{
    constexpr float floorDb = -120.0f;
    constexpr float tinyPower = 1.0e-24f;
    // Filter designs break down at Nyquist; every Live cutoff stays a little below it.
    constexpr double maxCutoffRatio = 0.49;
    constexpr float minCutoffHz = 2.0f;

    // Gain of a cut of gr dB; 0 from 100 dB on.
    float cutGain (float gr) noexcept
    {
        return gr >= 100.0f ? 0.0f : std::pow (10.0f, -gr / 20.0f);
    }

    // Gain of x dB; 0 at or below -100 dB.
    float dbGain (float x) noexcept
    {
        return x > -100.0f ? std::pow (10.0f, x / 20.0f) : 0.0f;
    }

    float powerDb (float power) noexcept
    {
        return std::max (10.0f * std::log10 (std::max (power, tinyPower)), floorDb);
    }

    float smoothstep (float x) noexcept
    {
        x = juce::jlimit (0.0f, 1.0f, x);
        return x * x * (3.0f - 2.0f * x);
    }
} // namespace

WispelEngine::WispelEngine()
{
    setUp (sampleRate);
    clearState();
}

WispelEngine::~WispelEngine()
{
    for (auto& stage : stages)
        stage.onFrame = nullptr;
}

void WispelEngine::prepare (double newSampleRate, int maximumBlockSize, int numChannels)
{
    juce::ignoreUnused (maximumBlockSize, numChannels); // every buffer here is a fixed chunk
    setUp (newSampleRate);
    reset();
}

void WispelEngine::setUp (double newSampleRate)
{
    sampleRate = newSampleRate;
    detector.prepare (sampleRate, false);

    for (int ch = 0; ch < maxChannels; ++ch)
    {
        stages[(size_t)ch].onFrame = [this] (float* spectrum) { applyMask (spectrum); };
        stages[(size_t)ch].reset();
        clearShelf (ch);
        crossovers[(size_t)ch].prepare (sampleRate);
    }
    shelfCorner.prepare (sampleRate);

    for (auto* work : {&detectorInput, &focus, &other, &removedFocus})
        work->assign ((size_t)chunkSize, 0.0f);
    otherDelay.assign ((size_t)latency, 0.0f);
    binHz = (float)(sampleRate / Stft::fftSize);
}

void WispelEngine::reset() noexcept
{
    clearState();

    telemetry.startEpoch();
    liveCapture.clear();
    heldCapture.clear();
    liveStart = heldStart = heldEnd = -1.0;
    livePeakDb = heldPeakDb = -1.0f;
}

void WispelEngine::clearState() noexcept
{
    detector.reset();

    for (auto& stage : stages)
        stage.reset();
    stageTail.fill (0.0f);
    targetMask.fill (1.0f);
    smoothedMask.fill (1.0f);

    for (int ch = 0; ch < maxChannels; ++ch)
    {
        clearShelf (ch);
        crossovers[(size_t)ch].reset();
    }
    shelfCorner.reset();
    std::fill (otherDelay.begin(), otherDelay.end(), 0.0f);
    otherDelayIndex = 0;

    gainReductionDb = liveReductionDb = 0.0f;
    liveInUse = liveTarget = initialised = false;
    fadeState = 0;
    fadeGain = 1.0f;
}

void WispelEngine::resetPaths (int hopPhase) noexcept
{
    static_assert (Stft::hopSize == DetectorChain::hopSize);
    for (auto& stage : stages)
        stage.reset (hopPhase);
    stageTail.fill (0.0f);
    for (int ch = 0; ch < maxChannels; ++ch)
    {
        clearShelf (ch);
        crossovers[(size_t)ch].reset();
    }
    shelfCorner.reset();
}

void WispelEngine::clearRenderState (int hopPhase) noexcept
{
    resetPaths (hopPhase);
    targetMask.fill (1.0f);
    smoothedMask.fill (1.0f);
    gainReductionDb = liveReductionDb = 0.0f;
}

void WispelEngine::clearShelf (int channel) noexcept
{
    auto& shelf = shelves[(size_t)channel];
    const juce::SpinLock::ScopedLockType hold (shelf.lock);
    shelf.z1 = shelf.z2 = shelf.x1 = shelf.x2 = shelf.y1 = shelf.y2 = 0.0f;
    shelf.direct = false;
}

//==============================================================================
void WispelEngine::updateMask (float gr) noexcept
{
    // No reduction is no cut in any style (each shape's gain is exactly 1 at 0 dB), and it is what
    // most frames ask for.
    if (gr == 0.0f)
        targetMask.fill (1.0f);
    else if (settings.style == smooth)
        buildSmooth (gr);
    else if (settings.style == split)
        buildSplit (cutGain (gr));
    else
        buildSurgical (gr);

    for (int k = 0; k < numBins; ++k)
    {
        auto& s = smoothedMask[(size_t)k];
        const auto t = targetMask[(size_t)k];
        const auto c = s > t ? attackCoef : releaseCoef;
        // In float the steps stall short of the target, the further the nearer c is to 1, and a
        // mask that never gets back to ones never skips the transforms again: a step that brings a
        // bin no closer ends it at the target.
        const auto next = c * s + (1.0f - c) * t;
        s = std::abs (t - next) < std::abs (t - s) ? next : t;
    }
}

std::pair<int, int> WispelEngine::bandBins() const noexcept
{
    // The processor applies the band rule; this only keeps a stray value inside the mask.
    const auto lo = juce::jlimit (0, numBins - 1, settings.loBin);
    return {lo, juce::jlimit (lo, numBins - 1, settings.hiBin)};
}

void WispelEngine::setEdges (int lo, int hi) noexcept
{
    // Half the cut (in dB) on the bin either side of the band softens its edges.
    if (lo > 0)
        targetMask[(size_t)(lo - 1)] = std::sqrt (targetMask[(size_t)lo]);
    if (hi < numBins - 1)
        targetMask[(size_t)(hi + 1)] = std::sqrt (targetMask[(size_t)hi]);
}

void WispelEngine::buildSplit (float gain) noexcept
{
    const auto [lo, hi] = bandBins();
    targetMask.fill (1.0f);
    std::fill (targetMask.begin() + lo, targetMask.begin() + hi + 1, gain);
    setEdges (lo, hi);
}

void WispelEngine::buildSmooth (float gr) noexcept
{
    // Rises from the band's low edge to the full cut one octave above it; the high edge is unused.
    // The rise is 0 up to the low edge and 1 from the octave on, so only the bins between need a
    // gain of their own.
    const auto loBin = bandBins().first;
    if (loBin != smoothRiseLo)
    {
        const auto lo = (float)loBin;
        for (int k = loBin + 1; k < std::min (2 * loBin, numBins); ++k)
            smoothRise[(size_t)k] = smoothstep (std::log2 ((float)k / lo));
        smoothRiseLo = loBin;
    }
    const auto fullCut = dbGain (-gr);
    for (int k = 0; k < numBins; ++k)
    {
        if (k <= loBin)
            targetMask[(size_t)k] = 1.0f;
        else if (k >= 2 * loBin)
            targetMask[(size_t)k] = fullCut;
        else
            targetMask[(size_t)k] = dbGain (-gr * smoothRise[(size_t)k]);
    }
}

void WispelEngine::buildSurgical (float gr) noexcept
{
    const auto [lo, hi] = bandBins();
    const auto count = hi - lo + 1;
    const auto& power = detector.binPower;

    std::array<float, numBins> sorted;
    std::copy (power.begin() + lo, power.begin() + hi + 1, sorted.begin());
    std::nth_element (sorted.begin(), sorted.begin() + count / 2, sorted.begin() + count);
    const auto medianDb = powerDb (sorted[(size_t)(count / 2)]);

    // Weight bins by how far they stand above the band's median, up to 12 dB.
    std::array<float, numBins> weight{};
    for (int k = lo; k <= hi; ++k)
        weight[(size_t)k] = smoothstep ((powerDb (power[(size_t)k]) - medianDb) / 12.0f);

    for (int pass = 0; pass < 2; ++pass)
    {
        std::array<float, numBins> before;
        std::copy (weight.begin() + lo, weight.begin() + hi + 1, before.begin() + lo);
        for (int k = lo; k <= hi; ++k)
        {
            const auto below = k > lo ? before[(size_t)(k - 1)] : 0.0f;
            const auto above = k < hi ? before[(size_t)(k + 1)] : 0.0f;
            weight[(size_t)k] = 0.25f * below + 0.5f * before[(size_t)k] + 0.25f * above;
        }
    }

    // A third of the cut everywhere in the band, the whole cut where bins stand out.
    targetMask.fill (1.0f);
    for (int k = lo; k <= hi; ++k)
        targetMask[(size_t)k] = dbGain (-gr * juce::jlimit (0.0f, 1.0f, 0.33f + 0.67f * weight[(size_t)k]));
    setEdges (lo, hi);
}

bool WispelEngine::cutsPerChannel() const noexcept
{
    return settings.channelLink < 99.5f && gainReductionDb > 0.1f && settings.style != smooth &&
           settings.stereoMode == 0;
}

bool WispelEngine::maskIsOnes() const noexcept
{
    // A mask of ones leaves every spectrum as it is, in every style and channel link. 1.0f has one
    // bit pattern, so comparing the bytes is comparing the values, and far quicker.
    static constexpr auto ones = []
    {
        std::array<float, numBins> a{};
        for (auto& m : a)
            m = 1.0f;
        return a;
    }();
    return std::memcmp (smoothedMask.data(), ones.data(), sizeof (ones)) == 0;
}

void WispelEngine::applyMask (float* spectrum) noexcept
{
    // Each stage hands in its own channel's spectrum, so the per-channel level needs no channel index.
    if (cutsPerChannel())
    {
        // Each channel's cut follows its own band level, by the unlinked share.
        const auto [lo, hi] = bandBins();
        float energy = 0.0f;
        for (int k = lo; k <= hi; ++k)
            energy += spectrum[2 * k] * spectrum[2 * k] + spectrum[2 * k + 1] * spectrum[2 * k + 1];

        const auto levelDb = std::max (20.0f * std::log10 (std::sqrt (std::max (energy, tinyPower))), floorDb);
        const auto d = juce::jlimit (-12.0f, 12.0f, levelDb - detector.lastFrame.bandLevelDb);
        const auto grChannel = juce::jlimit (0.0f, std::max (0.0f, settings.rangeDb),
                                             gainReductionDb + (1.0f - settings.channelLink / 100.0f) * d);
        const auto p = grChannel / gainReductionDb;
        if (p != 1.0f)
        {
            for (int k = 0; k < numBins; ++k)
            {
                const auto m = smoothedMask[(size_t)k];
                const auto gain = m < 0.9999f ? std::pow (m, p) : m;
                spectrum[2 * k] *= gain;
                spectrum[2 * k + 1] *= gain;
            }
            return;
        }
    }

    const auto* mask = smoothedMask.data();
    for (int k = 0; k < numBins; ++k)
    {
        spectrum[2 * k] *= mask[k];
        spectrum[2 * k + 1] *= mask[k];
    }
}

//==============================================================================
float WispelEngine::limitCutoff (float hz) const noexcept
{
    return juce::jlimit (minCutoffHz, (float)(maxCutoffRatio * sampleRate), hz);
}

void WispelEngine::advanceLiveReduction() noexcept
{
    const auto c = gainReductionDb > liveReductionDb ? attackCoef : releaseCoef;
    liveReductionDb = c * liveReductionDb + (1.0f - c) * gainReductionDb;
}

void WispelEngine::renderPath (float* samples, int count, int channel, float* removed) noexcept
{
    channel = juce::jlimit (0, maxChannels - 1, channel);

    if (!liveInUse)
    {
        stages[(size_t)channel].framesPassUnchanged = maskIsOnes();
        stages[(size_t)channel].process (samples, count);
        delayOneSample (samples, count, channel);
        if (removed != nullptr)
            std::fill (removed, removed + count, 0.0f);
        return;
    }

    if (styleInUse == smooth)
    {
        renderShelf (samples, count, channel);
        if (removed != nullptr)
            std::fill (removed, removed + count, 0.0f);
        return;
    }

    auto& crossover = crossovers[(size_t)channel];
    crossover.setCutoffs (limitCutoff (settings.bandLoHz), limitCutoff (settings.bandHiHz));
    crossover.process (samples, count, cutGain (liveReductionDb), removed);
}

void WispelEngine::renderPaths (float* left, float* right, int count, float* removedLeft, float* removedRight) noexcept
{
    if (!liveInUse && !cutsPerChannel())
    {
        // One mask for both channels: the pair shares its transforms.
        const auto unchanged = maskIsOnes();
        for (auto& stage : stages)
            stage.framesPassUnchanged = unchanged;
        Stft::processPair (stages[0], stages[1], pairTransform, smoothedMask.data(), left, right, count);
        delayOneSample (left, count, 0);
        delayOneSample (right, count, 1);
        for (auto* removed : {removedLeft, removedRight})
            if (removed != nullptr)
                std::fill (removed, removed + count, 0.0f);
        return;
    }

    if (!liveInUse || styleInUse == smooth)
    {
        renderPath (left, count, 0, removedLeft);
        renderPath (right, count, 1, removedRight);
        return;
    }

    for (auto& crossover : crossovers)
        crossover.setCutoffs (limitCutoff (settings.bandLoHz), limitCutoff (settings.bandHiHz));
    Crossover::processPair (crossovers[0], crossovers[1], left, right, count, cutGain (liveReductionDb), removedLeft,
                            removedRight);
}

void WispelEngine::delayOneSample (float* samples, int count, int channel) noexcept
{
    if (count <= 0)
        return;
    auto& tail = stageTail[(size_t)channel];
    const auto last = samples[count - 1];
    std::memmove (samples + 1, samples, (size_t)(count - 1) * sizeof (float));
    samples[0] = tail;
    tail = last;
}

void WispelEngine::startShelfRun (int count) noexcept
{
    jassert (count <= chunkSize);
    // Audio EQ Cookbook high shelf with a gain of -liveReductionDb (A² = gl), Q 0.707, at the corner
    // whose w0 has the cosine and sine given.
    const auto gain = cutGain (liveReductionDb);
    const auto amplitude = [gain] { return std::sqrt (std::max ((double)gain, 1.0e-15)); };
    const auto highShelf = [] (double A, double sqrtA, double cosW0, double sinW0)
    {
        const auto twoSqrtAAlpha = sqrtA * sinW0 / 0.707;
        const auto a0 = (A + 1) - (A - 1) * cosW0 + twoSqrtAAlpha;
        return ShelfCoefficients{(float)(A * ((A + 1) + (A - 1) * cosW0 + twoSqrtAAlpha) / a0),
                                 (float)(-2 * A * ((A - 1) + (A + 1) * cosW0) / a0),
                                 (float)(A * ((A + 1) + (A - 1) * cosW0 - twoSqrtAAlpha) / a0),
                                 (float)(2 * ((A - 1) - (A + 1) * cosW0) / a0),
                                 (float)(((A + 1) - (A - 1) * cosW0 - twoSqrtAAlpha) / a0)};
    };

    const auto cornerHz = limitCutoff (settings.bandLoHz);
    shelfCorner.setTarget (cornerHz);
    EdgeRuns<1, chunkSize> corner;
    startEdgeRuns (corner, {&shelfCorner}, count);
    if (corner.isStill())
    {
        // The gain changes once a hop at most and the corner seldom, so a still design is kept.
        auto& d = shelfDesign;
        if (gain != d.gain || cornerHz != d.cornerHz || sampleRate != d.sampleRate)
        {
            const auto A = amplitude();
            const auto w0 = juce::MathConstants<double>::twoPi * cornerHz / sampleRate;
            d.coefficients = highShelf (A, std::sqrt (A), std::cos (w0), std::sin (w0));
            d.gain = gain;
            d.cornerHz = cornerHz;
            d.sampleRate = sampleRate;
        }
        shelfRun.hold ({d.coefficients});
        return;
    }

    // The glide's g is tan (w0 / 2), from which w0's cosine and sine follow without a trip through
    // the frequency.
    const auto A = amplitude(), sqrtA = std::sqrt (A);
    auto* run = shelfRun.perSample (0);
    for (int i = 0; i < count; ++i)
    {
        const auto g = (double)corner.moving (0, i).g;
        const auto sum = 1.0 + g * g;
        run[i] = highShelf (A, sqrtA, (1.0 - g * g) / sum, 2.0 * g / sum);
    }
}

void WispelEngine::renderShelf (float* samples, int count, int channel) noexcept
{
    if (channel == 0)
        startShelfRun (count);
    if (count <= 0)
        return;

    auto& shelf = shelves[(size_t)channel];
    const juce::SpinLock::ScopedLockType hold (shelf.lock);
    // Flushing tiny states keeps a silent tail from decaying into denormals.
    const auto flushed = [] (float v) { return std::abs (v) > 1.0e-8f ? v : 0.0f; };
    if (!shelfRun.isStill())
    {
        auto x1 = shelf.x1, x2 = shelf.x2, y1 = shelf.y1, y2 = shelf.y2;
        for (int i = 0; i < count; ++i)
        {
            const auto [b0, b1, b2, a1, a2] = shelfRun.moving (0, i);
            const auto x = samples[i];
            const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            samples[i] = y;
        }
        shelf.x1 = x1;
        shelf.x2 = x2;
        shelf.y1 = flushed (y1);
        shelf.y2 = flushed (y2);
        shelf.direct = true;
        return;
    }

    const auto [b0, b1, b2, a1, a2] = shelfRun.heldSets()[0];
    if (shelf.direct)
    {
        // The transposed form's states that give the same next output.
        shelf.z1 = b1 * shelf.x1 - a1 * shelf.y1 + b2 * shelf.x2 - a2 * shelf.y2;
        shelf.z2 = b2 * shelf.x1 - a2 * shelf.y1;
        shelf.direct = false;
    }
    shelf.x2 = count > 1 ? samples[count - 2] : shelf.x1;
    shelf.x1 = samples[count - 1];
    auto z1 = shelf.z1, z2 = shelf.z2;
    for (int i = 0; i < count; ++i)
    {
        const auto x = samples[i];
        const auto y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        samples[i] = y;
    }
    shelf.y2 = count > 1 ? samples[count - 2] : shelf.y1;
    shelf.y1 = samples[count - 1];
    shelf.z1 = flushed (z1);
    shelf.z2 = flushed (z2);
}

//==============================================================================
void WispelEngine::captureEvents() noexcept
{
    const auto active = detector.eventActive;
    if (active)
    {
        if (detector.currentEvent.start != liveStart)
        {
            liveCapture.clear();
            livePeakDb = -1.0f;
            liveStart = detector.currentEvent.start;
        }

        // Spectra are taken only when the event's reduction reaches a new peak.
        if (gainReductionDb > livePeakDb)
        {
            livePeakDb = gainReductionDb;
            const auto perChannel =
                settings.channelLink < 99.5f && settings.style != smooth && settings.stereoMode == 0;
            const auto kind = liveInUse    ? SpectrumKind::live
                              : perChannel ? SpectrumKind::perChannelMask
                                           : SpectrumKind::sharedMask;
            liveCapture.binHz = binHz;
            liveCapture.spectrumKind = (int)kind;
            liveCapture.hasSpectra = kind == SpectrumKind::sharedMask;

            if (liveCapture.hasSpectra)
            {
                for (int k = 0; k < numBins; ++k)
                {
                    const auto a = std::sqrt (std::max (detector.binPower[(size_t)k], tinyPower));
                    const auto am = a * smoothedMask[(size_t)k];
                    liveCapture.inputDb[(size_t)k] = std::max (20.0f * std::log10 (a), floorDb);
                    liveCapture.outputDb[(size_t)k] = am > 0.0f ? std::max (20.0f * std::log10 (am), floorDb) : floorDb;
                }
            }
        }
    }

    telemetry.publishNewest (detector, heldCapture, heldStart);

    const auto& pending = detector.pendingEvent;
    if (detector.hasPending && (pending.start != heldStart || pending.end != heldEnd))
    {
        if (pending.start != heldStart || livePeakDb > heldPeakDb)
        {
            heldCapture = liveCapture;
            heldPeakDb = livePeakDb;
        }
        heldStart = pending.start;
        heldEnd = pending.end;
    }

    if (!active)
    {
        liveCapture.clear();
        liveStart = -1.0;
        livePeakDb = -1.0f;
    }
}
} // namespace wispel::engine
