/*
 * Turns a preset into a strict line-based text and reads that text back. Writing checks each part,
 * builds the text in a local string and closes it with a hash of everything before the end line.
 * Reading runs in two steps that share a position: the header lines first, then the body from
 * where the header stopped. The reader accepts one spelling for nearly everything, so the rules in
 * the writer and the reader have to change together. Failures come back as result codes with a
 * message for the user.
 */
#include "presets/Preset.h"

#include "presets/PresetHash.h"
#include "presets/PresetNames.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

namespace tamsic::presets
{
namespace
{
    // The trailing blank is part of the magic, so the version digits start right at its 14
    // characters.
    constexpr std::string_view magic = "TAMSIC-PRESET ";
    constexpr std::string_view hexDigits = "0123456789abcdef";
    constexpr int formatVersion = 1;
    constexpr std::size_t float32HexDigits = 8;
    constexpr std::size_t checksumHexDigits = 16;

    // Numbers go through to_chars/from_chars so that no locale can change them.
    void appendDecimal (std::string& out, std::size_t value)
    {
        // 24 characters are enough for the 20 digits of the largest 64-bit value, so the to_chars
        // result needs no error check.
        char buffer[24];
        const auto end = std::to_chars (buffer, buffer + sizeof (buffer), value).ptr;
        out.append (buffer, end);
    }

    bool allDecimal (std::string_view text)
    {
        for (const auto c : text)
            if (c < '0' || c > '9')
                return false;
        return true;
    }

    // 1 to 6 decimal digits; leading zeros are allowed where the format allows them.
    bool readCount (std::string_view digits, std::size_t& value)
    {
        // Six digits reach 999999 at most, so the conversion cannot overflow. The digit check also
        // keeps out signs and blanks.
        if (digits.empty() || digits.size() > 6 || !allDecimal (digits))
            return false;
        return std::from_chars (digits.data(), digits.data() + digits.size(), value).ec == std::errc{};
    }

    // Exactly `digits` characters of 0-9 and a-f; upper case is damage, not a variant.
    bool readLowerHex (std::string_view text, std::size_t digits, std::uint64_t& value)
    {
        if (text.size() != digits)
            return false;
        value = 0;
        for (const auto c : text)
        {
            const auto d = hexDigits.find (c);
            if (d == std::string_view::npos)
                return false;
            // Each digit shifts the earlier ones up by four bits, so "3f" becomes 3, then 0x3f.
            // The callers ask for at most 16 digits, which just fill the 64 bits.
            value = (value << 4) | d;
        }
        return true;
    }

    bool startsWith (std::string_view text, std::string_view prefix)
    {
        return text.substr (0, prefix.size()) == prefix;
    }

    // Plain ranges instead of isalnum, whose answer depends on the locale.
    bool isKeyByte (char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    }

    bool isValidExtraKey (std::string_view key)
    {
        if (key.empty() || key.size() > limits::maxKeyBytes)
            return false;
        for (const auto c : key)
            if (!isKeyByte (c))
                return false;
        return true;
    }

