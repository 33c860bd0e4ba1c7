/*
 * Turns mouse, wheel, key and typed input into new frequencies for the two edges of a band; edge 0
 * is the low one, edge 1 the high one. A gesture works out targets in Hz, setEdge or setPair holds
 * them to their limits, and the coalescers receive them. Hover, drag and key state share one zone
 * code: -1 for nothing, 0 and 1 for the edges, 2 for the body between them. Calls into coalescers
 * and fields may end with this component deleted, so a SafePointer is tested before members are
 * used again.
 */
#include "analyzer/AnalyzerGeometry.h"
#include "analyzer/BandValueEntry.h"
#include "analyzer/EssAnalyzer.h"
#include "toolkit/NumberParsing.h"

#include <cmath>
#include <limits>

namespace wispel::ui
{
namespace
{
    using Safe = juce::Component::SafePointer<EssAnalyzer>;

    constexpr double twoSemitones = 1.122462048309373; // 2^(2/12): the narrowest band
    constexpr float loStart = 1000.0f, loEnd = 16000.0f;
    constexpr float hiStart = 2000.0f, hiEnd = 20000.0f;
    constexpr float dragSpan = 833.333f; // a drag across the whole plot multiplies by 20000 / 24
    constexpr float fineDrag = 0.25f;
    constexpr int stepIdleMs = 400;
    constexpr float grabDistance = 6.0f; // design pixels either side of an edge

    double semitoneRatio (bool fine)
    {
        return std::pow (2.0, fine ? 1.0 / 120.0 : 1.0 / 12.0);
    }

