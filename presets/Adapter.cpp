/*
 * Selects the parameters that a preset covers and writes a preset's values back to the processor.
 * applyPreset makes its refusals first, then runs beforeApply, the parameters, applyExtras and
 * afterApply in that order, and records the shown name last. Past the refusals there is no early
 * return, so work begun in beforeApply can be finished in afterApply.
 */
#include "presets/Adapter.h"

#include "presets/Files.h"

#include <algorithm>
#include <cmath>

namespace tamsic::presets
{
namespace
{
    float roundTrip (const juce::RangedAudioParameter& parameter, float value)
    {
        return parameter.convertTo0to1 (parameter.convertFrom0to1 (value));
    }

    // The value to set so that the parameter afterwards reports `target` exactly: the target itself
    // or the nearest of its float neighbours, alternating up and down, that survives the range.
    float valueReporting (const juce::RangedAudioParameter& parameter, float target)
    {
        constexpr int neighbourSteps = 4;
        // The comparison is exact on purpose, since the goal is the same float back. In a range of
        // 0 to 10 with step 1, a target of 0.33 snaps to 3 and reports 0.3; no neighbour reports
        // 0.33 either, so the target itself is returned and the parameter snaps it.
        if (roundTrip (parameter, target) == target)
            return target;
        auto up = target, down = target;
        for (int step = 0; step < neighbourSteps; ++step)
        {
            // Stepping towards 1 and 0 keeps each neighbour inside the normalised range.
            up = std::nextafter (up, 1.0f);
            if (roundTrip (parameter, up) == target)
                return up;
            down = std::nextafter (down, 0.0f);
            if (roundTrip (parameter, down) == target)
                return down;
        }
        return target;
    }
} // namespace

Store Adapter::makeStore() const
{
    return {productCode, folderOverrides.empty() ? files::defaultUserPresetDirectories (productName) : folderOverrides};
}

std::vector<juce::AudioProcessorParameterWithID*> coveredParameters (const Adapter& adapter)
{
    std::vector<juce::AudioProcessorParameterWithID*> covered;
    if (adapter.processor == nullptr)
        return covered;

    // This may be null when the processor has no bypass parameter; the comparison below then
    // excludes nothing.
    const auto* bypass = adapter.processor->getBypassParameter();
    for (auto* parameter : adapter.processor->getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        if (withId == nullptr || parameter == bypass)
            continue;
        const auto id = withId->paramID.toStdString();
        if (std::find (adapter.excludedIds.begin(), adapter.excludedIds.end(), id) == adapter.excludedIds.end() &&
            detail::isValidParameterId (id))
            covered.push_back (withId);
    }
    return covered;
}

PresetResult applyPreset (const Adapter& adapter, const Preset& preset)
{
    // Both refusals come before the first hook, so a refused preset has no side effects.
    if (preset.product != adapter.productCode)
        return PresetResult::failure (codes::otherProduct, "This preset belongs to a different plugin.");
    if (!juce::MessageManager::existsAndIsCurrentThread())
        return PresetResult::failure (codes::wrongThread, "Presets must be loaded from the plugin window.");

    if (adapter.beforeApply)
        adapter.beforeApply();

    for (auto* parameter : coveredParameters (adapter))
    {
        const auto id = parameter->paramID.toStdString();
        // A skipped parameter keeps its current value, unlike one missing from the preset, which
        // goes to its default.
        if (adapter.skipParameter && adapter.skipParameter (id))
            continue;

        // If an ID occurs twice, the first entry counts.
        const auto stored = std::find_if (preset.params.begin(), preset.params.end(),
                                          [&id] (const auto& entry) { return entry.first == id; });
        // A stored value that is not finite counts as missing.
        const auto usable = stored != preset.params.end() && std::isfinite (stored->second);
        // Values outside the normalised range are clamped, so a stored 1.2 is set as 1.
        auto value = juce::jlimit (0.0f, 1.0f, usable ? stored->second : parameter->getDefaultValue());
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            value = valueReporting (*ranged, value);
        parameter->setValueNotifyingHost (value);
    }

    if (adapter.applyExtras)
        adapter.applyExtras (preset);
    if (adapter.afterApply)
        adapter.afterApply();

    if (adapter.shownPreset != nullptr)
    {
        // The lock is held only while the name is replaced, not during the hooks or the parameter
        // changes.
        const juce::SpinLock::ScopedLockType hold (adapter.shownPreset->lock);
        adapter.shownPreset->userName = juce::String::fromUTF8 (preset.name.data(), (int)preset.name.size());
    }
    return PresetResult::success();
}
} // namespace tamsic::presets
