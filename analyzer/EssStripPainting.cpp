/*
 * Draws the scrolling strip and records the click areas that go with it. One Geo, built per paint
 * from the current size and displayTime, maps time and level to pixels for the whole pass, so the
 * drawing and the click areas agree. paintBand first rebuilds bandPts from the level ring and the
 * reduction history; the paths, the now dot and the label positions are derived from those points,
 * so bandLevelAt is meaningful only after that step. drawLayers then runs twice over the same
 * geometry, once straight to the target and once into an image that is faded towards the left
 * edge.
 */
#include "analyzer/EssStrip.h"
#include "analyzer/Theme.h"
#include "toolkit/glass/GlassPalette.h"

#include <cmath>

namespace wispel::ui
{
namespace
{
    // The width at which scale is 1. Because of the 0.5 floor in Geo::of, a strip narrower than
    // 528 stops shrinking its layout and shows less time instead.
    constexpr float designWidth = 1056.0f;
    constexpr float takenOffMinDb = 0.05f;   // a point draws as taken off above this
    constexpr float litMinDb = 1.0f;         // a run or label shows only from this peak up
    constexpr float bandInOffsetDb = 37.88f; // the detector's band level to the strip's scale
    constexpr int hitEventsMax = 64;

    const juce::Colour bandFillTop{0xff1c242a};
    const juce::Colour bandFillBottom{0x001c242a};
    const juce::Colour gridColour{0x0dffffff};
    const juce::Colour bandLineTop{0xffdce6ec};
    const juce::Colour bandLineBottom{0xff4a5258};
    const juce::Colour takenColour{0xff2fd8ff};
    const juce::Colour nowRing{0xff0b0d10};
    const juce::Colour legendWords{0xff7a828e};
    const juce::Colour readoutBright{0xffeef1f5};
    const juce::Colour readoutAged{0xffb4bbc6};
    // Stored with zero alpha; drawCutLabel puts in the real alpha for each label.
    const juce::Colour labelColour{0x00e6ebf0};

