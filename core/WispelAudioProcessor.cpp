#include "core/WispelAudioProcessor.h"

#include "core/ParameterLayout.h"

#include <numeric>
#include <tuple>

namespace
{
constexpr int hopSize = wispel::engine::DetectorChain::hopSize;
static_assert (hopSize <= wispel::engine::ListenFilters::maxRun, "an output run is at most a hop");
constexpr double pathFadeSeconds = 0.005;
constexpr double trimRampSeconds = 0.010;
constexpr double gainMatchRampSeconds = 0.100;
constexpr double gainMatchSeconds = 0.4;
constexpr int minimumBufferSamples = 65536;
constexpr float garbageLevel = 1.0e6f; // +120 dBFS: no signal gets there, and its powers stay finite

// A host may hand NaN, infinities or absurd levels. Played as silence, they cannot stay in the
// filters, transforms and level trackers for good.
void silenceGarbage (float* samples, int count) noexcept
{
    // Every sample is stored, kept or zeroed, so the loop vectorizes.
    for (int i = 0; i < count; ++i)
        samples[i] = std::abs (samples[i]) <= garbageLevel ? samples[i] : 0.0f;
}

bool allFinite (const float* samples, int count) noexcept
{
    // x - x is 0 for every finite x and NaN otherwise. Eight probes side by side vectorize, where
    // one would add up sample after sample.
    std::array<float, 8> probes{};
    int i = 0;
    for (; i + (int)probes.size() <= count; i += (int)probes.size())
        for (size_t j = 0; j < probes.size(); ++j)
            probes[j] += samples[i + (int)j] - samples[i + (int)j];
    for (; i < count; ++i)
        probes[0] += samples[i] - samples[i];
    return std::accumulate (probes.begin(), probes.end(), 0.0f) == 0.0f;
}

float decibelsToGain (float db) noexcept
{
    return juce::Decibels::decibelsToGain (db, -100.0f);
}

float smoothstep (float g) noexcept
{
    g = juce::jmax (0.0f, g);
    return g * g * (3.0f - 2.0f * g);
}

// One sample of a path fade-out: true where it reaches its bottom. Both the fade and the look
// ahead that finds where a chunk splits take these steps, so the two cannot part by a sample.
bool fadeOutReachesBottom (float& gain, float step) noexcept
{
    gain -= step;
    return gain <= 0.0f;
}
} // namespace

WispelAudioProcessor::WispelAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", wispel::params::createLayout())
{
    const auto value = [this] (const char* id) { return parameters.getRawParameterValue (id); };
    raw.output = value ("output");
    raw.bypass = value ("bypass");
    raw.bandLo = value ("bandLo");
    raw.bandHi = value ("bandHi");
    raw.sensitivity = value ("sensitivity");
    raw.thresholdMode = value ("thresholdMode");
    raw.thresholdOffset = value ("thresholdOffset");
    raw.absThreshold = value ("absThreshold");
    raw.amount = value ("amount");
    raw.range = value ("range");
    raw.style = value ("style");
    raw.latencyMode = value ("latencyMode");
    raw.stereoMode = value ("stereoMode");
    raw.channelLink = value ("channelLink");
    raw.speed = value ("speed");
    raw.attackTrim = value ("attackTrim");
    raw.releaseTrim = value ("releaseTrim");
    raw.listen = value ("listen");
    bypassParameter = parameters.getParameter ("bypass");

    parameters.addParameterListener ("latencyMode", this);
    setLatencySamples (preciseLatency);

    midiLearn.ensureGestures();
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        midiLearn.startPump();
        startTimerHz (30);
    }
}

WispelAudioProcessor::~WispelAudioProcessor()
{
    // A host may tear the instance down on a thread of its own while the message thread runs the
    // timers of the parameter state, the MIDI pump and this processor (JUCE's LV2 client does, with
    // one message thread for all instances): none of them may run until every member is gone.
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        messageManager != nullptr && !messageManager->currentThreadHasLockedMessageManager())
        teardownLock.emplace();

    // The device and the pump go first: both reach into the parameters.
    midiLearn.shutdown();
    parameters.removeParameterListener ("latencyMode", this);
    stopTimer();
}

