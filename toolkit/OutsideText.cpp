#include "toolkit/OutsideText.h"

namespace brenn5
{
namespace
{
    // JUCE's own check stops at a NUL and has a signed length; this one covers every byte.
    bool isValidUtf8 (const unsigned char* bytes, size_t size) noexcept
    {
        size_t i = 0;
        while (i < size)
        {
            const auto lead = bytes[i];
            size_t extra = 0;
            uint32_t codePoint = 0;

            if (lead < 0x80)
            {
                if (lead == 0)
                    return false;
                ++i;
                continue;
            }
            if ((lead & 0xe0) == 0xc0) { extra = 1; codePoint = lead & 0x1fu; }
            else if ((lead & 0xf0) == 0xe0) { extra = 2; codePoint = lead & 0x0fu; }
            else if ((lead & 0xf8) == 0xf0) { extra = 3; codePoint = lead & 0x07u; }
            else return false;

            if (size - i <= extra)
                return false;
            for (size_t k = 1; k <= extra; ++k)
            {
                if ((bytes[i + k] & 0xc0) != 0x80)
                    return false;
                codePoint = (codePoint << 6) | (bytes[i + k] & 0x3fu);
            }

            constexpr uint32_t smallest[] = { 0, 0x80, 0x800, 0x10000 };
            if (codePoint < smallest[extra] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;
            i += extra + 1;
        }
        return true;
    }
} // namespace

std::optional<juce::String> decodeUtf8 (const void* data, size_t numBytes)
{
    auto* bytes = static_cast<const unsigned char*> (data);
    if (numBytes == 0 || bytes == nullptr)
        return juce::String();

    if (numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        numBytes -= 3;
    }

    if (numBytes > (size_t) std::numeric_limits<int>::max() || ! isValidUtf8 (bytes, numBytes))
        return std::nullopt;

    return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) numBytes);
}

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text)
{
    auto body = text.trimStart();
    if (body.startsWith ("<?xml"))
    {
        const auto end = body.indexOf ("?>");
        if (end < 0)
            return {};
        body = body.substring (end + 2);
    }
    if (body.contains ("<?"))
        return {};
    return juce::parseXML (body);
}

std::optional<juce::String> readUtf8File (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return std::nullopt;
    return decodeUtf8 (bytes.getData(), bytes.getSize());
}
} // namespace brenn5
