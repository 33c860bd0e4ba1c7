/*
 * Keeps a history of reduction values and reads it back at a given time. The history is a ring
 * indexed by a running count: grAt finds the points around a time, passes each through scaled,
 * which corrects it by the matching entry in cuts, and interpolates. Clicks are matched against
 * hitRects and handed on through onClick. History and cuts must both stay in time order for the
 * searches to work.
 */
#include "analyzer/EssStrip.h"

#include "analyzer/BandValueEntry.h"
#include "toolkit/glass/BrandFont.h"

#include <cmath>

namespace wispel::ui
{
EssStrip::EssStrip (WispelAudioProcessor& p) : processor (p), bandIn ((size_t)bandInSlots, floorDb)
{
    bandPts.reserve ((size_t)historySize);
    runTimes.reserve (512);
    setOpaque (false);
    setTitle ("Ess strip");
    setDescription ("The ess band going in over time; what Wispel took off each ess is lit");
    setTooltip (juce::String::fromUTF8 ("ESSES — the ess band going in; what Wispel took off each ess is lit. Click an "
                                        "ess to inspect its command and available linked spectrum model"));
}

void EssStrip::resetModel()
{
    // A count of zero is enough to empty the ring, since grAt goes by it. Measured text widths are
    // kept, as they depend on font and text alone.
    historyCount = 0;
    newestTime = displayTime = 0.0;
    stallTime = 1.0;
    lastFrameTime = -1.0;
    displayTimeSet = false;
    seenEpoch = seenHead = 0;
    cuts.clear();
    cutLabel = "0.0";
    labelAge = 1.0f;
    labelScroll = 0.0f;
    hopFill = 0;
    detectorRate = 0.0;
    fedSamples = 0;
    feedOffset = 0.0;
    feedOffsetSet = false;
    std::fill (bandIn.begin(), bandIn.end(), floorDb);
    bandInNewest = -1;
    hitRects.clear();
}

juce::String EssStrip::cutText (float db)
{
    return juce::String::fromUTF8 ("−") + juce::String (db, 1);
}

float EssStrip::scaled (const HistoryPoint& point) const
{
    const auto v = point.reduction;
    if (v <= cutThresholdDb)
        return v;

    // Searches from the newest cut; once one ended before the point, older ones did too. A reading
    // of 4 in a cut with peak 8 and taken 10 becomes 4 * 10 / 8 = 5.
    for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut)
    {
        if (cut->endTime < point.time)
            break;
        if (cut->startTime <= point.time)
        {
            if (cut->peakDb > cutThresholdDb && cut->takenDb > cut->peakDb + 0.01f)
                return v * cut->takenDb / cut->peakDb;
            return v;
        }
    }
    return v;
}

float EssStrip::grAt (double t) const
{
    const auto n = historyCount;
    if (n == 0)
        return 0.0f;

    const auto lo = std::max ((juce::int64)0, n - historySize);
    const auto point = [this] (juce::int64 i) -> const HistoryPoint& { return history[(size_t)(i % historySize)]; };

    // The first kept point at or after t.
    auto first = lo, last = n;
    while (first < last)
    {
        const auto mid = first + (last - first) / 2;
        if (point (mid).time < t)
            first = mid + 1;
        else
            last = mid;
    }

    if (first == n)
        return scaled (point (n - 1));
    if (first == lo)
        return scaled (point (lo));

    const auto& p0 = point (first - 1);
    const auto& p1 = point (first);
    // Between 2 at 1.0 s and 6 at 1.2 s, t = 1.05 gives a = 0.25 and a result of 3. The 1e-9
    // avoids a division by zero when two points share a time.
    const auto a = juce::jlimit (0.0, 1.0, (t - p0.time) / std::max (p1.time - p0.time, 1e-9));
    const auto v0 = scaled (p0), v1 = scaled (p1);
    return v0 + (float)a * (v1 - v0);
}

void EssStrip::mouseDown (const juce::MouseEvent& e)
{
    if (!isLeftClick (e.mods))
        return;

    for (const auto& hit : hitRects)
    {
        if (!hit.area.contains (e.position))
            continue;

        engine::PublishedEvent scratch;
        const auto available = processor.engine.telemetry.read (hit.event.epoch, hit.event.index, scratch);
        // The call goes through a copy, so the handler stays alive even if it replaces onClick
        // while running.
        if (const auto click = onClick)
            click (hit.event, available);
        return;
    }
}

juce::Font EssStrip::font (float height, bool bold) const
{
    return fontFor ? fontFor (height, bold) : brenn5::brandFont (height, bold);
}

float EssStrip::textWidth (const juce::Font& f, const juce::String& text) const
{
    for (const auto& entry : measured)
        if (entry.cachedText == text && entry.cachedFont == f)
            return entry.cachedWidth;

    // Emptying the cache at 64 entries bounds both its memory and the linear search above.
    if (measured.size() >= 64)
        measured.clear();

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (f, text, 0.0f, 0.0f);
    const auto width = glyphs.getBoundingBox (0, -1, true).getWidth();
    measured.push_back ({f, text, width});
    return width;
}
} // namespace wispel::ui