    // Copying the bytes is the defined way to read a float's bits. Storing bits rather than
    // decimals brings each value back exactly: 1.0 is written as 3f800000.
    std::uint32_t bitsOf (float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    // "keyword N" with 1 to 6 digits and N at most `maximum`.
    bool readCountLine (std::string_view text, std::size_t& pos, std::string_view keyword, std::size_t maximum,
                        std::size_t& count)
    {
        // The position has already moved on when the keyword or count turns out to be wrong, so a
        // caller has to give up on false and not try another reading of the same line.
        std::string_view line;
        return detail::nextLine (text, pos, line) && startsWith (line, keyword) &&
               readCount (line.substr (keyword.size()), count) && count <= maximum;
    }

    // "p ID value" or "x key value": the first blank after the keyword ends the name.
    bool readEntryLine (std::string_view text, std::size_t& pos, std::string_view keyword, std::string_view& name,
                        std::string_view& rest)
    {
        std::string_view line;
        if (!detail::nextLine (text, pos, line) || !startsWith (line, keyword))
            return false;
        // Ids and keys cannot contain a blank, so the first one is the separator and later ones
        // belong to the value: "x key a b" gives "key" and "a b". An empty name or value also gets
        // through here; the callers' checks decide on those.
        const auto blank = line.find (' ', keyword.size());
        if (blank == std::string_view::npos)
            return false;
        name = line.substr (keyword.size(), blank - keyword.size());
        rest = line.substr (blank + 1);
        return true;
    }

    PresetResult damaged()
    {
        return PresetResult::failure (codes::damaged, damagedMessage);
    }
} // namespace

PresetResult serialize (const Preset& preset, std::string& out)
{
    // Cleared first and filled only by the final move, so an early return cannot leave half a
    // preset behind.
    out.clear();

    if (!detail::isValidProduct (preset.product))
        return PresetResult::failure (codes::damaged, "Bad product code.");

    std::string validated;
    if (auto result = validateName (preset.name, validated); !result.ok())
        return result;
    // parseHeaderLines accepts a name only in its trimmed form, so saving " Lead" would produce a
    // file that cannot be loaded. The caller should store what validateName returns.
    if (validated != preset.name)
        return PresetResult::failure (codes::badName, "The name must be trimmed before saving.");

    if (preset.params.size() > limits::maxParams || preset.extras.size() > limits::maxExtras)
        return PresetResult::failure (codes::tooLarge, "Too many settings to save.");

    std::string text;
    text.append (magic);
    appendDecimal (text, formatVersion);
    text += "\nproduct ";
    text += preset.product;
    text += "\nname ";
    // Written without escaping, which works because validateName refuses control characters and so
    // a line feed cannot split the line.
    text += preset.name;
    text += "\nparams ";
    appendDecimal (text, preset.params.size());
    text += '\n';

    for (const auto& [id, value] : preset.params)
    {
        // Infinity and NaN are refused here because parseBody treats their bit patterns as damage.
        if (!detail::isValidParameterId (id) || !std::isfinite (value))
            return PresetResult::failure (codes::damaged, "A parameter could not be saved: " + id);
        text += "p ";
        text += id;
        text += ' ';
        appendLowerHex (text, bitsOf (value), float32HexDigits);
        text += '\n';
    }

    text += "extras ";
    appendDecimal (text, preset.extras.size());
    text += '\n';

    for (const auto& [key, value] : preset.extras)
    {
        if (!isValidExtraKey (key) || value.size() > limits::maxExtraValueBytes)
            return PresetResult::failure (codes::tooLarge, "An extra could not be saved: " + key);
        text += "x ";
        text += key;
        text += ' ';
        // Escaping removes line feeds, which would otherwise end the entry early and break the
        // line count.
        text += detail::escapeText (value);
        text += '\n';
    }

    // The limit leaves room for the end line of 21 bytes: 1048544 + 21 is 1048565, below the file
    // limit of 1048576. Escaping can grow a byte to four, so extras within their own limit can
    // still fail here.
    if (text.size() > limits::maxTextBeforeEnd)
        return PresetResult::failure (codes::tooLarge, "The preset is too large to save.");

    // Taken before "end " is appended, since parseBody hashes up to the start of that line. The
    // last line feed of the extras section is included.
    const auto checksum = presetHash (text);
    text += "end ";
    appendLowerHex (text, checksum, checksumHexDigits);
    text += '\n';
    out = std::move (text);
    return PresetResult::success();
}

namespace detail
{
    // Returns a view into text without the line feed and moves pos past it. On false both pos and
    // line keep their values. A file cut off in its last line fails here, as that line has lost
    // its line feed.
    bool nextLine (std::string_view text, std::size_t& pos, std::string_view& line)
    {
        if (pos >= text.size())
            return false;
        const auto lf = text.find ('\n', pos);
        if (lf == std::string_view::npos)
            return false;
        line = text.substr (pos, lf - pos);
        pos = lf + 1;
        return true;
    }

    // Key characters without the dot, 1 to 16 of them. Blanks and line feeds are therefore out,
    // and the code can stand unescaped on its line.
    bool isValidProduct (std::string_view code)
    {
        if (code.empty() || code.size() > 16)
            return false;
        for (const auto c : code)
            if (!isKeyByte (c) || c == '.')
                return false;
        return true;
    }

    bool isValidParameterId (std::string_view id)
    {
        if (id.empty() || id.size() > limits::maxIdBytes)
            return false;
        // Printable ASCII without the blank, which readEntryLine needs as separator. Bytes from
        // 0x80 up fail whether char is signed or not: they are either negative or above 0x7e.
        for (const auto c : id)
            if (c < 0x21 || c > 0x7e)
                return false;
        return true;
    }

    // Leaves pos at the first line of the body for parseBody. Product and name are assigned before
    // they are checked, so their contents count only on success. The checksum is not tested here;
    // a good header says nothing about the rest.
    PresetResult parseHeaderLines (std::string_view text, std::size_t& pos, std::string& product, std::string& name)
    {
        std::string_view line;
        // The length bounds allow one to six version digits, so readCount below cannot fail and
        // its result is not looked at.
        if (!nextLine (text, pos, line) || line.size() < magic.size() + 1 || line.size() > magic.size() + 6 ||
            !startsWith (line, magic) || !allDecimal (line.substr (magic.size())))
            return PresetResult::failure (codes::damaged, "This is not a Tamsic preset.");

        std::size_t version = 0;
        readCount (line.substr (magic.size()), version);
        if (version == 0)
            return PresetResult::failure (codes::damaged, "This is not a Tamsic preset.");
        // Tested before anything else is read, so a newer file gets its own message even if its
        // later lines look different. With version 1 here, "2" is newer and "000001" is still
        // accepted.
        if (version > (std::size_t)formatVersion)
            return PresetResult::failure (codes::newerFormat,
                                          "This preset was saved by a newer version of the plugin.");

        constexpr std::string_view productKeyword = "product ";
        if (!nextLine (text, pos, line) || !startsWith (line, productKeyword))
            return damaged();
        product = std::string (line.substr (productKeyword.size()));
        if (!isValidProduct (product))
            return damaged();

        constexpr std::string_view nameKeyword = "name ";
        if (!nextLine (text, pos, line) || !startsWith (line, nameKeyword))
            return damaged();
        name = std::string (line.substr (nameKeyword.size()));
        std::string validated;
        if (!validateName (name, validated).ok() || validated != name)
            return damaged();

        return PresetResult::success();
    }

