#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace testing_support
{
// Plays a mono signal through a prepared processor on both channels of a stereo bus, block after
// block as a host would (the last partial block is left out), calling afterBlock after each.
inline void playThrough (juce::AudioProcessor& processor, const std::vector<float>& mono, int blockSize,
                         const std::function<void()>& afterBlock = {})
{
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (size_t pos = 0; pos + (size_t)blockSize <= mono.size(); pos += (size_t)blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, mono.data() + pos, blockSize);
        processor.processBlock (buffer, midi);
        if (afterBlock)
            afterBlock();
    }
}
} // namespace testing_support
