/*
 * Drives an audio processor through 72 mode combinations and counts what processBlock allocates
 * and locks in each. surveyAllocations finds the four mode parameters by name, then nested loops
 * select each combination and run one shared lambda twice, once with the parameters left alone and
 * once with them changed before each block. The voice position and the random generator carry on
 * from phase to phase, so a mode's input depends on those played before it. The resulting vector
 * is the only input of the two text functions, which differ just in the pair of counters they
 * read.
 */
#include "tests/support/AllocationSurvey.h"

#include "tests/support/RealtimeGuard.h"
#include "tests/support/VoiceSignal.h"

#include <gtest/gtest.h>

#include <array>

namespace wispel::test
{
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 64;
    // 80 blocks of 64 samples are 5120 samples, about 107 ms at 48 kHz.
    constexpr int blocksPerPhase = 80; // longer than a path fade and the transforms' fill

    struct ModeParameter
    {
        const char* name;
        std::vector<const char*> choices;
    };

    // The order matters: an index here is also the index into modes and choice in
    // surveyAllocations, and the nested loops there repeat the list lengths 2, 3, 3 and 4 as their
    // limits.
    const std::array<ModeParameter, 4> modeParameters{{{"Latency Mode", {"Precise", "Live"}},
                                                       {"Style", {"Smooth", "Split", "Surgical"}},
                                                       {"Stereo Mode", {"Stereo", "Mid Focus", "Sides"}},
                                                       {"Listen", {"Off", "Band", "Voice", "Removed"}}}};

    float choiceValue (int index, int count, float jitter)
    {
        // Choices are evenly spaced over 0..1 and rounded to the nearest; a jitter below half a step
        // moves the value but keeps the choice.
        const auto step = 1.0f / (float)(count - 1);
        // With 3 choices the step is 0.5, so index 1 with jitter -1 gives 0.3, which still rounds
        // to the middle choice. The clamp matters at the ends, where index 0 would give -0.2.
        // count must be at least 2, or the step divides by zero.
        return juce::jlimit (0.0f, 1.0f, (float)index * step + 0.4f * step * jitter);
    }

    std::string perBlock (int count, int blocks)
    {
        return juce::String ((double)count / juce::jmax (1, blocks), 2).toStdString();
    }

    std::string report (const std::vector<ModeAllocations>& survey, bool locks)
    {
        std::string out;
        for (const auto& m : survey)
        {
            const auto steady = locks ? m.steadyLocks : m.steadyAllocations;
            const auto moving = locks ? m.movingLocks : m.movingAllocations;
            // Tests the raw counts, because a small one could vanish in the rounded text: 1 in 80
            // blocks prints as 0.01.
            if (steady > 0 || moving > 0)
                out += m.mode + ": " + perBlock (steady, m.steadyBlocks) + " per block steady, " +
                       perBlock (moving, m.movingBlocks) + " moving\n";
        }
        return out;
    }
} // namespace

std::vector<ModeAllocations> surveyAllocations (juce::AudioProcessor& processor,
                                                const std::vector<juce::AudioProcessorParameter*>& parameters,
                                                const std::function<void()>& afterEachMode)
{
    std::array<juce::AudioProcessorParameter*, modeParameters.size()> modes{};
    for (size_t i = 0; i < modes.size(); ++i)
        for (auto* p : parameters)
            if (p->getName (64) == modeParameters[i].name)
                modes[i] = p;
    for (size_t i = 0; i < modes.size(); ++i)
    {
        if (modes[i] == nullptr)
        {
            // ADD_FAILURE records the failure but does not leave the function, so the return keeps
            // the null pointer from being used below.
            ADD_FAILURE() << "no parameter " << modeParameters[i].name;
            return {};
        }
    }

    auto voice = makeVoice (sampleRate, (int)sampleRate);
    addBursts (voice, sampleRate, regularBursts (1.0, 0.3, 0.1));

    // At least two channels because playPhase writes channels 0 and 1, and enough for the larger
    // side because processBlock reads and writes the same buffer.
    const auto channels = juce::jmax (2, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    size_t position = 0;
    // A fixed seed repeats the same parameter moves in each run.
    juce::Random random (17);
    std::vector<ModeAllocations> survey;

    std::array<int, modeParameters.size()> choice{};
    const auto playPhase = [&] (bool moving, int& blocks, int& allocations, int& locks)
    {
        for (int b = 0; b < blocksPerPhase; ++b)
        {
            if (moving)
            {
                for (auto* p : parameters)
                {
                    // A parameter that is not a mode yields the index modes.size(), and so takes
                    // the branch that allows its whole range.
                    const auto mode = std::find (modes.begin(), modes.end(), p) - modes.begin();
                    if (mode < (long)modes.size())
                        p->setValueNotifyingHost (choiceValue (choice[(size_t)mode],
                                                               (int)modeParameters[(size_t)mode].choices.size(),
                                                               random.nextFloat() * 2.0f - 1.0f));
                    else
                        p->setValueNotifyingHost (random.nextFloat());
                }
            }
            // Starts the voice again when less than a full block is left, so that copyFrom does
            // not read past its end.
            if (position + blockSize > voice.size())
                position = 0;
            buffer.clear();
            // The second channel is quieter so that the difference between the two is not silent.
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, voice.data() + position, blockSize, c == 0 ? 1.0f : 0.7f);
            position += blockSize;

            // Created after the parameters are set and the buffer is filled, which keeps that work
            // out of the counts.
            RealtimeGuard guard;
            processor.processBlock (buffer, midi);
            allocations += guard.allocations();
            locks += guard.locks();
            ++blocks;
        }
    };

    // The loops count in the captured array itself, so playPhase sees the current combination.
    for (choice[0] = 0; choice[0] < 2; ++choice[0])
        for (choice[1] = 0; choice[1] < 3; ++choice[1])
            for (choice[2] = 0; choice[2] < 3; ++choice[2])
                for (choice[3] = 0; choice[3] < 4; ++choice[3])
                {
                    ModeAllocations m;
                    for (size_t i = 0; i < modes.size(); ++i)
                    {
                        const auto count = (int)modeParameters[i].choices.size();
                        // Zero jitter puts the mode parameters back on their exact choice after
                        // the last moving phase. The other parameters keep the random values that
                        // phase left.
                        modes[i]->setValueNotifyingHost (choiceValue (choice[i], count, 0.0f));
                        m.mode += std::string (i > 0 ? " " : "") + modeParameters[i].choices[(size_t)choice[i]];
                    }
                    playPhase (false, m.steadyBlocks, m.steadyAllocations, m.steadyLocks);
                    playPhase (true, m.movingBlocks, m.movingAllocations, m.movingLocks);
                    survey.push_back (m);
                    if (afterEachMode)
                        afterEachMode();
                }
    return survey;
}

std::string allocatingModes (const std::vector<ModeAllocations>& survey)
{
    return report (survey, false);
}

std::string lockingModes (const std::vector<ModeAllocations>& survey)
{
    return report (survey, true);
}
} // namespace wispel::test