bool WispelAudioProcessor::isLive() const noexcept
{
    return raw.latencyMode->load (std::memory_order_relaxed) > 0.5f;
}

//==============================================================================
void WispelAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    outputGain.reset (newSampleRate, trimRampSeconds);
    wetMix.reset (newSampleRate, trimRampSeconds);
    gainMatch.reset (newSampleRate, gainMatchRampSeconds);
    outputGain.setCurrentAndTargetValue (decibelsToGain (raw.output->load()));
    wetMix.setCurrentAndTargetValue (raw.bypass->load() > 0.5f ? 0.0f : 1.0f);
    gainMatch.setCurrentAndTargetValue (1.0f);

    const auto outputs = juce::jlimit (1, 2, getTotalNumOutputChannels());
    engine.prepare (newSampleRate, maximumExpectedSamplesPerBlock, outputs);

    captureRing.prepare (newSampleRate);
    displaySampleRate.store (newSampleRate);
    sampleRate = newSampleRate;
    sampleCounter = 0;
    meters.playSeconds.store (0.0, std::memory_order_relaxed);

    const auto n = std::max (2 * maximumExpectedSamplesPerBlock, minimumBufferSamples);
    dryBuffer.setSize (2, n);
    removedBuffer.setSize (2, n);
    removedBuffer.clear();
    scratch.assign ((size_t)n, 0.0f);
    fadeGains.assign ((size_t)n, 1.0f);

    for (auto& line : dryDelay)
        line.fill (0.0f);
    dryDelayWrite = 0;

    dryEnergy = wetEnergy = 1.0e-12;
    const auto energyCoefficient = (float)std::exp (-1.0 / (gainMatchSeconds * newSampleRate));
    hopEnergyWeight = 1.0 - std::pow ((double)energyCoefficient, (double)hopSize);
    drySum = wetSum = 0.0;
    matchPhase = 0;

    listenFilters.prepare (newSampleRate);

    hopPhase = 0;
    setLatencySamples (isLive() ? 0 : preciseLatency);
}

//==============================================================================
void WispelAudioProcessor::takeSnapshot() noexcept
{
    const auto get = [] (std::atomic<float>* v) { return v->load (std::memory_order_relaxed); };
    auto& s = engine.settings;
    s.bandLoHz = get (raw.bandLo);
    s.bandHiHz = get (raw.bandHi);
    s.absoluteThreshold = get (raw.thresholdMode) > 0.5f;
    s.thresholdOffsetDb = get (raw.thresholdOffset);
    s.absThresholdDb = get (raw.absThreshold);
    s.refCalDb = refCalDb.load (std::memory_order_relaxed);
    s.amount = get (raw.amount);
    s.rangeDb = get (raw.range);
    s.marginOffsetDb = -2.0f;
    s.sensitivity = get (raw.sensitivity);
    s.style = (int)get (raw.style);
    s.live = get (raw.latencyMode) > 0.5f;
    s.stereoMode = (int)get (raw.stereoMode);
    s.channelLink = get (raw.channelLink);
    s.speed = get (raw.speed);
    s.attackTrim = get (raw.attackTrim);
    s.releaseTrim = get (raw.releaseTrim);
    s.voiceFloorDb = voiceFloorDb;
    s.legacyTiming = legacyTiming.load (std::memory_order_relaxed);

    engine.detector.setSettings (s);
    s.binHz = (float)(sampleRate / wispel::engine::DetectorChain::fftSize);
    std::tie (s.loBin, s.hiBin) = wispel::engine::DetectorChain::bandBins (s.bandLoHz, s.bandHiHz, engine.binHz);

    // Speed halves or doubles both times every 50 %; the trims shift each on its own.
    const auto speedScale = std::exp2 (-s.speed / 50.0f);
    auto attackMs = 0.8f * speedScale * std::exp2 (s.attackTrim / 50.0f);
    auto releaseMs = 10.0f * speedScale * std::exp2 (s.releaseTrim / 50.0f);
    attackMs = juce::jlimit (0.2f, s.legacyTiming ? 2.0f : 3.2f, attackMs);
    releaseMs = s.legacyTiming ? juce::jlimit (4.0f, 30.0f, releaseMs) : juce::jlimit (2.5f, 40.0f, releaseMs);
    const auto hopSeconds = hopSize / sampleRate;
    engine.attackCoef = (float)std::exp (-hopSeconds / (attackMs / 1000.0));
    engine.releaseCoef = (float)std::exp (-hopSeconds / (releaseMs / 1000.0));
}

