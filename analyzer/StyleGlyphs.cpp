/*
 * Shows a style parameter as three clickable curves and sets it from clicks on them. The two
 * attachments feed the parameters' values into style and live, and a repaint then lets strokeFor
 * pick each curve's ink and width from that state. Clicks travel the other way, from a child
 * button through the owner's styleAttachment. place must run before the curves line up with their
 * buttons, because curve works in editor coordinates and subtracts the component's position.
 */
#include "analyzer/StyleGlyphs.h"

#include "analyzer/Theme.h"

#include <cmath>

namespace wispel::ui
{

namespace
{
    constexpr int glyphCount = 3;
    const char* const captions[glyphCount] = {"Smooth", "Split", "Surgical"};
} // namespace

StyleGlyphs::Glyph::Glyph (StyleGlyphs& o, int i, const juce::String& caption)
    : juce::Button ("Style " + caption), owner (o), index (i)
{
    setTooltip (juce::String::fromUTF8 ("STYLE \xe2\x80\x94 ") + caption +
                ". Smooth tilt, Split band or Surgical per-ess reduction; in Live mode Surgical runs as Split");
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setAccessible (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void StyleGlyphs::Glyph::clicked()
{
    owner.styleAttachment.setValueAsCompleteGesture (float (index));
}

void StyleGlyphs::Glyph::buttonStateChanged()
{
    // The button paints nothing itself; hover and press show in the curve its owner draws.
    owner.repaint();
}

StyleGlyphs::StyleGlyphs (juce::RangedAudioParameter& styleParameter, juce::RangedAudioParameter& latencyMode,
                          juce::UndoManager* undo)
    : styleAttachment (
          styleParameter,
          [this] (float v)
          {
              // Rounded, not truncated, so that a float a hair below 2 still selects glyph 2.
              style = int (std::nearbyint (v));
              repaint();
          },
          undo),
      latencyAttachment (
          latencyMode,
          [this] (float v)
          {
              live = v > 0.5f;
              repaint();
          },
          nullptr)
{
    // The gaps between the buttons let clicks through to what lies behind.
    setInterceptsMouseClicks (false, true);
    setAccessible (false);
    for (int k = 0; k < glyphCount; ++k)
        addAndMakeVisible (glyphs.add (new Glyph (*this, k, captions[k])));

    styleAttachment.sendInitialUpdate();
    latencyAttachment.sendInitialUpdate();
}

StyleGlyphs::~StyleGlyphs()
{
    glyphs.clear();
}

juce::Rectangle<float> StyleGlyphs::designArea (int k)
{
    // Glyph 1 spans x from 378 to 422, so its centre is at (400, 651), the same centre curve
    // computes for it.
    return {302.0f + 76.0f * float (k), 637.0f, 44.0f, 28.0f};
}

void StyleGlyphs::place (float editorScale)
{
    scale = editorScale;
    // The smallest whole-pixel rectangles that hold the scaled design ones.
    const auto held = [this] (int k) { return (designArea (k) * scale).getSmallestIntegerContainer(); };
    juce::Rectangle<int> all;
    for (int k = 0; k < glyphCount; ++k)
        all = all.getUnion (held (k));

    setBounds (all);
    // Child bounds are relative to the parent, so the union's origin comes off.
    for (int k = 0; k < glyphCount; ++k)
        glyphs[k]->setBounds (held (k) - all.getPosition());
    repaint();
}

StyleGlyphs::Stroke StyleGlyphs::strokeFor (int k) const
{
    // At scale 1 the base width is held at 1, giving 1.75 for the selected curve and 1.25 for the
    // others.
    const auto width = juce::jmax (1.0f, 0.85f * scale);
    if (k == style)
        return {k == 2 && live ? theme::light.withMultipliedSaturation (0.4f) : theme::light, width * 1.75f};

    const auto* glyph = glyphs[k];
    const auto touched = glyph != nullptr && (glyph->isOver() || glyph->isDown());
    return {touched ? dimInk.interpolatedWith (midInk, 0.5f) : dimInk.withAlpha (juce::uint8 (0xcc)), width * 1.25f};
}

juce::Path StyleGlyphs::curve (int k, float p) const
{
    // Moves a coordinate to the centre of its device pixel: at p = 2, 10.3 becomes 20.5 / 2 =
    // 10.25.
    const auto snap = [p] (float v) { return (std::floor (v * p) + 0.5f) / p; };
    const auto cx = (324.0f + 76.0f * float (k)) * scale, cy = 651.0f * scale, z = 20.0f * scale;

    const juce::Point<float> start (snap (cx - 0.425f * z), snap (cy + 0.5f * z));
    const auto knee = snap (start.y - 0.62f * z);
    const auto top = snap (start.y - z);

    juce::Path path;
    path.startNewSubPath (start);
    path.lineTo (start.x, knee);
    switch (k)
    {
    case 0:
        path.quadraticTo (start.x, top, snap (start.x + 0.38f * z), top);
        break;
    case 1:
        path.lineTo (snap (start.x + 0.18f * z), knee);
        path.lineTo (snap (start.x + 0.18f * z), top);
        break;
    default:
        path.lineTo (snap (start.x + 0.38f * z), top);
        break;
    }
    path.lineTo (start.x + 0.85f * z, top);
    // Paint coordinates are local, so editor coordinates lose the component's origin here.
    path.applyTransform (juce::AffineTransform::translation (-getPosition().toFloat()));
    return path;
}

void StyleGlyphs::draw (juce::Graphics& g, int k, float p, const Stroke& stroke) const
{
    g.setColour (stroke.ink);
    g.strokePath (curve (k, p),
                  juce::PathStrokeType (stroke.width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void StyleGlyphs::paint (juce::Graphics& g)
{
    const auto p = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    for (int k = 0; k < glyphCount; ++k)
        draw (g, k, p, strokeFor (k));
}

} // namespace wispel::ui
