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

// Sizes the header inside an editor `width` pixels wide as the editor's layout does: below the
// smallest scale the header keeps that scale on a narrower layout and moves up to stay centred on
// the deck's header band.
inline void placeInEditor (tamsic::family::Header& header, int width)
{
    const auto t = juce::jmax ((float)width / 1100.0f, 0.1f);
    const auto m = header.spec.minScale;
    const auto v = m > t ? m : t;
    const auto layoutWidth = m > t ? (float)width / m : header.baseLayout.width;

    if (layoutWidth != header.spec.layout.width)
    {
        auto layout = header.baseLayout;
        const auto shift = layoutWidth - header.baseLayout.width;
        layout.width = layoutWidth;
        layout.itemsRight += shift;
        layout.optionsX += shift;
        layout.optionsBoxX += shift;
        header.spec.layout = layout;
        header.resolvedScale = 0.0f;
    }

    header.scale = header.fixedScale = v;
    if (header.resolvedScale != v)
        header.resolve();

    bool contract = false;
    {
        auto& store = tamsic::family::art::Store::get();
        const juce::ScopedLock sl (store.lock);
        const auto* set = store.find (header.spec.artSet);
        contract = set != nullptr && set->hasHeader && m > t;
    }
    header.yOffset = contract ? std::round ((t - v) * (header.spec.layout.rowCentre + header.geometry.rowTop)) : 0.0f;

    const auto height = juce::jmax (0, juce::roundToInt (header.geometry.height * (contract ? t : v)));
    if (header.getBounds() == juce::Rectangle<int> (0, 0, width, height))
        header.layoutParts();
    else
        header.setBounds (0, 0, width, height);
}
} // namespace testing_support
