/*
 * Checks how controller mappings travel between a ValueTree and a vector of Mapping: what
 * deserialise accepts, what it drops, and that serialise followed by deserialise gives the same
 * mappings back. Trees come from XML literals, or from serialise and then XML text, so their
 * properties arrive as strings the way they would from a stored state. The rules of a single
 * mapping are tested directly through isWellFormed, and the reading tests show that a child
 * breaking them is skipped without spoiling its neighbours.
 */
#include "core/ControllerTree.h"
#include "tests/support/PrintMapping.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using tamsic::midi::Mapping;

// Text that does not parse gives an invalid tree rather than a crash, so a mistyped literal shows
// up as an unsupported tree in the test that uses it.
juce::ValueTree treeFromXml (const char* xml)
{
    auto element = juce::parseXML (juce::String (xml));
    return element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
}
} // namespace

TEST (ControllerTree, MissingPropertiesTakeTheirDefaultsAndAChildWithoutCcIsDropped)
{
    const auto tree = treeFromXml (R"(<Controller version="1">
        <Mapping parameter="amount" cc="7"/>
        <Mapping parameter="range"/>
        <Other parameter="speed" cc="9"/>
        <Mapping parameter="output" cc="11" channel="4" min="0.25" max="0.75" highResolution="0" toggle="0"/>
        <Mapping parameter="bypass" cc="64" toggle="1"/>
        <Mapping parameter="bandLo" cc="1" highResolution="1"/>
    </Controller>)");

    // The order is that of the children. The "range" child is gone for lack of a cc, and "speed"
    // because its element is not a Mapping; what remains takes channel 0, the range 0 to 1 and
    // both flags off wherever the XML is silent.
    const std::vector<Mapping> expected{
        { "amount", 7, 0, 0.0f, 1.0f, false, false },
        { "output", 11, 4, 0.25f, 0.75f, false, false },
        { "bypass", 64, 0, 0.0f, 1.0f, false, true },
        { "bandLo", 1, 0, 0.0f, 1.0f, true, false },
    };
    EXPECT_EQ (tamsic::midi::deserialise (tree), expected);
}

TEST (ControllerTree, OnlyAControllerTreeOfVersionOneIsRead)
{
    struct Case
    {
        const char* xml;
        bool supported;
    };
    // Both the type name and the version must match: a missing version is refused like a wrong
    // one, and the lower-case type name shows that case counts.
    const Case cases[] = {
        { R"(<Controller version="1"><Mapping parameter="amount" cc="7"/></Controller>)", true },
        { R"(<Controller version="2"><Mapping parameter="amount" cc="7"/></Controller>)", false },
        { R"(<Controller><Mapping parameter="amount" cc="7"/></Controller>)", false },
        { R"(<controller version="1"><Mapping parameter="amount" cc="7"/></controller>)", false },
        { R"(<PARAMETERS version="1"><Mapping parameter="amount" cc="7"/></PARAMETERS>)", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        const auto tree = treeFromXml (c.xml);
        EXPECT_EQ (tamsic::midi::supported (tree), c.supported);
        // The one child is valid in every row, so a size of 0 can only come from the tree itself
        // being refused.
        EXPECT_EQ (tamsic::midi::deserialise (tree).size(), c.supported ? 1u : 0u);
    }
}

TEST (ControllerTree, WellFormedMappingsObeyTheControllerChannelAndRangeRules)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Mapping mapping;
        bool wellFormed;
    };
    // Neighbouring values pin each limit: 119 passes and 120 fails, 95 and 102 pass while 96 and
    // 101 fail, channels run from 0 to 16. A range may run downwards, as 1 to 0 does, but both
    // ends must be finite and within 0 to 1. High resolution stops at controller 31, since MIDI
    // pairs controllers 0 to 31 with 32 to 63 for the fine part, and it cannot be combined with
    // toggle.
    const Case cases[] = {
        { { "amount", 0, 0, 0.0f, 1.0f, false, false }, true },
        { { "amount", 119, 16, 1.0f, 0.0f, false, false }, true },
        { { "", 7, 0, 0.0f, 1.0f, false, false }, false },
        { { "amount", -1, 0, 0.0f, 1.0f, false, false }, false },
        { { "amount", 120, 0, 0.0f, 1.0f, false, false }, false },
        { { "amount", 6, 0, 0.0f, 1.0f, false, false }, false },
        { { "amount", 38, 0, 0.0f, 1.0f, false, false }, false },
        { { "amount", 96, 0, 0.0f, 1.0f, false, false }, false },
        { { "amount", 101, 0, 0.0f, 1.0f, false, false }, false },
        { { "amount", 95, 0, 0.0f, 1.0f, false, false }, true },
        { { "amount", 102, 0, 0.0f, 1.0f, false, false }, true },
        { { "amount", 7, 17, 0.0f, 1.0f, false, false }, false },
        { { "amount", 7, -1, 0.0f, 1.0f, false, false }, false },
        { { "amount", 7, 0, -0.01f, 1.0f, false, false }, false },
        { { "amount", 7, 0, 0.0f, 1.5f, false, false }, false },
        { { "amount", 7, 0, nan, 1.0f, false, false }, false },
        { { "amount", 7, 0, 0.0f, std::numeric_limits<float>::infinity(), false, false }, false },
        { { "amount", 31, 0, 0.0f, 1.0f, true, false }, true },
        { { "amount", 32, 0, 0.0f, 1.0f, true, false }, false },
        { { "amount", 38, 0, 0.0f, 1.0f, true, false }, false },
        { { "bypass", 1, 0, 0.0f, 1.0f, true, true }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mapping.cc) + " ch " + juce::String (c.mapping.channel));
        EXPECT_EQ (c.mapping.isWellFormed(), c.wellFormed);
    }
}

