#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace tamsic::family
{

// A value as a family value box shows it: the number in bold and its unit (may be empty) beside it.
struct Shown
{
    juce::String number;
    juce::String unit;
};

// The parameter's own display text split at its last blank into number and unit; a text without a
// blank is all number, with the parameter's label as its unit.
Shown shownForParameter (const juce::RangedAudioParameter&, float value);

// Reads typed text as a value of the parameter in real units: what the parameter displays, with or
// without its unit, with a k, K, M or m prefix on a unit, and with a typographic minus. A candidate
// must display within half a shown step of the typed amount. A number beyond both ends gives a value
// outside the range, so that the box can say what to enter. None for anything else.
std::optional<float> parseForParameter (juce::RangedAudioParameter&, const juce::String& text);

namespace detail
{
    struct NumberSplit
    {
        double value = 0.0;
        // The trimmed text after the number.
        juce::String rest;
        // Characters after the first '.' of the number read, 0 without one.
        int decimals = 0;
    };

    // The number at the start of the trimmed text (a dot is the decimal point whatever the
    // locale; U+2212 counts as a minus) and what follows it. None without a finite number there.
    std::optional<NumberSplit> splitNumber (const juce::String&);
} // namespace detail

} // namespace tamsic::family