    const juce::PathStrokeType lineStroke (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    float roundAway (float v)
    {
        return std::round (v);
    }

    int roundInt (float v)
    {
        return (int)std::round (v);
    }
} // namespace

// At width 1056 the scale is 1, so the plot runs from x = 2 to x = 1022 at 120 pixels a second and
// shows 8.5 s. At 528 the scale is 0.5: the right margin stays 34 because it does not shrink below
// its design size, and levelBottom goes from 28.5 to 29, since halves round away from zero.
EssStrip::Geo EssStrip::Geo::of (float width, float height, double timeAtRight)
{
    Geo g;
    g.scale = std::max (0.5f, width / designWidth);
    const auto s = g.scale;
    g.width = width;
    g.height = height;
    g.plotRight = roundAway (width - 34.0f * std::max (s, 1.0f));
    g.plotLeft = roundAway (2.0f * s);
    g.fadeRight = roundAway (26.0f * s);
    g.levelTop = roundAway (12.0f * s);
    g.levelBottom = roundAway (57.0f * s);
    g.pixelsPerSecond = 120.0 * (double)s;
    g.timeAtRight = timeAtRight;
    return g;
}

float EssStrip::Geo::levelY (float db) const noexcept
{
    // f is 0 at -49 dB and 1 at -19 dB. Lower levels lie flat on levelBottom, so silence draws as
    // a line along the bottom.
    const auto f = (db + 49.0f) / 30.0f;
    const auto y = f <= 0.0f ? levelBottom : levelBottom - f * (levelBottom - levelTop);
    const auto a = levelTop - 4.0f * m();
    // Above a the curve bends with tanh, which starts with slope 1, so there is no kink at the
    // join. At scale 1, a is 8 and y cannot go above 6: -10 dB would land at -1.5 on the straight
    // scale but comes out at about 6.
    return y < a ? a - 2.0f * m() * std::tanh ((a - y) / (2.0f * m())) : y;
}

// Weighted mean over nine slots centred on the given one, returned with the weight that was
// present; a weight of 0 means there was nothing to average. Missing slots are left out instead of
// counted as silence, so the level does not sag at the newest edge: there only the weights 1 to 5
// remain, and the sum is divided by 15 instead of 25.
std::pair<float, float> EssStrip::smoothedBandIn (juce::int64 slot) const
{
    constexpr float weights[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f};
    float sum = 0.0f, total = 0.0f;

    for (int i = 0; i < 9; ++i)
    {
        const auto s = slot - 4 + i;
        // The ring holds the last 8192 slots, about 34 s; an older index would wrap onto newer
        // data. While bandInNewest is -1 every slot is rejected here, so bandIn is not indexed
        // before it has content.
        if (s < 0 || s > bandInNewest || s < bandInNewest - (bandInSlots - 1))
            continue;
        const auto v = bandIn[(size_t)(s % bandInSlots)];
        if (v > floorDb + 1.0f)
        {
            sum += weights[i] * v;
            total += weights[i];
        }
    }
    return total > 0.0f ? std::pair{sum / total, total} : std::pair{floorDb, 0.0f};
}

float EssStrip::bandLevelAt (double t) const
{
    if (bandPts.empty())
        return floorDb;
    if (t <= bandPts.front().atTime)
        return bandPts.front().levelDb;
    if (t >= bandPts.back().atTime)
        return bandPts.back().levelDb;

    // The two returns above put t strictly between the first and last point, so after is neither
    // begin nor end and the element before it exists. The search relies on bandPts being in
    // ascending time, which is how paintBand fills it.
    const auto after = std::lower_bound (bandPts.begin(), bandPts.end(), t,
                                         [] (const BandPt& p, double time) { return p.atTime < time; });
    const auto& p1 = *after;
    const auto& p0 = *(after - 1);
    const auto a = (float)((t - p0.atTime) / std::max (p1.atTime - p0.atTime, 1e-9));
    return p0.levelDb + a * (p1.levelDb - p0.levelDb);
}

void EssStrip::paint (juce::Graphics& g)
{
    const auto k = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto geo = Geo::of ((float)getWidth(), (float)getHeight(), displayTime);

    backdrop.draw (*this, g, {}, [this, &geo] (juce::Graphics& still) { paintStill (still, geo); });
    paintBand (g, geo, k);
    collectHitRects (geo);
}

// Walks the event ring backwards from the newest event, which gives hitRects its newest-first
// order. With seenHead at 0 the count is 0, so the unsigned index below does not wrap.
void EssStrip::collectHitRects (const Geo& geo)
{
    hitRects.clear();
    const auto count = std::min (seenHead, (juce::uint64)hitEventsMax);

    for (juce::uint64 i = 0; i < count; ++i)
    {
        engine::PublishedEvent event;
        if (!processor.engine.telemetry.read (seenEpoch, seenHead - 1 - i, event))
            continue;

        const auto xEnd = geo.x (event.event.end), xStart = geo.x (event.event.start);
        // Going back in time moves left, so the first event that ends left of the plot finishes
        // the walk.
        if (geo.plotLeft > xEnd)
            break;

        // Short events get a minimum width around their own centre, then 3 pixels more on both
        // sides. At scale 1 an ess of 0.02 s is 2.4 pixels wide; it is widened to 6 and ends up
        // with a 12 pixel target.
        const auto w = std::max (xEnd - xStart, 6.0f * geo.scale);
        hitRects.push_back ({{(xStart + xEnd - w) / 2.0f - 3.0f, 0.0f, w + 6.0f, geo.height}, event});
    }
}

// Draws only what depends on the strip's size and fonts, not on timeAtRight, so the result stays
// valid while the band scrolls. Anything that moves with time belongs in paintBand.
void EssStrip::paintStill (juce::Graphics& g, const Geo& geo) const
{
    const auto m = geo.m();
    g.setColour (brenn5::glass::lineSoft);
    g.drawLine (0.0f, 0.5f, geo.width, 0.5f, 1.0f);

    const auto f = font (11.0f * m, false);
    const auto minus = juce::String::fromUTF8 ("−");
    const auto tw = textWidth (f, minus + "20");
    // Starts the numbers to the right of the now dot: the first term is the radius of its ring as
    // drawn in paintBand, the second the gap.
    const auto x0 = geo.plotRight + 3.5f * std::max (0.85f * geo.scale, 1.0f) + 8.0f * m;

    g.setFont (f);
    g.setColour (theme::legibleFaint);
    for (const auto level : {20, 30, 40})
        g.drawText (minus + juce::String (level),
                    juce::Rectangle<int> (roundInt (x0), roundInt (geo.levelY (-(float)level) - 7.0f * m),
                                          roundInt (std::max (tw, geo.width - 1.0f - x0) + 1.0f), roundInt (14.0f * m)),
                    juce::Justification::centredLeft, false);
}

void EssStrip::paintBand (juce::Graphics& g, const Geo& geo, float k)
{
    const auto s = geo.scale;
    const auto m = geo.m();
    // Slots merged into one point. At scale 1 and k = 1, 240 slots a second over 120 pixels gives
    // 2; at k = 2 it gives 1. On larger or denser displays the quotient drops below 1 and is held
    // at 1, so points then lie more than a pixel apart.
    const auto n = std::max (1, (int)std::floor ((double)slotsPerSecond / ((double)k * geo.pixelsPerSecond)));
    const auto tEnd = geo.timeAtRight;
    const auto tStart = geo.t (geo.plotLeft - 2.0f);

    // 1. Band points, about one per physical pixel.
    bandPts.clear();
    // Takes the highest smoothed level in the group, so a short peak survives the merging. Groups
    // start at multiples of n counted from time zero, not from the plot's edge, so the same slots
    // stay together from frame to frame and peaks do not flicker while scrolling.
    const auto groupLevel = [this, n] (juce::int64 group)
    {
        auto level = floorDb;
        for (juce::int64 slot = (juce::int64)n * group; slot < (juce::int64)n * (group + 1); ++slot)
            level = std::max (level, smoothedBandIn (slot).first);
        return level;
    };
    // A group without signal repeats the level of the point before it, which bridges gaps in the
    // ring. With no point before it, the floor value passes through and lands on levelBottom.
    const auto shownLevel = [this] (float level)
    { return level <= floorDb + 1.0f && !bandPts.empty() ? bandPts.back().levelDb : level - bandInOffsetDb; };

    // floor, unlike a cast, also rounds down for negative times, which occur while the play clock
    // is younger than the time the plot spans. The negative slots are then skipped in
    // smoothedBandIn.
    const auto firstGroup = (juce::int64)std::floor (tStart * slotsPerSecond / n);
    const auto endGroup = (juce::int64)std::floor (tEnd * slotsPerSecond / n);
    for (auto j = firstGroup; j < endGroup; ++j)
    {
        const auto tc = ((double)n * (double)j + (double)n / 2.0) / slotsPerSecond;
        if (tc >= tEnd)
            break;
        bandPts.push_back ({geo.x (tc), shownLevel (groupLevel (j)), grAt (tc), tc});
    }
    // A last point exactly at the right edge, taken from the group still filling up, keeps the
    // line attached to the now dot between whole groups.
    bandPts.push_back ({geo.plotRight, shownLevel (groupLevel (endGroup)), grAt (tEnd), tEnd});

    if (bandPts.size() < 2)
        return;

    // 2. The band line, and the part of it that lies in the fade zone.
    const auto count = bandPts.size();
    // The fade line runs on to the first point at least 8 m past fadeRight, so its rounded end
    // falls outside the image and the two zones meet without a visible cap.
    size_t fadeEnd = count - 1;
    for (size_t i = 0; i < count; ++i)
        if (bandPts[i].posX >= geo.fadeRight + 8.0f * m)
        {
            fadeEnd = i;
            break;
        }

    bandLine.clear();
    fadeLine.clear();
    for (size_t i = 0; i < count; ++i)
    {
        const juce::Point<float> p (bandPts[i].posX, geo.levelY (bandPts[i].levelDb));
        if (i == 0)
        {
            bandLine.startNewSubPath (p);
            fadeLine.startNewSubPath (p);
        }
        else
        {
            bandLine.lineTo (p);
            if (i <= fadeEnd)
                fadeLine.lineTo (p);
        }
    }
    const auto closeDown = [&geo] (juce::Path& fill, const juce::Path& line, float lastX, float firstX)
    {
        fill = line;
        fill.lineTo (lastX, geo.levelBottom);
        fill.lineTo (firstX, geo.levelBottom);
        fill.closeSubPath();
    };
    closeDown (bandFill, bandLine, bandPts.back().posX, bandPts.front().posX);
    closeDown (fadeFill, fadeLine, bandPts[fadeEnd].posX, bandPts.front().posX);
    const auto yNow = geo.levelY (bandPts.back().levelDb - bandPts.back().reductionDb);

    // 3. What was taken off: each run of points with reduction, outlined between the band level
    // and the level after reduction, through every history point inside it.
    for (auto* path : {&takenFill, &takenTop, &takenBottom, &fadeTakenFill, &fadeTakenTop, &fadeTakenBottom})
        path->clear();

    // historyCount counts all points ever written, so the index is taken modulo the ring size and
    // only the last 4096 can still be read.
    const auto kept = std::min (historyCount, (juce::int64)historySize);
    for (size_t a = 0; a < count;)
    {
        if (bandPts[a].reductionDb <= takenOffMinDb)
        {
            ++a;
            continue;
        }
        auto b = a;
        while (b < count && bandPts[b].reductionDb > takenOffMinDb)
            ++b;

        // One point on either side is added to the run, where the reduction is at most 0.05 dB.
        // The top and bottom edges nearly meet there, so the shape tapers instead of ending in a
        // vertical wall.
        const auto i0 = a > 0 ? a - 1 : 0;
        const auto i1 = std::min (b, count - 1);
        runTimes.clear();
        for (auto i = i0; i <= i1; ++i)
            runTimes.push_back (bandPts[i].atTime);
        for (auto i = historyCount - kept; i < historyCount; ++i)
        {
            const auto t = history[(size_t)(i % historySize)].time;
            if (t >= bandPts[i0].atTime && t < bandPts[i1].atTime)
                runTimes.push_back (t);
        }
        // The history times were appended behind the band times. Both outlines are walked in this
        // order, so without the sort the shape would cross itself.
        std::sort (runTimes.begin(), runTimes.end());

        float peak = 0.0f;
        for (const auto t : runTimes)
            peak = std::max (peak, grAt (t));

        // The whole run is judged by its peak: one that peaks at 0.8 dB is left out entirely,
        // while one that reaches 1 dB is drawn from its faint start to its faint end.
        if (peak >= litMinDb)
        {
            const auto xr = [&] (size_t i)
            {
                const auto t = runTimes[i];
                return i + 1 == runTimes.size() && t >= tEnd ? geo.plotRight : geo.x (t);
            };
            juce::Path fill, top, bottom;
            for (size_t i = 0; i < runTimes.size(); ++i)
            {
                const juce::Point<float> p (xr (i), geo.levelY (bandLevelAt (runTimes[i])));
                if (i == 0)
                {
                    fill.startNewSubPath (p);
                    top.startNewSubPath (p);
                }
                else
                {
                    fill.lineTo (p);
                    top.lineTo (p);
                }
            }
            // Back from right to left along the reduced level, so that fill closes into one
            // outline. The two edges are also kept as open paths, because stroking the closed one
            // would draw lines across its ends.
            for (auto i = runTimes.size(); i-- > 0;)
            {
                const auto t = runTimes[i];
                const juce::Point<float> p (xr (i), geo.levelY (bandLevelAt (t) - grAt (t)));
                fill.lineTo (p);
                if (i + 1 == runTimes.size())
                    bottom.startNewSubPath (p);
                else
                    bottom.lineTo (p);
            }
            fill.closeSubPath();

            takenFill.addPath (fill);
            takenTop.addPath (top);
            takenBottom.addPath (bottom);
            if (geo.x (runTimes.front()) < geo.fadeRight + 8.0f * m)
            {
                fadeTakenFill.addPath (fill);
                fadeTakenTop.addPath (top);
                fadeTakenBottom.addPath (bottom);
            }
        }
        a = b;
    }

    // 4. Legend measures.
    const auto c = 1.1f * m;
    const auto fa = font (11.0f * m, false), fb = font (10.0f * c, false), fc = font (10.5f * c, true),
               fd = font (10.0f * c, false);
    const auto x1 = 12.0f * s + 15.0f * m;
    const auto e1 = x1 + textWidth (fa, "Band in");
    const auto x2 = e1 + 16.0f * m;
    const auto e2 = x2 + 15.0f * m + textWidth (fa, "Taken off");
    const auto x3 = e2 + 28.0f * m;
    // The slot is measured with the text for 0 dB and the readout is later right-aligned to its
    // end, so "dB" stays in place while the number changes.
    const auto slotStart = x3 + textWidth (fb, "Reduction") + 6.0f * c;
    const auto slotEnd = slotStart + textWidth (fc, cutText (0.0f));
    const auto legendEnd = slotEnd + 3.0f * c + textWidth (fd, "dB");

    // 5. Where the band line climbs into the legend row it passes behind the legend's items.
    legendGuards.clear();
    for (const auto& p : bandPts)
    {
        if (p.posX > legendEnd + 2.0f * m + 1.0f)
            break;
        // 0.75 is half the stroke width. At scale 1 the test holds once the line rises above about
        // -18.8 dB. One such point under the legend is enough to guard all three items.
        if (geo.levelY (p.levelDb) - 0.75f < 11.0f * m)
        {
            const auto guardHeight = (int)std::ceil (11.0f * m);
            const auto guard = [guardHeight] (float from, float to) {
                return juce::Rectangle<int>::leftTopRightBottom ((int)std::floor (from), 0, (int)std::ceil (to),
                                                                 guardHeight);
            };
            legendGuards.push_back (guard (12.0f * s - 2.0f * m, e1 + 2.0f * m));
            legendGuards.push_back (guard (x2 - 2.0f * m, e2 + 2.0f * m));
            legendGuards.push_back (guard (x3 - 2.0f * m, legendEnd + 2.0f * m));
            break;
        }
    }

    // 6. The main zone.
    const auto yT = geo.levelTop - 6.0f * m - 2.0f;
    {
        // The clip has to be undone before the now dot and legend are drawn. Its top, yT, lies 2
        // pixels above the ceiling of levelY, which leaves room for the stroke.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (roundInt (geo.fadeRight), roundInt (yT), roundInt (geo.width - geo.fadeRight),
                            roundInt (geo.levelBottom + 2.0f - yT));
        drawLayers (g, geo, false);
    }

