#pragma once

#include "toolkit/glass/GlassPalette.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace tamsic::midi
{
// What a text of the controller sheet is, which picks its font.
enum class Role : int
{
    title = 0,
    body = 1,
    field = 2,
    word = 3,
    caption = 4,
    note = 5
};

// The controller sheet's colours, fonts and shaping. A plain value the editor builds and hands over.
struct SheetTheme
{
    // When set, every font comes from it as it is, with no kerning added.
    std::function<juce::Font (Role, float scale)> fontProvider;

    juce::Colour backdrop = juce::Colours::black.withAlpha ((juce::uint8)0xcc);
    juce::Colour panel = brenn5::glass::glassBg;
    juce::Colour field = brenn5::glass::field;
    juce::Colour line = brenn5::glass::line;
    juce::Colour lineSoft = brenn5::glass::lineSoft;
    juce::Colour textHi = brenn5::glass::textHi;
    juce::Colour textMid = brenn5::glass::textMid;
    juce::Colour textDim = brenn5::glass::textDim;
    juce::Colour textFaint = brenn5::glass::textFaint;
    juce::Colour title = brenn5::glass::textMid;
    juce::Colour accent = brenn5::glass::textHi;
    juce::Colour live = brenn5::glass::meterHi;

    float radius = 8.0f;    // panel corners, design units
    float underline = 1.0f; // word underlines, design units
    bool upperTitles = true;
    bool upperCaptions = true;
    float minScale = 0.75f;
    float maxScale = 2.0f;
};

// The theme at the sheet's current scale: fonts, measuring and drawing of text by role. The sheet
// keeps one, and every word and row of it draws through that one, so a new theme or scale reaches
// them all at once. Upper-casing happens only here, at draw and measure time.
struct SheetLook
{
    SheetTheme theme;
    float scale = 1.0f;

    juce::Font font (Role role) const;
    // Width of the text on one line, measured as it is drawn.
    float width (Role role, const juce::String& text) const;
    // One line in area, ending in an ellipsis when it does not fit.
    void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, Role role, juce::Colour colour,
               juce::Justification justification) const;

    // n design units in pixels at the current scale, rounded to nearest (ties to even).
    int units (float n) const noexcept;

    // The default theme at scale 1, for words that were given no look. Lives for the whole process.
    static const SheetLook& fallback();

private:
    juce::String shown (Role role, const juce::String& text) const;
};
} // namespace tamsic::midi
