/*
 * Repairs a parameter tree in place: a known parameter's value goes through finiteFloat, is
 * clamped or replaced by the default, and is written back only if that changed it.
 */
#include "core/ParameterValues.h"

#include <cfloat>
#include <cmath>

namespace wispel::params
{
std::optional<float> finiteFloat (double value) noexcept
{
    if (!std::isfinite (value) || std::abs (value) > (double)FLT_MAX)
        return std::nullopt;
    return (float)value;
}

void repairValues (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    // As the parameter state reads its tree: any child whose "id" names a parameter.
    const juce::Identifier id ("id"), value ("value");
    // The copied child still refers to the same node, so setting its property changes the tree.
    for (auto child : tree)
    {
        const auto* parameter = parameters.getParameter (child[id].toString());
        if (parameter == nullptr || !child.hasProperty (value))
            continue;

        const auto& range = parameter->getNormalisableRange();
        const auto number = finiteFloat ((double)child[value]);
        // The default comes normalised and is mapped back to the parameter's units: for bandLo,
        // NaN becomes about 4500 and 20000 becomes 16000.
        const auto repaired = number.has_value() ? juce::jlimit (range.start, range.end, *number)
                                                 : range.convertFrom0to1 (parameter->getDefaultValue());
        if (!number.has_value() || repaired != *number)
            child.setProperty (value, repaired, nullptr);
    }
}
} // namespace wispel::params
