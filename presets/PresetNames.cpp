/*
 * Checks the preset names that users type and derives file names from them. Both jobs walk the
 * text by code point through one strict UTF-8 decoder, but they treat trouble differently:
 * validation refuses the name with a message, while the file stem replaces what does not fit and
 * always yields something. The name itself is never altered to suit the file system, so the stem
 * cannot be turned back into it.
 */
#include "presets/PresetNames.h"

#include "presets/PresetHash.h"

#include <algorithm>

namespace tamsic::presets
{
namespace
{
    constexpr std::size_t maxNameCodePoints = 64;
    constexpr std::size_t maxStemBytes = 96;
    // A cut stem gets a dash and eight hex digits: 87 + 1 + 8 is 96, exactly maxStemBytes.
    constexpr std::size_t cutStemBytes = 87;

    // Control characters, line and paragraph separators, direction marks and the byte order mark:
    // they are invisible or reorder text, so two names could look alike yet differ.
    bool isRefusedInName (char32_t c)
    {
        return c <= 0x1f || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f || c == 0x2028 ||
               c == 0x2029 || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0xfeff;
    }

    bool isReplacedInStem (char32_t c)
    {
        constexpr std::u32string_view reserved = U"\"*/:<>?\\|";
        return c <= 0x1f || (c >= 0x7f && c <= 0x9f) || reserved.find (c) != std::u32string_view::npos;
    }

    // Windows reserves these names whatever extension follows. The base has to be lower case
    // already.
    bool isReservedDeviceName (const std::string& base)
    {
        if (base == "con" || base == "prn" || base == "aux" || base == "nul")
            return true;
        if (base.compare (0, 3, "com") != 0 && base.compare (0, 3, "lpt") != 0)
            return false;
        // The matching prefix guarantees three bytes, so substr cannot throw. A bare "com" leaves
        // an empty tail and is not reserved.
        const auto tail = std::string_view (base).substr (3);
        if (tail.size() == 1)
            return tail[0] >= '0' && tail[0] <= '9';
        // The superscript digits one, two and three.
        return tail == "\xc2\xb9" || tail == "\xc2\xb2" || tail == "\xc2\xb3";
    }

    void trimTrailingBlanksAndDots (std::string& text)
    {
        while (!text.empty() && (text.back() == ' ' || text.back() == '.'))
            text.pop_back();
    }

