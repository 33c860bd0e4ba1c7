#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <optional>

namespace brenn5
{
// How much is taken from each outside source, far above what the maker's plug-ins write there: a
// host state of this product is a few kilobytes, and the settings file holds a few dozen keys for
// each plug-in with at most one controller mapping per parameter. Outside XML may nest only as deep
// as maxOutsideXmlDepth: the product's own documents are a few levels deep, while JUCE's parser,
// trees and writers recurse once per level, so a few ten thousand levels overflow a thread's stack.
constexpr size_t maxHostStateBytes = 4 << 20;
constexpr size_t maxSettingsFileBytes = 4 << 20;
constexpr int maxOutsideXmlDepth = 32;

// Text from bytes read from outside (session blobs, files). JUCE's UTF-8 decoding trusts lead bytes
// and walks past the end of a buffer on a truncated sequence, so every outside byte string goes
// through here first. Gives nothing when the bytes are not valid UTF-8; a leading byte order mark
// is dropped.
std::optional<juce::String> decodeUtf8 (const void* data, size_t numBytes);

// The same for a whole file; nothing when it cannot be read, holds more than maxBytes or is not
// UTF-8. Reads at most maxBytes + 1 bytes, also from a file that never ends.
std::optional<juce::String> readUtf8File (const juce::File& file, size_t maxBytes);

// Parses XML text from outside, or gives nothing. Only what JUCE's parser reads safely reaches it:
// no DOCTYPE or ENTITY declaration (which make it read other files or expand without end), no
// processing instruction past the leading declaration (on some it never returns), entities only of
// the kinds JUCE writes, and no element nested deeper than maxOutsideXmlDepth. Anything the check
// would not read exactly as JUCE's parser does is refused, so the depth it counts is the depth the
// parser reaches.
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text);
} // namespace brenn5
