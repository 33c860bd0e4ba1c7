#include "tests/host/LoadedPlugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
using wispel::test::Bundle;
using wispel::test::bundles;

const char* const parameterNames[] = { "Amount", "Range", "Band Low", "Band High", "Style", "Speed",
                                       "Listen", "Output", "Bypass", "Threshold Mode", "Threshold Offset",
                                       "Absolute Threshold", "Latency Mode", "Stereo Mode", "Channel Link",
                                       "Attack Trim", "Release Trim", "Sensitivity" };

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

class HostedPlugin : public ::testing::TestWithParam<Bundle>
{
protected:
    void SetUp() override
    {
        instance = wispel::test::loadPlugin (formats, GetParam(), sampleRate, blockSize, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    bool isLv2() const { return wispel::test::isLv2 (GetParam()); }

    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
};

void setParameter (juce::AudioPluginInstance& plugin, const char* name, float normalised)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
        {
            p->setValueNotifyingHost (normalised);
            return;
        }
    FAIL() << "no parameter " << name;
}

// An LV2 host and plug-in trade parameter values only in the plug-in's run call.
void exchangeParameters (juce::AudioPluginInstance& plugin)
{
    plugin.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i)
    {
        buffer.clear();
        plugin.processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    plugin.releaseResources();
}

// Runs a click through the instance and returns the index at which it comes out.
int delayOfClick (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        if (block == 0)
            buffer.setSample (0, 10, 0.5f), buffer.setSample (1, 10, 0.5f);
        plugin.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
            if (std::abs (buffer.getSample (0, i)) > 0.25f)
                return block * blockSize + i - 10;
    }
    return -1;
}
} // namespace

TEST_P (HostedPlugin, AnswersTheHostAsDeclared)
{
    EXPECT_EQ (instance->getName(), "Wispel De-Esser");
    // One program, named for a host's preset list; JUCE's VST3 client offers a host no program
    // list for a single program, the LV2's manifest lists it.
    EXPECT_EQ (instance->getNumPrograms(), isLv2() ? 1 : 0);
    for (int i = 0; i < instance->getNumPrograms(); ++i)
        EXPECT_EQ (instance->getProgramName (i), "Default");
    EXPECT_FALSE (instance->acceptsMidi());

    juce::StringArray names;
    for (auto* p : instance->getParameters())
        names.add (p->getName (64));

    juce::StringArray expected (parameterNames, (int) std::size (parameterNames));
    if (isLv2())
    {
        // LV2 parameters are named properties without an index; hosts list them as they like, and
        // JUCE's LV2 host adds a bypass of its own for the plug-in's "enabled" port.
        names.sort (false);
        names.removeDuplicates (false);
        expected.sort (false);
    }
    else
    {
        // LV2 has no tail property; VST3 reports it.
        EXPECT_NEAR (instance->getTailLengthSeconds(), 0.05, 1e-9);
    }
    EXPECT_EQ (names.joinIntoString ("|"), expected.joinIntoString ("|"));
}

TEST_P (HostedPlugin, AcceptsMonoAndStereoButNotStereoToMono)
{
    if (isLv2())
        GTEST_SKIP() << "LV2 ports are fixed: there is no layout to negotiate";
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    const Case cases[] = { { Set::mono(), Set::mono(), true }, { Set::mono(), Set::stereo(), true },
                           { Set::stereo(), Set::stereo(), true }, { Set::stereo(), Set::mono(), false } };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST_P (HostedPlugin, ReportsItsLatencyAndDelaysAudioByIt)
{
    instance->prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (delayOfClick (*instance), 192);
    // An LV2 host reads the latency port after a run, so ask once audio has flowed.
    EXPECT_EQ (instance->getLatencySamples(), 192);
    instance->releaseResources();
}

TEST_P (HostedPlugin, LiveModeReportsNoLatencyAfterTheChangeReachesTheMessageThread)
{
    instance->prepareToPlay (sampleRate, blockSize);
    // The Smooth style's Live shelf is the identity at rest; the crossover of the other styles
    // would turn the click's phase and move its peak.
    setParameter (*instance, "Style", 0.0f);
    setParameter (*instance, "Latency Mode", 1.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int attempt = 0; attempt < 50 && instance->getLatencySamples() != 0; ++attempt)
    {
        buffer.clear();
        instance->processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_EQ (delayOfClick (*instance), 0);
    instance->releaseResources();
}

TEST_P (HostedPlugin, StateSavedFromOneInstanceRestoresIntoAnother)
{
    // Legal values off every default: a step or choice index, not a point between two.
    std::vector<float> saved;
    for (auto* p : instance->getParameters())
    {
        const auto steps = p->getNumSteps();
        const auto target = p->getDefaultValue() > 0.5f ? 0.25f : 0.75f;
        p->setValueNotifyingHost (steps > 1 && steps < 1000 ? std::round (target * (float) (steps - 1)) / (float) (steps - 1)
                                                            : target);
        saved.push_back (p->getValue());
    }
    exchangeParameters (*instance);
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);

    auto other = formats.createPluginInstance (instance->getPluginDescription(), sampleRate, blockSize, error);
    ASSERT_NE (other, nullptr) << error;
    other->setStateInformation (state.getData(), (int) state.getSize());
    exchangeParameters (*other);

    const auto& restored = other->getParameters();
    ASSERT_EQ (restored.size(), (int) saved.size());
    for (int i = 0; i < restored.size(); ++i)
    {
        // LV2 carries bypass on the host's "enabled" port, which is the host's to keep, not the state's.
        if (isLv2() && restored[i]->getName (64) == "Bypass")
            continue;
        EXPECT_NEAR (restored[i]->getValue(), saved[(size_t) i], 1.0e-4f) << restored[i]->getName (64);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::ValuesIn (bundles),
                          [] (const auto& info) { return std::string (info.param.format); });

// An update check may still run in the plug-in's code after the host has let go of it, so the
// module must stay mapped for the rest of the process.
class PluginModule : public ::testing::TestWithParam<Bundle>
{
};

TEST_P (PluginModule, StaysLoadedAfterTheHostClosesIt)
{
    const auto modules = juce::File (GetParam().path).findChildFiles (juce::File::findFiles, true, "*.so");
    ASSERT_EQ (modules.size(), 1) << GetParam().path;
    const auto path = modules[0].getFullPathName();
    ASSERT_EQ (dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "loaded before the test";

    auto* handle = dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    EXPECT_EQ (dlclose (handle), 0);
    EXPECT_NE (dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "unmapped by dlclose";
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginModule, ::testing::ValuesIn (bundles),
                          [] (const auto& info) { return std::string (info.param.format); });
