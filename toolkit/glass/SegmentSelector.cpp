/*
 * Shows a parameter as a row or column of labelled segments and lets mouse, wheel and arrow keys
 * pick one. Each input works out a target index and passes it to choose, which writes the
 * parameter through the attachment. The attachment's callback then updates selected and repaints,
 * so changes made here and changes from the host take the same path. Painting and hit testing
 * share getTrack, which keeps the clickable area equal to the drawn one.
 */
#include "toolkit/glass/SegmentSelector.h"

#include "toolkit/glass/BrandFont.h"
#include "toolkit/glass/GlassPainters.h"
#include "toolkit/glass/GlassPalette.h"

namespace brenn5::glass
{
namespace
{
    constexpr int captionHeight = 15;
    constexpr int trackTop = 17;
} // namespace

SegmentSelector::SegmentSelector (juce::RangedAudioParameter& parameter, const juce::StringArray& segmentLabels,
                                  bool isVertical, juce::String captionText)
    : labels (segmentLabels), vertical (isVertical), caption (std::move (captionText)),
      attachment (
          parameter,
          [this] (float v)
          {
              // The parameter's unnormalised value is used directly as the segment index, so its
              // range has to count segments from 0. Rounding and clamping keep an unexpected value
              // on an existing segment.
              selected = juce::jlimit (0, lastIndex(), (int)std::round (v));
              repaint();
          },
          nullptr)
{
    setTitle (caption.isNotEmpty() ? caption : juce::String ("Selector"));
    if (const auto joined = labels.joinIntoString (", "); joined.isNotEmpty())
        setDescription (joined);
    setWantsKeyboardFocus (true);

    // The attachment reports changes only, so the starting value is read here. getValue is
    // normalised from 0 to 1 and has to be converted before it can serve as an index.
    selected = juce::jlimit (0, lastIndex(), (int)std::round (parameter.convertFrom0to1 (parameter.getValue())));
}

SegmentSelector::~SegmentSelector() = default;

juce::Rectangle<float> SegmentSelector::getTrack() const
{
    const auto bounds = getLocalBounds().toFloat();
    if (caption.isEmpty())
        return bounds;

    // The caption takes 15 units and a gap of 2 follows: a height of 40 leaves a track of 23. A
    // component lower than 17 gets an empty track, not a negative one.
    const auto top = (float)juce::jmin (getHeight(), trackTop);
    return bounds.withTrimmedTop (top);
}

juce::Rectangle<float> SegmentSelector::segmentBounds (int index) const
{
    const auto track = getTrack();
    // Counting at least one segment avoids dividing by zero when there are no labels.
    const auto n = (float)juce::jmax (1, labels.size());

    if (vertical)
    {
        const auto h = juce::jmax (0.0f, track.getHeight() / n);
        return {track.getX(), track.getY() + (float)index * h, track.getWidth(), h};
    }

    const auto w = juce::jmax (0.0f, track.getWidth() / n);
    return {track.getX() + (float)index * w, track.getY(), w, track.getHeight()};
}

int SegmentSelector::segmentAt (juce::Point<float> p) const
{
    const auto track = getTrack();
    // Returns -1 off the track, including the caption area. An empty track contains no point, so
    // the divisions below never see a zero size.
    if (!track.contains (p))
        return -1;

    const auto n = juce::jmax (1, labels.size());
    const auto t = vertical ? (p.y - track.getY()) / track.getHeight() : (p.x - track.getX()) / track.getWidth();
    // The fraction along the track picks the segment: with 3 segments on a track of 150, a point
    // 90 in gives 0.6 and 1.8, so index 1. The clamp catches rounding at the far edge.
    return juce::jlimit (0, n - 1, (int)((float)n * t));
}

// Sends the change as one complete gesture, so a host can record it as a single edit. It leaves
// selected alone, which follows through the attachment's callback.
void SegmentSelector::choose (int index)
{
    attachment.setValueAsCompleteGesture ((float)index);
}

void SegmentSelector::mouseMove (const juce::MouseEvent& e)
{
    const auto now = segmentAt (e.position);
    // Moves within one segment change nothing visible, so they cause no repaint.
    if (now != hovered)
    {
        hovered = now;
        repaint();
    }
}

void SegmentSelector::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    repaint();
}

