/*
 * Builds and lays out the card of selectors and knobs, and keeps the knobs' stored marks in step
 * with the modes. Attachments report a mode change, the callback keeps the value, and
 * updateStored() works out the marks again from all four modes. Layout ends with the same call,
 * since laying out the knobs disturbs their tooltips. Hiding the card ends the knobs'
 * interactions, which may destroy the card on the way.
 */
#include "analyzer/DrawerPanel.h"

#include "analyzer/Theme.h"
#include "toolkit/PixelAlignedImage.h"
#include "toolkit/glass/BrandFont.h"
#include "toolkit/glass/GlassPalette.h"

namespace wispel::ui
{
namespace
{
    using DrawerPointer = juce::Component::SafePointer<DrawerPanel>;

    void place (ExactKnob& knob, juce::Rectangle<int> area, float scale)
    {
        // Set before the bounds, so that a layout started by setBounds already uses the new scale.
        knob.scale = scale;
        knob.setBounds (area);
        // setBounds lays out only on a change of size; a change of scale needs it too.
        knob.resized();
        knob.repaint();
    }

    const juce::Colour body{0xfc0d1116};
    constexpr float corner = 8.0f;

    // The id must name a parameter the state holds; a missing one trips the assertion in debug
    // builds.
    juce::RangedAudioParameter& parameterOf (juce::AudioProcessorValueTreeState& state, const char* id)
    {
        auto* parameter = state.getParameter (id);
        jassert (parameter != nullptr);
        return *parameter;
    }

    // Linear steps from 0 with a 0.1 fine drag, snapping within 0.15, and a reset.
    brenn5::ui::FeelSpec feel (double coarse, double fine, double snap, double detentRadius)
    {
        brenn5::ui::FeelSpec spec;
        spec.kind = 1;
        spec.coarseStep = coarse;
        spec.fineStep = fine;
        spec.origin = 0.0;
        spec.fineDragFactor = 0.1;
        spec.snapInterval = snap;
        spec.snapTolerance = 0.15;
        spec.detentValue = 0.0;
        spec.detentRadius = detentRadius;
        spec.resetEnabled = true;
        return spec;
    }

    juce::String em (const char* name, const char* rest)
    {
        // The dash and the rest go through fromUTF8 because juce::String's plain constructor
        // expects ASCII, and some of the texts passed here contain a plus-minus sign. The name is
        // taken as ASCII.
        return juce::String (name) + juce::String::fromUTF8 (" \xe2\x80\x94 ") + juce::String::fromUTF8 (rest);
    }

    // A whole number with the minus sign instead of the hyphen-minus.
    juce::String wholeNumber (float value)
    {
        // Rounds before formatting: -29.6 reads as 30 with a true minus sign in front.
        return juce::String (juce::roundToInt (value)).replace ("-", juce::String::fromUTF8 ("\xe2\x88\x92"));
    }