void WispelAudioProcessor::switchPaths (int listen) noexcept
{
    using Engine = wispel::engine::WispelEngine;
    auto& e = engine;
    const auto live = e.settings.live;
    const auto style = e.settings.style;
    const auto stereoMode = e.settings.stereoMode;

    if (!e.initialised)
    {
        e.liveInUse = e.liveTarget = live;
        e.styleInUse = e.styleTarget = style;
        e.stereoModeInUse = e.stereoModeTarget = stereoMode;
        listenInUse = listenTarget = listen;
        return;
    }

    // Split and Surgical share the Live crossover; in Precise a style only changes the mask. A
    // stereo mode feeds other signals into the transforms, filters and the unprocessed delay, whose
    // history would otherwise play in the wrong channel for a frame.
    // A listen mode plays another signal, which would start with a step.
    const auto fadeNeeded =
        live != e.liveInUse || stereoMode != e.stereoModeInUse || listen != listenInUse ||
        (live && style != e.styleInUse && (style == Engine::smooth || e.styleInUse == Engine::smooth));
    if (fadeNeeded)
    {
        e.liveTarget = live;
        e.styleTarget = style;
        e.stereoModeTarget = stereoMode;
        listenTarget = listen;
        if (e.fadeState == 0)
            e.fadeState = 1;
    }
    else if (e.fadeState == 0)
    {
        e.styleInUse = style;
    }
    // Rendering and the detector follow the stereo mode in use until the fade reaches its bottom.
    e.settings.stereoMode = e.stereoModeInUse;
}

void WispelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    render (buffer, false);
}

void WispelAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    render (buffer, true);
}

void WispelAudioProcessor::render (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    const auto numIn = getTotalNumInputChannels();
    const auto numOut = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto inputIsClear = buffer.hasBeenCleared();

    if (!inputIsClear)
        for (int c = 0; c < juce::jmin (numIn, 2, buffer.getNumChannels()); ++c)
            silenceGarbage (buffer.getWritePointer (c), numSamples);

    if (numIn == 1 && numOut == 2 && numSamples > 0 && buffer.getNumChannels() >= 2 && !inputIsClear)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    outputGain.setTargetValue (decibelsToGain (raw.output->load (std::memory_order_relaxed)));
    const auto bypassed = hostBypassed || raw.bypass->load (std::memory_order_relaxed) > 0.5f;
    wetMix.setTargetValue (bypassed ? 0.0f : 1.0f);

    takeSnapshot();
    switchPaths (juce::jlimit (0, 3, (int)raw.listen->load (std::memory_order_relaxed)));

    const auto filtered = [] (int listen) { return listen == listenBand || listen == listenVoice; };
    if (filtered (listenInUse) || filtered (listenTarget))
    {
        // At low sample rates the band's high edge may reach Nyquist, where the design breaks down.
        listenFilters.setCutoffs (engine.limitCutoff (engine.settings.bandLoHz),
                                  engine.limitCutoff (engine.settings.bandHiHz));
    }

    const auto channels = juce::jmin (numOut, 2, buffer.getNumChannels());
    const auto pieceSize = juce::jmin (dryBuffer.getNumSamples(), (int)scratch.size());

    if (channels > 0 && pieceSize > 0)
    {
        for (int start = 0; start < numSamples; start += pieceSize)
        {
            engine.initialised = true;
            // A path fade may switch the paths and the listen mode in an earlier piece.
            processPiece (buffer, start, juce::jmin (pieceSize, numSamples - start), channels, inputIsClear,
                          listenInUse, !engine.liveInUse);
        }
    }

    meters.gainReductionDb.store (engine.gainReductionDb, std::memory_order_relaxed);
    meters.rideDb.store (engine.detector.lastFrame.thresholdDb, std::memory_order_relaxed);
    sampleCounter += numSamples;
    meters.playSeconds.store ((double)sampleCounter / sampleRate, std::memory_order_relaxed);
}

