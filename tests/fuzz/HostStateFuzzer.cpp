#include "FuzzSupport.h"

#include "core/WispelAudioProcessor.h"

// Whatever a session file hands the plug-in as its state must be refused or applied, never crash;
// a state that was accepted must still save.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto* processor = new WispelAudioProcessor();
    processor->setStateInformation (data, (int) size);
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    return 0;
}
