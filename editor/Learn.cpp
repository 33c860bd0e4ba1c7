/*
 * Derives detector settings from recently captured audio and writes them to the parameters. run
 * ends open gestures, readCapture copies the ring, analyse plays the copy through a detector of
 * its own, and fromFrames reduces the frames to one result. A stage that cannot answer returns an
 * empty optional, so the writes happen only with a complete result. The key then shows how it
 * went.
 */
#include "editor/Learn.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace wispel::ui
{

namespace learn
{
    // Takes the values by copy because nth_element reorders them. There is no interpolation: with
    // five values and p = 0.9 the index is floor(3.6) = 3, the fourth smallest.
    float percentile (std::vector<float> values, float p)
    {
        jassert (!values.empty());
        const auto last = (float)(values.size() - 1);
        const auto k = (size_t)std::floor (std::min (last, p * last));
        std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t)k, values.end());
        return values[k];
    }

    std::optional<LearnResult> fromFrames (const std::vector<engine::DetectorFrame>& frames)
    {
        std::vector<float> frequencies, overThreshold, excess;
        for (const auto& frame : frames)
        {
            // Written as a negation so that a NaN confidence is skipped too.
            if (!(frame.confidence >= minConfidence))
                continue;
            frequencies.push_back (frame.centroidHz);
            overThreshold.push_back (frame.overDb);
            // The detector's own excess at full amount: its margin is then the -2 dB offset.
            excess.push_back (std::max (0.0f, frame.bandLevelDb - frame.voicePeakDb + 2.0f));
        }
        // The three lists grow together, so this one count also guarantees that percentile gets no
        // empty list below.
        if (frequencies.size() < minFrames)
            return std::nullopt;

        LearnResult result;
        // With a 10th percentile of 5000 Hz and a 90th of 9000 Hz the band becomes 3550 to 12690
        // Hz. The upper edge is raised to at least 1.4 times the lower, but the 20000 Hz cap comes
        // last: a lower edge of 16000 asks for 22400 and gets 20000.
        const auto lo = 0.71f * percentile (frequencies, 0.1f);
        result.bandLo = lo < 1000.0f ? 1000.0f : std::min (lo, 16000.0f);
        result.bandHi = std::min (20000.0f, std::max (1.41f * percentile (frequencies, 0.9f), 1.4f * result.bandLo));
        result.refCalDb = percentile (overThreshold, 0.5f) - 6.0f;

        // About 3 dB of the median excess taken off at the suggested amount.
        const auto x = percentile (excess, 0.5f);
        // A tiny or NaN excess takes the default of 100, which also keeps the division away from
        // zero. Otherwise 6 dB gives 50, 1 dB is limited to 150 and 12 dB to 30.
        if (!(x > 0.5f))
            result.amount = 100.0f;
        else
            result.amount = juce::jlimit (30.0f, 150.0f, 300.0f / x);
        return result;
    }

    std::optional<LearnInput> readCapture (const CaptureRing& ring)
    {
        CaptureRing::Snapshot snapshot;
        if (!ring.read (snapshot) || !(snapshot.sampleRate > minSampleRate))
            return std::nullopt;
        // Compared as doubles: two seconds of an absurd rate do not fit the counter's type.
        if ((double)snapshot.publishedSinceBase < std::floor (2.0 * snapshot.sampleRate))
            return std::nullopt;

        LearnInput input;
        input.sampleRate = snapshot.sampleRate;
        input.samples.assign ((size_t)CaptureRing::size, 0.0f);
        // Aligned to the end, so the zeros from the assignment above stay in front. The snapshot
        // must not hold more samples than the ring size.
        std::copy (snapshot.samples.begin(), snapshot.samples.end(),
                   input.samples.end() - (std::ptrdiff_t)snapshot.samples.size());
        return input;
    }

    std::optional<LearnResult> analyse (const LearnInput& input)
    {
        auto chain = std::make_unique<engine::DetectorChain>();
        chain->prepare (input.sampleRate, true);

        engine::DetectorSettings settings;
        settings.bandLoHz = 2000.0f;
        settings.bandHiHz = 14000.0f;
        settings.absoluteThreshold = false;
        settings.thresholdOffsetDb = 0.0f;
        settings.absThresholdDb = -30.0f;
        settings.refCalDb = 0.0f;
        settings.amount = 100.0f;
        settings.rangeDb = 6.0f;
        // fromFrames adds the same 2 dB by hand, so the two values have to change together.
        settings.marginOffsetDb = -2.0f;
        settings.sensitivity = 50.0f;
        chain->setSettings (settings);

        const auto total = (int)input.samples.size();
        // The last block may be shorter: 2500 samples run as 1024, 1024 and 452.
        for (int start = 0; start < total; start += blockSize)
            chain->processBlock (input.samples.data() + start, std::min (blockSize, total - start));

        return fromFrames (chain->captured);
    }
} // namespace learn

Learn::Learn (ActionContext actionContext, std::function<tamsic::family::KeyBay*()> bay)
    : context (std::move (actionContext)), utilityBay (std::move (bay))
{
}

bool Learn::run()
{
    // Ending a gesture can reach the host, which may close the editor, so the owner is watched
    // from before that call.
    const juce::Component::SafePointer<juce::Component> owner (&context.owner);
    if (!context.endControlGestures() || owner == nullptr)
        return false;

    auto& processor = context.processor;
    std::optional<LearnResult> result;
    if (const auto input = learn::readCapture (processor.captureRing))
        result = learn::analyse (*input);

    // The writes may close the editor; what they need is local by now.
    if (result.has_value())
    {
        setAsGesture (processor.parameters, "bandLo", result->bandLo);
        setAsGesture (processor.parameters, "bandHi", result->bandHi);
        setAsGesture (processor.parameters, "amount", result->amount);
        processor.refCalDb.store (result->refCalDb);
    }

    const auto succeeded = result.has_value();
    // The owner is tested first because utilityBay is a member, read only if the owner outlived
    // the writes.
    if (owner != nullptr && utilityBay)
        if (auto* bay = utilityBay())
            showOutcome (*bay, succeeded);
    return succeeded;
}

void Learn::showOutcome (tamsic::family::KeyBay& bay, bool succeeded)
{
    if (bay.caps.isEmpty())
        return;

    auto* key = bay.caps[0];
    const juce::String caption (succeeded ? "Learn" : "Learn?");
    if (key->getButtonText() != caption)
    {
        key->setButtonText (caption);
        key->repaint();
    }

    const auto tip = juce::String::fromUTF8 (succeeded ? readyTip : failedTip);
    key->setTooltip (tip);
    key->setDescription (tip);
    bay.repaint();
}

} // namespace wispel::ui