void WispelAudioProcessor::processPiece (juce::AudioBuffer<float>& buffer, int start, int numSamples, int numChannels,
                                         bool inputIsClear, int listen, bool dryIsPrecise) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        if (inputIsClear)
            dryBuffer.clear (c, 0, numSamples);
        else
            dryBuffer.copyFrom (c, 0, buffer, c, start, numSamples);
    }

    auto* left = buffer.getWritePointer (0, start);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1, start) : nullptr;
    const auto wantRemoved = listen == listenRemoved || listenTarget == listenRemoved;
    auto* removedLeft = removedBuffer.getWritePointer (0);
    auto* removedRight = removedBuffer.getWritePointer (1);
    fadeCursor = 0;
    fadeBottom = -1;

    // A chunk ends where the detector's hop does, and hopPhase is always within the hop, so no chunk
    // is longer than the engine's chunk-sized work vectors and shelf runs, in any build.
    static_assert (hopSize <= wispel::engine::WispelEngine::chunkSize);
    for (int offset = 0; offset < numSamples;)
    {
        const auto count = juce::jmin (numSamples - offset, hopSize - hopPhase);
        processChunk (left + offset, right != nullptr ? right + offset : nullptr, count,
                      wantRemoved ? removedLeft + offset : nullptr,
                      wantRemoved && right != nullptr ? removedRight + offset : nullptr);
        offset += count;
    }

    for (int i = 0; i < numSamples; ++i)
        scratch[(size_t)i] = right != nullptr ? 0.5f * (left[i] + right[i]) : left[i];
    wetTap.push (scratch.data(), numSamples);

    outputStage (buffer, start, numSamples, numChannels, listen, dryIsPrecise);
    // Kept current in both paths, so a switch to Precise never plays stale audio.
    dryDelayWrite = (dryDelayWrite + numSamples) % preciseLatency;

    dryTap.push (scratch.data(), numSamples);
    captureRing.push (scratch.data(), numSamples);
}

void WispelAudioProcessor::processChunk (float* left, float* right, int count, float* removedLeft,
                                         float* removedRight) noexcept
{
    auto& e = engine;
    // A path fade reaching its bottom here switches the paths after that sample: the samples past
    // it are detected and rendered along the new paths, wherever the host's blocks end.
    const auto bottom = fadeBottomWithin (count);
    const auto switchAt = juce::jmin (count, bottom + 1);

    const auto* r = right != nullptr ? right : left;
    auto* input = e.detectorInput.data();
    const auto feed = [&] (int from, int to, bool sides)
    {
        for (int i = from; i < to; ++i)
            input[i] = sides ? 0.5f * (left[i] - r[i]) : 0.5f * (left[i] + r[i]);
    };
    feed (0, switchAt, e.settings.stereoMode == 2);
    feed (switchAt, count, e.stereoModeTarget == 2);

    e.detector.processBlock (input, count);
    const auto startPhase = hopPhase;
    hopPhase = (hopPhase + count) % hopSize;
    const auto frameDone = hopPhase == 0;

    // Per-frame work runs once per detector hop, however the host splits its blocks, before the
    // hop's last sample is rendered and along the paths that sample takes.
    const auto frameWork = [&]
    {
        const auto& f = e.detector.lastFrame;
        const auto gr = std::min (std::max (f.bandLevelDb - f.voicePeakDb - voiceFloorDb, 0.0f), f.reductionDb);
        e.gainReductionDb = gr;
        if (!e.liveInUse)
            e.updateMask (gr);
        e.captureEvents();
    };
    const auto renderPart = [&] (int from, int n)
    {
        const auto at = [from] (float* samples) { return samples != nullptr ? samples + from : nullptr; };
        renderStereoMode (at (left), at (right), n, at (removedLeft), at (removedRight));

        // Should a value that is not finite ever reach the rendering, it plays as silence and does
        // not stay in the masks, the reductions or the filters.
        if (!allFinite (left + from, n) || (right != nullptr && !allFinite (right + from, n)))
        {
            e.clearRenderState ((startPhase + from + n) % hopSize);
            for (auto* samples : {left, right, removedLeft, removedRight})
                if (samples != nullptr)
                    std::fill (samples + from, samples + from + n, 0.0f);
        }
        applyFade (at (left), at (right), n, (startPhase + from + n) % hopSize);
    };

    if (frameDone && switchAt == count)
        frameWork();
    renderPart (0, switchAt);
    if (switchAt < count)
    {
        if (frameDone)
            frameWork();
        renderPart (switchAt, count - switchAt);
    }

    // The Live gain follows the frame from the next hop on; a hop split by a block edge renders
    // with the same gain throughout.
    if (frameDone)
        e.advanceLiveReduction();
}

