/*
 * Feeds malformed and well-formed bytes, files and XML to the toolkit's readers for text from
 * outside. decodeUtf8 and readUtf8File answer with an optional, and parseOutsideXml with a pointer
 * that is null on refusal, so a refusal stays distinct from an empty text. The tables pair an
 * input with whether it must be accepted. The last test also sends JUCE's own output through the
 * parser, so that stricter rules cannot lock out documents the program writes itself.
 */
#include "toolkit/OutsideText.h"

#include <gtest/gtest.h>

#include <string>

TEST (OutsideText, RefusesEveryMalformedSequenceAndKeepsValidText)
{
    struct Case
    {
        // A std::string and not a char pointer, because the last case contains a NUL and its
        // length would otherwise be lost.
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
    // No bytes at all is valid input: the result holds an empty string and is not a refusal, even
    // with a null pointer.
    EXPECT_EQ (*brenn5::decodeUtf8 (nullptr, 0), "");

    // JUCE only picks a name here; the file appears with the first write and is deleted when this
    // object goes.
    juce::TemporaryFile temp;
    EXPECT_FALSE (brenn5::readUtf8File (temp.getFile(), 100).has_value()); // not there yet
    // The literal is split because a hex escape takes in every hex digit that follows, so the 3
    // would become part of it. The length is three bytes for the sign and one for the digit.
    temp.getFile().replaceWithData ("\xe2\x88\x92" "3", 4);
    // The pointer type tells juce::String that the bytes are UTF-8. Its constructor from a plain
    // char pointer expects ASCII.
    EXPECT_EQ (*brenn5::readUtf8File (temp.getFile(), 100), juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"
                                                                                                  "3")));
    temp.getFile().replaceWithData ("x\xe3", 2);
    EXPECT_FALSE (brenn5::readUtf8File (temp.getFile(), 100).has_value());
}

TEST (OutsideText, FilesBeyondTheCapAreRefusedWithoutReadingThemWhole)
{
    juce::TemporaryFile temp;
    temp.getFile().replaceWithText ("0123456789");
    // The limit is inclusive and counts bytes: ten bytes pass at 10 and are refused at 9.
    EXPECT_EQ (*brenn5::readUtf8File (temp.getFile(), 10), "0123456789");
    EXPECT_FALSE (brenn5::readUtf8File (temp.getFile(), 9).has_value());
    // A file that never ends, and claims to be empty.
    EXPECT_FALSE (brenn5::readUtf8File (juce::File ("/dev/zero"), 1 << 20).has_value());
}

TEST (OutsideText, ParsesXmlButRefusesProcessingInstructionsPastTheDeclaration)
{
    auto xml = brenn5::parseOutsideXml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<A b=\"1\"><C/></A>");
    // ASSERT, as the next lines dereference the pointer.
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("A"));
    EXPECT_NE (xml->getChildByName ("C"), nullptr);
    EXPECT_NE (brenn5::parseOutsideXml ("<A/>"), nullptr);

    // JUCE's parser never returns from this one.
    EXPECT_EQ (brenn5::parseOutsideXml ("<A><B<?x y?>\n?>text</A>"), nullptr);
    // A declaration that does not end is refused too, although the declaration itself is the one
    // such instruction allowed.
    EXPECT_EQ (brenn5::parseOutsideXml ("<?xml version=\"1.0\""), nullptr);
    EXPECT_EQ (brenn5::parseOutsideXml ("not xml"), nullptr);
}

namespace
{
// Depth counts the elements including the outermost, so nested ("A", 2) is "<A><A></A></A>".
std::string nested (const char* tag, int depth)
{
    std::string open, close;
    for (int i = 0; i < depth; ++i)
    {
        open += std::string ("<") + tag + ">";
        close += std::string ("</") + tag + ">";
    }
    return open + close;
}
} // namespace

