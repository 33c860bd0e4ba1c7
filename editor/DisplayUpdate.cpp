/*
 * Turns each vertical blank into at most one frame, which updates the analyzer first and the strip
 * second. Draining the dry tap feeds the strip's own detector, so the band levels and the fed
 * sample count are current before the strip adds its point. The strip works in play time: a new
 * point extends the history and the cuts, published events are then matched to those cuts, the
 * displayed time moves on, and the label is chosen from the result. If neither the displayed time
 * nor the strip's data changed, its repaint is skipped.
 */
#include "editor/DisplayUpdate.h"

#include "toolkit/ApproximatelyEqual.h"
#include "toolkit/PacedAttachment.h"
#include "toolkit/ShownInWindow.h"

#include <cmath>

namespace wispel::ui
{
namespace
{
    constexpr float rideStepDb = 0.15f;
    constexpr float rideFollow = 0.35f;
    constexpr double flashSeconds = 0.6;
    constexpr double maxFrameStep = 0.1;
    constexpr double clockBackSeconds = 0.05;
    constexpr double matchSlack = 0.03;  // an event this close to a cut belongs to it
    constexpr double matchWindow = 16.0; // events older than this are not looked at
    constexpr std::uint64_t eventsScanned = 64;
    constexpr size_t cutsDropped = 32;
    constexpr double displayLag = 0.05;
    constexpr double stallLimit = 0.25;
    constexpr juce::int64 slotsHeld = 240; // a late hop within a second still raises its slot