    // 7. The fade zone: drawn apart and faded in from the left edge.
    const auto fx0 = roundInt (geo.plotLeft * k), fx1 = roundInt (geo.fadeRight * k);
    const auto fy0 = (int)std::floor (yT * k), fy1 = (int)std::ceil ((geo.levelBottom + 2.0f) * k);
    if (fx1 - fx0 > 0 && fy1 - fy0 > 0)
    {
        const auto w = fx1 - fx0, h = fy1 - fy0;
        if (fadeImage.isValid() && fadeImage.getWidth() == w && fadeImage.getHeight() == h)
            fadeImage.clear (fadeImage.getBounds());
        else
            fadeImage = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());

        {
            juce::Graphics ig (fadeImage);
            // Scales to physical pixels first, then shifts by whole ones, so drawLayers can use
            // the same coordinates as on screen. The block ends the Graphics object before the
            // pixels are opened for writing.
            ig.addTransform (juce::AffineTransform::scale (k).translated ((float)-fx0, (float)-fy0));
            drawLayers (ig, geo, true);
        }

        {
            const juce::Image::BitmapData pixels (fadeImage, juce::Image::BitmapData::readWrite);
            for (int x = 0; x < w; ++x)
            {
                // The ramp is sampled at pixel centres: with 24 columns it runs from 5 to 251 out
                // of 256. ARGB images hold premultiplied colour, so the loop below scales the
                // colour bytes along with alpha; scaling alpha alone would leave the edge too
                // bright.
                const auto f = (unsigned)std::lround (((double)x + 0.5) * 256.0 / (double)w);
                for (int y = 0; y < h; ++y)
                {
                    auto* px = pixels.getPixelPointer (x, y);
                    for (int b = 0; b < pixels.pixelStride; ++b)
                        px[b] = (juce::uint8) ((unsigned)px[b] * f / 256u);
                }
            }
        }

