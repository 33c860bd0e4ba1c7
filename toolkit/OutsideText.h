#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace brenn5
{
// Text from bytes read from outside (session blobs, files). JUCE's UTF-8 decoding trusts lead bytes
// and walks past the end of a buffer on a truncated sequence, so every outside byte string goes
// through here first. Gives nothing when the bytes are not valid UTF-8; a leading byte order mark
// is dropped.
std::optional<juce::String> decodeUtf8 (const void* data, size_t numBytes);

// The same for a whole file; nothing when it cannot be read or is not UTF-8.
std::optional<juce::String> readUtf8File (const juce::File& file);

// Parses XML text from outside. JUCE's parser loops for ever on a processing instruction followed
// by text inside an element, so any "<?" after the leading declaration refuses the document.
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text);
} // namespace brenn5
