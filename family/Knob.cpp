/*
 * Binds a round slider, a value box and a sprite to one parameter and draws them as a single
 * control. The constructor wires hooks so that a gesture starting in the slider or the box first
 * ends the other's. resized turns scale and pictureCentre into spriteArea, which paint draws into
 * and which limits the repaints after a change. Set scale and centre before the bounds, since
 * changing either alone lays nothing out again.
 */
#include "family/Knob.h"

#include "art/Store.h"
#include "family/Fade.h"
#include "family/Saturate.h"
#include "toolkit/RotaryConfig.h"

#include <cmath>

namespace tamsic::family
{

namespace
{
    constexpr int nameLength = 64;
    const juce::Identifier forceFocus{"b5ForceFocus"};
    const juce::Identifier controllerParameter{"tamsic.controller.parameter"};

    // The id must name a parameter of this state, because the result is dereferenced and kept as a
    // reference for the knob's whole life.
    juce::RangedAudioParameter& lookUp (juce::AudioProcessorValueTreeState& state, const juce::String& id)
    {
        auto* p = state.getParameter (id);
        jassert (p != nullptr);
        return *p;
    }

    // A feel given in the spec is taken whole, without filling gaps from the defaults below.
    brenn5::ui::FeelSpec feelFor (const KnobSpec& spec, const juce::RangedAudioParameter& p)
    {
        if (spec.feel)
            return *spec.feel;

        brenn5::ui::FeelSpec feel;
        feel.kind = 0;
        feel.coarseStep = 0.05;
        feel.fineStep = 0.01;
        feel.fineDragFactor = 0.1;
        feel.snapTolerance = 0.15;
        feel.resetEnabled = true;
        // getDefaultValue is normalised while the reset value is in the parameter's units: 0.5 on
        // a linear range of 0 to 10 gives 5.
        feel.resetValue = p.convertFrom0to1 (p.getDefaultValue());
        return feel;
    }

    // Frame count and cell size of the knob art, read under the store's lock.
    struct ArtSize
    {
        int frames = 0;
        float frame = 0.0f;
    };

    // The two numbers are copied while the lock is held, so no pointer into the store outlives it.
    // None means no art: frameSize then falls back and currentFrame returns none.
    std::optional<ArtSize> artSize (const juce::String& set, int px)
    {
        auto& store = art::Store::get();
        const juce::ScopedLock sl (store.lock);
        const auto* found = store.setWithKnob (set, px);
        if (found == nullptr)
            return std::nullopt;
        const auto& knob = found->knobs.at (px);
        return ArtSize{knob.frames, knob.frame};
    }

    // Ties go to the even number in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    int nearest (float v)
    {
        return int (std::nearbyint (v));
    }

} // namespace

Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, Theme t, KnobSpec s)
    : theme (std::move (t)), spec (std::move (s)), parameter (lookUp (state, parameterId)),
      valueText (parameter, parameter.getName (nameLength),
                 parameter.getName (nameLength) + "\nClick or press Return to type an exact value.", nullptr),
      caption (spec.label.isNotEmpty() ? spec.label : parameter.getName (nameLength))
{
    // The knob itself lets clicks through to what lies behind it; only its children take them.
    setInterceptsMouseClicks (false, true);

    valueText.valueSize = spec.valueSize;
    valueText.theme = theme;

    const auto feel = feelFor (spec, parameter);
    brenn5::ui::configureRotary (slider, caption, feel.resetValue, feel.resetEnabled);
    slider.feel = feel;
    slider.setVelocityModeParameters (0.85, 1, 0.05, false, brenn5::ui::velocitySwapModifiers);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setTooltip (spec.tooltip.isNotEmpty() ? spec.tooltip : caption);
    slider.getProperties().set (controllerParameter, parameterId);

    // The listener is added once the attachment exists, so values set while it is being built
    // don't call back into the knob.
    attachment = std::make_unique<brenn5::ui::PacedSliderAttachment> (parameter, slider);
    slider.addListener (this);

    slider.onStateChanged = [this]
    {
        const auto area = spriteArea.expanded (4).getIntersection (getLocalBounds());
        if (!area.isEmpty())
            repaint (area);
    };
    // Cancelling an edit can run code that deletes the knob, hence the check before valueText is
    // touched again.
    slider.onBeforeGesture = [this]
    {
        const SafePointer<Knob> safe (this);
        valueText.cancelEdit();
        if (safe != nullptr)
            valueText.closeGestureAndRepaint();
    };
    valueText.onBeforeGesture = [this] { slider.endInteraction(); };

    valueText.setShown (spec.format, spec.parse);
    valueText.setFeel (feel);

    addAndMakeVisible (slider);
    addChildComponent (valueText);
    valueText.setVisible (spec.showValue);
}

