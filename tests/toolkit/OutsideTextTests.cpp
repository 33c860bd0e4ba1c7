#include "toolkit/OutsideText.h"

#include <gtest/gtest.h>

#include <string>

TEST (OutsideText, RefusesEveryMalformedSequenceAndKeepsValidText)
{
    struct Case
    {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        { "plain", true },
        { "\xe2\x80\x94 dash", true },           // three-byte sequence
        { "\xf0\x9f\x8e\xa7", true },             // four-byte sequence
        { "\xe3", false },                        // lead byte at the very end: JUCE would read past it
        { "ab\xe3\xe3\xe3", false },              // lead bytes without continuations
        { "\xc0\xaf", false },                    // overlong
        { "\xed\xa0\x80", false },                // surrogate half
        { "\xf4\x90\x80\x80", false },            // above U+10FFFF
        { "\x80", false },                        // stray continuation
        { std::string ("a\0b", 3), false },       // embedded NUL
    };
    for (const auto& c : cases)
        EXPECT_EQ (brenn5::decodeUtf8 (c.bytes.data(), c.bytes.size()).has_value(), c.valid) << c.bytes;
}

TEST (OutsideText, DropsAByteOrderMarkAndReadsFiles)
{
    const std::string withMark = "\xef\xbb\xbfkey";
    EXPECT_EQ (*brenn5::decodeUtf8 (withMark.data(), withMark.size()), "key");
    EXPECT_EQ (*brenn5::decodeUtf8 (nullptr, 0), "");

    juce::TemporaryFile temp;
    EXPECT_FALSE (brenn5::readUtf8File (temp.getFile()).has_value()); // not there yet
    temp.getFile().replaceWithData ("\xe2\x88\x92" "3", 4);
    EXPECT_EQ (*brenn5::readUtf8File (temp.getFile()), juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92" "3")));
    temp.getFile().replaceWithData ("x\xe3", 2);
    EXPECT_FALSE (brenn5::readUtf8File (temp.getFile()).has_value());
}

TEST (OutsideText, ParsesXmlButRefusesProcessingInstructionsPastTheDeclaration)
{
    auto xml = brenn5::parseOutsideXml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<A b=\"1\"><C/></A>");
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("A"));
    EXPECT_NE (xml->getChildByName ("C"), nullptr);
    EXPECT_NE (brenn5::parseOutsideXml ("<A/>"), nullptr);

    // JUCE's parser never returns from this one.
    EXPECT_EQ (brenn5::parseOutsideXml ("<A><B<?x y?>\n?>text</A>"), nullptr);
    EXPECT_EQ (brenn5::parseOutsideXml ("<?xml version=\"1.0\""), nullptr);
    EXPECT_EQ (brenn5::parseOutsideXml ("not xml"), nullptr);
}
