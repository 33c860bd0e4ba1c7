#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tamsic::presets
{
// 64-bit FNV-1a started from this product family's own offset basis, so that files of other
// programs using plain FNV never pass as ours. It detects damage only. The basis is fixed forever:
// changing it makes every saved preset read as damaged and changes long file name suffixes.
constexpr std::uint64_t presetHashOffsetBasis = 0x54616d7369635072ull;
constexpr std::uint64_t presetHashPrime = 0x100000001b3ull;

constexpr std::uint64_t presetHash (std::string_view bytes) noexcept
{
    auto hash = presetHashOffsetBasis;
    for (const auto c : bytes)
    {
        hash ^= static_cast<std::uint8_t> (c);
        hash *= presetHashPrime;
    }
    return hash;
}

// Appends the low `digits` hex digits of `value`, lower case, most significant first; written by
// hand so that no locale can change them.
inline void appendLowerHex (std::string& out, std::uint64_t value, std::size_t digits)
{
    constexpr std::string_view hex = "0123456789abcdef";
    for (auto shift = digits * 4; shift > 0;)
    {
        shift -= 4;
        out += hex[(value >> shift) & 0xf];
    }
}
} // namespace tamsic::presets
