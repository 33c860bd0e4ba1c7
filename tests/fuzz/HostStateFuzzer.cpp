#include "FuzzSupport.h"

#include "core/WispelAudioProcessor.h"

#include <cmath>
#include <cstdlib>

// Whatever a session file hands the plug-in as its state must be refused or applied, never crash;
// a state that was accepted must still save, and the audio after it must stay finite.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    constexpr int blockSize = 256;
    static auto* processor = []
    {
        auto* p = new WispelAudioProcessor();
        p->prepareToPlay (48000.0, blockSize);
        return p;
    }();
    static juce::AudioBuffer<float> buffer (2, blockSize);
    static juce::MidiBuffer midi;

    processor->setStateInformation (data, (int)size);
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    // A tone at the band's default low edge with a little noise, so every path has work to do.
    juce::Random random ((juce::int64)size);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, 0.3f * std::sin (0.59f * (float)i) + 0.05f * (random.nextFloat() - 0.5f));
    processor->processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                std::abort();
    return 0;
}
