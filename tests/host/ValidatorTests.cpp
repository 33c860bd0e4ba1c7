// The loaded VST3 and LV2 driven as a strict validator would: every common rate and block size,
// blocks beyond the prepared maximum, repeated preparation, mono layouts, garbage input, automation
// at every block, parameter texts, state calls while audio runs and bypass while playing.
#include "tests/host/LoadedPlugin.h"
#include "tests/support/AllocationSurvey.h"
#include "tests/support/SignalChecks.h"
#include "tests/support/VoiceSignal.h"

#include <gtest/gtest.h>

#include <thread>

using wispel::test::Bundle;
using wispel::test::firstBadSample;

namespace
{
constexpr int latency = 192;

class Validated : public ::testing::TestWithParam<Bundle>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
    {
        auto plugin = wispel::test::loadPlugin (formats, GetParam(), sampleRate, blockSize, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    bool isLv2() const { return wispel::test::isLv2 (GetParam()); }

    juce::AudioPluginFormatManager formats;
    juce::String error;
};

// Channels of equal length; the host buffer takes as many as the plug-in's widest bus.
using Channels = std::vector<std::vector<float>>;

Channels stereo (const std::vector<float>& left, float rightGain = -1.0f)
{
    auto right = left;
    for (auto& x : right)
        x *= rightGain;
    return {left, right};
}

std::vector<float> voice (double rate, double seconds, bool withEsses)
{
    auto v = wispel::test::makeVoice (rate, (int)(seconds * rate));
    if (withEsses)
        wispel::test::addBursts (v, rate, wispel::test::regularBursts (seconds, 0.3, 0.1));
    return v;
}

// Runs the channels through in host blocks, calling beforeBlock (position) first.
template <typename BeforeBlock>
Channels run (juce::AudioPluginInstance& plugin, const Channels& in, int blockSize, BeforeBlock&& beforeBlock)
{
    const auto width = std::max ({(int)in.size(), plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()});
    Channels out (in.size(), std::vector<float> (in[0].size()));
    juce::AudioBuffer<float> buffer (width, blockSize);
    juce::MidiBuffer midi;
    for (size_t pos = 0; pos < in[0].size(); pos += (size_t)blockSize)
    {
        beforeBlock (pos);
        const auto n = (int)std::min ((size_t)blockSize, in[0].size() - pos);
        buffer.setSize (width, n, false, false, true);
        buffer.clear();
        for (size_t c = 0; c < in.size(); ++c)
            buffer.copyFrom ((int)c, 0, in[c].data() + pos, n);
        plugin.processBlock (buffer, midi);
        for (size_t c = 0; c < in.size(); ++c)
            std::copy (buffer.getReadPointer ((int)c), buffer.getReadPointer ((int)c) + n, out[c].begin() + (long)pos);
    }
    return out;
}

Channels run (juce::AudioPluginInstance& plugin, const Channels& in, int blockSize)
{
    return run (plugin, in, blockSize, [] (size_t) {});
}

// Parameters the plug-in declares, without the LV2 host's own bypass for the "enabled" port.
std::vector<juce::AudioProcessorParameter*> pluginParameters (juce::AudioPluginInstance& plugin)
{
    std::vector<juce::AudioProcessorParameter*> out;
    juce::StringArray seen;
    for (auto* p : plugin.getParameters())
        if (!seen.contains (p->getName (64)))
            seen.add (p->getName (64)), out.push_back (p);
    return out;
}
} // namespace

//==============================================================================
TEST_P (Validated, OutputStaysFiniteAtEveryRateAndBlockSize)
{
    for (const auto rate : {44100.0, 48000.0, 88200.0, 96000.0, 192000.0})
    {
        auto plugin = load (rate);
        ASSERT_NE (plugin, nullptr);
        auto in = stereo (wispel::test::hardSignals (rate));
        for (const auto blockSize : {1, 7, 64, 512, 4096})
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, blocks of " << blockSize);
            plugin->prepareToPlay (rate, blockSize);
            // Short blocks cost the wrapper most; a third of the material keeps the run quick.
            auto part = in;
            if (blockSize < 64)
                for (auto& c : part)
                    c.resize (c.size() / 3);
            const auto out = run (*plugin, part, blockSize);
            EXPECT_EQ (firstBadSample (out[0], 4.0f), -1);
            EXPECT_EQ (firstBadSample (out[1], 4.0f), -1);
            plugin->releaseResources();
        }
    }
}

