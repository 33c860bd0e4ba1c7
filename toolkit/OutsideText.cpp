#include "toolkit/OutsideText.h"

#include <cstring>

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

    bool isXmlSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    // The ASCII characters of JUCE's XML names. A tag holding any other byte is refused, so a name
    // always ends where JUCE's ends.
    bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == ':' || c == '.';
    }

    bool startsWith (const char* p, const char* prefix) noexcept
    {
        return std::strncmp (p, prefix, std::strlen (prefix)) == 0;
    }

    // Past the end of `terminator` from p on, or nullptr when it never comes.
    const char* skipPast (const char* p, const char* terminator) noexcept
    {
        p = std::strstr (p, terminator);
        return p != nullptr ? p + std::strlen (terminator) : nullptr;
    }

    // Past an entity at p (its '&'), or nullptr unless it is one JUCE writes: the five named ones or
    // a character number. JUCE reads any other up to the next semicolon, wherever that is, and takes
    // names from a document type.
    const char* skipEntity (const char* p) noexcept
    {
        ++p;
        for (const auto* name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
            if (startsWith (p, name))
                return p + std::strlen (name);

        if (*p++ != '#')
            return nullptr;
        const auto hex = *p == 'x';
        p += hex ? 1 : 0;
        const auto maxDigits = hex ? 6 : 7; // U+10FFFF
        uint32_t code = 0;
        int digits = 0;
        for (; *p != ';'; ++p, ++digits)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char)*p);
            if (digit < 0 || (!hex && digit > 9) || digits == maxDigits)
                return nullptr;
            code = code * (hex ? 16u : 10u) + (uint32_t)digit;
        }
        if (digits == 0 || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return nullptr;
        return p + 1;
    }

    // Past a start tag whose name begins at p, or nullptr when JUCE might read it otherwise.
    const char* skipStartTag (const char* p, bool& empty) noexcept
    {
        while (isNameChar (*p))
            ++p;
        for (;;)
        {
            while (isXmlSpace (*p))
                ++p;
            if (*p == '/' && p[1] == '>')
            {
                empty = true;
                return p + 2;
            }
            if (*p == '>')
            {
                empty = false;
                return p + 1;
            }
            if (!isNameChar (*p))
                return nullptr;
            while (isNameChar (*p))
                ++p;
            while (isXmlSpace (*p))
                ++p;
            if (*p++ != '=')
                return nullptr;
            while (isXmlSpace (*p))
                ++p;
            const auto quote = *p++;
            if (quote != '"' && quote != '\'')
                return nullptr;
            while (*p != quote)
            {
                if (*p == '\0')
                    return nullptr;
                p = *p == '&' ? skipEntity (p) : p + 1;
                if (p == nullptr)
                    return nullptr;
            }
            ++p;
        }
    }

    // Whether the document from p on (past any XML declaration) is one JUCE's parser reads as this
    // does, nesting no deeper than the limit. JUCE stops reading at the end of the root element.
    bool isPlainXml (const char* p) noexcept
    {
        for (;;)
        {
            while (isXmlSpace (*p))
                ++p;
            if (!startsWith (p, "<!--"))
                break;
            if ((p = skipPast (p + 4, "-->")) == nullptr)
                return false;
        }
        if (*p != '<' || !isNameChar (p[1]))
            return false;

        int depth = 0;
        // JUCE writes an element that follows text in its parent with a line break it has not got
        // in single-line form (a null pointer), as its properties file does with a stored tree:
        // text and elements side by side, which nothing of ours writes, are refused.
        bool textBefore = false;
        for (;;)
        {
            // At a '<' inside the root or at its start.
            if (p[1] == '/')
            {
                if ((p = skipPast (p, ">")) == nullptr)
                    return false;
                if (--depth == 0)
                    return true;
                textBefore = false;
            }
            else if (startsWith (p, "<!--"))
            {
                if ((p = skipPast (p + 4, "-->")) == nullptr)
                    return false;
            }
            else if (startsWith (p, "<![CDATA["))
            {
                if ((p = skipPast (p + 9, "]]>")) == nullptr)
                    return false;
                textBefore = true;
            }
            else if (isNameChar (p[1]))
            {
                if (textBefore || ++depth > maxOutsideXmlDepth)
                    return false;
                bool empty = false;
                if ((p = skipStartTag (p + 1, empty)) == nullptr)
                    return false;
                if (empty && --depth == 0)
                    return true;
            }
            else
            {
                return false; // a declaration, a processing instruction, or a '<' JUCE may skip past
            }

            while (*p != '<')
            {
                if (*p == '\0')
                    return false;
                textBefore = textBefore || ! isXmlSpace (*p);
                p = *p == '&' ? skipEntity (p) : p + 1;
                if (p == nullptr)
                    return false;
            }
        }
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
    if (body.contains ("<?") || !isPlainXml (body.toRawUTF8()))
        return {};
    return juce::parseXML (body);
}

std::optional<juce::String> readUtf8File (const juce::File& file, size_t maxBytes)
{
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return std::nullopt;

    // A size the file reports is no limit: a device or a growing file may go on for ever.
    juce::MemoryBlock bytes;
    const auto wanted = (ssize_t)juce::jmin (maxBytes, (size_t)std::numeric_limits<int>::max() - 1) + 1;
    in.readIntoMemoryBlock (bytes, wanted);
    if (bytes.getSize() > maxBytes || in.getStatus().failed())
        return std::nullopt;
    return decodeUtf8 (bytes.getData(), bytes.getSize());
}
} // namespace brenn5
