/*
 * Draws the analyzer in layers and works out which parts of it need repainting between frames.
 * paint brings the cached grid image up to date, lets the backdrop call paintStill for the
 * slow-changing layers, then draws the spectra, the ride line, the flash, the handles and the
 * scales. takeLiveChanges rebuilds the moving shapes with the same helpers, livePaths, rideY and
 * flashArea, and compares them with the frame kept in shown. A moving shape added to paint must be
 * added there too, or its old pixels may stay on screen.
 */
#include "analyzer/AnalyzerGeometry.h"
#include "analyzer/ColumnCover.h"
#include "analyzer/EssAnalyzer.h"
#include "analyzer/Theme.h"
#include "toolkit/ApproximatelyEqual.h"
#include "toolkit/glass/BrandFont.h"
#include "toolkit/glass/GlassPalette.h"

#include <cmath>

namespace wispel::ui
{
namespace
{
    constexpr float removedFloorDb = -81.0f;
    constexpr float removedMarginDb = 0.75f;
    constexpr float rideOffsetDb = 38.0f; // the ride line sits this far below the detector's threshold
    constexpr double flashSeconds = 0.6;
    // How far a live layer can draw beyond its path's points: half the widest stroke, a mitre of
    // three times the thin stroke's width and a pixel of smoothing.
    constexpr float liveReach = 6.0f;

    struct HzTick
    {
        float hz;
        const char* text;
    };
    constexpr HzTick hzTicks[] = {{50.0f, "50"},   {100.0f, "100"},   {200.0f, "200"},
                                  {500.0f, "500"}, {1000.0f, "1k"},   {2000.0f, "2k"},
                                  {5000.0f, "5k"}, {10000.0f, "10k"}, {20000.0f, "20k"}};

    float physicalScale (juce::Graphics& g)
    {
        return std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    }

    juce::Colour withAlphaByte (juce::Colour c, float alpha)
    {
        return c.withAlpha ((juce::uint8)juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0f)));
    }

    const juce::PathStrokeType thinStroke (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    // Where the ride line's word is written, which reaches past a narrow band.
    juce::Rectangle<float> rideWordArea (float xLo, float yr, float s)
    {
        return {xLo + 6.0f, yr - 16.0f * s, 60.0f * s, 14.0f * s};
    }

    // The strip under the band that flashes for a new ess.
    juce::Rectangle<float> flashArea (const AnalyzerGeometry& geo, float xLo, float xHi)
    {
        return {xLo, geo.ph - 3.0f, xHi - xLo, 2.0f};
    }

    // The dB grid: eight lines, at 0, -12, ... -84 dB.
    constexpr int gridLines = 8;
    float gridY (const AnalyzerGeometry& geo, int line)
    {
        return geo.ph * (float)(2 * line + 1) / 16.0f;
    }

    juce::String edgeText (float hz)
    {
        return hz >= 1000.0f ? juce::String (hz / 1000.0f, 1) + "k" : juce::String ((int)hz);
    }
} // namespace

void EssAnalyzer::refreshGrid (float k)
{
    // The image depends on the component's size and the pixel scale, so it is rebuilt when one of
    // these changes and reused otherwise.
    if (gridImage.isValid() && getWidth() == gridImageWidth && getHeight() == gridImageHeight &&
        brenn5::approximatelyEqual (k, gridImageScale))
        return;

    const auto geo = AnalyzerGeometry::of (*this);
    // Sizes are in physical pixels, rounded up so that no partial row is lost, and at least 1 so
    // that an empty component still gets a valid image.
    gridImage = juce::Image (juce::Image::ARGB, std::max (1, (int)std::ceil ((float)getWidth() * k)),
                             std::max (1, (int)std::ceil ((float)getHeight() * k)), true, juce::NativeImageType());
    gridImageWidth = getWidth();
    gridImageHeight = getHeight();
    gridImageScale = k;

    juce::Graphics g (gridImage);
    g.addTransform (juce::AffineTransform::scale (k));
    for (int i = 0; i < gridLines; ++i)
    {
        const auto y = gridY (geo, i);
        g.setColour (i == 0 ? theme::gridZero : theme::gridLine);
        g.drawLine (0.0f, y, geo.pw, y, 1.0f);
    }
}

