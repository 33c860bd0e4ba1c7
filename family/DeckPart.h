#pragma once

#include "art/Lift.h"
#include "art/Region.h"
#include "art/Store.h"
#include "family/Theme.h"

#include <map>
#include <optional>
#include <vector>

namespace tamsic::family
{

// The style of a key word: its height in design pixels (11 at the least) and weight.
struct KeyWord
{
    float size = 12.0f;
    bool bold = false;
};

namespace detail
{
    // The base of controls drawn as part of the deck: which art set and region they occupy, how
    // the deck frame is mapped onto the owner's parent, and the patches and key words they paint
    // over the deck. Message thread.
    class DeckPart
    {
    public:
        DeckPart (Theme, juce::String setName, juce::String regionName);

        // Maps the whole deck frame onto `area` (parent coordinates) and returns the bounds the
        // control gives itself: its region grown by one design pixel, or empty without the region.
        juce::Rectangle<int> placeOn (juce::Rectangle<int> area);

        // The region from the set's contract, or none.
        std::optional<art::Region> region() const;

        // A design point in the owner's own pixels.
        juce::Point<float> toOwner (const juce::Component& owner, juce::Point<float> designPoint) const;

        // Draws the region's patch; while its art renders nothing is drawn and the owner is
        // repainted once the art store has it. While the window's art is held (it is being
        // resized) the patch last drawn for the same stem and lights is shown stretched.
        void patch (juce::Graphics&, const juce::Component& owner, const juce::String& stem,
                    const std::vector<art::Store::Lit>& lits, const std::vector<art::Lift>& lifts) const;

        // Draws a key word centred on a design point; a pressed word sinks by one device pixel.
        void word (juce::Graphics&, const juce::Component& owner, const juce::String& text, juce::Point<float> at,
                   juce::Colour, bool pressed, const KeyWord&) const;

        // The focus ring of a cap over the design rectangle of its key.
        void focusRing (juce::Graphics&, const juce::Component& cap, juce::Rectangle<float> designKey) const;

        // The words' ink of a disabled control.
        juce::Colour disabledInk() const;
        // The glow of a lit deck light.
        art::Glow lightGlow() const;

        Theme theme;
        juce::String setName;
        juce::String regionName;
        juce::Rectangle<int> area;
        float scale = 1.0f;

    private:
        // A patch as last drawn, with the device size of the backdrop it was made for.
        struct Drawn
        {
            art::Store::Patched patched;
            juce::Point<int> backdrop;
        };
        mutable std::map<juce::String, Drawn> drawn;
    };
} // namespace detail

} // namespace tamsic::family
