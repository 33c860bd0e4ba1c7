#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <string>
#include <vector>

namespace wispel::test
{
// What processBlock allocated and locked on the calling thread in one processing mode.
struct ModeAllocations
{
    std::string mode; // latency mode, style, stereo mode and listen mode, e.g. "Precise Surgical Stereo Off"
    int steadyBlocks = 0, steadyAllocations = 0, steadyLocks = 0;
    int movingBlocks = 0, movingAllocations = 0, movingLocks = 0;
};

// Plays a voice with esses through the prepared processor in 64-sample blocks at 48 kHz, in every
// combination of latency mode, style, stereo mode and listen mode in turn (so the path fades
// between them are played too): first with the parameters still, then with all of them moving at
// every block, the four mode parameters within their choice. parameters are the processor's 18 as
// a host sees them; they are found by name, so the processor itself and a loaded plug-in both do.
// afterEachMode, when given, runs after each mode's blocks, outside the count.
std::vector<ModeAllocations> surveyAllocations (juce::AudioProcessor& processor,
                                                const std::vector<juce::AudioProcessorParameter*>& parameters,
                                                const std::function<void()>& afterEachMode = {});

// One line per mode that allocated, with its allocations per block steady and moving; empty when
// none did.
std::string allocatingModes (const std::vector<ModeAllocations>& survey);

// The same for locks.
std::string lockingModes (const std::vector<ModeAllocations>& survey);
} // namespace wispel::test