void EssAnalyzer::paintStill (juce::Graphics& g, float xLo, float xHi)
{
    const auto geo = AnalyzerGeometry::of (*this);
    const auto k = physicalScale (g);

    // The grid image is clear but for its lines: composited only over their rows, a pane
    // repainted at every size of a resizing window does not blend a million clear pixels.
    juce::RectangleList<int> gridRows;
    // Five rows are let through around each line: at y = 37.5 these are rows 35 to 39, while the
    // line itself covers 37 to 38.
    for (int i = 0; i < gridLines; ++i)
        gridRows.add (0, (int)std::floor (gridY (geo, i)) - 2, getWidth(), 5);
    {
        // The saved state brings the full clip back before the frequency lines are drawn;
        // otherwise they would show in the grid rows alone.
        const juce::Graphics::ScopedSaveState saved (g);
        if (g.reduceClipRegion (gridRows))
            g.drawImageTransformed (gridImage, juce::AffineTransform::scale (1.0f / k));
    }

    // Frequency lines give way near the band's edges so the handles read clearly.
    for (const auto hz : gridHz)
    {
        const auto x = geo.xOf (hz);
        const auto d = std::min (std::abs (x - xLo), std::abs (x - xHi));
        // The distance is in design pixels. Up to 18 from an edge a line keeps 0.35 of its alpha
        // and from 30 on all of it, with a smooth curve between, such as 0.675 at 24.
        const auto u = juce::jlimit (0.0f, 1.0f, (d / geo.s - 18.0f) / 12.0f);
        const auto fade = 0.35f + 0.65f * u * u * (3.0f - 2.0f * u);
        g.setColour (theme::gridLine.withAlpha (
            (juce::uint8)std::min (255, juce::roundToInt ((float)theme::gridLine.getAlpha() * fade))));
        g.drawLine (x, 0.0f, x, geo.ph, 1.0f);
    }

    g.setColour (theme::paneWash);
    g.fillRect (juce::Rectangle<float> (xLo, 0.0f, xHi - xLo, geo.ph));
}

EssAnalyzer::LivePaths EssAnalyzer::livePaths (const AnalyzerGeometry& geo) const
{
    const auto pointOf = [&geo] (const Levels& bins, int bin)
    { return juce::Point<float> (geo.binX (bin), geo.yOf (bins[(size_t)bin])); };

    LivePaths paths;
    const auto lineThrough = [&] (juce::Path& line, const Levels& bins)
    {
        line.startNewSubPath (pointOf (bins, 0));
        for (int bin = 1; bin < numBins; ++bin)
            line.lineTo (pointOf (bins, bin));
    };
    lineThrough (paths.inLine, inBins);
    lineThrough (paths.outLine, outBins);

    // What was taken off: each run of bins where the input stands clear of the output, closed back
    // along the output to where the two meet again.
    const auto above = [this] (int bin) { return inBins[(size_t)bin] > outBins[(size_t)bin] + removedMarginDb; };
    auto& removed = paths.removed;
    // Walks back along the output from the run's last bin and takes in the first bin that is not
    // above before it stops, so a run over bins 10 to 14 adds outputs 14 down to 9. The floor is
    // not tested here: if quieter bins before the run are above too, the walk goes on past the
    // run's first bin.
    const auto closeRun = [&] (int end)
    {
        for (int j = end - 1; j >= 0; --j)
        {
            removed.lineTo (pointOf (outBins, j));
            if (!above (j))
                break;
        }
        removed.closeSubPath();
    };
    bool inRun = false;
    for (int bin = 0; bin < numBins; ++bin)
    {
        if (inBins[(size_t)bin] > removedFloorDb && above (bin))
        {
            if (inRun)
                removed.lineTo (pointOf (inBins, bin));
            else
                removed.startNewSubPath (pointOf (inBins, bin));
            inRun = true;
        }
        else if (inRun)
        {
            closeRun (bin);
            inRun = false;
        }
    }
    // A run that reaches the last bin has no later bin to close it.
    if (inRun)
        closeRun (numBins);

    return paths;
}

