#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <string>
#include <vector>

namespace testing_support
{
// Records every parameter change and gesture a processor reports to its host, in order, as
// "begin id", "set id" and "end id".
struct GestureRecorder : juce::AudioProcessorListener
{
    explicit GestureRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { add ("set", index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ("begin", index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ("end", index); }

    // How many of the events read exactly `what`, for example "begin amount".
    int count (const std::string& what) const { return (int)std::count (events.begin(), events.end(), what); }

    juce::AudioProcessor& processor;
    std::vector<std::string> events;

private:
    void add (const char* what, int index)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
        events.push_back (std::string (what) + " " + (withId != nullptr ? withId->paramID.toStdString() : "?"));
    }

    JUCE_DECLARE_NON_COPYABLE (GestureRecorder)
};
} // namespace testing_support