        // Images are drawn with the context's current opacity, which earlier colours may have
        // lowered.
        g.setOpacity (1.0f);
        if (!g.getClipBounds().isEmpty())
            g.drawImageTransformed (
                fadeImage, juce::AffineTransform (1.0f / k, 0.0f, (float)fx0 / k, 0.0f, 1.0f / k, (float)fy0 / k));
    }

    // 8. The now dot.
    const auto r = std::max (0.85f * s, 1.0f);
    g.setColour (nowRing);
    g.fillEllipse (juce::Rectangle<float> (7.0f * r, 7.0f * r).withCentre ({geo.plotRight, yNow}));
    // The dot sits at the level after reduction and turns to the taken-off colour from 1 dB up,
    // the same limit that lights a run.
    g.setColour (bandPts.back().reductionDb >= litMinDb ? takenColour : bandLineTop);
    g.fillEllipse (juce::Rectangle<float> (5.0f * r, 5.0f * r).withCentre ({geo.plotRight, yNow}));

    // 9. The legend.
    const auto baseline = roundInt (10.0f * m);
    g.setColour (bandLineTop);
    g.fillRect (roundInt (12.0f * s), roundInt (6.0f * m), roundInt (10.0f * m), std::max (roundInt (1.5f * m), 1));
    g.setColour (legendWords);
    g.setFont (fa);
    g.drawSingleLineText ("Band in", roundInt (x1), baseline);

