#include "core/StateBlob.h"

#include "toolkit/OutsideText.h"

#include <cstring>

namespace wispel
{
std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes)
{
    constexpr int headerSize = 8;
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"

    if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto declared = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (declared <= 0)
        return {};

    // The text ends at the declared length, the end of the blob or the first NUL, whichever is first.
    const auto* text = static_cast<const char*> (data) + headerSize;
    const auto available = (size_t) juce::jmin (sizeInBytes - headerSize, declared);
    const auto* nul = static_cast<const char*> (std::memchr (text, 0, available));
    const auto length = nul != nullptr ? (size_t) (nul - text) : available;
    if (length > brenn5::maxHostStateBytes)
        return {};

    const auto xml = brenn5::decodeUtf8 (text, length);
    if (! xml.has_value() || xml->isEmpty())
        return {};
    return brenn5::parseOutsideXml (*xml);
}
} // namespace wispel
