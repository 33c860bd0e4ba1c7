#pragma once

#include <juce_core/juce_core.h>

namespace tamsic::updates
{
// Whether `latest` names a later version than `current`. Both are split at every "."; a missing
// part counts as "0"; parts of digits compare as numbers of any length, other parts as byte
// strings. Either text empty: false.
bool isNewerVersion (const juce::String& latest, const juce::String& current);
} // namespace tamsic::updates
