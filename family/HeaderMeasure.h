#pragma once

#include "art/Store.h"

#include <cmath>
#include <optional>

namespace tamsic::family::detail
{
// Measures and roundings the header's fitting and painting share.

inline juce::Font familyFont (float size, bool bold, float kerning = 0.0f)
{
    return art::Store::get().font (size, bold, kerning);
}

inline juce::GlyphArrangement lineOf (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs;
}

inline float advanceOf (const juce::GlyphArrangement& glyphs)
{
    return glyphs.getNumGlyphs() > 0 ? glyphs.getBoundingBox (0, -1, true).getWidth() : 0.0f;
}

// The advance width of one line of text.
inline float advance (const juce::Font& font, const juce::String& text)
{
    return advanceOf (lineOf (font, text));
}

// Rounding to nearest, ties to even.
inline int nearest (float v)
{
    return (int)std::nearbyint (v);
}

// Rounding half away from zero, for drawn x positions.
inline float awayFromZero (float v)
{
    return std::round (v);
}

// The lamp art of the set that defines it for `set`, read under the store's lock.
struct LampArt
{
    juce::Point<float> centre;
    float radius = 0.0f;
    int size = 0;
};

inline std::optional<LampArt> lampArtFor (const juce::String& set)
{
    auto& store = art::Store::get();
    const juce::ScopedLock sl (store.lock);
    if (const auto* found = store.setWithLamp (set))
        return LampArt{found->lampCentre, found->lampR, found->lampSize.x};
    return std::nullopt;
}
} // namespace tamsic::family::detail
