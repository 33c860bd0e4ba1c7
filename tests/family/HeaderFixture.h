#pragma once

#include "family/Header.h"
#include "tests/art/ArtTestSupport.h"

#include <cmath>

namespace testing_support
{
// The header as this product builds it: WISPEL DE-ESSER on the product art set, with the compare
// words A, B and Copy in one group and the tooltip switch Tips in another.
inline tamsic::family::Header::Spec productHeaderSpec()
{
    registerProductSet (tamsic::family::art::Store::get());

    tamsic::family::Header::Spec spec;
    spec.brand = "WISPEL";
    spec.product = "DE-ESSER";
    spec.artSet = "wispel";

    juce::GlyphArrangement tips;
    tips.addLineOfText (tamsic::family::art::Store::get().font (13.0f, false, 0.0f), "Tips", 0.0f, 0.0f);
    const auto tipsWidth = std::ceil (tips.getBoundingBox (0, -1, true).getWidth()) + 14.0f;

    spec.words = {{"A", "A\nThe first of two settings to compare.", 796.0f, 28.0f, 0},
                  {"B", "B\nThe second of two settings to compare.", 824.0f, 28.0f, 0},
                  {"Copy", "Copy\nCopy the lit setting to the other.", 866.0f, 48.0f, 0},
                  {"Tips", "Tooltips", 0.0f, tipsWidth, 1}};
    return spec;
}

inline tamsic::updates::UpdateFacts offer (const juce::String& latest)
{
    tamsic::updates::UpdateFacts facts;
    facts.available = true;
    facts.show = true;
    facts.latest = latest;
    return facts;
}

// Sizes the header inside an editor `width` pixels wide as the product's editor does.
inline void placeInEditor (tamsic::family::Header& header, int width)
{
    header.placeAcross (width, 1100.0f);
}
} // namespace testing_support