    const juce::String offsetNote{"Used when threshold mode is Relative; editing prepares that mode."};
    const juce::String absThresholdNote{"Used when threshold mode is Absolute; editing prepares that mode."};
    const juce::String linkNote{"Used with Precise Split or Surgical in Stereo; editing prepares that mode."};
} // namespace

// The attachments are declared after the knobs and the mode values, so they are built last and
// destroyed first. Their callbacks reach both through updateStored(), which would touch dead
// members if that order were turned round.
DrawerPanel::DrawerPanel (juce::AudioProcessorValueTreeState& state)
    : thresholdSelector (parameterOf (state, "thresholdMode"), {"RELATIVE", "ABSOLUTE"}, false, "THRESHOLD"),
      latencySelector (parameterOf (state, "latencyMode"), {"PRECISE", "LIVE"}, false, "LATENCY"),
      detectSelector (parameterOf (state, "stereoMode"), {"STEREO", "MID", "SIDES"}, false, "DETECT"),
      offsetKnob (state, "thresholdOffset", "OFFSET", 0.0, feel (0.5, 0.1, 1.0, 0.35), true),
      absThresholdKnob (state, "absThreshold", "ABS THR", -30.0, feel (1.0, 0.1, 1.0, 0.35), true),
      linkKnob (state, "channelLink", "LINK", 100.0, feel (5.0, 1.0, 0.0, 0.0), true),
      attackKnob (state, "attackTrim", "ATTACK", 0.0, feel (5.0, 1.0, 0.0, 0.0), true),
      releaseKnob (state, "releaseTrim", "RELEASE", 0.0, feel (5.0, 1.0, 0.0, 0.0), true),
      senseKnob (state, "sensitivity", "SENSE", 50.0, feel (5.0, 1.0, 0.0, 0.0), true),
      thresholdModeAttachment (
          parameterOf (state, "thresholdMode"),
          [this] (float v)
          {
              // The value is kept before the marks are worked out, as updateStored() reads the
              // members and not the callback's argument. The other three callbacks keep the same
              // order.
              thresholdMode = v;
              updateStored();
          },
          nullptr),
      styleAttachment (
          parameterOf (state, "style"),
          [this] (float v)
          {
              style = v;
              updateStored();
          },
          nullptr),
      latencyModeAttachment (
          parameterOf (state, "latencyMode"),
          [this] (float v)
          {
              latencyMode = v;
              updateStored();
          },
          nullptr),
      stereoModeAttachment (
          parameterOf (state, "stereoMode"),
          [this] (float v)
          {
              stereoMode = v;
              updateStored();
          },
          nullptr)
{
    for (auto* selector : {&thresholdSelector, &latencySelector, &detectSelector})
    {
        selector->baseColour = wispel::theme::light;
        selector->lightColour = wispel::theme::light.brighter (0.3f);
        selector->repaint();
        addAndMakeVisible (*selector);
    }

    for (auto* knob : knobs())
        addAndMakeVisible (*knob);

    thresholdSelector.setTooltip (
        em ("THRESHOLD", "Relative rides the program level (the product); Absolute is fixed dBFS"));
    latencySelector.setTooltip (em ("LATENCY", "Precise adds 4 ms lookahead; Live is zero-latency for tracking"));
    detectSelector.setTooltip (
        em ("DETECT", "Stereo listens to the mid; Mid processes mid only; Sides processes sides only"));

    // The range ends come from the parameter and get the knob's display offset added, so the
    // tooltip follows a change of either without being edited.
    const auto& absRange = parameterOf (state, "absThreshold").getNormalisableRange();
    const auto shift = ExactKnob::displayFor ("absThreshold").offset;
    // The literal is split after the sign because a hex escape takes in all the hex digits that
    // follow: unsplit, the 12 would become part of the last byte. The ATTACK and RELEASE texts are
    // split for the same reason.
    offsetKnob.getSlider().setTooltip (em ("OFFSET", "biases the ride; \xc2\xb1"
                                                     "12 dB. Double-click resets"));
    absThresholdKnob.getSlider().setTooltip (em ("ABS THR", "the fixed threshold used in Absolute mode; ") +
                                             wholeNumber (absRange.start + shift) + " to " +
                                             wholeNumber (absRange.end + shift) + " dBFS of in-band level");
    linkKnob.getSlider().setTooltip (
        em ("LINK", "100% links channel depth; lower lets each side follow its own esses"));
    attackKnob.getSlider().setTooltip (em ("ATTACK", "trims the engage speed; \xc2\xb1"
                                                     "50%"));
    releaseKnob.getSlider().setTooltip (em ("RELEASE", "trims the release speed; \xc2\xb1"
                                                       "50%"));
    senseKnob.getSlider().setTooltip (
        em ("SENSE", "the detector's operating point; higher hears more, lower demands stronger evidence"));

    // Until these calls the modes hold the defaults from the header, which need not match the
    // state. They come before setSize, whose resized() marks the knobs by the modes.
    thresholdModeAttachment.sendInitialUpdate();
    styleAttachment.sendInitialUpdate();
    latencyModeAttachment.sendInitialUpdate();
    stereoModeAttachment.sendInitialUpdate();

    // The first change from an empty size runs resized(), so the selectors and knobs have to be
    // set up by now.
    setSize (designWidth, designHeight);
    brenn5::ui::PixelAlignedImage::attachTo (*this);
}

DrawerPanel::~DrawerPanel() = default;

std::array<ExactKnob*, 6> DrawerPanel::knobs()
{
    return {&offsetKnob, &absThresholdKnob, &linkKnob, &attackKnob, &releaseKnob, &senseKnob};
}

void DrawerPanel::updateStored()
{
    // The modes are choice indices held as floats, hence the comparisons with 0.5. Threshold mode
    // 0, RELATIVE, leaves OFFSET in use and stores ABS THR; mode 1 does the reverse. LINK is in
    // use when latency is PRECISE, detection is STEREO and the style index is above 0; one other
    // choice among the three stores it.
    offsetKnob.setStored (thresholdMode >= 0.5f, offsetNote);
    absThresholdKnob.setStored (thresholdMode < 0.5f, absThresholdNote);
    linkKnob.setStored (!(latencyMode < 0.5f && style > 0.5f && stereoMode < 0.5f), linkNote);
}

void DrawerPanel::endInteraction()
{
    // Ending an interaction can run outside code that deletes this panel. The pointer is checked
    // after each knob, before the loop reaches for the next one, which would be gone with the
    // panel.
    const DrawerPointer safe (this);

    for (auto* knob : knobs())
    {
        knob->endInteraction();

        if (safe == nullptr)
            return;
    }
}

void DrawerPanel::visibilityChanged()
{
    if (!isVisible())
        endInteraction();
}

void DrawerPanel::paint (juce::Graphics& g)
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();

