/*
 * Gives JUCE's plugin wrapper a new processor, which the caller owns.
 */
#include "core/WispelAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new WispelAudioProcessor();
}
