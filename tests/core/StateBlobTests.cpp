/*
 * Hands containers written by JUCE and containers built by hand to readStateBlob and checks which
 * come back as XML and which as null. The blob helper frames text with a length of the caller's
 * choice, so header and text can be damaged independently of each other. The cases share no state,
 * so a failure in one says nothing about the next.
 */
#include "core/StateBlob.h"
#include "toolkit/OutsideText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
// The layout is four magic bytes, a little-endian 32-bit length, the text and one zero byte.
// declaredLength is written as given and may disagree with the text; 15 characters of text make 4
// + 4 + 15 + 1 = 24 bytes.
juce::MemoryBlock blob (const std::string& text, int declaredLength)
{
    juce::MemoryBlock block;
    block.append ("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) declaredLength);
    block.append (&length, 4);
    block.append (text.data(), text.size());
    block.append ("", 1);
    return block;
}
} // namespace

TEST (StateBlob, ReadsWhatJuceWritesAndRefusesDamagedContainers)
{
    juce::XmlElement root ("WISPEL");
    root.setAttribute ("refCalDb", 1.5);
    juce::MemoryBlock written;
    juce::AudioProcessor::copyXmlToBinary (root, written);

    auto read = wispel::readStateBlob (written.getData(), (int) written.getSize());
    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (read->hasTagName ("WISPEL"));
    EXPECT_DOUBLE_EQ (read->getDoubleAttribute ("refCalDb"), 1.5);

    const std::string xml = "<WISPEL a=\"1\"/>";
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool readable;
    };
    const Case cases[] = {
        { "declared longer than the blob", blob (xml, 4096), true },
        { "declared zero", blob (xml, 0), false },
        { "declared negative", blob (xml, -5), false },
        { "truncated UTF-8 at the end", blob ("<WISPEL a=\"\xe3", 13), false },
        { "lead bytes without continuations", blob ("<W\xe3\xe3\xe3/>", 8), false },
        { "not a container", juce::MemoryBlock ("<WISPEL/>", 9), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (wispel::readStateBlob (c.bytes.getData(), (int) c.bytes.getSize()) != nullptr, c.readable) << c.what;

    EXPECT_EQ (wispel::readStateBlob (nullptr, 100), nullptr);
    EXPECT_EQ (wispel::readStateBlob (written.getData(), 8), nullptr);
}

TEST (StateBlob, RefusesTextThatWouldHangTheXmlParser)
{
    const std::string xml = "<?xml version=\"1.0\"?>\n<WISPEL><PA(AMET<?xml v?>\n?>\n<WISPEL/></WISPEL>";
    // The declared length is the true one, so a refusal can come from the text alone.
    auto bytes = blob (xml, (int) xml.size());
    EXPECT_EQ (wispel::readStateBlob (bytes.getData(), (int) bytes.getSize()), nullptr);
}

TEST (StateBlob, RefusesDocumentTypesDeepNestingAndTextBeyondTheCap)
{
    // The markup around the value takes 14 bytes, 11 before it and 3 after, which is where the
    // cap's - 14 and - 13 below come from.
    const auto withValue = [] (size_t length) { return "<WISPEL a=\"" + std::string (length, 'x') + "\"/>"; };
    std::string deep;
    for (int i = 0; i < 40000; ++i)
        deep += "<PARAMETERS>";
    // Nothing is closed: 40000 openings inside the root would take a reader that recurses per
    // element 40001 levels deep.
    deep = "<WISPEL>" + deep;

    struct Case
    {
        const char* what;
        std::string xml;
        bool readable;
    };
    const Case cases[] = {
        {"text up to the cap", withValue (brenn5::maxHostStateBytes - 14), true},
        {"text beyond the cap", withValue (brenn5::maxHostStateBytes - 13), false},
        {"nesting that would overflow the stack", deep, false},
        {"a document type", "<!DOCTYPE WISPEL SYSTEM \"/dev/zero\"><WISPEL/>", false},
    };
    for (const auto& c : cases)
    {
        auto bytes = blob (c.xml, (int)c.xml.size());
        EXPECT_EQ (wispel::readStateBlob (bytes.getData(), (int)bytes.getSize()) != nullptr, c.readable) << c.what;
    }
}
