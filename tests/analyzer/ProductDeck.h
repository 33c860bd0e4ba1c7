#pragma once

#include "analyzer/HeldBackdrop.h"
#include "analyzer/Theme.h"
#include "art/Blit.h"
#include "tests/art/ArtTestSupport.h"

namespace analyzer_testing
{
// What the editor gives a pane's held backdrop: the product deck at a 1100 x 680 editor's device
// size, rendered at once (pictures are painted without a window). Registers the product set.
inline wispel::ui::HeldBackdrop::Painter productDeckPainter()
{
    auto& store = tamsic::family::art::Store::get();
    registerProductSet (store);
    return [&store] (juce::Graphics& g)
    {
        const auto k = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        const auto deck =
            store.deck (wispel::ui::deckSet, juce::roundToInt (1100.0f * k), juce::roundToInt (680.0f * k));
        tamsic::family::art::blit (g, deck, k, 0.0f, 0.0f);
        return deck.isValid();
    };
}
} // namespace analyzer_testing