    g.setColour (takenColour);
    g.fillRect (roundInt (x2), roundInt (5.0f * m), roundInt (10.0f * m), roundInt (3.0f * m));
    g.setColour (legendWords);
    g.drawSingleLineText ("Taken off", roundInt (x2 + 15.0f * m), baseline);

    g.setFont (fb);
    g.drawSingleLineText ("Reduction", roundInt (x3), baseline);
    g.setFont (fc);
    g.setColour (readoutBright.interpolatedWith (readoutAged, labelAge).interpolatedWith (legendWords, labelScroll));
    g.drawSingleLineText (cutLabel, roundInt (slotEnd), baseline, juce::Justification::right);
    g.setFont (fd);
    g.setColour (legendWords);
    g.drawSingleLineText ("dB", roundInt (slotEnd + 3.0f * c), baseline);

    // 10. A label over each finished ess, handed below the legend where it would run into it.
    const auto labelFont = font (12.0f * m, false);
    g.setFont (labelFont);
    // Returns the smallest y, meaning the highest place the band reaches between two times. With
    // no point in the span it returns a huge value, which places no limit on the label.
    const auto lowestY = [this, &geo] (double from, double to)
    {
        auto y = 1.0e9f;
        for (const auto& p : bandPts)
            if (p.atTime >= from && p.atTime <= to)
                y = std::min (y, geo.levelY (p.levelDb));
        return y;
    };
    const auto edge = [&geo] (float xa)
    { return juce::jlimit (0.0f, 1.0f, (xa - geo.plotLeft) / std::max (geo.fadeRight - geo.plotLeft, 1.0f)); };

