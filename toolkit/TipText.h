#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace brenn5::ui::detail
{
// Shaping of a tooltip written as one plain string into the parts of a card. Stateless.
struct TipParts
{
    juce::String title, lead, more, footer;
};

// Marks a pre-shaped tip: this character, then title, lead, more and footer separated by
// fieldSeparator.
constexpr juce::juce_wchar preShapedMark = 0x1f;
constexpr juce::juce_wchar fieldSeparator = 0x1e;

// Put after the hyphen of a hyphenated word by keepTogether.
constexpr juce::juce_wchar wordJoiner = 0x2060;

// Unit words a number is glued to, compared case-sensitively.
inline const std::array<const char*, 12> glueUnits{"%",  "dB", "dBFS", "dBTP", "Hz", "kHz",
                                                   "ms", "s",  "LU",   "LUFS", "x",  "st"};

// The four parts of a pre-shaped tip, or splitTip of a plain one.
TipParts partsOf (const juce::String& tip);

// A plain tip: an optional title before " — " (or a capitalised head before " - ", or a short
// first line), a lead sentence and the rest as more text. The footer is always empty.
TipParts splitTip (const juce::String& tip);

// The pre-shaped string of four parts; partsOf reads it back.
juce::String preShaped (const TipParts& parts);

juce::String capitaliseFirst (const juce::String& s);

// Glues numbers to units, equations and hyphenated words together, and keeps the last word of
// a line from standing alone.
juce::String keepTogether (const juce::String& s);

// Identifies a tip on one component by its title, so a live value in the body keeps the key.
juce::String tipKey (const void* component, const juce::String& tip);
} // namespace brenn5::ui::detail