    // Of Shift, Ctrl, Alt and Command, nothing but Shift.
    bool atMostShift (juce::ModifierKeys mods)
    {
        return !mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown();
    }
} // namespace

// The range one edge may take while the other stays put, with two semitones kept between them. A
// high edge at 4000 Hz lets the low one reach floor (3563.59) = 3563; a low edge at 8000 Hz starts
// the high one at ceil (8979.7) = 8980. Rounding goes away from the other edge so that the gap
// holds.
juce::Range<float> EssAnalyzer::edgeLimits (int edge) const
{
    if (edge == 0)
        return {loStart, (float)std::floor (std::min ((double)loEnd, (double)bandHiHz() / twoSemitones))};
    return {(float)std::ceil (std::max ((double)hiStart, (double)bandLoHz() * twoSemitones)), hiEnd};
}

void EssAnalyzer::setEdge (int edge, float hz)
{
    const auto limits = edgeLimits (edge);
    // jlimit needs an ordered range and a finite value; without both, the edge stays as it was.
    if (!std::isfinite (hz) || limits.getStart() > limits.getEnd())
        return;
    coalescers[(size_t)edge].state->stepTo (juce::jlimit (limits.getStart(), limits.getEnd(), hz));
}

void EssAnalyzer::setPair (float lo, float hi)
{
    if (!std::isfinite (lo) || !std::isfinite (hi))
        return;

    // Both edges are first held to their absolute ranges, then the high one is raised if the gap
    // is under two semitones. The gap is measured from loWhole, the value just sent, not from
    // bandLoHz(). Even loWhole = 16000 needs no more than 17960, so the result stays below hiEnd.
    const auto loWhole = juce::jlimit (loStart, loEnd, std::round (lo));
    const auto hiWhole = juce::jlimit (hiStart, hiEnd, std::round (hi));

    const Safe safe (this);
    coalescers[0].state->stepTo (loWhole);
    if (safe != nullptr)
        coalescers[1].state->stepTo (std::max (hiWhole, (float)std::ceil ((double)loWhole * twoSemitones)));
}

void EssAnalyzer::moveBody (double lo, double hi, double factor)
{
    if (lo * twoSemitones - 0.01 > hi)
        return;

    // One factor for both edges keeps their ratio, so the band stops as a whole when either edge
    // meets its limit. From 4000 and 10000 with a factor of 3, the caps are 4 and 2, which gives
    // 8000 and 20000.
    const auto lowest = std::max ((double)loStart / lo, (double)hiStart / hi);
    const auto f = factor < lowest ? lowest : std::min ({factor, (double)loEnd / lo, (double)hiEnd / hi});
    setPair ((float)(lo * f), (float)(hi * f));
}

void EssAnalyzer::anchorDrag (float x)
{
    dragAnchorX = dragVirtualX = dragLastX = x;
    anchorLo = bandLoHz();
    anchorHi = bandHiHz();
}

void EssAnalyzer::endWheelGesturesNow()
{
    // Besides the wheel this ends a drag, so a caller that wants one to start or go on must set
    // dragZone afterwards.
    dragZone = -1;
    wheel.remainder = 0.0f;

    const Safe safe (this);
    coalescers[0].endNow();
    if (safe == nullptr)
        return;
    coalescers[1].endNow();
    if (safe == nullptr)
        return;

    // Undoes the endless idle time that mouseDrag sets, so that later wheel and key steps close
    // after a pause again.
    for (auto& c : coalescers)
        c.state->idleMs = stepIdleMs;
}

void EssAnalyzer::closeDraft (int edge)
{
    if (auto& field = entries[(size_t)edge])
        field->cancelEdit();
}

// Returns false once this component is gone, and callers must then stop. Closing the gesture could
// delete the field as well, hence its own pointer.
bool EssAnalyzer::cancelDrafts()
{
    const Safe safe (this);
    for (int edge = 0; edge < 2; ++edge)
    {
        if (safe == nullptr)
            return false;
        if (auto* field = entries[(size_t)edge].get())
        {
            const juce::Component::SafePointer<BandValueEntry> fieldAlive (field);
            field->closeGestureAndRepaint();
            if (fieldAlive != nullptr)
                field->cancelEdit();
        }
    }
    return safe != nullptr;
}

void EssAnalyzer::endInteraction()
{
    const Safe safe (this);
    endWheelGesturesNow();
    if (safe != nullptr)
        cancelDrafts();
}

// An empty result means the text is refused: no number, or one outside the edge's absolute range.
// For the low edge "3.9 kHz" becomes 3900 Hz, and with the high edge at 4000 Hz it comes back as
// 3563.
std::optional<float> EssAnalyzer::parseEdge (int edge, const juce::String& text) const
{
    const auto trimmed = text.trim();
    const auto kilo = trimmed.endsWithIgnoreCase ("kHz");
    auto value = brenn5::ui::parseNumberWithSuffix (trimmed, kilo ? "kHz" : "Hz");
    if (!value.has_value())
        return std::nullopt;

    const auto hz = *value * (kilo ? 1000.0f : 1.0f);
    const auto absolute = edge == 0 ? juce::Range<float> (loStart, loEnd) : juce::Range<float> (hiStart, hiEnd);
    const auto limits = edgeLimits (edge);

    if (!std::isfinite (hz) || hz < absolute.getStart() || hz > absolute.getEnd() ||
        limits.getStart() > limits.getEnd())
        return std::nullopt;

    // Beyond the other edge is pulled back to two semitones from it rather than refused.
    return juce::jlimit (limits.getStart(), limits.getEnd(), hz);
}

void EssAnalyzer::layoutEntries()
{
    if (entries[0] == nullptr || entries[1] == nullptr)
        return;

    const auto geo = AnalyzerGeometry::of (*this);
    const auto s2 = juce::jlimit (1.0f, 1.35f, (float)getWidth() / 1100.0f);
    // Halves to even, as the design rounds these.
    const auto roundEven = [] (float v) { return (int)std::nearbyint (v); };
    const auto total = roundEven (202.0f * s2), fieldHeight = roundEven (42.0f * s2), gap = roundEven (6.0f * s2);

    const auto centre = (geo.xOf (bandLoHz()) + geo.xOf (bandHiHz())) / 2.0f;
    auto x0 = centre - (float)total / 2.0f;
    // The pair is centred on the band but kept 6 px inside the plot. If the plot is too narrow for
    // both margins, the left one wins.
    x0 = x0 < 6.0f ? 6.0f : std::min (x0, std::max (geo.pw - (float)total - 6.0f, 6.0f));

    const auto textScale = juce::jlimit (0.75f, 2.5f, s2);
    for (auto& field : entries)
        field->setTextScale (textScale);

    const auto w = (total - gap) / 2;
    const auto x = (int)x0;
    entries[0]->setBounds (x, 26, w, fieldHeight);
    entries[1]->setBounds (x + w + gap, 26, w, fieldHeight);
}

int EssAnalyzer::zoneAt (juce::Point<float> position) const
{
    const auto geo = AnalyzerGeometry::of (*this);
    if (position.y < 0.0f || position.y > geo.ph || position.x < 0.0f || position.x > geo.pw)
        return -1;

    const auto xLo = geo.xOf (bandLoHz()), xHi = geo.xOf (bandHiHz());
    const auto grab = grabDistance * geo.s;
    const auto toLo = std::abs (position.x - xLo), toHi = std::abs (position.x - xHi);

    // The edges are tested before the body so that a narrow band can still be resized. With edges
    // at 300 and 308 and a grab of 6, a pointer at 303 takes the low one; a tie goes to the low
    // one too.
    if (std::min (toLo, toHi) <= grab)
        return toLo <= toHi ? 0 : 1;
    if (position.x > xLo && position.x < xHi)
        return 2;
    return -1;
}

void EssAnalyzer::showFields (bool shown)
{
    fieldsShown = shown;
    for (auto& field : entries)
        if (field != nullptr)
            field->setVisible (shown);
}

void EssAnalyzer::resized()
{
    layoutEntries();
}

void EssAnalyzer::mouseMove (const juce::MouseEvent& e)
{
    const auto zone = zoneAt (e.position);
    if (zone == hoverZone)
        return;

    hoverZone = zone;
    setMouseCursor (zone == 2   ? juce::MouseCursor::DraggingHandCursor
                    : zone >= 0 ? juce::MouseCursor::LeftRightResizeCursor
                                : juce::MouseCursor::NormalCursor);
    repaint();
}

void EssAnalyzer::mouseExit (const juce::MouseEvent&)
{
    if (hoverZone == -1)
        return;
    hoverZone = -1;
    repaint();
}

void EssAnalyzer::mouseDown (const juce::MouseEvent& e)
{
    if (!isEnabled() || !isLeftClick (e.mods))
        return;

    const auto zone = zoneAt (e.position);
    const Safe safe (this);
    // This clears dragZone and cancels drafts, so it has to run before the new zone is stored. A
    // press outside the band then leaves keyZone at -1, which also disables Return and the arrows.
    endInteraction();
    if (safe == nullptr)
        return;

    keyZone = zone;
    showFields (zone != -1);
    layoutEntries();

    if (zone != -1)
    {
        grabKeyboardFocus();
        dragZone = zone;
        anchorDrag (e.position.x);
    }
    repaint();
}

void EssAnalyzer::mouseDrag (const juce::MouseEvent& e)
{
    if (dragZone == -1 || !isLeftClick (e.mods))
        return;

    const auto x = e.position.x;
    const auto dx = x - dragLastX;
    if (dx == 0.0f)
        return;

    // The distance since the last event is scaled, not the whole drag, so pressing or releasing
    // Shift midway causes no jump: 100 px plain and 100 px with Shift count as 125.
    dragVirtualX += dx * (e.mods.isShiftDown() ? fineDrag : 1.0f);
    dragLastX = x;
    // However slowly it moves, a drag stays one gesture until the button comes up.
    for (auto& c : coalescers)
        c.state->idleMs = std::numeric_limits<int>::max();

    const auto pw = AnalyzerGeometry::of (*this).pw;
    // Equal distances multiply by equal factors: a tenth of the plot's width gives 833.333^0.1,
    // about 1.96. The ratio is applied to the anchored edges, not the current ones, so clamping at
    // a limit does not build up from event to event.
    const auto ratio = pw > 0.0f ? std::pow ((double)dragSpan, (double)((dragVirtualX - dragAnchorX) / pw)) : 1.0;

    const Safe safe (this);
    if (dragZone == 0)
        setEdge (0, (float)(anchorLo * ratio));
    else if (dragZone == 1)
        setEdge (1, (float)(anchorHi * ratio));
    else
        moveBody (anchorLo, anchorHi, ratio);

    if (safe != nullptr)
        repaint();
}

void EssAnalyzer::mouseUp (const juce::MouseEvent&)
{
    endWheelGesturesNow();
}

void EssAnalyzer::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!isEnabled() || !isLeftClick (e.mods))
        return;

    const auto zone = zoneAt (e.position);
    if (zone == -1)
        return;

    const Safe safe (this);
    endInteraction();
    if (safe == nullptr)
        return;

    if (zone == 2)
        setPair (defaultLoHz, defaultHiHz);
    else
        setEdge (zone, zone == 0 ? defaultLoHz : defaultHiHz);
    if (safe == nullptr)
        return;

    // The reset is one complete gesture; a drag that follows continues from it.
    endWheelGesturesNow();
    if (safe == nullptr)
        return;
    dragZone = keyZone = zone;
    anchorDrag (e.position.x);
    repaint();
}