float WispelAudioProcessor::pathFadeStep() const noexcept
{
    return (float)(1.0 / (pathFadeSeconds * sampleRate));
}

int WispelAudioProcessor::fadeBottomWithin (int count) const noexcept
{
    if (engine.fadeState != 1)
        return count;
    const auto step = pathFadeStep();
    auto gain = engine.fadeGain;
    for (int i = 0; i < count; ++i)
        if (fadeOutReachesBottom (gain, step))
            return i;
    return count;
}

void WispelAudioProcessor::renderStereoMode (float* left, float* right, int count, float* removedLeft,
                                             float* removedRight) noexcept
{
    auto& e = engine;
    const auto mode = e.settings.stereoMode;
    if (right == nullptr)
    {
        e.renderPath (left, count, 0, removedLeft);
        return;
    }
    if (mode == 0)
    {
        e.renderPaths (left, right, count, removedLeft, removedRight);
        return;
    }

    const auto sides = mode == 2;
    auto* focus = e.focus.data();
    auto* other = e.other.data();
    for (int i = 0; i < count; ++i)
    {
        const auto mid = 0.5f * (left[i] + right[i]);
        const auto side = 0.5f * (left[i] - right[i]);
        focus[i] = sides ? side : mid;
        other[i] = sides ? mid : side;
    }

    auto* removedFocus = removedLeft != nullptr ? e.removedFocus.data() : nullptr;
    e.renderPath (focus, count, 0, removedFocus);

    // The unprocessed signal waits for the rendered one in Precise; the line is fed in Live too, so
    // a switch to Precise never brings back stale audio.
    const auto delayOther = !e.liveInUse;
    auto& line = e.otherDelay;
    auto index = e.otherDelayIndex;
    for (int i = 0; i < count; ++i)
    {
        const auto delayed = line[(size_t)index];
        line[(size_t)index] = other[i];
        if (delayOther)
            other[i] = delayed;
        if (++index == preciseLatency)
            index = 0;
    }
    e.otherDelayIndex = index;

    for (int i = 0; i < count; ++i)
    {
        const auto mid = sides ? other[i] : focus[i];
        const auto side = sides ? focus[i] : other[i];
        left[i] = mid + side;
        right[i] = mid - side;
    }

    if (removedFocus != nullptr)
    {
        for (int i = 0; i < count; ++i)
        {
            removedLeft[i] = removedFocus[i];
            if (removedRight != nullptr)
                removedRight[i] = sides ? -removedFocus[i] : removedFocus[i];
        }
    }
}

