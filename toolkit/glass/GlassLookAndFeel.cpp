/*
 * Paints buttons, combo boxes, slider value labels and sliders from the glass palette and one
 * accent colour pair. JUCE calls the draw methods while components paint; they read accent and
 * accentHi, which setAccent sets together, and leave pill and chip shapes to the shared painters.
 * Both slider methods get their cap image from capSpriteFor, which paints a cap only when size,
 * quantised accent or display scale has no match in the cache, and then add the pointer and value
 * marks on top. Everything else is drawn afresh on each paint.
 */
#include "toolkit/glass/GlassLookAndFeel.h"

#include "toolkit/ApproximatelyEqual.h"
#include "toolkit/glass/BrandFont.h"
#include "toolkit/glass/GlassPainters.h"
#include "toolkit/glass/GlassPalette.h"
#include "toolkit/glass/TactileCap.h"

#include <algorithm>

namespace brenn5::glass
{
namespace
{
    constexpr float disabledOpacity = 0.38f;
    const juce::Colour transparent{0x00000000};

    // Draws everything of its scope into a 0.38 transparency layer when the component (or an
    // ancestor) is disabled; the layer ends before the saved state is restored.
    class DimWhenDisabled
    {
    public:
        DimWhenDisabled (juce::Graphics& graphics, const juce::Component& c) : g (graphics), dimmed (!c.isEnabled())
        {
            if (dimmed)
                g.beginTransparencyLayer (disabledOpacity);
        }

        ~DimWhenDisabled()
        {
            if (dimmed)
                g.endTransparencyLayer();
        }

    private:
        juce::Graphics& g;
        // Must stay declared after g, because members are initialised in declaration order and
        // this one is built from g.
        juce::Graphics::ScopedSaveState state{g};
        // Fixed at construction, so a layer is ended exactly when one was begun, even if the
        // component's enablement changes in between.
        bool dimmed;
    };

    const juce::PathStrokeType roundStroke (float thickness)
    {
        return {thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded};
    }

    void strokeLine (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float thickness)
    {
        juce::Path p;
        p.startNewSubPath (a);
        p.lineTo (b);
        g.strokePath (p, roundStroke (thickness));
    }

    // Angles are radians clockwise from twelve o'clock, as addCentredArc takes them. A small knob
    // can produce a radius of zero or less, and then nothing is stroked.
    void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float thickness)
    {
        if (radius <= 0.0f)
            return;

        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        g.strokePath (arc, roundStroke (thickness));
    }

    // Uses the same angle convention as strokeArc, so ticks, pointer and dot line up with the
    // arcs: angle 0 lies straight above the centre, and a quarter turn of pi/2 lies to its right.
    juce::Point<float> onAngle (juce::Point<float> centre, float angle, float distance)
    {
        return {centre.x + distance * std::sin (angle), centre.y - distance * std::cos (angle)};
    }

    // Never below 1, so caps are rendered at no less than their logical size and drawSprite can
    // divide by the result.
    float displayScale (juce::Graphics& g)
    {
        return juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    }

    // One image pixel per device pixel: the sprite is drawn at its size divided by the scale, at
    // full opacity (an image is drawn with the alpha of the current colour, whatever was set last).
    void drawSprite (juce::Graphics& g, const juce::Image& sprite, juce::Point<float> centre, float scale)
    {
        if (!sprite.isValid() || sprite.getWidth() <= 0 || sprite.getHeight() <= 0)
            return;

        const juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (1.0f);
        const auto w = (float)sprite.getWidth() / scale, h = (float)sprite.getHeight() / scale;
        g.drawImage (sprite, {centre.x - w / 2.0f, centre.y - h / 2.0f, w, h});
    }
} // namespace

GlassLookAndFeel::GlassLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, field);
    setColour (juce::Label::textColourId, textMid);
    setColour (juce::Label::textWhenEditingColourId, textHi);
    setColour (juce::Slider::textBoxBackgroundColourId, transparent);
    setColour (juce::Slider::textBoxOutlineColourId, transparent);
    setColour (juce::Slider::textBoxTextColourId, textHi);
    setColour (juce::TextEditor::backgroundColourId, chip);
    setColour (juce::TextEditor::outlineColourId, transparent);
    setColour (juce::TextEditor::focusedOutlineColourId, transparent);
    setColour (juce::TextEditor::textColourId, textHi);
    setColour (juce::ComboBox::backgroundColourId, chip);
    setColour (juce::ComboBox::outlineColourId, transparent);
    setColour (juce::ComboBox::textColourId, textMid);
    setColour (juce::ComboBox::arrowColourId, textDim);
    setColour (juce::PopupMenu::backgroundColourId, chip);
    setColour (juce::PopupMenu::textColourId, textMid);

    // Runs here to fill in the colour ids that depend on the accent, which the list above leaves
    // out.
    setAccent (juce::Colour (0xffff4a2b));
}

