// The processor as a strict host drives it: odd rates and block sizes, repeated preparation, garbage
// input, automation of every parameter at every block and state calls from another thread.
#include "core/WispelAudioProcessor.h"
#include "tests/support/AllocationSurvey.h"
#include "tests/support/RealtimeGuard.h"
#include "tests/support/SignalChecks.h"
#include "tests/support/VoiceSignal.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using wispel::test::delayed;
using wispel::test::firstBadSample;
using wispel::test::largestStep;
using wispel::test::maxDifference;

namespace
{
// Default settings report this latency, and an untouched voice comes out as the input delayed by
// it, so it is the offset for comparing output with input.
constexpr int latency = WispelAudioProcessor::preciseLatency;

// Both channels must have the same length: size() reads only the left one, and process() uses it
// to place its pointers into the right one too.
struct Stereo
{
    std::vector<float> left, right;
    size_t size() const { return left.size(); }
};

// The right channel is the left at 0.7, with the bursts added before the copy so that both carry
// them. The unequal levels make swapped or wrongly mixed channels show up in a comparison.
Stereo voice (double rate, double seconds, bool withEsses)
{
    const auto n = (int)(seconds * rate);
    auto left = wispel::test::makeVoice (rate, n);
    if (withEsses)
        wispel::test::addBursts (left, rate, wispel::test::regularBursts (seconds, 0.3, 0.1));
    auto right = left;
    for (auto& x : right)
        x *= 0.7f;
    return {left, right};
}

// The right channel is the left inverted, so the sum of the two is zero and the whole signal lies
// in their difference.
Stereo hardSignals (double rate)
{
    auto left = wispel::test::hardSignals (rate);
    auto right = left;
    for (auto& x : right)
        x = -x;
    return {left, right};
}

// Takes the value in the parameter's own units, such as 2 for a style, and normalises it as the
// host call requires. ASSERT_NE returns only from this helper: with an unknown id the test is
// marked failed but the caller carries on.
void setParameter (WispelAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Runs the signal through in host blocks of blockSize, calling beforeBlock (position) first.
template <typename BeforeBlock>
Stereo process (WispelAudioProcessor& p, const Stereo& in, int blockSize, BeforeBlock&& beforeBlock)
{
    // Processing is in place on this copy, so the input stays intact for the comparison
    // afterwards.
    Stereo out = in;
    juce::MidiBuffer midi;
    for (size_t pos = 0; pos < in.size(); pos += (size_t)blockSize)
    {
        // Runs on the thread that processes, between two blocks, so whatever it changes is set
        // before the block at pos begins.
        beforeBlock (pos);
        // The last block may be shorter: 48000 samples in blocks of 512 give 93 full blocks and
        // one of 384.
        const auto n = (int)std::min ((size_t)blockSize, in.size() - pos);
        // The buffer refers to the memory of out instead of owning samples, so processBlock writes
        // its result straight there.
        float* channels[] = {out.left.data() + pos, out.right.data() + pos};
        juce::AudioBuffer<float> buffer (channels, 2, n);
        p.processBlock (buffer, midi);
    }
    return out;
}

Stereo process (WispelAudioProcessor& p, const Stereo& in, int blockSize = 512)
{
    return process (p, in, blockSize, [] (size_t) {});
}

// The parameters as the host lists them.
const juce::Array<juce::AudioProcessorParameter*>& hostParameters (juce::AudioProcessor& p)
{
    return p.getParameters();
}

using Settings = std::vector<std::pair<const char*, float>>;

// Each entry names only what departs from the defaults, in the units setParameter takes. The first
// three cover the styles in the default Precise mode, the next two go Live, and the last two
// listen, once in each latency mode.
const Settings modes[] = {{{"style", 0.0f}},
                          {{"style", 1.0f}, {"channelLink", 40.0f}},
                          {{"style", 2.0f}, {"stereoMode", 2.0f}},
                          {{"latencyMode", 1.0f}, {"style", 0.0f}},
                          {{"latencyMode", 1.0f}, {"style", 1.0f}, {"stereoMode", 1.0f}},
                          {{"listen", 1.0f}},
                          {{"listen", 3.0f}, {"latencyMode", 1.0f}}};

// Gives for example "style=1.000000 channelLink=40.000000 " for a failure trace. The trailing
// space separates it from the text that follows.
std::string describe (const Settings& settings)
{
    std::string s;
    for (const auto& [id, value] : settings)
        s += std::string (id) + "=" + std::to_string (value) + " ";
    return s;
}
} // namespace

//==============================================================================
TEST (ProcessorStress, OutputStaysFiniteAndBoundedAtEveryRateAndBlockSize)
{
    // The latency modes and the styles take turns over the table.
    int turn = 0;
    for (const auto rate : {44100.0, 48000.0, 88200.0, 96000.0, 192000.0})
    {
        const auto in = hardSignals (rate);
        for (const auto blockSize : {1, 7, 64, 512, 4096})
        {
            // The latency mode changes every case and the style every second one, so the six pairs
            // repeat after six turns: turn 5 is Live with style 2, turn 6 is back at 0 and 0. With
            // five block sizes per rate, each size meets five different pairs over the five rates.
            const auto live = (float)(turn % 2);
            const auto style = (float)(turn / 2 % 3);
            ++turn;
            SCOPED_TRACE (testing::Message() << rate << " Hz, blocks of " << blockSize << ", live " << live
                                             << ", style " << style);
            // A new instance for each case, with its mode set before the preparation, keeps one
            // case's state out of the next.
            WispelAudioProcessor p;
            setParameter (p, "latencyMode", live);
            setParameter (p, "style", style);
            p.prepareToPlay (rate, blockSize);
            const auto out = process (p, in, blockSize);
            EXPECT_EQ (firstBadSample (out.left, 4.0f), -1);
            EXPECT_EQ (firstBadSample (out.right, 4.0f), -1);
        }
    }
}

TEST (ProcessorStress, VoiceStillPassesUntouchedAfterEveryPreparationSequence)
{
    // Each case ends in a preparation for 48 kHz; what came before must leave nothing behind.
    struct Case
    {
        const char* name;
        std::function<void (WispelAudioProcessor&)> before;
        // Serves twice: as the size of the host's blocks and, capped at 512, as the maximum given
        // to the last preparation.
        int blockSize;
    };
    // Leaves the instance full of loud history at the given rate. Anything that the next
    // preparation fails to clear then shows up in the quiet voice.
    const auto noise = [] (WispelAudioProcessor& p, double rate)
    {
        p.prepareToPlay (rate, 512);
        process (p, hardSignals (rate));
    };
    // The last case prepares for 512 but sends 70000, so its 96000 samples arrive as blocks of
    // 70000 and 26000.
    const Case cases[] = {
        {"prepared twice", [] (WispelAudioProcessor& p) { p.prepareToPlay (48000.0, 512); }, 512},
        {"released after noise", [&] (WispelAudioProcessor& p) { noise (p, 48000.0); p.releaseResources(); }, 512},
        {"other rate first", [&] (WispelAudioProcessor& p) { noise (p, 192000.0); }, 64},
        {"smaller maximum first", [&] (WispelAudioProcessor& p) { p.prepareToPlay (44100.0, 7); }, 7},
        {"blocks beyond the prepared maximum", [] (WispelAudioProcessor&) {}, 70000},
    };

    const auto in = voice (48000.0, 2.0, false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WispelAudioProcessor p;
        c.before (p);
        p.prepareToPlay (48000.0, std::min (c.blockSize, 512));
        EXPECT_EQ (p.getLatencySamples(), latency);
        const auto out = process (p, in, c.blockSize);
        // The voice has no esses here, so there is nothing to cut and the expected output is
        // simply the delayed input.
        EXPECT_LT (maxDifference (out.left, delayed (in.left, latency)), 1.0e-5f);
        EXPECT_LT (maxDifference (out.right, delayed (in.right, latency)), 1.0e-5f);
    }
}

TEST (ProcessorStress, MonoLayoutsCarryTheProcessedInput)
{
    using Set = juce::AudioChannelSet;
    const auto in = voice (48000.0, 1.0, true);
    // A stereo instance given the same samples on both sides sets the expected result: mono input
    // must sound like that, whether it leaves on one channel or two.
    WispelAudioProcessor stereoReference;
    stereoReference.prepareToPlay (48000.0, 64);
    const auto mono = Stereo{in.left, in.left};
    const auto expected = process (stereoReference, mono, 64);

    for (const auto& output : {Set::mono(), Set::stereo()})
    {
        SCOPED_TRACE (output.getDescription());
        WispelAudioProcessor p;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (Set::mono());
        layout.outputBuses.add (output);
        // The layout has to be in place before prepareToPlay. An instance that refuses it stops
        // the test here, before buffers of the wrong shape are used.
        ASSERT_TRUE (p.setBusesLayout (layout));
        p.prepareToPlay (48000.0, 64);

        const auto channels = output.size();
        juce::AudioBuffer<float> buffer (channels, 64);
        juce::MidiBuffer midi;
        // Only whole blocks are run, which loses nothing: 48000 samples are exactly 750 blocks of
        // 64.
        for (size_t pos = 0; pos + 64 <= in.size(); pos += 64)
        {
            // With mono in and stereo out the second channel carries no input. Clearing it means
            // that what is found there afterwards was written by the processor.
            buffer.clear();
            buffer.copyFrom (0, 0, in.left.data() + pos, 64);
            p.processBlock (buffer, midi);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 64; ++i)
                    ASSERT_NEAR (buffer.getSample (c, i), expected.left[pos + (size_t)i], 1.0e-5f) << c << " " << pos + (size_t)i;
        }
    }
}