void SegmentSelector::mouseDown (const juce::MouseEvent& e)
{
    if (const auto index = segmentAt (e.position); index >= 0)
        choose (index);
}

void SegmentSelector::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& details)
{
    // Each event goes to the stepper even if it yields no step, because small smooth movements add
    // up there.
    const auto steps = wheel.step (details, juce::Time::getCurrentTime());
    if (steps == 0)
        return;

    // A positive vertical delta moves to the earlier segment.
    const auto next = juce::jlimit (0, lastIndex(), selected - steps);
    // At either end the clamped target equals the current segment, and no empty gesture is sent.
    if (next != selected)
        choose (next);
}

bool SegmentSelector::keyPressed (const juce::KeyPress& key)
{
    // Combinations with a modifier are left unhandled, so shortcuts can reach other components.
    if (key.getModifiers().withoutMouseButtons().isAnyModifierKeyDown())
        return false;

    int direction = 0;
    if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::leftKey))
        direction = -1;
    else if (key.isKeyCode (juce::KeyPress::downKey) || key.isKeyCode (juce::KeyPress::rightKey))
        direction = 1;
    else
        return false;

    const auto next = juce::jlimit (0, lastIndex(), selected + direction);
    if (next != selected)
        choose (next);
    // Arrow keys count as handled even at the ends, so they do not pass on to a parent when the
    // selection cannot move.
    return true;
}

// A change of focus repaints nothing by itself, and the ring is the selector's own paint.
void SegmentSelector::focusGained (juce::Component::FocusChangeType)
{
    repaint();
}

void SegmentSelector::focusLost (juce::Component::FocusChangeType)
{
    repaint();
}

void SegmentSelector::paint (juce::Graphics& g)
{
    if (caption.isNotEmpty())
    {
        g.setColour (textDim);
        g.setFont (brandFont (9.5f, true).withExtraKerningFactor (0.12f));
        g.drawText (caption, getLocalBounds().withHeight (juce::jmin (getHeight(), captionHeight)),
                    juce::Justification::centred, true);
    }

    const auto track = getTrack();
    // A horizontal track has fully round ends; a vertical one uses a fixed corner, since half its
    // height could exceed its width.
    const auto radius = vertical ? 10.0f : track.getHeight() / 2.0f;

    g.setColour (chip);
    g.fillRoundedRectangle (track, radius);

    {
        // Clips the inner shadow and the lower light line to the rounded track, and lifts the clip
        // before the outline and focus ring.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path outline;
        outline.addRoundedRectangle (track, radius);
        g.reduceClipRegion (outline);

        const auto shadowH = 0.4f * track.getHeight();
        g.setGradientFill ({juce::Colours::black.withAlpha ((juce::uint8)0x47), track.getX(), track.getY(),
                            juce::Colours::transparentBlack, track.getX(), track.getY() + shadowH, false});
        g.fillRect (track.withHeight (shadowH));

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x0b));
        g.fillRect (clampedRect (track.getX() + 2.0f, track.getBottom() - 1.2f, track.getWidth() - 4.0f, 1.0f));
    }

    g.setColour (line.withAlpha ((juce::uint8)0xe6));
    g.drawRoundedRectangle (
        clampedRect (track.getX() + 0.5f, track.getY() + 0.5f, track.getWidth() - 1.0f, track.getHeight() - 1.0f),
        radius, 1.0f);

    if (hasKeyboardFocus (false))
    {
        g.setColour (baseColour.withAlpha ((juce::uint8)0xa6));
        g.drawRoundedRectangle (track.expanded (1.4f), radius + 1.4f, 1.2f);
    }

    // Inset by 2.5 so the track stays visible around the pill: a segment 23 high gives a pill of
    // 18 with a radius of 9.
    const auto pill = segmentBounds (selected).reduced (2.5f);
    drawWetPill (g, pill, baseColour, lightColour, pill.getHeight() * 0.5f, false);

    g.setFont (brandFont (10.5f, true).withExtraKerningFactor (0.08f));
    // Labels come after the pill so that the selected one stays readable on it. Selection is
    // tested before hover, so hovering the selected segment leaves its dark text unchanged.
    for (int i = 0; i < labels.size(); ++i)
    {
        g.setColour (i == selected ? textOnLight : (i == hovered ? textHi : textDim));
        g.drawText (labels[i], segmentBounds (i), juce::Justification::centred, true);
    }
}
} // namespace brenn5::glass