std::optional<float> EssAnalyzer::rideY (const AnalyzerGeometry& geo) const
{
    // Written as a negated range so that NaN is refused too. A value of -20 is drawn at -58 dB,
    // provided that this lies more than 4 px inside the plot's top and bottom.
    if (!(rideShownDb > -84.0f && rideShownDb < 6.0f))
        return std::nullopt;
    const auto yr = geo.yOf (rideShownDb - rideOffsetDb);
    if (!(yr > 4.0f && yr < geo.ph - 4.0f))
        return std::nullopt;
    return yr;
}

bool EssAnalyzer::flashShown() const
{
    return frameTime - flashTime < flashSeconds;
}

// Compares the current shapes with those in shown and then replaces them, so the caller must
// repaint what it gets: a second call would no longer report it. An empty optional means the two
// frames can't be compared and everything needs painting; an empty list means nothing has changed.
std::optional<juce::RectangleList<int>> EssAnalyzer::takeLiveChanges()
{
    const auto geo = AnalyzerGeometry::of (*this);
    const auto paths = livePaths (geo);
    ColumnCover cover (numBins - 1, geo.pw);
    for (const auto* path : {&paths.inLine, &paths.removed, &paths.outLine})
        cover.addPath (*path);

    // The ride line (its two strokes span 3 px below it) with its word, and the flash.
    const auto xLo = geo.xOf (bandLoHz()), xHi = geo.xOf (bandHiHz());
    juce::Rectangle<float> ride, flash;
    if (const auto yr = rideY (geo))
        ride = juce::Rectangle<float> (xLo, *yr, xHi - xLo, 3.0f).getUnion (rideWordArea (xLo, *yr, geo.s));
    if (flashShown())
        flash = flashArea (geo, xLo, xHi);

    std::optional<juce::RectangleList<int>> changes;
    // A new scale or height moves the whole picture, so even a tiny difference calls for a full
    // repaint.
    if (shown.cover.has_value() && shown.cover->isLike (cover) && shown.s == geo.s && shown.ph == geo.ph)
    {
        changes.emplace();
        for (const auto& area : ColumnCover::changedAreas (*shown.cover, cover, liveReach))
            changes->add (area);
        const auto addArea = [&changes] (const juce::Rectangle<float>& area)
        {
            if (!area.isEmpty())
                changes->add (area.expanded (liveReach).getSmallestIntegerContainer());
        };
        if (ride != shown.ride)
        {
            addArea (ride);
            addArea (shown.ride);
        }
        // The flash fades in place, so its alpha changes while its area does not. It is therefore
        // added on each frame it shows, and once more from shown after it ends, to clear it.
        addArea (flash);
        addArea (shown.flash);
    }

    // Stored last because the comparison above reads the old frame. cover is moved from here and
    // must not be used afterwards.
    shown = {std::move (cover), ride, flash, geo.s, geo.ph};
    return changes;
}

void EssAnalyzer::repaintLive()
{
    const auto changes = takeLiveChanges();
    if (!changes.has_value())
    {
        repaint();
        return;
    }
    for (const auto& area : *changes)
        repaint (area);
}