// Each refused case stands for one rule, with accepted neighbours to show where it stops. The
// depth limit holds at exactly maxOutsideXmlDepth and fails one above. In the sibling case the
// root adds one level to the C elements, so the closed B must leave the count as it found it.
// Markup inside comments and character data is not counted as elements, and what follows the
// root's end is not judged.
TEST (OutsideText, RefusesDocumentTypesEntitiesAndDeepNestingButReadsWhatJuceWrites)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool read;
    };
    const Case cases[] = {
        {"as deep as allowed", nested ("A", brenn5::maxOutsideXmlDepth), true},
        {"one level deeper", nested ("A", brenn5::maxOutsideXmlDepth + 1), false},
        {"deep enough to overflow the stack", nested ("A", 40000), false},
        {"deeper under an empty sibling", "<A><B/>" + nested ("C", brenn5::maxOutsideXmlDepth) + "</A>", false},
        {"comments, character data and the named entities",
         "<!-- a --><A b='&lt;&amp;&gt;&quot;&apos;' c=\"&#10;&#x263A;\"><!-- <B><B> --><![CDATA[<B>]]>t&amp;</A>",
         true},
        {"trailing text after the root", "<A/><B", true},
        {"document type with an outside file", "<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\"><PROPERTIES/>", false},
        {"nested entity definitions",
         "<!DOCTYPE A [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;\">]><A>&c;</A>",
         false},
        {"entity declaration inside an element", "<A><!ENTITY a \"x\"></A>", false},
        {"an entity JUCE would look up in a document type", "<A>&a;</A>", false},
        {"an entity JUCE reads up to a semicolon far away", "<A b=\"&#1\" c=\"\" d=\"><A><A>;\"/>", false},
        {"character zero", "<A>&#0;</A>", false},
        {"a character beyond Unicode", "<A>&#x110000;</A>", false},
        {"an upper-case entity", "<A>&AMP;</A>", false},
        {"a gap after the bracket", "< A/>", false},
        {"a quote where an attribute name belongs", "<A \"x\"/>", false},
        {"an attribute without a quoted value", "<A b=c/>", false},
        {"a form feed inside a tag", "<A\fb=\"1\"/>", false},
        {"an unterminated comment", "<A><!-- </A>", false},
        {"an unterminated element", "<A><B/>", false},
        {"an element after text, which JUCE cannot write on one line", "<A><B>t<C><D/></C></B></A>", false},
        {"an element after character data", "<A><B><![CDATA[t]]><C/></B></A>", false},
        {"text after an element", "<A><B/> t </A>", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ (brenn5::parseOutsideXml (juce::String::fromUTF8 (c.text.data(), (int)c.text.size())) != nullptr,
                   c.read)
            << c.what;

    // Whatever JUCE writes, trees and their texts included, comes back as it was.
    juce::XmlElement root ("PROPERTIES");
    auto* value = root.createNewChildElement ("VALUE");
    value->setAttribute ("name", "controller.Wispel.default");
    auto* tree = value->createNewChildElement ("Controller");
    // Angle brackets, an ampersand, quotes, a newline, a tab and a character beyond ASCII in one
    // attribute: the writer has to escape most of these and the parser must give them back
    // unchanged.
    tree->setAttribute ("device", juce::String (juce::CharPointer_UTF8 ("Keys <1> & \"2\"\n\t\xe2\x80\x94")));
    tree->createNewChildElement ("Mapping")->setAttribute ("min", 0.25);
    // The text sits alone in its element, since an element after text would be refused.
    root.createNewChildElement ("TEXT")->addTextElement ("a < b & c > d");
    // The multi-line form puts line breaks and indentation between elements, the single-line form
    // does not. Both must pass the same rules.
    for (const auto& format : {juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine()})
    {
        const auto back = brenn5::parseOutsideXml (root.toString (format));
        ASSERT_NE (back, nullptr);
        // With false, the attributes must also come back in their original order.
        EXPECT_TRUE (back->isEquivalentTo (&root, false));
    }
}