// The interaction ends while the attachment still exists, so that the end of an open gesture can
// still pass through it.
Knob::~Knob()
{
    slider.endInteraction();
    slider.removeListener (this);
    attachment.reset();
}

float Knob::frameSize (const KnobSpec& spec, const Theme& theme)
{
    const auto size = artSize (theme.setName, spec.px);
    return size ? size->frame : 1.5f * float (spec.px);
}

// The box covers picture, caption and value box. With 60 px, no art and standard offsets it
// reaches 75 up (62 + 13), 77.5 down (62 + 7.5 + 8) and 48 to each side; centred at (100, 100) at
// scale 1 that is 96 x 153 at (52, 25).
juce::Rectangle<int> Knob::boundsFor (const KnobSpec& spec, const Theme& theme, juce::Point<float> c, float s)
{
    const auto f = frameSize (spec, theme);
    const auto top =
        juce::jmin (-f / 2 - 1, spec.showCaption ? spec.effectiveCaptionOffset() - spec.captionSize : 0.0f);
    const auto bottom =
        juce::jmax (f / 2 + 1, spec.showValue ? spec.effectiveValueOffset() + spec.valueSize / 2 + 8 : 0.0f);
    const auto halfWidth = juce::jmax (48.0f, f / 2 + 1);

    // Near edges round down and far edges up, so partly covered pixels stay inside at fractional
    // scales.
    const auto left = saturatedInt (std::floor ((c.x - halfWidth) * s));
    const auto upper = saturatedInt (std::floor ((c.y + top) * s));
    const auto right = saturatedInt (std::ceil ((c.x + halfWidth) * s));
    const auto lower = saturatedInt (std::ceil ((c.y + bottom) * s));
    return {left, upper, right - left, lower - upper};
}

juce::Point<float> Knob::pictureCentre() const
{
    // Taking off the whole-pixel position keeps the fraction that boundsFor rounded away: centre
    // 100.4 in a knob at 52 gives 48.4.
    if (centre)
        return *centre - getPosition().toFloat();

    const auto top = spec.showCaption ? spec.effectiveCaptionOffset() - spec.captionSize : 0.0f;
    return {getWidth() / 2.0f, juce::jmax (frameSize (spec, theme) / 2 + 1, -top) * scale};
}

std::optional<int> Knob::currentFrame()
{
    const auto size = artSize (theme.setName, spec.px);
    if (!size)
        return std::nullopt;

    // The proportion includes any skew of the slider. With 61 frames, 0.5 picks frame 30; the last
    // clamp keeps the index at 0 even if the art reports no frames.
    const auto p = juce::jlimit (0.0, 1.0, slider.valueToProportionOfLength (slider.getValue()));
    const auto frame = int (std::nearbyint (p * (size->frames - 1)));
    return juce::jlimit (0, juce::jmax (size->frames, 1) - 1, frame);
}

art::Glow Knob::glowFor (int state) const
{
    // A forced state may be a number outside the enum; it takes the rest glow.
    const auto index = state == KnobSlider::pressed   ? Theme::knobGlowDrag
                       : state == KnobSlider::hovered ? Theme::knobGlowHover
                                                      : Theme::knobGlowRest;
    return {theme.accentColour, theme.shape[(size_t)index], theme.shape[Theme::knobGlowWhite], 1.0f};
}