TEST (ControllerTree, FirstMappingOfAParameterWinsAndAtMost512AreRead)
{
    auto tree = treeFromXml (R"(<Controller version="1">
        <Mapping parameter="amount" cc="200"/>
        <Mapping parameter="amount" cc="7"/>
        <Mapping parameter="amount" cc="8"/>
    </Controller>)");
    // The check for form comes before the check for duplicates: cc 200 is out of range and
    // skipped, 7 is then the first valid one, and 8 comes too late.
    const auto read = tamsic::midi::deserialise (tree);
    ASSERT_EQ (read.size(), 1u);
    EXPECT_EQ (read[0].cc, 7) << "a malformed child does not claim its parameter";

    // The names differ, so the rule about duplicates removes none of them and only the limit can
    // shorten the list.
    std::vector<Mapping> many;
    for (int i = 0; i < 600; ++i)
        many.push_back ({ "p" + juce::String (i), 7, 0, 0.0f, 1.0f, false, false });
    const auto limited = tamsic::midi::deserialise (tamsic::midi::serialise (many));
    // Counting starts at p0, so p511 as the last entry means the first 512 were kept in order.
    ASSERT_EQ (limited.size(), 512u);
    EXPECT_EQ (limited.back().parameter, "p511");
}

TEST (ControllerTree, SerialisedMappingsSurviveTheTripThroughXmlText)
{
    const std::vector<Mapping> mappings{
        { "amount", 7, 3, 0.0f, 1.0f, false, false },
        { "output", 1, 0, 0.8f, 0.2f, true, false },
        { "bypass", 64, 16, 0.0f, 1.0f, false, true },
    };
    const auto tree = tamsic::midi::serialise (mappings);
    // Mappings alone carry no device, so the property is absent rather than empty; deviceOf turns
    // that absence into an empty string below.
    EXPECT_FALSE (tree.hasProperty (tamsic::midi::controllerTree::device));

    const auto text = tree.createXml()->toString();
    const auto back = juce::ValueTree::fromXml (text);
    EXPECT_EQ (tamsic::midi::deserialise (back), mappings);
    EXPECT_EQ (tamsic::midi::deviceOf (back), "");

    // The copy matters because a ValueTree is a handle to shared data: setting the property on a
    // plain assignment would change back as well.
    auto withDevice = back.createCopy();
    withDevice.setProperty (tamsic::midi::controllerTree::device, "hw:1", nullptr);
    EXPECT_EQ (tamsic::midi::deviceOf (withDevice), "hw:1");
    // The device is still stored, but a tree of an unsupported version must not yield it.
    withDevice.setProperty (tamsic::midi::controllerTree::version, 2, nullptr);
    EXPECT_EQ (tamsic::midi::deviceOf (withDevice), "");
}