    enum Setting
    {
        bandLo,
        bandHi,
        thresholdMode,
        thresholdOffset,
        absThreshold,
        amount,
        range,
        sensitivity
    };
    // Same order as Setting, whose values index this table and settingValues.
    constexpr const char* settingIds[] = {"bandLo",       "bandHi", "thresholdMode", "thresholdOffset",
                                          "absThreshold", "amount", "range",         "sensitivity"};
} // namespace

DisplayUpdate::DisplayUpdate (WispelAudioProcessor& p, juce::Component& e, EssAnalyzer& a, EssStrip& s, InspectCard& c,
                              Clock clockToUse)
    : processor (p), editor (e), analyzer (a), strip (s), card (c), clock (std::move (clockToUse))
{
    // Looked up once, so later reads are plain atomic loads. Each ID must exist in the state: an
    // unknown one gives a null pointer, which parameterValue would dereference.
    for (size_t i = 0; i < settingValues.size(); ++i)
        settingValues[i] = processor.parameters.getRawParameterValue (settingIds[i]);
}

double DisplayUpdate::clockSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

double DisplayUpdate::sampleRate() const
{
    const auto rate = processor.displaySampleRate.load (std::memory_order_relaxed);
    // A published rate of 1000 or less counts as unset; the fallback also keeps the divisions by
    // the rate away from zero.
    return rate > 1000.0 ? rate : 48000.0;
}

float DisplayUpdate::parameterValue (int index) const
{
    return settingValues[(size_t)index]->load (std::memory_order_relaxed);
}

bool DisplayUpdate::showing()
{
    if (!brenn5::ui::shownInWindow (editor))
        return false;

    const auto* peer = editor.getPeer();
    const auto now = clock();
    // A different peer is asked at once, as the remembered answer belonged to another window.
    if (peer != minimisedPeer || now - minimisedAsked >= minimisedCheckSeconds)
    {
        minimised = peer->isMinimised();
        minimisedPeer = peer;
        minimisedAsked = now;
    }
    return !minimised;
}

void DisplayUpdate::onVBlank()
{
    // A paint that did not follow its frame within the same blank is not that frame's.
    pacedFrameStart = -1.0;
    const auto now = clock();
    if (now < restUntil)
        return;

    onDisplayFrame (now);
    // onDisplayFrame stores the time it was given only when it really runs, so a difference here
    // means the frame was skipped and no paint should be timed.
    if (lastFrameRun != now)
        return;

    brenn5::ui::PacedAttachment::deliverPending();
    // Holds the time from before the frame's work, so the measured cost covers that work as well
    // as the paint.
    pacedFrameStart = now;
}

void DisplayUpdate::framePainted()
{
    if (pacedFrameStart < 0.0)
        return;

    const auto end = clock();
    // A frame begun at 10.000 whose paint ends at 10.040 cost 40 ms, so the next waits until
    // 10.080. A cost of 400 ms is followed by a rest of 250 ms.
    restUntil = end + std::min (end - pacedFrameStart, maxRestSeconds);
    // Cleared so that a further paint without a new frame sets no rest.
    pacedFrameStart = -1.0;
}

void DisplayUpdate::onDisplayFrame (double timestamp)
{
    if (lastFrameRun >= 0.0 && timestamp - lastFrameRun < frameInterval)
        return;
    if (!showing())
        return;
    lastFrameRun = timestamp;

    // The analyzer.
    const auto now = timestamp >= 0.0 ? timestamp : clock();
    analyzer.frameTime = now;

    // Only the input side passes the feed; the output is transformed for display alone.
    const auto changedIn = analyzer.drainAndTransform (processor.dryTap, analyzer.inHistory, analyzer.inFilled,
                                                       analyzer.inBins, &analyzer.feed);
    const auto changedOut = analyzer.drainAndTransform (processor.wetTap, analyzer.outHistory, analyzer.outFilled,
                                                        analyzer.outBins, nullptr);

    auto analyzerChanged = changedIn || changedOut;
    const auto rideGap = processor.meters.rideDb.load (std::memory_order_relaxed) - analyzer.rideShownDb;
    // Closes 35 % of the gap per frame and stops within 0.15 dB, so small movements cause no
    // repaint. A gap of 1 dB shrinks to 0.65, 0.42, 0.27, 0.18 and 0.12, then rests.
    if (std::abs (rideGap) > rideStepDb)
    {
        analyzer.rideShownDb += rideFollow * rideGap;
        analyzerChanged = true;
    }

    auto& telemetry = processor.engine.telemetry;
    engine::EventTelemetry::Header header;
    if (telemetry.readHeader (header) && (header.epoch != analyzer.seenEpoch || header.head != analyzer.seenHead))
    {
        analyzer.seenEpoch = header.epoch;
        analyzer.seenHead = header.head;
        // A head of zero means there is no event to flash, so the flash time is put far enough
        // back to count as over.
        analyzer.flashTime = header.head != 0 ? now : -10.0;
        analyzer.repaintLive();
    }
    else if (analyzerChanged || now - analyzer.flashTime < flashSeconds)
    {
        analyzer.repaintLive();
    }

    // The strip.
    const auto stripNow = timestamp >= 0.0 ? timestamp : clock();
    // Zero on the first frame and capped after a pause, so the strip does not leap by the whole
    // time the editor was hidden.
    const auto dt = strip.lastFrameTime < 0.0 ? 0.0 : juce::jlimit (0.0, maxFrameStep, stripNow - strip.lastFrameTime);
    strip.lastFrameTime = stripNow;

    const auto playTime = processor.meters.playSeconds.load (std::memory_order_relaxed);
    const auto reduction = processor.meters.gainReductionDb.load (std::memory_order_relaxed);
    engine::EventTelemetry::Header events;
    const auto eventsRead = telemetry.readHeader (events);

    bool stripChanged = false;
    // A play clock that went back (a new prepare, a transport jump) starts a new past.
    if (playTime < strip.newestTime - clockBackSeconds)
    {
        strip.resetModel();
        stripChanged = true;
    }

    // A play time slightly behind the newest point, within clockBackSeconds, neither resets the
    // past nor adds a point; the frame counts towards the stall.
    const auto appended = playTime > strip.newestTime + 0.000001;
    if (appended)
    {
        appendPoint (playTime, reduction);
        stripChanged = true;
    }

    // Comes after the new point, so an event can also match the cut which that point has just
    // opened or extended.
    if (eventsRead && (events.epoch != strip.seenEpoch || events.head != strip.seenHead))
    {
        matchEvents (events);
        stripChanged = true;
    }

    strip.stallTime = appended ? 0.0 : strip.stallTime + dt;

    const auto displayBefore = strip.displayTime;
    updateDisplayTime (dt);

    // The exact comparison works because updateDisplayTime lands on the newest point once stopped,
    // which ends the repaints.
    if (strip.displayTime == displayBefore && !stripChanged)
        return;

    updateCutLabel();
    strip.repaint();
}

void DisplayUpdate::appendPoint (double playTime, float reduction)
{
    const auto v = std::max (reduction, 0.0f);
    // A new cut starts at the previous point's time, since the reduction crossed the threshold
    // somewhere between the two points.
    const auto prev = strip.historyCount > 0
                          ? strip.history[(size_t)((strip.historyCount - 1) % EssStrip::historySize)].time
                          : playTime;

    // historyCount keeps counting past the ring's size; the remainder picks the place, and the
    // oldest point is overwritten once the ring is full.
    strip.history[(size_t)(strip.historyCount % EssStrip::historySize)] = {playTime, v};
    ++strip.historyCount;

    auto* last = strip.cuts.empty() ? nullptr : &strip.cuts.back();
    const auto lastOpen = last != nullptr && last->open;
    if (v > EssStrip::cutThresholdDb && lastOpen)
    {
        last->endTime = playTime;
        if (v > last->peakDb)
        {
            last->peakDb = v;
            last->peakTime = playTime;
            last->falling = false;
        }
        else if (v < last->peakDb - 0.05f)
        {
            // The 0.05 dB margin keeps ripple from counting as a fall: after a peak of 4.00, 3.97
            // changes nothing and 3.94 marks the cut as falling, until a higher peak clears it.
            last->falling = true;
        }
    }
    else if (v > EssStrip::cutThresholdDb)
    {
        // Dropping a batch from the front spares moving the whole vector for each new cut. The
        // erase invalidates last, which this branch does not use again.
        if (strip.cuts.size() >= (size_t)EssStrip::maxCuts)
            strip.cuts.erase (strip.cuts.begin(), strip.cuts.begin() + (std::ptrdiff_t)cutsDropped);
        // The taken depth starts at -1, below any real peak, so the measured peak is used until an
        // event matches.
        strip.cuts.push_back ({prev, playTime, playTime, v, -1.0f, true, false});
    }
    else if (lastOpen)
    {
        last->endTime = playTime;
        last->open = false;
        last->falling = true;
    }

    // The fed audio's clock follows its largest lead over the play clock; only a lag of more than
    // half a second pulls it back.
    if (strip.feedOffsetSet)
    {
        const auto lead = (double)strip.fedSamples / sampleRate() - playTime;
        // With an offset of 0.20 s, a lead of 0.25 raises it, 0.10 leaves it alone, and -0.35
        // pulls it back.
        if (lead > strip.feedOffset || lead < strip.feedOffset - 0.5)
            strip.feedOffset = lead;
    }

    // Refreshed with every point, so the strip's detector follows the controls while playback
    // moves on.
    engine::DetectorSettings settings;
    settings.bandLoHz = parameterValue (bandLo);
    settings.bandHiHz = parameterValue (bandHi);
    settings.absoluteThreshold = parameterValue (thresholdMode) > 0.5f;
    settings.thresholdOffsetDb = parameterValue (thresholdOffset);
    settings.absThresholdDb = parameterValue (absThreshold);
    settings.refCalDb = processor.refCalDb.load (std::memory_order_relaxed);
    settings.amount = parameterValue (amount);
    settings.rangeDb = parameterValue (range);
    settings.marginOffsetDb = -2.0f;
    settings.sensitivity = parameterValue (sensitivity);
    strip.detector.setSettings (settings);

    strip.newestTime = playTime;
}

void DisplayUpdate::matchEvents (const engine::EventTelemetry::Header& header)
{
    const auto count = std::min (header.head, eventsScanned);
    for (std::uint64_t i = 0; i < count; ++i)
    {
        engine::PublishedEvent published;
        // Reads from the newest backwards: a head of 100 gives events 99 down to 36. An event that
        // cannot be read is passed over without ending the search.
        if (!processor.engine.telemetry.read (header.epoch, header.head - 1 - i, published))
            continue;

        const auto& e = published.event;
        if (e.end < strip.newestTime - matchWindow)
            break;

        // Overlap with slack at both ends: for a cut from 5.00 to 5.10, an event starting at 5.12
        // counts and one at 5.14 does not. An event may match several cuts, and each cut keeps its
        // deepest.
        for (auto& cut : strip.cuts)
            if (e.start <= cut.endTime + matchSlack && e.end >= cut.startTime - matchSlack)
                cut.takenDb = std::max (cut.takenDb, e.peakReductionDb);
    }

    strip.seenEpoch = header.epoch;
    strip.seenHead = header.head;
}

void DisplayUpdate::updateDisplayTime (double dt)
{
    if (strip.historyCount < 1)
        return;

    const auto target = strip.newestTime - displayLag;
    // Gaps of over a second are jumped, as gliding across them would take too long.
    if (!strip.displayTimeSet || std::abs (target - strip.displayTime) > 1.0)
    {
        strip.displayTime = target;
        strip.displayTimeSet = true;
    }
    else if (strip.stallTime < stallLimit)
    {
        // Runs with the wall clock and closes the gap to the target at 5 per second.
        strip.displayTime = std::min (strip.displayTime + dt + (target - strip.displayTime) * std::min (5.0 * dt, 1.0),
                                      strip.newestTime);
    }
    else
    {
        // Stopped: glide until the newest point sits at the right edge.
        strip.displayTime += (strip.newestTime - strip.displayTime) * std::min (dt / displayLag, 1.0);
        // The glide covers only a fraction of the rest each time, so the last half millisecond is
        // snapped.
        if (strip.newestTime - strip.displayTime < 0.0005)
            strip.displayTime = strip.newestTime;
    }
}

void DisplayUpdate::updateCutLabel()
{
    const EssStrip::Cut* labelled = nullptr;
    double labelTime = 0.0;
    bool timeFixed = false;

    for (auto cut = strip.cuts.rbegin(); cut != strip.cuts.rend(); ++cut)
    {
        const auto m = std::max (cut->takenDb, cut->peakDb);
        if (m < 1.0f)
            continue;
        // The newest cut of at least 1 dB sets the age even if an older one supplies the number,
        // so the old number stays bright while a new cut is still building.
        if (!timeFixed)
        {
            labelTime = cut->open ? strip.displayTime : cut->endTime;
            timeFixed = true;
        }
        // A cut is labelled only once its peak has been passed and has come into view, so the
        // number does not run ahead of the picture.
        if (cut->falling && cut->peakTime <= strip.displayTime)
        {
            labelled = &*cut;
            break;
        }
    }

    if (labelled == nullptr)
    {
        strip.cutLabel = "0.0";
        strip.labelAge = 1.0f;
        strip.labelScroll = 0.0f;
        return;
    }

    strip.cutLabel = EssStrip::cutText (std::max (labelled->takenDb, labelled->peakDb));
    // Bright for 3 s, then dimmed over 0.4 s.
    const auto u = (float)juce::jlimit (0.0, 1.0, (strip.displayTime - labelTime - 3.0) / 0.4);
    // Smoothstep: 3.2 s after the label time u is 0.5, and so is the age. An open cut uses the
    // displayed time itself and stays at 0.
    strip.labelAge = u * u * (3.0f - 2.0f * u);

    const auto geo = EssStrip::Geo::of ((float)strip.getWidth(), (float)strip.getHeight(), strip.displayTime);
    const auto tLeft = geo.t (geo.plotLeft);
    // Goes from 0 to 1 during the first 0.1 s after the cut's end has passed the plot's left edge.
    strip.labelScroll = (float)juce::jlimit (0.0, 1.0, (tLeft - labelled->endTime) / 0.1);
}

void DisplayUpdate::feedAnalyzerAudio (const float* samples, int count)
{
    if (count <= 0)
        return;

    const auto rate = sampleRate();
    // A new rate needs a newly prepared detector, and the partly filled hop is dropped because its
    // samples belong to the old rate.
    if (!brenn5::approximatelyEqual ((float)strip.detectorRate, (float)rate))
    {
        strip.detector.prepare (rate, false);
        strip.detectorRate = rate;
        strip.hopFill = 0;
    }

    if (!strip.feedOffsetSet)
    {
        // Counts this chunk as already fed, matching appendPoint, which runs after fedSamples has
        // been raised.
        strip.feedOffset =
            (double)(strip.fedSamples + count) / rate - processor.meters.playSeconds.load (std::memory_order_relaxed);
        strip.feedOffsetSet = true;
    }

    for (int i = 0; i < count; ++i)
    {
        strip.hop[(size_t)strip.hopFill++] = samples[i];
        // A hop may span several chunks; what is left over stays in strip.hop for the next call.
        if (strip.hopFill < engine::DetectorChain::hopSize)
            continue;

        strip.hopFill = 0;
        strip.detector.processBlock (strip.hop.data(), engine::DetectorChain::hopSize);

        // Places the hop by its last sample, changed from fed time to play time: 12.50 s fed with
        // an offset of 0.20 falls at 12.30. fedSamples is raised only after the loop, so adding i
        // gives the absolute position.
        const auto slot = (juce::int64)std::floor (((double)(strip.fedSamples + i) / rate - strip.feedOffset) *
                                                   EssStrip::slotsPerSecond);
        // Hops from before play time zero are dropped; a negative slot would also index outside
        // the ring.
        if (slot >= 0)
            writeBandIn (slot, strip.detector.lastFrame.bandLevelDb);
    }

    strip.fedSamples += count;
}

void DisplayUpdate::writeBandIn (juce::int64 slot, float level)
{
    auto& band = strip.bandIn;
    const auto at = [&band] (juce::int64 s) -> float& { return band[(size_t)(s % EssStrip::bandInSlots)]; };
    const auto newest = strip.bandInNewest;

    // With the newest slot at 1000, slots 761 to 1000 are raised and never lowered, so several
    // hops in one slot keep their loudest level.
    if (newest >= 0 && (slot == newest || (newest - slot > 0 && newest - slot < slotsHeld)))
    {
        at (slot) = std::max (at (slot), level);
        return;
    }

    // A slot too far behind or ahead shares no usable past with the ring, so everything is cleared
    // to the floor first.
    if (newest < 0 || newest - slot >= slotsHeld || slot - newest > EssStrip::bandInSlots)
    {
        std::fill (band.begin(), band.end(), EssStrip::floorDb);
    }
    else
    {
        // Ahead of the newest: the level is held across the gap.
        const auto held = at (newest);
        // Without this, skipped slots would still show levels from the ring's previous turn.
        for (auto s = newest + 1; s < slot; ++s)
            at (s) = held;
    }

    at (slot) = std::max (level, EssStrip::floorDb);
    strip.bandInNewest = slot;
}

void DisplayUpdate::showEssInInspectCard (engine::PublishedEvent event, bool available)
{
    card.show (event, available);
}
} // namespace wispel::ui
