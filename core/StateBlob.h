#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace wispel
{
// Reads the host state container ("VC2!", a little-endian length, the XML text, a NUL) as JUCE's
// AudioProcessor::getXmlFromBinary does, but refuses text that is not valid UTF-8 before JUCE's
// decoder can run past the end of the host's buffer, and text the outside XML guard refuses
// (brenn5::parseOutsideXml, with brenn5::maxHostStateBytes). Nothing for anything that is not
// such a blob.
std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes);
} // namespace wispel
