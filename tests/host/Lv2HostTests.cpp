// The built LV2 as an LV2 host meets it: its Bypass from the plug-in's property and from the host's
// enabled port, what it tells the host about its values, and the bundle's description.
#include "tests/host/LoadedPlugin.h"
#include "tests/support/LayoutProcessor.h"
#include "tests/support/SignalChecks.h"
#include "tests/support/VoiceSignal.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
// At 48 kHz this is 4 ms. The dry reference is shifted by the same count, because the comparison
// pairs samples by index and a wrong value would leave a residual even in perfect bypass.
constexpr int latency = 192;

const wispel::test::Bundle& lv2Bundle()
{
    for (const auto& bundle : wispel::test::bundles)
        if (wispel::test::isLv2 (bundle))
            return bundle;
    // The table holds an LV2 entry at index 1, so the loop finds it; this return only gives the
    // function a value on every path.
    return wispel::test::bundles[0];
}

// GoogleTest builds a new fixture for each test, so no parameter value or audio tail carries over
// from one test to the next.
class Lv2Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = wispel::test::loadPlugin (formats, lv2Bundle(), sampleRate, blockSize, error);
        // A fatal failure in SetUp keeps the test body from running, which is why the bodies use
        // plugin without a null check.
        ASSERT_NE (plugin, nullptr) << error;
    }

    // The plug-in's own property: JUCE's LV2 host lists the enabled port beside it under the same
    // name, as the instance's bypass parameter.
    juce::AudioProcessorParameter* bypassProperty() const
    {
        // The pointer comparison rules out the host's own parameter, and matching only the end of
        // the ID accepts whatever prefix stands before it. The result is null if nothing matches,
        // so callers check it.
        for (auto* p : plugin->getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
                if (p != plugin->getBypassParameter() && hosted->getParameterID().endsWith ("bypass"))
                    return p;
        return nullptr;
    }

    std::vector<juce::AudioProcessorParameter*> properties() const
    {
        std::vector<juce::AudioProcessorParameter*> out;
        for (auto* p : plugin->getParameters())
            if (p != plugin->getBypassParameter())
                out.push_back (p);
        return out;
    }

    // The pause after each block leaves other threads time to run between run calls: 50 blocks
    // with 5 ms pauses span at least 250 ms.
    void runSilence (int blocks, int pauseMs)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i)
        {
            // processBlock writes its output into the same buffer, so without this the next block
            // would be fed the last one's output.
            buffer.clear();
            plugin->processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (pauseMs));
        }
    }

    // Declared before plugin so that it is destroyed after it, as loadPlugin requires.
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::String error;
};

// The worst share of a window's energy that no single gain of the delayed dry signal explains:
// near 0 for the bypass (a gain-matched dry signal), far above it where the esses were reduced.
double worstUnexplainedShare (const std::vector<float>& out, const std::vector<float>& dry, size_t from)
{
    constexpr size_t window = 1024;
    double worst = 0.0;
    for (size_t start = from; start + window <= out.size(); start += window)
    {
        double cross = 0.0, dryEnergy = 0.0, outEnergy = 0.0;
        for (size_t i = start; i < start + window; ++i)
        {
            cross += (double)out[i] * dry[i];
            dryEnergy += (double)dry[i] * dry[i];
            outEnergy += (double)out[i] * out[i];
        }
        // The share is divided by the output's energy, so near-silent windows would blow up
        // rounding noise. Over 1024 samples this limit is an RMS of about 0.00003.
        if (outEnergy < 1.0e-6)
            continue;
        // This is the least-squares gain, the one that leaves the smallest residual. For dry {1,
        // 1} and out {1, 0} it is 1/2, the residual is 0.25 + 0.25 = 0.5 and the share 0.5; for
        // out {0.5, 0.5} the residual is 0. The floor avoids dividing by zero where dry is silent.
        const auto gain = cross / std::max (dryEnergy, 1.0e-12);
        double residual = 0.0;
        for (size_t i = start; i < start + window; ++i)
        {
            const auto e = out[i] - gain * dry[i];
            residual += e * e;
        }
        // The maximum is kept rather than a mean, so one reduced ess is enough to show, however
        // many windows match.
        worst = std::max (worst, residual / outEnergy);
    }
    return worst;
}
} // namespace