void EssAnalyzer::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    if (!isEnabled() || !atMostShift (e.mods) || e.mods.isAnyMouseButtonDown() || zoneAt (e.position) == -1)
    {
        juce::Component::mouseWheelMove (e, details);
        return;
    }

    const Safe safe (this);
    if (!cancelDrafts())
        return;

    const auto steps = wheel.step (details, e.eventTime);
    if (steps == 0)
    {
        for (auto& c : coalescers)
            c.touch();
        return;
    }

    if (!cancelDrafts())
        return;

    const auto b = semitoneRatio (e.mods.isShiftDown());
    const auto lo = std::max (1.0, (double)bandLoHz());
    const auto hi = std::max ((double)bandHiHz(), lo * twoSemitones);
    // The band is treated as a geometric centre and a half-width ratio, so both edges move by the
    // same factor. Edges of 4000 and 9000 give 6000 and 1.5, which is 7.02 semitones; one coarse
    // step up goes to 8 and yields 3780 and 9524.
    const auto centre = std::sqrt (lo * hi);
    auto halfWidth = std::sqrt (hi / lo);

    // Each step snaps the half-width to the next power of b, so steps land on a regular grid.
    for (int i = 0; i < std::abs (steps); ++i)
    {
        const auto exponent = std::log (halfWidth) / std::log (b);
        const auto whole = std::round (exponent);
        double next;
        // Within 0.001 the width counts as being on the grid and moves a full step. Without this,
        // an exponent of 7.0003 would shrink to 7 and the step would seem lost.
        if (std::abs (exponent - whole) <= 0.001)
            next = steps > 0 ? whole + 1.0 : whole - 1.0;
        else
            next = steps > 0 ? std::ceil (exponent) : std::floor (exponent);
        halfWidth = std::pow (b, next);
    }

    halfWidth = std::max (halfWidth, std::pow (2.0, 1.0 / 12.0));
    setPair ((float)(centre / halfWidth), (float)(centre * halfWidth));
    if (safe != nullptr)
        repaint();
}