    auto lastRight = -1.0e9f;
    for (const auto& cut : cuts)
    {
        const auto v = std::max (cut.takenDb, cut.peakDb);
        if (cut.open || cut.endTime < tStart || cut.endTime > tEnd || v < litMinDb)
            continue;

        const auto text = cutText (v);
        const auto tw = textWidth (labelFont, text);
        const auto xL = std::min (geo.x (cut.peakTime) - tw / 2.0f, geo.plotRight - 6.0f * m - tw);
        // Skips a label that would touch the one before it. lastRight moves only when a label is
        // placed, so a skipped one blocks nobody.
        if (lastRight > xL - 3.0f * s)
            continue;

        const auto yMin = std::min (geo.levelY (bandLevelAt (cut.peakTime)),
                                    lowestY (geo.t (xL - 3.0f * s), geo.t (xL + tw + 3.0f * s)));
        const auto labelBaseline = std::max (yMin - 4.0f * m, 10.0f * m);
        const auto fadeIn = (float)juce::jlimit (0.0, 1.0, (tEnd - cut.endTime) / 0.1);

        // True when the baseline is at least 21 m down, clear of the legend row. At scale 1 that
        // takes a yMin of 25 or more, a band below about -27.7 dB under the label.
        if (labelBaseline - 8.0f * m >= 13.0f * m)
        {
            drawCutLabel (g, text, xL, labelBaseline, fadeIn * edge (xL - 3.0f * s));
            lastRight = xL + tw + 3.0f * s;
            continue;
        }

        const auto xA = geo.x (cut.endTime) + 4.0f * m;
        const auto yAlt = lowestY (geo.t (xA - 3.0f * s), geo.t (xA + tw + 3.0f * s));
        // Blends between two places according to the distance from the legend's end: 16 m or more
        // away the label stays above its peak, at 8 m both are drawn at half strength, and at 0
        // only the lower one is left. The lower one also needs free space above the band, or it is
        // omitted.
        const auto handOver = juce::jlimit (0.0f, 1.0f, (xL - 3.0f * s - legendEnd) / (16.0f * m));
        drawCutLabel (g, text, xL, labelBaseline, fadeIn * edge (xL - 3.0f * s) * handOver);
        // Reserves room for both places, even if one of them is faded out.
        lastRight = std::max (xA + tw + 3.0f * s, xL + tw + 3.0f * s);
        const auto below = std::round (23.0f * m);
        if (yAlt >= below + 2.0f * m)
            drawCutLabel (g, text, xA, below, fadeIn * edge (xA - 3.0f * s) * (1.0f - handOver));
    }
}

