/*
 * Supplies control tests with a processor that owns real JUCE parameters. layout() builds them
 * while the state member is constructed, and tests fetch them by id through parameter(). Ranges
 * and defaults are part of what tests expect: the binding tests rely on "shape" starting at 2 and
 * "steps" running from 1 to 6.
 */
#pragma once

#include "tests/support/StubEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace testing_support
{
// A processor with a few parameters shaped like the ones family controls meet: a decibel depth
// with one decimal, a frequency shown in Hz or kHz, a percentage whose text carries its unit,
// a plain 0 to 1 value, a skewed one, a three-way choice and an integer from 1 to 6.
class FamilyProcessor : public StubProcessor
{
public:
    FamilyProcessor() = default;

    // The id must be one that layout() adds: getParameter returns null for an unknown one, and the
    // result is dereferenced here.
    juce::RangedAudioParameter& parameter (const char* id) { return *state.getParameter (id); }

    // layout() is static because it runs while this object is still being constructed.
    juce::AudioProcessorValueTreeState state{*this, nullptr, "PARAMETERS", layout()};

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        using Attributes = juce::AudioParameterFloatAttributes;
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{"depth", 1}, "Depth",
                                                            juce::NormalisableRange<float> (0.0f, 24.0f, 0.1f), 6.0f,
                                                            Attributes().withLabel ("dB")));

        // 999 reads "999 Hz" and 1000 reads "1.0 kHz".
        const auto hertz = [] (float v, int)
        { return v >= 1000.0f ? juce::String (v / 1000.0f, 1) + " kHz" : juce::String (juce::roundToInt (v)) + " Hz"; };
        // Reverses the text above: "2.5 kHz" contains a k and gives 2.5 * 1000 = 2500, while "440
        // Hz" gives 440.
        const auto fromHertz = [] (const juce::String& text)
        { return text.getFloatValue() * (text.containsIgnoreCase ("k") ? 1000.0f : 1.0f); };
        // A skew below 1 gives the low end more travel: the default of 1000 sits at (900 /
        // 15900)^0.3, about 0.42 of the way.
        l.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{"freq", 1}, "Frequency", juce::NormalisableRange<float> (100.0f, 16000.0f, 1.0f, 0.3f),
            1000.0f, Attributes().withStringFromValueFunction (hertz).withValueFromStringFunction (fromHertz)));

        l.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{"mix", 1}, "Mix", juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f), 12.0f,
            Attributes().withStringFromValueFunction ([] (float v, int)
                                                      { return juce::String (juce::roundToInt (v)) + " %"; })));

        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{"plain", 1}, "Plain",
                                                            juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
        // A step of 0 leaves the value continuous. With a skew of 0.5 the normalised position is
        // the square root, so 0.25 sits at 0.5.
        l.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{"skewed", 1}, "Skewed", juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 0.5f), 0.0f));
        l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID{"shape", 1}, "Shape",
                                                             juce::StringArray{"Smooth", "Split", "Surgical"}, 2));
        l.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID{"steps", 1}, "Steps", 1, 6, 1));
        return l;
    }
};
} // namespace testing_support