TEST_F (Lv2Host, BypassFromThePropertyAndFromTheEnabledPortEachGiveTheBypassedOutput)
{
    auto* property = bypassProperty();
    ASSERT_NE (property, nullptr);
    ASSERT_NE (plugin->getBypassParameter(), nullptr);

    auto in = wispel::test::makeVoice (sampleRate, (int)(2.0 * sampleRate));
    wispel::test::addBursts (in, sampleRate, wispel::test::regularBursts (2.0, 0.3, 0.1));
    const auto dry = wispel::test::delayed (in, latency);

    struct Case
    {
        const char* name;
        juce::AudioProcessorParameter* switched;
        bool bypassed;
    };
    // The first case switches nothing and acts as the control: it shows that the measure does rise
    // when the signal is processed.
    const Case cases[] = {{"processed", nullptr, false},
                          {"the plug-in's Bypass property", property, true},
                          {"the host's enabled port", plugin->getBypassParameter(), true}};
    plugin->prepareToPlay (sampleRate, blockSize);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both switches go back to 0 before each case. Otherwise the property left on by the
        // second case would make the third pass even if the enabled port did nothing.
        property->setValueNotifyingHost (0.0f);
        plugin->getBypassParameter()->setValueNotifyingHost (0.0f);
        if (c.switched != nullptr)
            c.switched->setValueNotifyingHost (1.0f);

        std::vector<float> out (in.size());
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Two seconds are 96000 samples, exactly 375 blocks; with a length that is no multiple of
        // the block size, the end of out would stay zero.
        for (size_t pos = 0; pos + blockSize <= in.size(); pos += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, in.data() + pos, blockSize);
            plugin->processBlock (buffer, midi);
            std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize, out.begin() + (long)pos);
        }

        // From half a second on: past the bypass fade, the last case's tail and the gain match settling.
        const auto share = worstUnexplainedShare (out, dry, (size_t)(sampleRate / 2));
        if (c.bypassed)
            EXPECT_LT (share, 1.0e-3);
        else
            EXPECT_GT (share, 1.0e-2);
    }
}

TEST_F (Lv2Host, TellsTheHostEveryValueOnceAfterInsertAndNothingWhileNothingChanges)
{
    // What the plug-in sends reaches the host's parameters as value changes in the run call.
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float) override { ++counts[index]; }
        void parameterGestureChanged (int, bool) override {}
        std::map<int, int> counts;
    } counter;

    const auto watched = properties();
    // Adding or removing a plug-in parameter means changing this number.
    ASSERT_EQ (watched.size(), 18u);
    for (auto* p : watched)
        p->addListener (&counter);

    plugin->prepareToPlay (sampleRate, blockSize);
    // The plug-in's own message thread tells the values a moment after it is made.
    for (int round = 0; round < 50 && counter.counts.size() < watched.size(); ++round)
        runSilence (1, 20);
    // The loop above stops once each parameter has been seen; these extra blocks let a late second
    // announcement arrive and raise its count to 2.
    runSilence (4, 20);
    // Indexing the map creates a missing entry as 0, so a parameter that was never announced fails
    // here too.
    for (auto* p : watched)
        EXPECT_EQ (counter.counts[p->getParameterIndex()], 1) << p->getName (64);

    counter.counts.clear();
    runSilence (50, 5);
    EXPECT_TRUE (counter.counts.empty()) << counter.counts.size() << " parameters announced again";

    // counter is a local and dies before the fixture's plugin, which must not keep pointers to it.
    for (auto* p : watched)
        p->removeListener (&counter);
    plugin->releaseResources();
}