void EssStrip::drawLayers (juce::Graphics& g, const Geo& geo, bool fadeZone)
{
    const auto m = geo.m();
    const auto& fill = fadeZone ? fadeFill : bandFill;
    const auto& line = fadeZone ? fadeLine : bandLine;

    g.setGradientFill (
        juce::ColourGradient (bandFillTop, 0.0f, geo.levelY (-38.0f), bandFillBottom, 0.0f, geo.levelBottom, false));
    g.fillPath (fill);

    g.setColour (gridColour);
    for (const auto level : {-20.0f, -30.0f, -40.0f})
        g.fillRect (
            juce::Rectangle<float> (geo.plotLeft, std::round (geo.levelY (level)), geo.plotRight - geo.plotLeft, 1.0f));

    // The guards are applied after the fill and grid, so those still show behind the legend; only
    // the band line and the taken-off shapes are cut away.
    const juce::Graphics::ScopedSaveState saved (g);
    for (const auto& guard : legendGuards)
        g.excludeClipRegion (guard);
    if (g.getClipBounds().isEmpty())
        return;

    g.setGradientFill (juce::ColourGradient (bandLineTop, 0.0f, geo.levelBottom - 3.0f * m, bandLineBottom, 0.0f,
                                             geo.levelBottom, false));
    g.strokePath (line, lineStroke);

    // Drawn after the band line so that it covers the line where something was taken off.
    const auto& taken = fadeZone ? fadeTakenFill : takenFill;
    if (!taken.isEmpty())
    {
        g.setColour (takenColour);
        g.fillPath (taken);
        g.strokePath (fadeZone ? fadeTakenTop : takenTop, lineStroke);
        g.strokePath (fadeZone ? fadeTakenBottom : takenBottom, lineStroke);
    }
}

void EssStrip::drawCutLabel (juce::Graphics& g, const juce::String& text, float x, float baselineY, float alpha) const
{
    if (alpha <= 0.01f)
        return;
    g.setColour (labelColour.withAlpha ((juce::uint8)std::min (255, roundInt (alpha * 255.0f))));
    g.drawSingleLineText (text, roundInt (x), roundInt (baselineY));
}
} // namespace wispel::ui