void Knob::prepare()
{
    if (const auto frame = currentFrame())
        art::KnobSprite::prepare (*this, theme.setName, spec.px, *frame, glowFor (KnobSlider::rest), scale, false);
}

// Each step may run callbacks that delete the knob, so the pointer is checked before the next
// member is used.
void Knob::endInteraction()
{
    const SafePointer<Knob> safe (this);
    valueText.closeGestureAndRepaint();
    if (safe == nullptr)
        return;

    valueText.cancelEdit();
    if (safe != nullptr)
        slider.endInteraction();
}

void Knob::resized()
{
    const auto c = pictureCentre();
    const auto size = frameSize (spec, theme) * scale;
    const auto x0 = int (std::round (c.x - size / 2)), y0 = int (std::round (c.y - size / 2));
    spriteArea = {x0, y0, int (std::ceil (x0 + size)) - x0, int (std::ceil (y0 + size)) - y0};

    // The grab area follows the knob size, not the larger art cell: 60 px at scale 1 gives a 68
    // pixel square, of which hitTest keeps the circle.
    const auto r = (spec.px / 2.0f + 4.0f) * scale;
    slider.setBounds (nearest (c.x - r), nearest (c.y - r), nearest (2 * r), nearest (2 * r));

    const auto boxWidth = juce::jmin (104.0f * scale, float (getWidth() - 2));
    const auto boxHeight = (spec.valueSize + 9.0f) * scale;
    const juce::Point<float> boxCentre (c.x, c.y + spec.effectiveValueOffset() * scale);
    valueText.setBounds (nearest (boxCentre.x - boxWidth / 2), nearest (boxCentre.y - boxHeight / 2),
                         nearest (boxWidth), nearest (boxHeight));

    // setBounds calls resized only when the size changes, and these fields are set after it, so
    // the box is laid out again by hand.
    valueText.theme = theme;
    valueText.valueSize = spec.valueSize;
    valueText.scale = scale;
    valueText.anchor = boxCentre - valueText.getPosition().toFloat();
    valueText.resized();
    valueText.repaint();
}

void Knob::paint (juce::Graphics& g)
{
    const auto alpha = isEnabled() ? 1.0f : 0.45f;
    const auto c = pictureCentre();

    if (const auto frame = currentFrame())
        sprite.draw (g, *this, spriteArea, theme.setName, spec.px, *frame, glowFor (slider.state()), c, scale, alpha,
                     false);

    if (spec.showCaption && caption.isNotEmpty())
    {
        // The text box is two font heights tall and starts one above the caption offset, which
        // puts the text's middle on the offset.
        const auto font = art::Store::get().font (spec.captionSize * scale, false, 0.0f);
        const auto h = font.getHeight();
        g.setFont (font);
        g.setColour (faded (theme.captionColour, alpha));
        g.drawText (caption,
                    juce::Rectangle<int> (nearest (c.x - 150 * scale),
                                          nearest (c.y + spec.effectiveCaptionOffset() * scale - h),
                                          nearest (300 * scale), nearest (2 * h)),
                    juce::Justification::centred, false);
    }

    // The slider paints nothing, so its focus ring is drawn here. The property counts by being
    // present, whatever its value.
    if (slider.hasKeyboardFocus (false) || slider.getProperties().contains (forceFocus))
    {
        const auto radius = (spec.px / 2.0f + 3.0f) * scale;
        g.setColour (theme.dimColour.withAlpha (juce::uint8 (0xcc)));
        g.drawEllipse (c.x - radius, c.y - radius, 2 * radius, 2 * radius, 1.0f);
    }
}

void Knob::sliderValueChanged (juce::Slider*)
{
    const auto area = spriteArea.getIntersection (getLocalBounds());
    if (!area.isEmpty())
        repaint (area);
}

} // namespace tamsic::family
