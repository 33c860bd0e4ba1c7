/*
 * Chooses the fine and reset modifiers by host and compares held keys with a wanted set.
 * hostModifiers() prefers the override of a ScopedHostModifiers and otherwise returns an answer
 * worked out once.
 */
#include "toolkit/HostModifiers.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace brenn5::ui
{
namespace
{
    const HostModifiers* overridden = nullptr;
} // namespace

HostModifiers HostModifiers::forHost (bool isProTools) noexcept
{
    using M = juce::ModifierKeys;
    return {M (isProTools ? M::commandModifier : M::shiftModifier),
            M (isProTools ? M::altModifier : M::commandModifier)};
}

const HostModifiers& hostModifiers()
{
    static const auto forThisHost = HostModifiers::forHost (juce::PluginHostType().isProTools());
    return overridden != nullptr ? *overridden : forThisHost;
}

ScopedHostModifiers::ScopedHostModifiers (bool isProTools) : modifiers (HostModifiers::forHost (isProTools))
{
    // Points into this object, so the destructor must clear it before the member goes.
    overridden = &modifiers;
}

ScopedHostModifiers::~ScopedHostModifiers()
{
    overridden = nullptr;
}

bool holdsExactly (const juce::ModifierKeys& held, const juce::ModifierKeys& wanted) noexcept
{
    // Mouse button flags are masked out, so Shift with a button down still matches Shift.
    constexpr int keys = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier |
                         juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;
    return (held.getRawFlags() & keys) == (wanted.getRawFlags() & keys);
}
} // namespace brenn5::ui