void WispelAudioProcessor::applyFade (float* left, float* right, int count, int endPhase) noexcept
{
    auto& e = engine;
    auto* gains = fadeGains.data() + fadeCursor;
    fadeCursor += count;
    if (e.fadeState == 0)
    {
        std::fill (gains, gains + count, 1.0f);
        return;
    }

    const auto step = pathFadeStep();
    for (int i = 0; i < count; ++i)
    {
        if (e.fadeState == 1)
        {
            if (fadeOutReachesBottom (e.fadeGain, step))
            {
                e.fadeGain = 0.0f;
                // A change of the listen mode alone leaves the paths running.
                const auto pathsChange = e.liveTarget != e.liveInUse || e.styleTarget != e.styleInUse ||
                                         e.stereoModeTarget != e.stereoModeInUse;
                e.liveInUse = e.liveTarget;
                e.styleInUse = e.styleTarget;
                // The unprocessed delay holds the old mode's other signal.
                if (e.stereoModeTarget != e.stereoModeInUse)
                    std::fill (e.otherDelay.begin(), e.otherDelay.end(), 0.0f);
                // The reset transforms play silence until they have filled, and would then start
                // with a step: the fade-in waits for them.
                if (pathsChange && !e.liveInUse)
                    e.fadeGain = -(float)preciseLatency * step;
                e.stereoModeInUse = e.settings.stereoMode = e.stereoModeTarget;
                listenInUse = listenTarget;
                if (pathsChange)
                    e.resetPaths (endPhase);
                e.fadeState = 2;
                fadeBottom = fadeCursor - count + i;
            }
        }
        else if (e.fadeState == 2)
        {
            e.fadeGain += step;
            if (e.fadeGain >= 1.0f)
            {
                e.fadeGain = 1.0f;
                e.fadeState = 0;
            }
        }

        const auto g = gains[i] = smoothstep (e.fadeGain);
        left[i] *= g;
        if (right != nullptr)
            right[i] *= g;
    }
}

void WispelAudioProcessor::outputStage (juce::AudioBuffer<float>& buffer, int start, int numSamples, int numChannels,
                                        int listen, bool dryIsPrecise) noexcept
{
    // In runs that end where the gain match moves (it follows the detector's hops, so it moves at
    // the same samples whatever the host's block size) or where the paths switched.
    for (int from = 0; from < numSamples;)
    {
        auto to = juce::jmin (numSamples, from + hopSize - matchPhase);
        if (fadeBottom > from && fadeBottom < to)
            to = fadeBottom;
        outputRun (buffer, start, from, to - from, numChannels, listen, dryIsPrecise);

        matchPhase += to - from;
        if (matchPhase == hopSize)
        {
            matchPhase = 0;
            updateGainMatch (numChannels);
        }
        from = to;
    }
}