    g.setColour (body);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);
    g.setColour (brenn5::glass::lineSoft);
    // Inset by half a pixel, so the 1 pixel outline covers whole pixels at the edge instead of
    // being half cut off.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), corner, 1.0f);
    // A highlight of about 6% white, starting and ending 8 in from the sides, where the rounded
    // corners stop.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8)0x0f));
    g.drawLine (8.0f, 1.0f, w - 8.0f, 1.0f, 1.0f);

    g.setColour (brenn5::glass::textDim);
    g.setFont (brenn5::brandFont (9.5f, true).withExtraKerningFactor (0.18f));
    g.drawText (
        "DRAWER",
        juce::Rectangle<int> (12, 4, juce::jmax (getWidth() - 24, 0), juce::jmax (juce::jmin (getHeight(), 22) - 8, 0)),
        juce::Justification::centredLeft, true);
}

void DrawerPanel::resized()
{
    // The scale follows the width alone: 750 wide gives 1.5 and rows 66 high. At the design size
    // the three rows take 132 of the 138 left under the caption.
    const auto s = (float)getWidth() / (float)designWidth;
    const auto scaled = [s] (float length) { return juce::roundToInt (length * s); };

    juce::Rectangle<int> inner (scaled (12.0f), scaled (8.0f), juce::jmax (getWidth() - scaled (24.0f), 0),
                                juce::jmax (getHeight() - scaled (16.0f), 0));
    inner.removeFromTop (juce::jmin (inner.getHeight(), scaled (18.0f)));

    const struct
    {
        juce::Component& selector;
        ExactKnob& middle;
        ExactKnob& right;
    } rows[] = {{thresholdSelector, offsetKnob, absThresholdKnob},
                {latencySelector, senseKnob, attackKnob},
                {detectSelector, linkKnob, releaseKnob}};

    for (const auto& row : rows)
    {
        // Pieces are cut from what is left, so in a drawer that is too small the last ones shrink
        // to nothing instead of overlapping. At design width the first four cuts take 336 of 476,
        // which leaves the right knob 140, the same as the middle one.
        auto strip = inner.removeFromTop (juce::jmin (inner.getHeight(), scaled (44.0f)));
        row.selector.setBounds (strip.removeFromLeft (juce::jmin (strip.getWidth(), scaled (150.0f))));
        strip.removeFromLeft (juce::jmin (strip.getWidth(), scaled (24.0f)));
        const auto middle = strip.removeFromLeft (juce::jmin (strip.getWidth(), scaled (140.0f)));
        strip.removeFromLeft (juce::jmin (strip.getWidth(), scaled (22.0f)));

        place (row.middle, middle, s);
        place (row.right, strip, s);
    }

    // The knobs' own layout put their plain tooltips back.
    updateStored();
}
} // namespace wispel::ui