TEST (Lv2Bundle, ChoiceScalePointsArePlainValuesWithTheirChoiceNames)
{
    const auto ttl = juce::File (lv2Bundle().path).getChildFile ("dsp.ttl").loadFileAsString().toStdString();
    ASSERT_FALSE (ttl.empty());

    testing_support::LayoutProcessor layout;

    int checked = 0;
    for (auto* p : layout.getParameters())
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p);
        if (choice == nullptr)
            continue;
        SCOPED_TRACE (choice->paramID);
        // The newline ends the match at the full ID, so a parameter whose name merely begins with
        // this one is not taken for it.
        const auto start = ttl.find ("plug:" + choice->paramID.toStdString() + "\n");
        ASSERT_NE (start, std::string::npos);
        // The block runs to the next blank line, which keeps later parameters' points out of the
        // count; without one, substr stops at the end of the text.
        const auto block = ttl.substr (start, ttl.find ("\n\n", start) - start);

        std::vector<std::pair<std::string, double>> points;
        const std::regex point ("rdfs:label \"([^\"]*)\" ;\\s*rdf:value (-?[0-9.eE+-]+) ;");
        for (std::sregex_iterator it (block.begin(), block.end(), point), end; it != end; ++it)
            points.emplace_back ((*it)[1], std::stod ((*it)[2]));
        // Fatal on a mismatch, because the loop below indexes points by choice.
        ASSERT_EQ ((int)points.size(), choice->choices.size());
        for (int i = 0; i < choice->choices.size(); ++i)
        {
            EXPECT_EQ (points[(size_t)i].first, choice->choices[i].toStdString());
            EXPECT_DOUBLE_EQ (points[(size_t)i].second, (double)i);
        }
        ++checked;
    }
    // Guards against passing without having compared anything.
    EXPECT_GE (checked, 4);
}

TEST (Lv2Bundle, ScalePointToolRewritesOnceAndRefusesTextItDoesNotKnow)
{
    const auto dir = juce::File::createTempFile ("scalepoints");
    ASSERT_TRUE (dir.createDirectory());
    const auto ttl = dir.getChildFile ("dsp.ttl");
    // Returns the tool's exit code, or -1 if it did not start or finish, which matches neither
    // expected code. Output is drained before waiting so that a full pipe cannot block the tool.
    const auto run = [&]
    {
        juce::ChildProcess tool;
        if (!tool.start (juce::StringArray{WISPEL_LV2_SCALEPOINTS_TOOL, ttl.getFullPathName()}))
            return -1;
        tool.readAllProcessOutput();
        return tool.waitForProcessToFinish (10000) ? (int)tool.getExitCode() : -1;
    };
    const juce::String choice = "plug:style\n\ta lv2:Parameter ;\n\tlv2:minimum 0 ;\n\tlv2:maximum 2\t ;\n"
                                "\tlv2:scalePoint [\n\t\trdfs:label \"A\" ;\n\t\trdf:value 0 ;\n\t], [\n"
                                "\t\trdfs:label \"B\" ;\n\t\trdf:value 0.5 ;\n\t], [\n"
                                "\t\trdfs:label \"C\" ;\n\t\trdf:value 1 ;\n\t] .\n\n";

    struct Case
    {
        const char* name;
        juce::String text;
        int exitCode;
        const char* valuesAfter;
    };
    // With a range of 0 to 2, the points 0, 0.5 and 1 become 0, 1 and 2. For refused texts
    // valuesAfter repeats the input's own values, so a partial rewrite would fail as well.
    const Case cases[] = {
        {"normalised points", choice, 0, "0 1 2"},
        {"points without a range", choice.replace ("\tlv2:minimum 0 ;\n", ""), 1, "0 0.5 1"},
        {"uneven points", choice.replace ("value 0.5 ;", "value 0.4 ;"), 1, "0 0.4 1"},
        {"no scale points at all", "plug:amount\n\ta lv2:Parameter ;\n\n", 1, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (ttl.replaceWithText (c.text));
        EXPECT_EQ (run(), c.exitCode);
        if (c.exitCode == 0)
        {
            // The values are read after this second run, so scaling them again to 0 2 4 would be
            // caught below.
            EXPECT_EQ (run(), 0) << "a second run leaves a rewritten file as it is";
        }

        juce::StringArray values;
        const auto text = ttl.loadFileAsString().toStdString();
        const std::regex value ("rdf:value (-?[0-9.eE+-]+) ;");
        for (std::sregex_iterator it (text.begin(), text.end(), value), end; it != end; ++it)
            values.add (juce::String ((*it)[1].str()));
        // The numbers are compared as text, so 1.0 in place of 1 would fail.
        EXPECT_EQ (values.joinIntoString (" "), juce::String (c.valuesAfter));
    }
    dir.deleteRecursively();
}
