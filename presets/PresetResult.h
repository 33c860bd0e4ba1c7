#pragma once

#include <string>
#include <utility>

namespace tamsic::presets
{
// The outcome of every preset operation: code 0 with an empty message on success, otherwise a
// code and one plain sentence shown to the user as it stands. Callers branch only on 0 and 11.
struct PresetResult
{
    int code = 0;
    std::string message;

    bool ok() const noexcept { return code == 0; }

    static PresetResult success() { return {}; }
    static PresetResult failure (int failureCode, std::string text) { return {failureCode, std::move (text)}; }
};

// The codes callers and tests name; every other code only carries its message.
namespace codes
{
    constexpr int badName = 1;
    constexpr int noFolder = 2;
    constexpr int writeFailed = 3;
    constexpr int readFailed = 4;
    constexpr int missing = 5;
    constexpr int notOwned = 6;
    constexpr int tooLarge = 7;
    constexpr int damaged = 8;
    constexpr int otherProduct = 9;
    constexpr int newerFormat = 10;
    constexpr int nameTaken = 11;
    constexpr int wrongThread = 13;
} // namespace codes
} // namespace tamsic::presets
