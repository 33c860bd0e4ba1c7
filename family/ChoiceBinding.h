#pragma once

#include "family/SlideKey.h"
#include "toolkit/PacedAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace tamsic::family
{

// Ties a choice or integer parameter to a family control: changes of the parameter (host, presets,
// undo) move the control silently, and a pick on the control sets the parameter as one complete
// gesture. Index 0 stands for the parameter value `offset`. Message thread.
class ChoiceBinding
{
public:
    // Hands every index the parameter reaches to `apply`, the current one at once.
    ChoiceBinding (juce::AudioProcessorValueTreeState&, const juce::String& parameterId, int offset,
                   std::function<void (int)> apply);
    // Binds a slide key: its selection follows the parameter and its picks set it.
    ChoiceBinding (juce::AudioProcessorValueTreeState&, const juce::String& parameterId, SlideKey&, int offset);
    ~ChoiceBinding();

private:
    int offset = 0;
    std::function<void (int)> apply;
    std::function<void()> onDestroy;
    std::unique_ptr<brenn5::ui::PacedAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceBinding)
};

} // namespace tamsic::family
