#pragma once

#include <juce_events/juce_events.h>

namespace fuzz
{
// JUCE stays initialised for the whole run and is never shut down: libFuzzer leaves through exit(),
// where static destruction order would tear JUCE down under its own singletons.
inline void initialiseJuce()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}
} // namespace fuzz
