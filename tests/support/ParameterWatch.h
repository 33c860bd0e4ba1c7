#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace wispel::test
{
// Records what one parameter tells its listeners: every value change and every gesture start and end.
class ParameterWatch : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterWatch (juce::AudioProcessorParameter& watched) : parameter (watched)
    {
        parameter.addListener (this);
    }
    ~ParameterWatch() override { parameter.removeListener (this); }

    juce::Array<float> values;
    int gestureStarts = 0;
    int gestureEnds = 0;

private:
    void parameterValueChanged (int, float newValue) override { values.add (newValue); }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? gestureStarts : gestureEnds); }

    juce::AudioProcessorParameter& parameter;
};
} // namespace wispel::test