bool EssAnalyzer::keyPressed (const juce::KeyPress& key)
{
    if (!atMostShift (key.getModifiers()))
        return false;

    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        const Safe safe (this);
        endInteraction();
        if (safe != nullptr)
        {
            showFields (false);
            repaint();
        }
        return true;
    }

    if (keyZone == -1)
        return false;

    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        // Escape hides the fields but keeps the selection for the arrows: the field to type into is
        // shown again first.
        showFields (true);
        layoutEntries();
        // The body has no field of its own, so Return there opens the low edge's.
        if (auto& field = entries[keyZone == 1 ? 1u : 0u])
            field->beginEdit();
        return true;
    }

    const auto right = key.isKeyCode (juce::KeyPress::rightKey);
    if (!right && !key.isKeyCode (juce::KeyPress::leftKey))
        return false;

    const Safe safe (this);
    if (!cancelDrafts())
        return true;

    const auto ratio = semitoneRatio (key.getModifiers().isShiftDown());
    const auto factor = right ? ratio : 1.0 / ratio;
    if (keyZone == 2)
        moveBody (bandLoHz(), bandHiHz(), factor);
    else
        setEdge (keyZone, (float)((keyZone == 0 ? bandLoHz() : bandHiHz()) * factor));

    if (safe != nullptr)
        repaint();
    return true;
}

void EssAnalyzer::focusLost (juce::Component::FocusChangeType)
{
    // Drafts are left open here, unlike in endInteraction, so a field is not cancelled just
    // because focus moved away from the analyzer.
    endWheelGesturesNow();
}
} // namespace wispel::ui