TEST_P (Validated, KeepsItsLatencyThroughPreparationAndLongBlocks)
{
    // A click comes out a latency late after each of these sequences, also in host blocks
    // larger than the prepared maximum.
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto noise = stereo (wispel::test::hardSignals (48000.0));
    struct Step
    {
        const char* name;
        double rate;
        int prepared, blockSize;
        bool releaseFirst;
    };
    const Step steps[] = {{"first", 48000.0, 512, 512, false},   {"again", 48000.0, 512, 512, false},
                          {"released", 48000.0, 512, 64, true}, {"other rate", 96000.0, 64, 64, true},
                          {"long blocks", 48000.0, 64, 4096, true}};
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        // VST3 forbids blocks over the prepared maximum, and JUCE's VST3 client overruns its own
        // buffers on one; LV2 and the processor itself take them.
        if (s.blockSize > s.prepared && !isLv2())
            continue;
        if (s.releaseFirst)
            plugin->releaseResources();
        plugin->prepareToPlay (s.rate, s.prepared);
        run (*plugin, noise, s.prepared); // leave something behind in every filter
        plugin->prepareToPlay (s.rate, s.prepared);

        std::vector<float> click ((size_t)(3 * s.blockSize + 2 * latency), 0.0f);
        click[20] = 0.5f;
        const auto out = run (*plugin, stereo (click, 1.0f), s.blockSize);
        const auto peak = std::max_element (out[0].begin(), out[0].end(),
                                            [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_EQ (peak - out[0].begin(), 20 + latency);
        EXPECT_GT (std::abs (*peak), 0.4f); // a click is sibilant enough to lose a little
        EXPECT_EQ (plugin->getLatencySamples(), latency);
    }
}

TEST_P (Validated, MonoLayoutsCarryTheInput)
{
    if (isLv2())
        GTEST_SKIP() << "LV2 ports are fixed: there is no layout to negotiate";
    using Set = juce::AudioChannelSet;
    const auto in = voice (48000.0, 0.5, false);
    for (const auto& output : {Set::mono(), Set::stereo()})
    {
        SCOPED_TRACE (output.getDescription());
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (Set::mono());
        layout.outputBuses.add (output);
        ASSERT_TRUE (plugin->setBusesLayout (layout));
        plugin->prepareToPlay (48000.0, 256);

        Channels channels (output.size(), in);
        for (size_t c = 1; c < channels.size(); ++c)
            std::fill (channels[c].begin(), channels[c].end(), 0.0f); // what a host leaves in a spare output
        const auto out = run (*plugin, channels, 256);
        const auto expected = wispel::test::delayed (in, latency);
        for (const auto& c : out)
            EXPECT_LT (wispel::test::maxDifference (c, expected), 1.0e-4f);
    }
}

TEST_P (Validated, GarbageInputLeavesLaterAudioClean)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    for (const auto bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -3.0e38f})
    {
        SCOPED_TRACE (bad);
        plugin->prepareToPlay (48000.0, 256);
        auto in = stereo (voice (48000.0, 0.6, true));
        for (size_t i = 4800; i < 4800 + 256; i += 5)
            in[0][i] = in[1][i + 1] = bad;
        const auto out = run (*plugin, in, 256);
        EXPECT_EQ (firstBadSample (out[0], 4.0f), -1);
        EXPECT_EQ (firstBadSample (out[1], 4.0f), -1);
        plugin->releaseResources();
    }
}

TEST_P (Validated, AutomationOfEveryParameterAtEveryBlockStaysFinite)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto parameters = pluginParameters (*plugin);
    ASSERT_EQ (parameters.size(), 18u);
    plugin->prepareToPlay (48000.0, 64);
    juce::Random random (3);
    const auto out = run (*plugin, stereo (voice (48000.0, 1.0, true), 0.8f), 64, [&] (size_t)
    {
        for (auto* p : parameters)
            p->setValueNotifyingHost (random.nextFloat());
    });
    EXPECT_EQ (firstBadSample (out[0], 8.0f), -1);
    EXPECT_EQ (firstBadSample (out[1], 8.0f), -1);
}

TEST_P (Validated, EveryParameterTextRoundTrips)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    for (auto* p : pluginParameters (*plugin))
    {
        // An LV2 host makes the texts itself, and JUCE's reads no number in "On".
        if (isLv2() && p->isBoolean())
            continue;
        for (const auto normalised : {0.0f, 0.013f, 0.25f, 0.5f, 0.618f, 0.99f, 1.0f})
        {
            SCOPED_TRACE (testing::Message() << p->getName (64) << " at " << normalised);
            const auto text = p->getText (normalised, 64);
            EXPECT_TRUE (text.isNotEmpty());
            const auto back = p->getValueForText (text);
            EXPECT_EQ (p->getText (back, 64), text);
            if (!p->isDiscrete())
            {
                EXPECT_NEAR (back, normalised, 0.01f);
            }
        }
    }
}

