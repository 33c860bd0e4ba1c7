/*
 * Builds the full set of host parameters with their ranges, defaults and units, added one after
 * another in host order. Small helpers wrap JUCE's constructors for plain float and choice
 * parameters, while the bypass switch and the absolute threshold are built in place. Choice
 * defaults are indices into the header's lists, so reordering a list can change which entry is the
 * default.
 */
#include "core/ParameterLayout.h"

namespace wispel::params
{
namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    void addFloat (Layout& layout, const char* id, const char* name, juce::NormalisableRange<float> range,
                   float defaultValue, const char* unit)
    {
        // The 1 is JUCE's version hint, which Audio Unit parameter order depends on; a parameter
        // added in a later release needs a higher one.
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, defaultValue,
                                                                 juce::AudioParameterFloatAttributes().withLabel (unit)));
    }

    void addChoice (Layout& layout, const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, defaultIndex));
    }

    juce::NormalisableRange<float> linear (float start, float end, float step)
    {
        return { start, end, step, 1.0f };
    }
} // namespace

Layout createLayout()
{
    Layout layout;

    addFloat (layout, "amount", "Amount", linear (0.0f, 150.0f, 0.1f), 100.0f, "%");
    addFloat (layout, "range", "Range", linear (0.0f, 24.0f, 0.1f), 6.0f, "dB");
    // Skews that put each band range's geometric mean at the middle of the knob.
    addFloat (layout, "bandLo", "Band Low", { 1000.0f, 16000.0f, 1.0f, 0.43067654967308044f }, 4500.0f, "Hz");
    // From 2000 to 20000 Hz the geometric mean is about 6325 Hz, 0.24 of the way up, and 0.24 to
    // the power 0.486 is about 0.5.
    addFloat (layout, "bandHi", "Band High", { 2000.0f, 20000.0f, 1.0f, 0.48605668544769287f }, 10000.0f, "Hz");
    addChoice (layout, "style", "Style", styleChoices(), 2);
    addFloat (layout, "speed", "Speed", linear (-50.0f, 50.0f, 0.1f), 0.0f, "%");
    addChoice (layout, "listen", "Listen", listenChoices(), 0);
    addFloat (layout, "output", "Output", linear (-12.0f, 12.0f, 0.1f), 0.0f, "dB");
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    addChoice (layout, "thresholdMode", "Threshold Mode", thresholdChoices(), 0);
    addFloat (layout, "thresholdOffset", "Threshold Offset", linear (-12.0f, 12.0f, 0.1f), 0.0f, "dB");

    // The default of -30 is shown as -68.0, and a typed -68 is stored as -30 again, so both
    // functions must use the same shift.
    auto absText = [] (float value, int) { return juce::String ((double) (value + absThresholdDisplayShift), 1); };
    auto absValue = [] (const juce::String& text)
    {
        // readDoubleValue advances the pointer it is given, so it needs a named one; it stops
        // after the number, so a unit typed behind it is ignored.
        auto p = text.getCharPointer();
        return (float) juce::CharacterFunctions::readDoubleValue (p) - absThresholdDisplayShift;
    };
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "absThreshold", 1 }, "Absolute Threshold", linear (-60.0f, 0.0f, 0.1f), -30.0f,
        juce::AudioParameterFloatAttributes().withLabel ("dBFS").withStringFromValueFunction (absText).withValueFromStringFunction (absValue)));

    addChoice (layout, "latencyMode", "Latency Mode", latencyChoices(), 0);
    addChoice (layout, "stereoMode", "Stereo Mode", stereoChoices(), 0);
    addFloat (layout, "channelLink", "Channel Link", linear (0.0f, 100.0f, 0.1f), 100.0f, "%");
    addFloat (layout, "attackTrim", "Attack Trim", linear (-50.0f, 50.0f, 0.1f), 0.0f, "%");
    addFloat (layout, "releaseTrim", "Release Trim", linear (-50.0f, 50.0f, 0.1f), 0.0f, "%");
    addFloat (layout, "sensitivity", "Sensitivity", linear (0.0f, 100.0f, 0.1f), 50.0f, "%");

    return layout;
}
} // namespace wispel::params