GlassLookAndFeel::~GlassLookAndFeel() = default;

// Derives accentHi again on each call, so a custom light accent has to be set after this, not
// before. It only stores colours; components already on screen show them at their next repaint.
void GlassLookAndFeel::setAccent (juce::Colour c)
{
    accent = c;
    accentHi = c.brighter (0.35f);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, c.withAlpha ((juce::uint8)0xe6));
    setColour (juce::PopupMenu::highlightedTextColourId, textOnLight);
    // The selection fill is about 35 percent opaque (0x59 of 0xff), so the field behind the
    // selected text still shows through.
    setColour (juce::TextEditor::highlightColourId, c.withAlpha ((juce::uint8)0x59));
    setColour (juce::CaretComponent::caretColourId, c);
}

void GlassLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool highlighted, bool down)
{
    DimWhenDisabled dim (g, button);

    // The 2 unit margin holds what is drawn outside the shape: the focus ring lies 1.4 out and
    // half its 1.2 stroke adds 0.6, which comes to exactly 2.
    const auto r = button.getLocalBounds().toFloat().reduced (2.0f);
    const auto radius = r.getHeight() / 2.0f;

    if (button.getToggleState())
        drawWetPill (g, r.reduced (0.6f), accent, accentHi, radius, down);
    else
        drawGlassChip (g, r, radius, highlighted, down);

    if (button.hasKeyboardFocus (false))
    {
        g.setColour (accent.withAlpha ((juce::uint8)0xa6));
        g.drawRoundedRectangle (r.expanded (1.4f), radius + 1.4f, 1.2f);
    }
}

juce::Font GlassLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return brandFont (10.5f, true).withExtraKerningFactor (0.08f);
}

void GlassLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    // Background and text arrive as separate calls, so each needs a dimming layer of its own.
    DimWhenDisabled dim (g, button);

    g.setFont (getTextButtonFont (button, button.getHeight()));
    // Keeps 4 units free at each side; the lower limits stop a button narrower than 8 from
    // producing a negative width.
    const juce::Rectangle<int> area (4, 0, juce::jmax (0, button.getWidth() - 8), juce::jmax (0, button.getHeight()));
    const auto text = button.getButtonText();

    if (button.getToggleState())
    {
        // A translucent, darkened accent copy one unit lower goes down first, and the near-black
        // text then covers it, which leaves a soft edge below the letters on the bright pill.
        g.setColour (accent.darker (0.55f).withAlpha ((juce::uint8)0x8c));
        g.drawFittedText (text, area.translated (0, 1), juce::Justification::centred, 1, 0.0f);
        g.setColour (textOnLight);
    }
    else
    {
        g.setColour (highlighted ? textHi : textMid);
    }

    g.drawFittedText (text, area, juce::Justification::centred, 1, 0.0f);
}

juce::Font GlassLookAndFeel::getPopupMenuFont()
{
    return brandFont (13.0f, false);
}

// The button rectangle JUCE passes is ignored: the whole box is one chip, and the arrow is placed
// from the chip's right edge.
void GlassLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                     juce::ComboBox& box)
{
    const auto r = clampedRect (0.8f, 0.8f, (float)width - 1.6f, (float)height - 1.6f);
    drawGlassChip (g, r, 8.0f, box.isMouseOver (false), isButtonDown);

    if (box.hasKeyboardFocus (true))
    {
        g.setColour (accent.withAlpha ((juce::uint8)0xa6));
        g.drawRoundedRectangle (r, 8.0f, 1.0f);
    }

    // Tip reference of the chevron, 14 in from the right. The arms reach 4 to either side, so the
    // arrow spans 10 to 18 units from the chip's edge before its stroke width.
    const juce::Point<float> p (r.getRight() - 14.0f, r.getCentreY() + 0.5f);
    juce::Path arrow;
    arrow.startNewSubPath (p.x - 4.0f, p.y - 2.0f);
    arrow.lineTo (p.x, p.y + 2.5f);
    arrow.lineTo (p.x + 4.0f, p.y - 2.0f);
    g.setColour (textDim);
    g.strokePath (arrow, roundStroke (1.6f));
}