TEST_P (Validated, StateCallsWhileAudioRunsAndRestoresEveryParameter)
{
    // Hosts save and restore on the message thread while the audio thread keeps playing.
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto parameters = pluginParameters (*plugin);
    plugin->prepareToPlay (48000.0, 64);

    std::atomic<bool> done{false}, bad{false};
    std::atomic<int> blocks{0};
    std::thread audio ([&]
    {
        const auto in = stereo (voice (48000.0, 0.5, true), 0.5f);
        while (!done.load())
        {
            const auto out = run (*plugin, in, 64, [&] (size_t) { ++blocks; });
            bad = bad || firstBadSample (out[0], 4.0f) != -1;
        }
    });

    juce::MemoryBlock saved;
    juce::Random random (5);
    std::vector<float> expected;
    for (int round = 0; round < 20; ++round)
    {
        expected.clear();
        for (auto* p : parameters)
        {
            if (isLv2() && p->getName (64) == "Bypass")
                continue; // the host's "enabled" port, not part of the state
            const auto steps = p->getNumSteps();
            auto v = random.nextFloat();
            if (steps > 1 && steps < 100)
                v = std::round (v * (float)(steps - 1)) / (float)(steps - 1);
            p->setValueNotifyingHost (v);
            expected.push_back (v);
        }
        // The formats hand new values to the plug-in in its next block: save only after two have run,
        // however long a loaded machine keeps the audio thread waiting.
        for (const auto target = blocks.load() + 2; blocks.load() < target;)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        plugin->getStateInformation (saved);
        plugin->setStateInformation (saved.getData(), (int)saved.getSize());
    }
    done = true;
    audio.join();
    EXPECT_FALSE (bad.load());

    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (saved.getData(), (int)saved.getSize());
    fresh->prepareToPlay (48000.0, 64);
    run (*fresh, stereo (std::vector<float> (256, 0.0f)), 64); // LV2 hands values over in its run call
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    size_t index = 0;
    for (auto* p : pluginParameters (*fresh))
    {
        if (isLv2() && p->getName (64) == "Bypass")
            continue;
        // Continuous values come back on the parameter's own grid of 0.1 or 1 unit.
        EXPECT_NEAR (p->getValue(), expected[index++], p->getNumSteps() < 100 ? 1.0e-4f : 5.0e-3f) << p->getName (64);
    }
}

TEST_P (Validated, HostBypassWhilePlayingKeepsTheDelayedDryPathAligned)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    plugin->prepareToPlay (48000.0, 128);

    // The voice alone passes untouched, so any misalignment of the dry path shows as a difference.
    const auto in = voice (48000.0, 1.5, false);
    bool on = false;
    const auto out = run (*plugin, stereo (in, 0.5f), 128, [&] (size_t pos)
    {
        if (pos % (128 * 31) == 0)
            bypass->setValueNotifyingHost ((on = !on) ? 1.0f : 0.0f);
    });
    const auto aligned = wispel::test::delayed (in, latency);
    EXPECT_LT (wispel::test::maxDifference (out[0], aligned), 2.0e-3f);
    EXPECT_LE (wispel::test::largestStep (out[0]), 1.05f * wispel::test::largestStep (aligned));
}

TEST_P (Validated, NoModeAllocatesSteadyOrWithEveryParameterMovingEachBlock)
{
    // Counts what the host's processBlock call allocates on the audio thread, JUCE's wrappers on both
    // sides included.
    auto plugin = load (48000.0, 64);
    ASSERT_NE (plugin, nullptr);
    const auto parameters = pluginParameters (*plugin);
    ASSERT_EQ (parameters.size(), 18u);
    plugin->prepareToPlay (48000.0, 64);

    // JUCE's LV2 host queues every event the plug-in sends, for an editor, and grows the queue on
    // the audio thread when it is full; its message thread empties it 60 times a second. So a
    // first round grows the queue to hold several modes' worth, and the message thread runs after
    // each mode, as a host's would. The VST3 host's buffer map also grows on its first block.
    juce::Random random (3);
    run (*plugin, stereo (voice (48000.0, 0.5, true)), 64, [&] (size_t)
    {
        for (auto* p : parameters)
            p->setValueNotifyingHost (random.nextFloat());
    });
    const auto runMessageThread = [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); };
    runMessageThread (100);

    const auto survey = wispel::test::surveyAllocations (*plugin, parameters, [&] { runMessageThread (20); });
    EXPECT_EQ (survey.size(), 72u);
    // The VST3 client is built with its channel map taken by reference (cmake/Vst3ChannelMap.cmake);
    // JUCE 7.0.5 copies it, a vector, on every block. Locks are not counted here: both of JUCE's
    // clients and its VST3 host take some on every block.
    const auto allocating = wispel::test::allocatingModes (survey);
    EXPECT_TRUE (allocating.empty()) << allocating;
}

INSTANTIATE_TEST_SUITE_P (Formats, Validated, ::testing::ValuesIn (wispel::test::bundles),
                          [] (const auto& info) { return std::string (info.param.format); });
