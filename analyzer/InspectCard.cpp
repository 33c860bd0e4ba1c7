/*
 * Fills and paints the card for one clicked event. show() copies the event and picks a fallback
 * note, and paint() draws the frame, the title and the figures from that copy. showsSpectra() then
 * decides between the note and paintSpectra(), which plots input and output levels over a
 * logarithmic frequency axis. The plotted bins come from BinRange, so the level scale and the
 * curves cover the same bins.
 */
#include "analyzer/InspectCard.h"

#include "analyzer/Theme.h"
#include "toolkit/PixelAlignedImage.h"
#include "toolkit/glass/BrandFont.h"
#include "toolkit/glass/GlassPalette.h"

#include <cmath>

namespace wispel::ui
{
namespace
{
    constexpr float lowestHz = 375.0f;
    constexpr float highestHz = 20000.0f;
    constexpr float scaleSpanDb = 56.0f;
    const juce::Colour bodyColour{0xf20d1116};
    const juce::Colour plotColour{0xff080a0d};

    bool isFinite (const std::array<float, engine::DetectorChain::numBins>& values)
    {
        // One NaN or infinity rejects the whole array, even in a bin outside the plotted range.
        return std::all_of (values.begin(), values.end(), [] (float v) { return std::isfinite (v); });
    }
} // namespace

InspectCard::InspectCard()
{
    // All bits set, the largest 64-bit number, until show() copies a clicked event.
    event.number = ~(std::uint64_t)0;
    brenn5::ui::PixelAlignedImage::attachTo (*this);
}

InspectCard::~InspectCard() = default;

InspectCard::Layout InspectCard::Layout::of (int w, int h)
{
    // A 240 x 140 card gets a title 14 high at y = 4, figures 24 high at y = 20 and a plot 68 high
    // at y = 60, which leaves 12 below. On a small card the rows shrink to zero instead of going
    // negative.
    return {{12, 4, std::max (w - 24, 0), std::max (std::min (h, 22) - 8, 0)},
            {12, 20, std::max (w - 24, 0), std::max (std::min (h, 44) - 20, 0)},
            {12, 60, std::max (w - 24, 0), std::max (h - 72, 0)}};
}

InspectCard::BinRange InspectCard::BinRange::of (float binHz)
{
    // The negated comparison also catches NaN, and the default range it returns is empty.
    if (!(binHz > 0.0f) || !std::isfinite (binHz))
        return {};
    // Rounds inwards so that both end bins lie within the limits. With bins 46.875 Hz wide, lo is
    // 8 (375 Hz) and hi is 426, or the last bin if that is lower. With 30000 Hz bins lo is 1 and
    // hi is 0, so nothing is plotted.
    return {(int)std::ceil (lowestHz / binHz), std::min ((int)(highestHz / binHz), engine::DetectorChain::numBins - 1)};
}

void InspectCard::show (const engine::PublishedEvent& clicked, bool available)
{
    // The assignment below replaces the whole event, so the card's own ring fields are saved and
    // put back.
    const auto epoch = event.epoch, index = event.index;
    event = clicked;
    event.epoch = epoch;
    event.index = index;

    // A note is chosen even when linked is true, because showsSpectra() can still refuse the
    // capture for a bad bin width or bad levels.
    linked = available && clicked.hasSpectra;
    if (!available)
        note = "This event has expired from the capture history";
    else if (clicked.spectrumKind == (int)engine::SpectrumKind::live)
        note = "Live spectrum was not measured";
    else if (clicked.spectrumKind == (int)engine::SpectrumKind::perChannelMask)
        note = "Unlinked channel spectra were not measured";
    else
        note = "Spectrum unavailable for this event";

    setVisible (true);
    toFront (false);
    repaint();
}

bool InspectCard::showsSpectra() const
{
    // A capture without a usable bin width or with levels that are not numbers cannot be plotted.
    return linked && event.binHz > 0.0f && std::isfinite (event.binHz) && isFinite (event.inputDb) &&
           isFinite (event.outputDb);
}

void InspectCard::mouseDown (const juce::MouseEvent&)
{
    // Runs a local copy, so the callback's captures stay alive even if it clears onClose or
    // deletes the card.
    if (const auto close = onClose)
        close();
}

void InspectCard::paint (juce::Graphics& g)
{
    const auto w = (float)getWidth(), h = (float)getHeight();
    const auto layout = Layout::of (getWidth(), getHeight());
    // Worked out once per paint: it scans both spectra, and the title must agree with the plot.
    const auto spectra = showsSpectra();

    g.setColour (bodyColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);
    g.setColour (brenn5::glass::lineSoft);
    // The half pixel inset keeps the one pixel outline inside the card's bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), 8.0f, 1.0f);

    g.setFont (brenn5::brandFont (9.5f, true).withExtraKerningFactor (0.18f));
    g.setColour (brenn5::glass::textDim);
    auto title = "ESS " + juce::String (event.event.start, 2) + " s";
    if (spectra)
        title += juce::String::fromUTF8 (" · LINKED MODEL");
    g.drawText (title, layout.title, juce::Justification::centredLeft, true);

    g.setFont (brenn5::brandFont (10.0f, false));
    g.setColour (brenn5::glass::textMid);
    g.drawText (juce::String (event.event.peakReductionDb, 1) + " dB commanded   " +
                    juce::String (juce::roundToInt (event.event.peakConfidence * 100.0f)) + "% conf   " +
                    juce::String (juce::roundToInt (event.event.centroidHz)) + " Hz",
                layout.figures, juce::Justification::centredLeft, true);

    const auto plot = layout.plot.toFloat();
    g.setColour (plotColour);
    g.fillRoundedRectangle (plot, 4.0f);

    if (!spectra)
    {
        g.setFont (brenn5::brandFont (10.0f, false));
        g.setColour (brenn5::glass::textFaint);
        g.drawText (note, layout.plot, juce::Justification::centred, true);
        return;
    }

    paintSpectra (g, plot);
}

void InspectCard::paintSpectra (juce::Graphics& g, juce::Rectangle<float> p) const
{
    const auto b = event.binHz;
    const auto range = BinRange::of (b);

    // The input alone sets the scale. A loudest bin of -20 dB gives a top of -16 and a bottom of
    // -72. Levels below -85, or an empty range, give a top of -81, so near silence is not
    // stretched to full height.
    auto loudest = -85.0f;
    bool any = false;
    for (int k = range.lo; k <= range.hi; ++k)
    {
        loudest = std::max (loudest, event.inputDb[(size_t)k]);
        any = true;
    }
    const auto top = any ? loudest + 4.0f : -81.0f;
    const auto bottom = top - scaleSpanDb;

    const auto xOf = [p] (float f)
    {
        // Equal frequency ratios take equal widths: 375 Hz sits at the left edge, 20 kHz at the
        // right, and 1 kHz at about a quarter of the width. Frequencies outside are pinned to the
        // edges.
        const auto t =
            f < lowestHz ? 0.0f : std::log (std::min (f, highestHz) / lowestHz) / std::log (highestHz / lowestHz);
        return p.getX() + p.getWidth() * t;
    };
    const auto yOf = [p, top, bottom] (float v) {
        // Clamps to the scale and keeps 2 pixels free above and below, so an output louder than
        // the top runs along the upper margin.
        return (p.getBottom() - 2.0f) -
               (p.getHeight() - 4.0f) * (juce::jlimit (bottom, top, v) - bottom) / (top - bottom);
    };

    const std::pair<float, const char*> guides[] = {{1000.0f, "1k"}, {5000.0f, "5k"}, {10000.0f, "10k"}};
    for (const auto& [hz, text] : guides)
    {
        const auto x = xOf (hz);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x0d));
        g.drawLine (x, p.getY() + 2.0f, x, p.getBottom() - 2.0f, 1.0f);
        g.setColour (brenn5::glass::textFaint);
        g.setFont (brenn5::brandFont (8.0f, true).withExtraKerningFactor (0.08f));
        g.drawText (text, juce::Rectangle<float> (x + 3.0f, p.getBottom() - 13.0f, 26.0f, 11.0f),
                    juce::Justification::centredLeft, true);
    }

    const auto frequency = event.event.centroidHz;
    // Outside the limits xOf() would pin the line to an edge and show a false frequency, so it is
    // left out.
    if (frequency > lowestHz && frequency < highestHz)
    {
        const auto x = xOf (frequency);
        g.setColour (theme::ridePaint.withAlpha ((juce::uint8)0x73));
        for (auto y = p.getY() + 4.0f; y < p.getBottom() - 4.0f; y += 7.0f)
            g.drawLine (x, y, x, y + 3.5f, 1.0f);
    }

    juce::Path removed, in, out;
    for (int k = range.lo; k <= range.hi; ++k)
    {
        const juce::Point<float> pi (xOf ((float)k * b), yOf (event.inputDb[(size_t)k]));
        const juce::Point<float> po (xOf ((float)k * b), yOf (event.outputDb[(size_t)k]));
        if (k == range.lo)
        {
            removed.startNewSubPath (pi);
            in.startNewSubPath (pi);
            out.startNewSubPath (po);
        }
        else
        {
            removed.lineTo (pi);
            in.lineTo (pi);
            out.lineTo (po);
        }
    }
    // Walks back along the lower of the two curves to close the removed area. Input -30 and output
    // -36 fill a 6 dB band, while an output above the input gives the band no height there.
    for (int k = range.hi; k >= range.lo; --k)
        removed.lineTo (xOf ((float)k * b), yOf (std::min (event.inputDb[(size_t)k], event.outputDb[(size_t)k])));
    removed.closeSubPath();

    g.setColour (theme::light.withAlpha ((juce::uint8)0x52));
    g.fillPath (removed);
    g.setColour (theme::inSpectrum.withAlpha ((juce::uint8)0x4c));
    g.strokePath (in, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour (theme::lightHigh);
    g.strokePath (out, juce::PathStrokeType (1.5f));
}
} // namespace wispel::ui
