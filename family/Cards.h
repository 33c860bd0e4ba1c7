#pragma once

#include <juce_graphics/juce_graphics.h>

// What the family's card-like overlays share: the card body and the turning of terse upper-case
// shortcut texts into reading text ("CMD + drag" reads "Cmd+drag", a group "CONTROLS" reads
// "Controls"). Stateless; message thread.
namespace tamsic::family::cards
{
inline const juce::Colour slabTop{0xff1b1e24};
inline const juce::Colour slabBottom{0xff15171c};
inline const juce::Colour slabEdge{0x1cffffff};

// A card body: a rounded rectangle with a vertical gradient and a one-pixel edge.
void slab (juce::Graphics& g, juce::Rectangle<float> r);

// The reading word of one key name ("ALT" gives "Option"), or empty. Exact and case-sensitive.
juce::String keyWord (const juce::String& name);

// Sentence case for a text written all in capitals; a text with any lower-case a to z stays.
juce::String sentence (const juce::String& text);

// A description with its capitalised key names turned into words, except where the capitals run
// into a letter or digit or follow ": ".
juce::String plainLabel (const juce::String& text);

// A keys label turned into reading text, with "+" between keys: "CMD SHIFT Z" reads "Cmd+Shift+Z".
juce::String plainKeys (const juce::String& text);
} // namespace tamsic::family::cards