juce::Font GlassLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return brandFont (10.5f, true).withExtraKerningFactor (0.06f);
}

// A label whose direct parent is a slider is taken for its value box and drawn in palette colours,
// without its own background or outline ids. Other labels keep the stock drawing.
void GlassLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent());

    if (slider == nullptr)
    {
        juce::LookAndFeel_V2::drawLabel (g, label);
        return;
    }

    // The label's text editor shows the value during editing; drawing the text here as well would
    // put a second copy behind it.
    if (label.isBeingEdited())
        return;

    // Disabled text is dimmed through its own alpha, 0x66 or 40 percent, instead of through a
    // transparency layer.
    g.setColour (textHi.withAlpha ((juce::uint8) (label.isEnabled() ? 0xff : 0x66)));
    g.setFont (brandFont (valueTypeFor (*slider), true));
    g.drawFittedText (label.getText(), 0, 0, label.getWidth(), label.getHeight(), label.getJustificationType(), 1,
                      0.0f);
}

// Has to pick the same font as drawLabel for a slider's value, since JUCE asks here for the font
// of the label's editor and the text would otherwise change size when editing starts.
juce::Font GlassLookAndFeel::getLabelFont (juce::Label& label)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent()))
        return brandFont (valueTypeFor (*slider), true);

    return label.getFont();
}

// Draws in layers: track, value fill, cap, focus ring, then the pointer line on the cap. Just the
// two single-thumb line styles are handled; bars and multi-thumb styles go to the stock drawing,
// which also needs the min and max positions.
void GlassLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                         juce::Slider& slider)
{
    const auto horizontal = style == juce::Slider::LinearHorizontal;

    if (!horizontal && style != juce::Slider::LinearVertical)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                                slider);
        return;
    }

    DimWhenDisabled dim (g, slider);
    const auto scale = displayScale (g);

    // The track is 5 thick, centred across the slider and 4 short of each end: a width of 100
    // gives a track of 92 starting at x + 4. Its length is held at 8 or more, so a slider shorter
    // than 16 gets a smaller margin.
    const auto tw = horizontal ? juce::jmax ((float)width - 8.0f, 8.0f) : 5.0f;
    const auto th = horizontal ? 5.0f : juce::jmax ((float)height - 8.0f, 8.0f);
    const auto ox = (float)x + ((float)width - tw) / 2.0f;
    const auto oy = (float)y + ((float)height - th) / 2.0f;

    g.setColour (meterTrack);
    g.fillRoundedRectangle (ox, oy, tw, th, 2.5f);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8)0x73));
    g.fillRect (horizontal ? clampedRect (ox + 1.5f, oy, tw - 3.0f, 1.2f)
                           : clampedRect (ox, oy + 1.5f, 1.2f, th - 3.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x0f));
    g.fillRect (horizontal ? clampedRect (ox + 1.5f, oy + th + 0.4f, tw - 3.0f, 1.0f)
                           : clampedRect (ox + tw + 0.4f, oy + 1.5f, 1.0f, th - 3.0f));

    // The position is held inside the track, so the cap cannot leave it and the value length
    // cannot be negative. Vertical sliders fill from the bottom: with oy 4, th 100 and a position
    // of 34, the fill runs from 34 to 104 and is 70 long.
    const auto p = horizontal ? juce::jlimit (ox, ox + tw, sliderPos) : juce::jlimit (oy, oy + th, sliderPos);
    const auto valuePart = horizontal ? clampedRect (ox, oy, p - ox, th) : clampedRect (ox, p, tw, oy + th - p);
    const auto valueLength = horizontal ? p - ox : oy + th - p;

    // The glow extends 2 beyond the fill on every side, so without this test a slider at its
    // minimum would still show a coloured spot.
    if (valueLength > 1.0f)
    {
        g.setColour (accent.withAlpha ((juce::uint8)0x33));
        g.fillRoundedRectangle (valuePart.expanded (2.0f), 4.5f);
        // Running from bottom left to top right serves both orientations: the bright end falls at
        // the right of a horizontal fill and at the top of a vertical one.
        g.setGradientFill ({accent, valuePart.getBottomLeft(), accentHi, valuePart.getTopRight(), false});
        g.fillRoundedRectangle (valuePart, 2.5f);
    }

    const auto thickness = horizontal ? height : width;
    // The cap follows the slider's thickness between 12 and 20: a thickness of 15 gives 12, 20
    // gives 16, and 24 or more gives 20.
    const auto capSize = thickness < 16 ? 12 : juce::jmin (thickness, 24) - 4;
    const juce::Point<float> thumb =
        horizontal ? juce::Point<float> (p, oy + th / 2.0f) : juce::Point<float> (ox + tw / 2.0f, p);
    drawSprite (g, capSpriteFor (capSize, scale), thumb, scale);

    if (slider.hasKeyboardFocus (true))
    {
        g.setColour (textHi.withAlpha ((juce::uint8)0xa6));
        g.drawRoundedRectangle (
            clampedRect ((float)x + 1.0f, (float)y + 1.0f, (float)width - 2.0f, (float)height - 2.0f), 4.0f, 1.2f);
    }

    // The pointer crosses the track direction and covers 42 percent of the cap: a cap of 16 gets a
    // line of about 6.7. It comes after the sprite, which would otherwise hide it.
    const auto half = 0.21f * (float)capSize;
    g.setColour (textHi.withAlpha ((juce::uint8)0xeb));
    if (horizontal)
        strokeLine (g, {thumb.x, thumb.y - half}, {thumb.x, thumb.y + half}, 1.6f);
    else
        strokeLine (g, {thumb.x - half, thumb.y}, {thumb.x + half, thumb.y}, 1.6f);
}

void GlassLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                         juce::Slider& slider)
{
    DimWhenDisabled dim (g, slider);
    const auto scale = displayScale (g);

    // Leaves a 6 unit margin on each side for the ring, glow and dot, then centres the largest
    // square that fits. A 60 by 60 area gives a side of 48, a radius of 19.5 and a cap diameter of
    // 26.
    const auto wInner = (float)juce::jmax (width - 12, 0), hInner = (float)juce::jmax (height - 12, 0);
    const auto side = juce::jmin (wInner, hInner);
    const juce::Rectangle<float> square ((float)x + 6.0f + (wInner - side) / 2.0f,
                                         (float)y + 6.0f + (hInner - side) / 2.0f, side, side);
    const auto centre = square.getCentre();

    const auto radius = side / 2.0f - 4.5f;
    const auto capRadius = 0.66f * radius;
    // The minimum of 10 keeps the requested size positive when a tiny area makes the radius
    // negative: a side of 0 gives a radius of -4.5 but still a cap of 10.
    const auto capSize = juce::jmax (10, juce::roundToInt (2.0f * capRadius));

    drawSprite (g, capSpriteFor (capSize, scale), centre, scale);

    const auto ring = square.expanded (1.0f);
    // Keyboard focus takes precedence over hover, so the two rings are never drawn together.
    if (slider.hasKeyboardFocus (true))
    {
        g.setColour (textHi.withAlpha ((juce::uint8)0xa6));
        g.drawEllipse (ring, 1.3f);
    }
    else if (slider.isMouseOverOrDragging())
    {
        g.setColour (textHi.withAlpha ((juce::uint8)0x40));
        g.drawEllipse (ring, 0.8f);
    }

    const auto span = rotaryEndAngle - rotaryStartAngle;

    // The gap is 34 percent of the radius, so ticks appear from a radius of about 31, which is a
    // knob area of about 83 units. Smaller knobs have no room for them between cap and arc.
    if (radius - capRadius >= 10.5f)
    {
        constexpr int tickCount = 21;
        // Stopping 5 inside the arc keeps ticks clear of the value glow, whose 9 wide stroke
        // reaches 4.5 inward. The gap test above guarantees that outer exceeds inner.
        const auto inner = capRadius + 2.5f, outer = juce::jmin (radius - 5.0f, capRadius + 5.8f);
        for (int i = 0; i < tickCount; ++i)
        {
            // Dividing by 20, not 21, puts the first and last tick on the two ends of the range.
            // Every fifth tick, at 0, 25, 50, 75 and 100 percent, is drawn stronger.
            const auto angle = rotaryStartAngle + (float)i * span / (float)(tickCount - 1);
            g.setColour (textFaint.withAlpha ((juce::uint8) (i % 5 == 0 ? 0x8c : 0x52)));
            strokeLine (g, onAngle (centre, angle, inner), onAngle (centre, angle, outer), 1.0f);
        }
    }

    g.setColour (line.withAlpha ((juce::uint8)0xe6));
    strokeArc (g, centre, radius, rotaryStartAngle, rotaryEndAngle, 1.6f);

    // Linear between the end angles: from -2.4 to 2.4, a proportion of 0.25 gives -1.2.
    const auto valueAngle = rotaryStartAngle + sliderPosProportional * span;

    // Near zero the rounded stroke ends would still paint a blob as wide as the glow, so the value
    // arc is left out.
    if (sliderPosProportional > 0.004f)
    {
        g.setColour (accent.withAlpha ((juce::uint8)0x29));
        strokeArc (g, centre, radius, rotaryStartAngle, valueAngle, 9.0f);
        g.setGradientFill (
            {accent, centre.x - radius, centre.y + radius, accentHi, centre.x + radius, centre.y - radius, false});
        strokeArc (g, centre, radius, rotaryStartAngle, valueAngle, 3.0f);
    }

    g.setColour (textHi.withAlpha ((juce::uint8)0xeb));
    strokeLine (g, onAngle (centre, valueAngle, 0.45f * capRadius), onAngle (centre, valueAngle, 0.88f * capRadius),
                2.0f);

    // The dot marks the value on the arc even at zero, when the value arc itself is not drawn.
    const auto dot = onAngle (centre, valueAngle, radius);
    g.setColour (accentHi.withAlpha ((juce::uint8)0x59));
    g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (dot));
    g.setColour (accentHi);
    g.fillEllipse (juce::Rectangle<float> (4.2f, 4.2f).withCentre (dot));
}