TEST (ProcessorStress, GarbageInputIsSilenceAndDoesNotPoisonLaterBlocks)
{
    // A host may hand NaN, infinities or absurd levels; they play as silence, and what follows
    // sounds as if the bad samples had been zeros.
    const auto in = voice (48000.0, 0.8, true);
    // The right channel takes each value negated.
    const float garbage[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3.0e38f};
    for (const auto& settings : modes)
    {
        for (const auto bad : garbage)
        {
            SCOPED_TRACE (testing::Message() << describe (settings) << "garbage " << bad);
            auto dirty = in, clean = in;
            // Puts 100 bad samples into each channel from 0.5 s on. The right one is a sample
            // later than the left: 24000 is bad on the left, 24001 on the right, 24002 on neither.
            // No frame is bad on both sides, so each channel has to be checked by itself.
            for (size_t i = 24000; i < 24000 + 300; i += 3)
            {
                dirty.left[i] = bad;
                dirty.right[i + 1] = -bad;
                // The reference input holds zeros at exactly the places that are bad in the other
                // one.
                clean.left[i] = clean.right[i + 1] = 0.0f;
            }

            WispelAudioProcessor p, reference;
            // Both instances get the same settings and preparation, so any difference in their
            // output comes from the garbage.
            for (auto* q : {&p, &reference})
            {
                for (const auto& [id, value] : settings)
                    setParameter (*q, id, value);
                q->prepareToPlay (48000.0, 256);
            }
            const auto out = process (p, dirty, 256);
            const auto expected = process (reference, clean, 256);
            EXPECT_EQ (firstBadSample (out.left, 4.0f), -1);
            EXPECT_EQ (firstBadSample (out.right, 4.0f), -1);
            EXPECT_LT (maxDifference (out.left, expected.left), 1.0e-4f);
            EXPECT_LT (maxDifference (out.right, expected.right), 1.0e-4f);
        }
    }
}