void WispelAudioProcessor::outputRun (juce::AudioBuffer<float>& buffer, int start, int from, int count, int numChannels,
                                      int listen, bool dryIsPrecise) noexcept
{
    // The dry path changes its delay at the bottom of a path fade, so it fades with the wet one.
    const auto switched = fadeBottom >= 0 && from >= fadeBottom;
    const auto precise = switched ? !engine.liveInUse : dryIsPrecise;
    const auto mode = switched ? listenInUse : listen;
    // The listen filters start afresh with a new mode, at the bottom of its fade.
    if (from == fadeBottom && mode != listen)
        listenFilters.reset();
    if (mode == listenBand || mode == listenVoice)
        listenFilters.startRun (count);

    // The three smoothers advance once per sample.
    std::array<float, hopSize> g, m, k;
    for (auto [smoother, values] : {std::pair (&outputGain, &g), {&wetMix, &m}, {&gainMatch, &k}})
    {
        if (smoother->isSmoothing())
            for (int i = 0; i < count; ++i)
                (*values)[(size_t)i] = smoother->getNextValue();
        else
            std::fill (values->begin(), values->begin() + count, smoother->getTargetValue());
    }
    const auto* fade = fadeGains.data() + from;

    std::array<std::array<float, hopSize>, 2> dryRun, wetRun;
    for (int c = 0; c < numChannels; ++c)
    {
        auto& line = dryDelay[(size_t)c];
        const auto* in = dryBuffer.getReadPointer (c, from);
        auto* out = buffer.getWritePointer (c, start + from);
        auto* dry = dryRun[(size_t)c].data();
        auto* wet = wetRun[(size_t)c].data();

        // In at most two stretches, where the line wraps; a run is shorter than the line, so each
        // slot is read before it is written.
        for (int done = 0, slot = (dryDelayWrite + from) % preciseLatency; done < count;)
        {
            const auto n = juce::jmin (count - done, preciseLatency - slot);
            const auto* played = precise ? line.data() + slot : in + done;
            std::copy (played, played + n, dry + done);
            std::copy (in + done, in + done + n, line.begin() + slot);
            done += n;
            slot = (slot + n) % preciseLatency;
        }
        std::copy (out, out + count, wet);

        const auto* removed = removedBuffer.getReadPointer (c, from);
        switch (mode)
        {
        case listenBand:
            listenFilters.band (c, dry, fade, out);
            break;
        case listenVoice:
            listenFilters.voice (c, dry, fade, out);
            break;
        case listenRemoved:
            for (int i = 0; i < count; ++i)
                out[i] = g[(size_t)i] * (fade[i] * (dry[i] + removed[i]) - wet[i]);
            break;
        default:
            for (int i = 0; i < count; ++i)
                out[i] = m[(size_t)i] * g[(size_t)i] * wet[i] + (1.0f - m[(size_t)i]) * k[(size_t)i] * fade[i] * dry[i];
            break;
        }
    }

    // The mono of the dry signal, channel after channel, and the match's energy sums in lanes side
    // by side, so that no addition waits for the one before.
    auto* dryMono = scratch.data() + from;
    for (int i = 0; i < count; ++i)
        dryMono[i] = 0.0f + dryRun[0][(size_t)i];
    for (int c = 1; c < numChannels; ++c)
        for (int i = 0; i < count; ++i)
            dryMono[i] += dryRun[(size_t)c][(size_t)i];
    // One or two channels: a product by a power of two, exactly the quotient.
    const auto toMean = 1.0f / (float)numChannels;
    for (int i = 0; i < count; ++i)
        dryMono[i] *= toMean;

    constexpr size_t lanes = 4;
    std::array<double, lanes> dryLanes{}, wetLanes{};
    for (int c = 0; c < numChannels; ++c)
    {
        const auto* dry = dryRun[(size_t)c].data();
        const auto* wet = wetRun[(size_t)c].data();
        int i = 0;
        for (; i + (int)lanes <= count; i += (int)lanes)
            for (size_t j = 0; j < lanes; ++j)
            {
                const auto w = g[(size_t)i + j] * wet[(size_t)i + j];
                dryLanes[j] += (double)dry[(size_t)i + j] * dry[(size_t)i + j];
                wetLanes[j] += (double)w * w;
            }
        for (; i < count; ++i)
        {
            const auto w = g[(size_t)i] * wet[i];
            dryLanes[0] += (double)dry[i] * dry[i];
            wetLanes[0] += (double)w * w;
        }
    }
    drySum += (dryLanes[0] + dryLanes[1]) + (dryLanes[2] + dryLanes[3]);
    wetSum += (wetLanes[0] + wetLanes[1]) + (wetLanes[2] + wetLanes[3]);
}

void WispelAudioProcessor::updateGainMatch (int numChannels) noexcept
{
    const auto total = (double)(numChannels * hopSize);
    dryEnergy += hopEnergyWeight * (drySum / total - dryEnergy);
    wetEnergy += hopEnergyWeight * (wetSum / total - wetEnergy);
    drySum = wetSum = 0.0;
    if (dryEnergy > 1.0e-10 && wetEnergy > 1.0e-10)
        gainMatch.setTargetValue ((float)juce::jlimit (0.7, 1.4, std::sqrt (wetEnergy / dryEnergy)));
}

//==============================================================================
bool WispelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set)
    { return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo(); };

    if (!monoOrStereo (in) || !monoOrStereo (out))
        return false;
    return !(in == juce::AudioChannelSet::stereo() && out == juce::AudioChannelSet::mono());
}

void WispelAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID == "latencyMode")
        latencyChangePending.store (true, std::memory_order_release);
}

void WispelAudioProcessor::timerCallback()
{
    if (!valuesAnnounced)
        announceValues();
    if (latencyChangePending.exchange (false, std::memory_order_acquire))
        updateLatency();
}

void WispelAudioProcessor::announceValues()
{
    // JUCE's LV2 client tells the host a value only when it changes, so a host that shows the
    // plug-in's properties would read 0 for each until then: every value is told once, through the
    // client's own notifications, which its next run call sends.
    valuesAnnounced = true;
    if (wrapperType != wrapperType_LV2)
        return;
    for (auto* parameter : juce::AudioProcessor::getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void WispelAudioProcessor::updateLatency()
{
    setLatencySamples (isLive() ? 0 : preciseLatency);
    updateHostDisplay (ChangeDetails().withLatencyChanged (true));
}
