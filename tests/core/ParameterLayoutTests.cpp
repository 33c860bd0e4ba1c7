/*
 * Checks the processor's parameters as a host sees them, the text and skew conversions of some of
 * them, and which channel layouts are accepted. The first test walks the expected table and the
 * processor's own array with one index, so a parameter that moves fails just as a changed range
 * does. Expected values are in each parameter's own units, while JUCE trades in normalised 0 to 1,
 * hence the conversions throughout. No audio is run.
 */
#include "core/ParameterLayout.h"
#include "core/WispelAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct ParameterRow
{
    const char* id;
    float start, end, defaultValue;
};

// Host order, ranges and defaults; the host's parameter index is the row index.
constexpr ParameterRow hostTable[] = {
    { "amount", 0, 150, 100 },        { "range", 0, 24, 6 },
    { "bandLo", 1000, 16000, 4500 },  { "bandHi", 2000, 20000, 10000 },
    { "style", 0, 2, 2 },             { "speed", -50, 50, 0 },
    { "listen", 0, 3, 0 },            { "output", -12, 12, 0 },
    { "bypass", 0, 1, 0 },            { "thresholdMode", 0, 1, 0 },
    { "thresholdOffset", -12, 12, 0 }, { "absThreshold", -60, 0, -30 },
    { "latencyMode", 0, 1, 0 },       { "stereoMode", 0, 2, 0 },
    { "channelLink", 0, 100, 100 },   { "attackTrim", -50, 50, 0 },
    { "releaseTrim", -50, 50, 0 },    { "sensitivity", 0, 100, 50 },
};

struct LayoutFixture : ::testing::Test
{
    // GoogleTest builds a new fixture for each test, so values start at their defaults.
    WispelAudioProcessor processor;
    // The id must exist, as the lookup gives null for an unknown one.
    juce::RangedAudioParameter& param (const char* id) { return *processor.getParameters().getParameter (id); }
};
} // namespace

TEST_F (LayoutFixture, HostSeesEighteenParametersInTableOrderWithTheirRangesAndDefaults)
{
    const auto& params = processor.getParameters().processor.getParameters();
    // Fatal on purpose: the loop below indexes the table by the processor's count.
    ASSERT_EQ (params.size(), (int) std::size (hostTable));

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = hostTable[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id) << "index " << i;
        EXPECT_FLOAT_EQ (p->getNormalisableRange().start, row.start) << row.id;
        EXPECT_FLOAT_EQ (p->getNormalisableRange().end, row.end) << row.id;
        // The default comes back normalised, so it is converted before comparing.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue) << row.id;
        EXPECT_TRUE (p->isAutomatable()) << row.id;
        EXPECT_FALSE (p->isMetaParameter()) << row.id;
    }
    EXPECT_EQ (processor.getBypassParameter(), &param ("bypass"));
    EXPECT_EQ (param ("style").getCurrentValueAsText(), "Surgical");
    // Normalised 1 is the last choice, index 2 of 0 to 2.
    EXPECT_EQ (param ("stereoMode").getText (1.0f, 0), "Sides");
}

TEST_F (LayoutFixture, AbsoluteThresholdTextIsShiftedByMinus38BothWays)
{
    auto& p = param ("absThreshold");
    EXPECT_EQ (p.getLabel(), "dBFS");

    struct Case { float stored; const char* text; };
    // Shown text is the stored value minus 38: -30 reads as -68.0.
    for (auto c : { Case { -60.0f, "-98.0" }, Case { 0.0f, "-38.0" }, Case { -30.0f, "-68.0" } })
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.stored), 0), c.text);

    struct Parse { const char* text; float stored; };
    // Parsing adds 38 back: -50.5 gives -12.5, unit suffix ignored. Text with no number must land
    // on 0, the top of the range.
    for (auto c : { Parse { "-38", 0.0f }, Parse { "-68", -30.0f }, Parse { "-50.5 dBFS", -12.5f }, Parse { "loud", 0.0f } })
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (c.text)), c.stored, 1e-4f) << c.text;
}

TEST_F (LayoutFixture, BandSkewsPutTheGeometricMeanAtMidTravel)
{
    // sqrt(1000 * 16000) = 4000, and sqrt(2000 * 20000) = 6324.56 for the upper edge.
    EXPECT_NEAR (param ("bandLo").getNormalisableRange().convertFrom0to1 (0.5f), 4000.0f, 0.5f);
    EXPECT_NEAR (param ("bandHi").getNormalisableRange().convertFrom0to1 (0.5f), 6324.56f, 0.5f);
    EXPECT_EQ (param ("bandLo").getCurrentValueAsText(), "4500");
    EXPECT_EQ (param ("amount").getText (param ("amount").convertTo0to1 (150.0f), 0), "150.0");
}

TEST_F (LayoutFixture, BusRuleRefusesOnlyStereoToMono)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    // A missing input and 5.1 are refused too, the latter although both sides match.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },          { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), true },      { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },   { Set::create5point1(), Set::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // One bus each way, since JUCE rejects a layout whose bus counts differ from the
        // processor's before asking its layout rule.
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}
