#pragma once

#include "presets/PresetResult.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tamsic::presets
{
inline constexpr std::string_view presetExtension = ".tmpreset";

// Accepts a typed name and brings it into its one stored form: well-formed UTF-8, trimmed of
// blanks, 1 to 64 code points, no control or direction characters, not dots only.
PresetResult validateName (const std::string& name, std::string& out);

// A file name stem that macOS and Windows accept: no reserved characters or device names, at most
// 96 bytes (long names end in "-" and a hash of the name). Total over any byte string.
std::string fileStemFor (const std::string& name);

namespace detail
{
    // Decodes one well-formed UTF-8 sequence at `pos` (no overlongs, surrogates or values above
    // U+10FFFF); false when the bytes there do not begin one.
    bool decodeUtf8 (std::string_view text, std::size_t pos, char32_t& codePoint, std::size_t& length);

    std::string asciiLower (std::string_view text);
    bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b);

    // At least one byte before an extension of ".tmpreset" in any ASCII case.
    bool isPresetFileName (std::string_view fileName);
} // namespace detail
} // namespace tamsic::presets