void EssAnalyzer::paint (juce::Graphics& g)
{
    const auto geo = AnalyzerGeometry::of (*this);
    const auto k = physicalScale (g);
    const auto s = geo.s;
    const auto xLo = geo.xOf (bandLoHz()), xHi = geo.xOf (bandHiHz());

    // paintStill draws gridImage at 1 / k, so the image must match this scale before the backdrop
    // can ask for it.
    refreshGrid (k);
    backdrop.draw (*this, g, {xLo, xHi}, [this, xLo, xHi] (juce::Graphics& still) { paintStill (still, xLo, xHi); });

    const auto paths = livePaths (geo);

    // A copy is closed down to the plot's bottom corners for the fill. The open line is what gets
    // stroked, or an outline would run down the sides and along the bottom.
    auto inArea = paths.inLine;
    inArea.lineTo (geo.pw, geo.ph);
    inArea.lineTo (0.0f, geo.ph);
    inArea.closeSubPath();
    g.setColour (theme::inSpectrum.withAlpha ((juce::uint8)0x33));
    g.fillPath (inArea);
    g.setColour (theme::inSpectrum.withAlpha ((juce::uint8)0x8c));
    g.strokePath (paths.inLine, thinStroke);

    g.setColour (theme::removedFill.withAlpha ((juce::uint8)0x61));
    g.fillPath (paths.removed);
    g.setColour (theme::removedFill.withAlpha ((juce::uint8)0x99));
    g.strokePath (paths.removed,
                  juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // A wide, faint stroke under the thin one gives the output line a glow. It reaches 2.25 px to
    // each side of the path, which liveReach has to cover.
    g.setColour (theme::outSpectrum.withAlpha ((juce::uint8)0x29));
    g.strokePath (paths.outLine, juce::PathStrokeType (4.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    g.setColour (theme::outSpectrum);
    g.strokePath (paths.outLine, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    g.setColour (theme::paneHairline);
    g.drawLine (xLo, 0.0f, xLo, geo.ph, 1.0f);
    g.drawLine (xHi, 0.0f, xHi, geo.ph, 1.0f);

    if (const auto rideAt = rideY (geo))
    {
        const auto yr = *rideAt;
        g.setColour (theme::ridePaint.withAlpha ((juce::uint8)0x47));
        // Centred 1.5 px down, this 3 px stroke covers yr to yr + 3, the height that
        // takeLiveChanges marks for the line. Change one with the other.
        g.drawLine (xLo, yr + 1.5f, xHi, yr + 1.5f, 3.0f);
        g.setColour (theme::ridePaint);
        g.drawLine (xLo, yr, xHi, yr, 1.2f);
        g.setFont (brenn5::brandFont (11.0f * s, true).withExtraKerningFactor (0.12f));
        g.drawText ("RIDE", rideWordArea (xLo, yr, s), juce::Justification::centredLeft, true);
    }

    const auto sinceFlash = frameTime - flashTime;
    if (flashShown())
    {
        // Squaring makes the light fall fast at first: alpha is 0.55 at the start, 0.1375 halfway
        // at 0.3 s and 0 at the end.
        const auto left = 1.0 - sinceFlash / flashSeconds;
        g.setColour (withAlphaByte (theme::light, (float)(0.55 * left * left)));
        g.fillRect (flashArea (geo, xLo, xHi));
    }

    const auto bodyActive = dragZone == 2 || hoverZone == 2;
    const std::array<float, 2> edgeX{xLo, xHi};
    const std::array<float, 2> edgeHz{bandLoHz(), bandHiHz()};
    for (int edge = 0; edge < 2; ++edge)
    {
        const auto x = edgeX[(size_t)edge];
        const auto active = bodyActive || dragZone == edge || hoverZone == edge;
        g.setColour (active ? theme::light : theme::paneHairline);
        g.fillRoundedRectangle (x - 2.0f, 4.0f, 4.0f, 16.0f, 2.0f);

        // The readout sits at nearly the same height as the entry fields, so it is left out while
        // they are shown.
        if (active && !fieldsShown)
        {
            g.setColour (brenn5::glass::textHi);
            g.setFont (brenn5::brandFont (11.0f * s, true));
            g.drawText (edgeText (edgeHz[(size_t)edge]),
                        juce::Rectangle<float> (x - 30.0f * s, 22.0f, 60.0f * s, 15.0f * s),
                        juce::Justification::centred, true);
        }
    }

    paintScales (g);
}

void EssAnalyzer::paintScales (juce::Graphics& g)
{
    const auto geo = AnalyzerGeometry::of (*this);
    const auto s = geo.s;
    const auto width = (float)getWidth();

    g.setFont (brenn5::brandFont (11.0f * s, false));
    g.setColour (theme::legibleFaint);

    // A label is 32 design pixels wide, so starting 16 to the left centres it on its frequency.
    // The cap limits how far right the last ones can start.
    for (const auto& tick : hzTicks)
        g.drawText (tick.text,
                    juce::Rectangle<float> (std::min (width - geo.labelColumn(), geo.xOf (tick.hz) - 16.0f * s),
                                            geo.ph + 3.0f - s, 32.0f * s, 14.0f * s),
                    juce::Justification::centred, true);

    const std::pair<const char*, float> dbLabels[] = {{"-24", 5.0f}, {"-48", 9.0f}, {"-72", 13.0f}};
    for (const auto& [text, sixteenths] : dbLabels)
        g.drawText (
            text, juce::Rectangle<float> (geo.pw + 4.0f, geo.ph * sixteenths / 16.0f - 7.0f * s, 28.0f * s, 14.0f * s),
            juce::Justification::centredLeft, true);
}
} // namespace wispel::ui