TEST (ProcessorStress, RandomAutomationOfEveryParameterAtEveryBlockStaysFinite)
{
    const auto in = voice (48000.0, 2.0, true);
    for (const auto blockSize : {7, 64, 480})
    {
        SCOPED_TRACE (blockSize);
        WispelAudioProcessor p;
        p.prepareToPlay (48000.0, blockSize);
        // The fixed seed makes a failing run repeatable, and each block size gets its own
        // sequence.
        juce::Random random (blockSize);
        const auto& parameters = hostParameters (p);
        // Pins the number of parameters, as the allocation survey below does: adding or removing
        // one has to be followed in both tests.
        ASSERT_EQ (parameters.size(), 18);
        const auto out = process (p, in, blockSize, [&] (size_t)
        {
            // The values are normalised, from 0 up to but not including 1, and move switches and
            // choices as well as continuous parameters.
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost (random.nextFloat());
        });
        EXPECT_EQ (firstBadSample (out.left, 8.0f), -1);
        EXPECT_EQ (firstBadSample (out.right, 8.0f), -1);
    }
}

TEST (ProcessorStress, BlocksAllocateNothingAndTakeNoLockWhileEveryParameterMoves)
{
    // Path fades, stereo mode switches and listen changes all happen along the way.
    const auto in = voice (48000.0, 1.0, true);
    WispelAudioProcessor p;
    p.prepareToPlay (48000.0, 64);
    juce::Random random (11);
    Stereo out = in;
    juce::MidiBuffer midi;
    int allocations = 0, locks = 0;
    for (size_t pos = 0; pos + 64 <= in.size(); pos += 64)
    {
        // Each parameter moves with a chance of one in eight, so about two of the 18 change before
        // a block and changes overlap in ever different combinations.
        for (auto* parameter : hostParameters (p))
            if (random.nextInt (8) == 0)
                parameter->setValueNotifyingHost (random.nextFloat());
        float* channels[] = {out.left.data() + pos, out.right.data() + pos};
        juce::AudioBuffer<float> buffer (channels, 2, 64);
        // The guard is built after the parameter changes and the buffer, and lives for one block
        // only. What the host side allocates while setting values is therefore not counted, only
        // what processBlock does.
        wispel::test::RealtimeGuard guard;
        p.processBlock (buffer, midi);
        allocations += guard.allocations();
        locks += guard.locks();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
}

TEST (ProcessorStress, PathAndListenSwitchesAtRandomBlocksAddNoClick)
{
    // Sound steps no larger than the signal's own, however often the path switches. The voice
    // alone has small steps, so a click stands out.
    const auto in = voice (48000.0, 2.0, false);
    // The right input is 0.7 of the left, so this is the left channel's step, and both outputs are
    // held to it.
    const auto ownStep = std::max (largestStep (in.left, 4800), largestStep (in.right, 4800));
    for (const auto blockSize : {16, 64, 512})
    {
        SCOPED_TRACE (blockSize);
        WispelAudioProcessor p;
        p.prepareToPlay (48000.0, blockSize);
        juce::Random random (blockSize + 1);
        const auto out = process (p, in, blockSize, [&] (size_t)
        {
            // At blocks of 16 a new style is drawn every 64 samples on average, and one draw in
            // three repeats the current style and switches nothing.
            if (random.nextInt (4) == 0)
                setParameter (p, "style", (float)random.nextInt (3));
            if (random.nextInt (8) == 0)
                setParameter (p, "latencyMode", (float)random.nextInt (2));
            if (random.nextInt (8) == 0)
                setParameter (p, "stereoMode", (float)random.nextInt (3));
            if (random.nextInt (8) == 0)
                setParameter (p, "listen", (float)random.nextInt (4));
        });
        // The margin of 5 percent covers small differences in the processed signal; a click from a
        // hard switch would go well beyond it.
        EXPECT_LE (largestStep (out.left, 4800), 1.05f * ownStep);
        EXPECT_LE (largestStep (out.right, 4800), 1.05f * ownStep);
    }
}

TEST (ProcessorStress, BypassToggledWhilePlayingIsSeamlessAndKeepsTheLatency)
{
    // The voice alone passes untouched, so wet and dry agree: in Precise the delayed dry path must
    // line up with the wet one through every crossfade, which leaves the delayed input throughout.
    const auto in = voice (48000.0, 2.0, false);
    WispelAudioProcessor p;
    p.prepareToPlay (48000.0, 128);
    bool bypass = false;
    const auto out = process (p, in, 128, [&] (size_t pos)
    {
        // Toggles every 4736 samples, about 99 ms. Position 0 counts too, so the first block is
        // already bypassed. The assignment inside the condition flips the flag and passes on its
        // new value.
        if (pos % (128 * 37) == 0)
            setParameter (p, "bypass", (bypass = !bypass) ? 1.0f : 0.0f);
    });
    // Looser than the 1e-5 for steady playing, as wet and dry are being mixed during the fades. A
    // dry path off by even a few samples would still exceed it.
    EXPECT_LT (maxDifference (out.left, delayed (in.left, latency)), 2.0e-3f);

    // With esses the two paths differ; the crossfade still adds no step of its own.
    const auto esses = voice (48000.0, 2.0, true);
    WispelAudioProcessor q;
    q.prepareToPlay (48000.0, 128);
    const auto processed = process (q, esses, 128, [&] (size_t pos)
    {
        // The flag carries over from the first run, which toggled 21 times and left it true. The
        // toggle at position 0 therefore sets bypass off, and the first change in mid-signal comes
        // at sample 2944.
        if (pos % (128 * 23) == 0)
            setParameter (q, "bypass", (bypass = !bypass) ? 1.0f : 0.0f);
    });
    // Compared with the delayed input, so that the step from the leading silence into the signal
    // counts on both sides.
    EXPECT_LE (largestStep (processed.left), 1.05f * largestStep (delayed (esses.left, latency)));
}

TEST (ProcessorStress, EveryParameterTextRoundTrips)
{
    WispelAudioProcessor p;
    for (auto* parameter : hostParameters (p))
    {
        // Only the ranged type converts between normalised values and the parameter's own units,
        // which the tolerance below is given in.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        for (const auto normalised : {0.0f, 0.013f, 0.25f, 0.5f, 0.618f, 0.99f, 1.0f})
        {
            SCOPED_TRACE (testing::Message() << parameter->getName (64) << " at " << normalised);
            const auto text = parameter->getText (normalised, 64);
            const auto back = parameter->getValueForText (text);
            // The value may be rounded on the way, but the text must be stable: reading it and
            // showing it again may not change it.
            EXPECT_EQ (parameter->getText (back, 64), text);
            // Shown with one decimal at most: the text loses no more than its last digit.
            const auto value = ranged->convertFrom0to1 (normalised);
            const auto restored = ranged->convertFrom0to1 (back);
            // 0.05 is half a step of the one decimal: 12.34 shown as 12.3 comes back 0.04 away.
            // The relative part allows for large values, adding 0.5 at 5000.
            EXPECT_NEAR (restored, value, 0.05f + 1.0e-4f * std::abs (value));
        }
    }
}

TEST (ProcessorStress, StateCallsFromAnotherThreadWhileAudioRuns)
{
    // p keeps its defaults and other departs from them in three parameters, so the two saved
    // states can be told apart.
    WispelAudioProcessor p, other;
    setParameter (other, "style", 0.0f);
    setParameter (other, "latencyMode", 1.0f);
    setParameter (other, "range", 18.0f);
    juce::MemoryBlock first, second;
    p.getStateInformation (first);
    other.getStateInformation (second);

    p.prepareToPlay (48000.0, 64);
    std::atomic<bool> done{false};
    // Saves and restores without pause, the state of other at even rounds and the defaults at odd
    // ones, while this thread runs the audio.
    std::thread host ([&]
    {
        juce::MemoryBlock saved;
        for (int i = 0; !done.load(); ++i)
        {
            p.getStateInformation (saved);
            const auto& state = i % 2 == 0 ? second : first;
            p.setStateInformation (state.getData(), (int)state.getSize());
        }
    });
    const auto in = voice (48000.0, 1.0, true);
    const auto out = process (p, in, 64);
    // The thread must be joined before p goes away, and destroying a std::thread that was not
    // joined ends the program. No assertion that returns early may therefore stand between its
    // start and the join.
    done = true;
    host.join();
    EXPECT_EQ (firstBadSample (out.left, 4.0f), -1);

    // The last restore wins, every parameter of it.
    p.setStateInformation (second.getData(), (int)second.getSize());
    // Passes the state through one more save and restore. The result is compared with other, which
    // the thread never touched, and exactly, since storing a value may not shift it.
    WispelAudioProcessor fresh;
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    fresh.setStateInformation (saved.getData(), (int)saved.getSize());
    for (int i = 0; i < hostParameters (other).size(); ++i)
        EXPECT_EQ (hostParameters (fresh)[i]->getValue(), hostParameters (other)[i]->getValue())
            << hostParameters (other)[i]->getName (64);
}

TEST (ProcessorStress, DamagedValuesInAStateBecomeDefaultsOrRangeEndsAndLeaveTheAudioClean)
{
    // Each parameter in turn damaged in an otherwise good state, as a session file damaged on disk
    // or by another program hands it over, with the good state restored between cases.
    enum Expect
    {
        theDefault,
        theStart,
        theEnd
    };
    // 1e39 is beyond the largest float, about 3.4e38, and so counts as infinite and falls back to
    // the default. 1e30 still fits a float and is clamped to the end of the range.
    const std::pair<const char*, Expect> damages[] = {{"nan", theDefault},  {"inf", theDefault},   {"-inf", theDefault},
                                                      {"1e39", theDefault}, {"-1e39", theDefault}, {"1e30", theEnd},
                                                      {"-1e30", theStart}};
    WispelAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    juce::MemoryBlock good;
    p.getStateInformation (good);
    const auto in = voice (48000.0, 0.1, true);

    for (auto* parameter : hostParameters (p))
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        const auto id = ranged->paramID;
        const auto& range = ranged->getNormalisableRange();
        for (const auto& [text, expect] : damages)
        {
            SCOPED_TRACE (testing::Message() << id << " = " << text);
            // Starts from the good state each time, so exactly one value is damaged in each case.
            auto xml = juce::AudioProcessor::getXmlFromBinary (good.getData(), (int)good.getSize());
            // Relies on the saved layout: a PARAMETERS element whose children carry id and value
            // attributes. A change to that format has to be followed here and in the check of the
            // written state below.
            auto* stored = xml->getChildByName ("PARAMETERS")->getChildByAttribute ("id", id);
            ASSERT_NE (stored, nullptr);
            stored->setAttribute ("value", text);
            juce::MemoryBlock damaged;
            juce::AudioProcessor::copyXmlToBinary (*xml, damaged);
            p.setStateInformation (damaged.getData(), (int)damaged.getSize());

            const auto target = expect == theStart ? range.start
                                : expect == theEnd ? range.end
                                                   : ranged->convertFrom0to1 (ranged->getDefaultValue());
            // The tolerance grows with the target, for a range end of 12000 to 12, and stays at
            // 0.001 for small and negative ones.
            EXPECT_NEAR (p.parameters.getRawParameterValue (id)->load(), target, 1.0e-3f * std::max (1.0f, target));
            EXPECT_TRUE (std::isfinite (ranged->getValue()));

            // Uses the default blocks of 512 although the instance was prepared for 256, so this
            // also runs beyond the prepared maximum.
            const auto out = process (p, in);
            EXPECT_EQ (firstBadSample (out.left, 4.0f), -1);
            EXPECT_EQ (firstBadSample (out.right, 4.0f), -1);

            juce::MemoryBlock saved;
            p.getStateInformation (saved);
            const auto written = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
            const auto value =
                written->getChildByName ("PARAMETERS")->getChildByAttribute ("id", id)->getDoubleAttribute ("value");
            // The damage must not be written back into the next session: the saved value has to be
            // finite and of ordinary size.
            EXPECT_TRUE (std::isfinite (value) && std::abs (value) <= 1.0e6) << value;

            p.setStateInformation (good.getData(), (int)good.getSize());
            // There is no new preparation in between, so a bad value still held in the audio state
            // would come out here.
            const auto after = process (p, in);
            EXPECT_EQ (firstBadSample (after.left, 4.0f), -1);
            // Silence would pass the check before this one. Energy in the band shows that the
            // audio really plays again.
            EXPECT_GT (wispel::test::bandEnergy (after.left, 2048, 48000.0, 100.0, 4000.0), 0.0);
        }
    }
}

