#pragma once

#include "core/WispelAudioProcessor.h"
#include "presets/Preset.h"
#include "presets/Store.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <string>
#include <vector>

namespace tamsic::presets
{
// What a preset of one product covers and how it reaches the processor. Owned by the user preset
// menu for the life of the editor; the processor outlives it. Unset hooks are skipped.
struct Adapter
{
    juce::AudioProcessor* processor = nullptr;
    std::string productCode;
    std::string productName;
    std::vector<std::string> excludedIds;
    std::function<void()> beforeApply;
    std::function<void()> afterApply;
    std::function<bool (const std::string&)> skipParameter;
    std::function<void (Preset&)> captureExtras;
    std::function<void (const Preset&)> applyExtras;
    WispelAudioProcessor::ShownPreset* shownPreset = nullptr;
    std::vector<std::string> folderOverrides;

    // The overrides when given, else this machine's folders for the product name.
    Store makeStore() const;
};

// The parameters a preset stores, in the processor's order: those with an ID, except the bypass
// parameter, the excluded IDs and IDs the file format cannot carry.
std::vector<juce::AudioProcessorParameterWithID*> coveredParameters (const Adapter& adapter);

// Sets a loaded preset on the processor (missing parameters to their defaults, each value chosen so
// the parameter reports it exactly) and records its name as the shown user preset. Message thread
// only; a refused preset changes nothing.
PresetResult applyPreset (const Adapter& adapter, const Preset& preset);
} // namespace tamsic::presets
