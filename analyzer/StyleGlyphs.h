#pragma once

#include "toolkit/PacedAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace wispel::ui
{

// The three small curves under the style switch that picture each style's reduction: a rounded
// shelf (Smooth), a step (Split) and a ramp (Surgical). The selected one is lit, washed out for
// Surgical in Live latency, where it runs as Split; a click on a curve selects its style in one
// gesture. The curves are drawn in editor coordinates, so they stay on their buttons whatever the
// component's bounds. Message thread.
class StyleGlyphs : public juce::Component
{
public:
    // A transparent click target over one curve.
    class Glyph : public juce::Button
    {
    public:
        Glyph (StyleGlyphs& owner, int index, const juce::String& caption);

        void clicked() override;
        void paintButton (juce::Graphics&, bool, bool) override {}
        void buttonStateChanged() override;

        StyleGlyphs& owner;
        const int index;
    };

    struct Stroke
    {
        juce::Colour ink;
        float width = 1.0f;
    };

    StyleGlyphs (juce::RangedAudioParameter& style, juce::RangedAudioParameter& latencyMode, juce::UndoManager*);
    ~StyleGlyphs() override;

    // Sets the editor scale, places the buttons on their design rectangles and covers their union.
    void place (float editorScale);

    // The design rectangle of glyph k's button.
    static juce::Rectangle<float> designArea (int k);

    // Ink and width of glyph k as it would be drawn now.
    Stroke strokeFor (int k) const;
    // Glyph k's curve in this component's coordinates, its points on physical pixel centres.
    juce::Path curve (int k, float physicalScale) const;

    void paint (juce::Graphics&) override;

    static inline const juce::Colour dimInk{0xff7a828e};
    static inline const juce::Colour midInk{0xffb4bbc6};

    brenn5::ui::PacedAttachment styleAttachment;
    brenn5::ui::PacedAttachment latencyAttachment;
    juce::OwnedArray<Glyph> glyphs;
    int style = 0;
    bool live = false;
    float scale = 1.0f;

private:
    void draw (juce::Graphics&, int k, float physicalScale, const Stroke&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleGlyphs)
};

} // namespace wispel::ui