TEST (ProcessorStress, AValueThatIsNotFiniteInTheRenderStateDoesNotStay)
{
    // Should one ever get there, the path it reached resets: a moment of silence, then the audio of
    // an instance it never reached.
    using Engine = wispel::engine::WispelEngine;
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        Settings settings;
        // Writes straight into the engine's state. The settings beside it select the path that
        // uses the value, as otherwise the poke would test nothing.
        std::function<void (Engine&)> poke;
    };
    const Case cases[] = {
        {"Precise mask", {{"style", 2.0f}}, [nan] (Engine& e) { e.smoothedMask[30] = nan; }},
        {"Mid Focus mask", {{"style", 1.0f}, {"stereoMode", 1.0f}}, [nan] (Engine& e) { e.smoothedMask[0] = nan; }},
        {"Live crossover", {{"latencyMode", 1.0f}, {"style", 1.0f}}, [nan] (Engine& e) { e.liveReductionDb = nan; }},
        {"Live shelf", {{"latencyMode", 1.0f}, {"style", 0.0f}}, [nan] (Engine& e) { e.liveReductionDb = nan; }},
    };
    const auto in = voice (48000.0, 1.0, true);
    // The poke comes at sample 19200, 0.4 s in. It must be a multiple of the block size of 256, or
    // pos never equals it and nothing is poked. The comparison begins at 0.8 s, which leaves 0.4 s
    // to recover and 0.2 s to compare.
    constexpr size_t pokeAt = 256 * 75, settledFrom = 38400;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WispelAudioProcessor p, reference;
        for (auto* q : {&p, &reference})
        {
            for (const auto& [id, value] : c.settings)
                setParameter (*q, id, value);
            q->prepareToPlay (48000.0, 256);
        }
        const auto out = process (p, in, 256,
                                  [&] (size_t pos)
                                  {
                                      if (pos == pokeAt)
                                          c.poke (p.engine);
                                  });
        const auto expected = process (reference, in, 256);
        // Covers the whole output, the moment of the reset included: the path may fall silent but
        // may not let the bad value out.
        EXPECT_EQ (firstBadSample (out.left, 4.0f), -1);
        EXPECT_EQ (firstBadSample (out.right, 4.0f), -1);
        EXPECT_LT (maxDifference (out.left, expected.left, settledFrom), 1.0e-4f);
        EXPECT_LT (maxDifference (out.right, expected.right, settledFrom), 1.0e-4f);
    }
}

TEST (ProcessorStress, NoModeAllocatesOrLocksSteadyOrWithEveryParameterMovingEachBlock)
{
    WispelAudioProcessor p;
    p.prepareToPlay (48000.0, 64);
    const auto& all = hostParameters (p);
    const std::vector<juce::AudioProcessorParameter*> parameters (all.begin(), all.end());
    ASSERT_EQ (parameters.size(), 18u);
    const auto survey = wispel::test::surveyAllocations (p, parameters);
    // An empty or shortened survey would list no offenders and pass the checks below, so its size
    // is pinned as well.
    EXPECT_EQ (survey.size(), 72u);
    const auto allocating = wispel::test::allocatingModes (survey);
    // The result names the modes at fault, so a failure prints them.
    EXPECT_TRUE (allocating.empty()) << allocating;
    const auto locking = wispel::test::lockingModes (survey);
    EXPECT_TRUE (locking.empty()) << locking;
}
