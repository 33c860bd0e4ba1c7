#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

namespace brenn5::glass
{
// The glass look of editors, menus, text boxes and dialogs: near-black fields, raised chips,
// an accent pill for switched-on buttons and cached tactile caps on sliders. Message thread only;
// its sprite cache has no lock.
class GlassLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // One cached cap sprite. The cache keeps at most one sprite per size.
    struct CapSprite
    {
        int size = 0;
        juce::Colour colourKey;
        juce::Image image;
        float scale = 0.0f;
        std::uint64_t lastUse = 0;
    };

    static constexpr int spriteCount = 24;

    GlassLookAndFeel();
    ~GlassLookAndFeel() override;

    // Makes c the accent of fills, focus rings, menu highlight, text selection and caret. Cached
    // sprites stay: each remembers the accent it was painted for.
    void setAccent (juce::Colour c);
    // Replaces the light accent (the bright end of accent gradients) that setAccent derived.
    void setAccentHi (juce::Colour c) noexcept { accentHi = c; }
    juce::Colour getAccent() const noexcept { return accent; }
    juce::Colour getAccentHi() const noexcept { return accentHi; }

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted,
                               bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    // Height of a slider's value text: 10.5 when its property "b5TightValue" is true, else 13.5.
    static float valueTypeFor (const juce::Component& slider);

    // The cached cap sprite of that diameter and display scale, painted first when needed.
    // The reference stays valid until the next call.
    const juce::Image& capSpriteFor (int size, float scale);

    // The accent quantised to the hue, saturation and brightness steps sprites are keyed by.
    static juce::Colour spriteKeyFor (juce::Colour accent);

    const std::array<CapSprite, spriteCount>& getSprites() const noexcept { return sprites; }

private:
    std::uint64_t useCounter = 0;
    std::array<CapSprite, spriteCount> sprites{};
    juce::Colour accent{0xffff4a2b};
    juce::Colour accentHi = accent.brighter (0.35f);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlassLookAndFeel)
};
} // namespace brenn5::glass
