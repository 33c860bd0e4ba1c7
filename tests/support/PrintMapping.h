#pragma once

#include "core/Mapping.h"

#include <ostream>

namespace tamsic::midi
{
// Readable test failures for mapping lists.
inline void PrintTo (const Mapping& m, std::ostream* os)
{
    *os << "{" << m.parameter << " cc " << m.cc << " ch " << m.channel << " " << m.min << ".." << m.max
        << (m.highResolution ? " 14-bit" : "") << (m.toggle ? " toggle" : "") << "}";
}
} // namespace tamsic::midi
