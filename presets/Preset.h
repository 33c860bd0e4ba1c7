#pragma once

#include "presets/PresetResult.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tamsic::presets
{
// One preset file in memory. Values are normalised as the parameter reports them; extras are
// product-defined bytes.
struct Preset
{
    std::string product;
    std::string name;
    std::vector<std::pair<std::string, float>> params;
    std::vector<std::pair<std::string, std::string>> extras;
};

namespace limits
{
    constexpr std::size_t maxParams = 4096;
    constexpr std::size_t maxExtras = 16;
    constexpr std::size_t maxIdBytes = 128;
    constexpr std::size_t maxKeyBytes = 64;
    constexpr std::size_t maxExtraValueBytes = 524288;
    constexpr std::size_t maxTextBeforeEnd = 1048544;
    constexpr std::size_t maxFileBytes = 1048576;
} // namespace limits

inline constexpr const char* damagedMessage = "The preset file is damaged.";

// Writes the complete file text: header, parameters, extras and the closing checksum line. On any
// failure `out` stays empty.
PresetResult serialize (const Preset& preset, std::string& out);

namespace detail
{
    // The next LF-terminated line at `pos`; an unterminated tail is never a line.
    bool nextLine (std::string_view text, std::size_t& pos, std::string_view& line);
    bool isValidProduct (std::string_view code);
    bool isValidParameterId (std::string_view id);

    // Lines 1 to 3: magic and version, product, name.
    PresetResult parseHeaderLines (std::string_view text, std::size_t& pos, std::string& product, std::string& name);

    // Lines 4 onwards: parameters, extras and the checksum over everything before the end line.
    // Fills `params` and `extras` of `out` only on success.
    PresetResult parseBody (std::string_view text, std::size_t pos, Preset& out);

    std::string escapeText (std::string_view value);
    bool unescapeText (std::string_view escaped, std::string& out);
} // namespace detail
} // namespace tamsic::presets