    // Needs the whole text and not just the part from pos, because the checksum also covers the
    // header. Product and name in the result are left for the caller to fill.
    PresetResult parseBody (std::string_view text, std::size_t pos, Preset& out)
    {
        std::size_t count = 0;
        if (!readCountLine (text, pos, "params ", limits::maxParams, count))
            return damaged();

        std::vector<std::pair<std::string, float>> params;
        // Holds views into text, not into the params strings, which move when the vector grows. A
        // repeated id counts as damage; neither the first nor the last one wins.
        std::set<std::string_view> seen;
        for (std::size_t i = 0; i < count; ++i)
        {
            std::string_view id, valueText;
            std::uint64_t bits = 0;
            // An exponent with all bits set, mask 0x7f800000, means infinity or NaN. The insert
            // comes last, so only entries that passed the other checks are remembered.
            if (!readEntryLine (text, pos, "p ", id, valueText) || !isValidParameterId (id) ||
                !readLowerHex (valueText, float32HexDigits, bits) || (bits & 0x7f800000u) == 0x7f800000u ||
                !seen.insert (id).second)
                return damaged();
            float value;
            const auto bits32 = (std::uint32_t)bits;
            std::memcpy (&value, &bits32, sizeof (value));
            params.emplace_back (std::string (id), value);
        }

        if (!readCountLine (text, pos, "extras ", limits::maxExtras, count))
            return damaged();

        std::vector<std::pair<std::string, std::string>> extras;
        // Extras have a name space of their own: a key may equal a parameter id.
        seen.clear();
        for (std::size_t i = 0; i < count; ++i)
        {
            std::string_view key, escaped;
            std::string value;
            if (!readEntryLine (text, pos, "x ", key, escaped) || !isValidExtraKey (key) ||
                !unescapeText (escaped, value) || !seen.insert (key).second)
                return damaged();
            extras.emplace_back (std::string (key), std::move (value));
        }

        const auto endStart = pos;
        std::string_view line;
        std::uint64_t checksum = 0;
        constexpr std::string_view endKeyword = "end ";
        // The end line must be the last thing in the text; one more byte after its line feed makes
        // the preset damaged. The length test means that the hash is always 16 digits, leading
        // zeros included.
        if (!nextLine (text, pos, line) || line.size() != endKeyword.size() + checksumHexDigits ||
            !startsWith (line, endKeyword) ||
            !readLowerHex (line.substr (endKeyword.size()), checksumHexDigits, checksum) || pos != text.size() ||
            checksum != presetHash (text.substr (0, endStart)))
            return damaged();

        // Moved over only once the checksum has matched, so a damaged file leaves the caller's
        // settings as they were.
        out.params = std::move (params);
        out.extras = std::move (extras);
        return PresetResult::success();
    }

    std::string escapeText (std::string_view value)
    {
        std::string out;
        out.reserve (value.size());
        for (const auto c : value)
        {
            // Where char is signed, UTF-8 bytes are negative and would pass as control characters
            // below 0x20. Through the cast they stay as they are.
            const auto byte = static_cast<unsigned char> (c);
            if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c == '\\')
                out += "\\\\";
            else if (byte < 0x20 || byte == 0x7f)
            {
                // Control characters without a short form become four characters: a tab turns into
                // \x09.
                out += "\\x";
                appendLowerHex (out, byte, 2);
            }
            else
                out += c;
        }
        return out;
    }

    bool unescapeText (std::string_view escaped, std::string& out)
    {
        out.clear();
        for (std::size_t i = 0; i < escaped.size(); ++i)
        {
            const auto c = escaped[i];
            if (c != '\\')
                out += c;
            else if (++i == escaped.size())
                return false;
            else if (escaped[i] == '\\')
                out += '\\';
            else if (escaped[i] == 'n')
                out += '\n';
            else if (escaped[i] == 'r')
                out += '\r';
            else if (std::uint64_t byte = 0; escaped[i] == 'x' && readLowerHex (escaped.substr (i + 1, 2), 2, byte))
            {
                out += (char)byte;
                // Skips the two hex digits; the loop's own step then passes the last of them.
                i += 2;
            }
            else
                return false;

            // Checked after each piece, so an oversized value stops early instead of being built
            // in full. A value of exactly 524288 bytes still passes.
            if (out.size() > limits::maxExtraValueBytes)
                return false;
        }
        return true;
    }
} // namespace detail
} // namespace tamsic::presets