    PresetResult badName (const char* message)
    {
        return PresetResult::failure (codes::badName, message);
    }
} // namespace

PresetResult validateName (const std::string& name, std::string& out)
{
    out.clear();

    char32_t c;
    std::size_t length;
    // The whole name is decoded before trimming, so the second pass need not look at the decoder's
    // result: cutting ASCII blanks off the ends cannot split a character.
    for (std::size_t pos = 0; pos < name.size(); pos += length)
        if (!detail::decodeUtf8 (name, pos, c, length))
            return badName ("That name is not valid text.");

    const auto first = name.find_first_not_of (' ');
    if (first == std::string::npos)
        return badName ("A preset needs a name.");
    const auto trimmed = std::string_view (name).substr (first, name.find_last_not_of (' ') + 1 - first);

    std::size_t count = 0;
    bool onlyDots = true;
    for (std::size_t pos = 0; pos < trimmed.size(); pos += length, ++count)
    {
        detail::decodeUtf8 (trimmed, pos, c, length);
        if (isRefusedInName (c))
            return badName ("Preset names cannot contain control characters.");
        onlyDots = onlyDots && c == U'.';
    }

    // Counts code points, not bytes: 64 characters of three bytes each make 192 bytes and pass.
    // fileStemFor shortens such names for the disk.
    if (count > maxNameCodePoints)
        return badName ("Preset names can be up to 64 characters.");
    if (onlyDots)
        return badName ("Please use letters or numbers in the name.");

    out = std::string (trimmed);
    return PresetResult::success();
}

// Different names can share a stem: "A/B" and "A:B" both give "A_B". The order of steps matters,
// since each one works on the result of the one before.
std::string fileStemFor (const std::string& name)
{
    std::string stem;
    for (std::size_t pos = 0; pos < name.size();)
    {
        char32_t c;
        std::size_t length;
        if (!detail::decodeUtf8 (name, pos, c, length))
        {
            // The decoder may not have set a length after a failure, so exactly one byte is
            // replaced and decoding resumes at the next.
            stem += '_';
            ++pos;
            continue;
        }
        if (isReplacedInStem (c))
            stem += '_';
        else
            stem.append (name, pos, length);
        pos += length;
    }

    // A leading dot would hide the file on POSIX systems. As this runs before the trim, ".."
    // becomes "_." and then "_".
    if (!stem.empty() && stem.front() == '.')
        stem.front() = '_';
    trimTrailingBlanksAndDots (stem);
    if (stem.empty())
        return "preset";

    // Only the part before the first dot counts, so "Con.old" becomes "_Con.old". Done before the
    // length check, so that the extra byte is included in it.
    if (isReservedDeviceName (detail::asciiLower (std::string_view (stem).substr (0, stem.find ('.')))))
        stem.insert (stem.begin(), '_');

    if (stem.size() > maxStemBytes)
    {
        auto cut = cutStemBytes;
        // Steps back while the cut would fall inside a character. If a three-byte character starts
        // at byte 86, the cut moves from 87 to 86 and drops it whole.
        while (cut > 0 && (static_cast<unsigned char> (stem[cut]) & 0xc0) == 0x80)
            --cut;
        stem.resize (cut);
        trimTrailingBlanksAndDots (stem);
        stem += '-';
        // The hash is taken from the full name, so long names that agree in their first bytes
        // still get different endings, barring a collision in 32 bits.
        appendLowerHex (stem, presetHash (name) & 0xffffffffu, 8);
    }
    return stem;
}

namespace detail
{
    // Needs pos to be inside text. The outputs count only when it returns true. For example, c3 a9
    // gives 3 << 6 | 0x29, which is 0xe9.
    bool decodeUtf8 (std::string_view text, std::size_t pos, char32_t& codePoint, std::size_t& length)
    {
        const auto lead = static_cast<unsigned char> (text[pos]);
        char32_t minimum = 0;
        if (lead < 0x80)
        {
            codePoint = lead;
            length = 1;
            return true;
        }
        if (lead >= 0xc0 && lead <= 0xdf)
        {
            length = 2;
            codePoint = lead & 0x1f;
            minimum = 0x80;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            codePoint = lead & 0x0f;
            minimum = 0x800;
        }
        else if (lead >= 0xf0 && lead <= 0xf7)
        {
            length = 4;
            codePoint = lead & 0x07;
            minimum = 0x10000;
        }
        else
            return false;

        if (pos + length > text.size())
            return false;
        for (std::size_t i = 1; i < length; ++i)
        {
            const auto next = static_cast<unsigned char> (text[pos + i]);
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3f);
        }
        // The minimum refuses overlong forms: c0 80 decodes to 0, below 0x80. Surrogates and
        // values above 0x10ffff, which leads from f4 up can reach, are refused as well.
        return codePoint >= minimum && !(codePoint >= 0xd800 && codePoint <= 0xdfff) && codePoint <= 0x10ffff;
    }

    // Changes only A to Z and leaves UTF-8 bytes alone, so the result does not depend on the
    // locale and keeps its length.
    std::string asciiLower (std::string_view text)
    {
        std::string out (text);
        for (auto& c : out)
            if (c >= 'A' && c <= 'Z')
                c = (char)(c - 'A' + 'a');
        return out;
    }

    bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b)
    {
        return a.size() == b.size() && asciiLower (a) == asciiLower (b);
    }

    bool isPresetFileName (std::string_view fileName)
    {
        // Strictly longer, so a bare extension without a stem is not a preset file. Only the file
        // name is folded, so presetExtension has to be lower case.
        return fileName.size() > presetExtension.size() &&
               asciiLower (fileName.substr (fileName.size() - presetExtension.size())) == presetExtension;
    }
} // namespace detail
} // namespace tamsic::presets