// Adjusts the stock label and hands it back to the slider, which takes ownership.
juce::Label* GlassLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, textHi);
    label->setColour (juce::Label::backgroundColourId, transparent);
    label->setColour (juce::Label::outlineColourId, transparent);
    label->setColour (juce::Label::backgroundWhenEditingColourId, chip);
    // This colour is copied into the label, so a later setAccent does not alter a label that
    // already exists.
    label->setColour (juce::Label::outlineWhenEditingColourId, accent.withAlpha ((juce::uint8)0x99));
    return label;
}

float GlassLookAndFeel::valueTypeFor (const juce::Component& slider)
{
    // Built once, because making an Identifier looks its text up in JUCE's shared string pool and
    // this method runs on each value paint.
    static const juce::Identifier tightValue{"b5TightValue"};
    const auto* flag = slider.getProperties().getVarPointer (tightValue);
    return flag != nullptr && static_cast<bool> (*flag) ? 10.5f : 13.5f;
}

// Rounding makes near-equal accents share one key, so a slightly moving accent does not repaint
// the caps each time: a brightness of 0.90 becomes 14/16, or 0.875. Alpha is dropped, and caps are
// painted in the rounded colour, not the exact accent.
juce::Colour GlassLookAndFeel::spriteKeyFor (juce::Colour c)
{
    const auto quantise = [] (float v, float steps) { return std::round (v * steps) / steps; };
    return juce::Colour::fromHSV (quantise (c.getHue(), 24.0f), quantise (c.getSaturation(), 16.0f),
                                  quantise (c.getBrightness(), 16.0f), 1.0f);
}

// Looks for a slot by size alone, then repaints it if colour or scale differ. Showing one size at
// two scales therefore repaints the same slot back and forth, and more than 24 sizes in use push
// each other out.
const juce::Image& GlassLookAndFeel::capSpriteFor (int size, float scale)
{
    const auto key = spriteKeyFor (accent);

    auto entry = std::find_if (sprites.begin(), sprites.end(), [size] (const CapSprite& s) { return s.size == size; });

    if (entry == sprites.end())
        entry = std::min_element (sprites.begin(), sprites.end(),
                                  [] (const CapSprite& a, const CapSprite& b) { return a.lastUse < b.lastUse; });

    if (entry->size != size || entry->colourKey != key || !approximatelyEqual (scale, entry->scale))
    {
        entry->size = size;
        entry->colourKey = key;
        entry->scale = scale;
        entry->image = renderTactileCap (size, key, scale);
    }

    // Counts hits as well as repaints, which makes the slot chosen for replacement the least
    // recently used one.
    entry->lastUse = ++useCounter;
    return entry->image;
}
} // namespace brenn5::glass
