#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>

namespace testing_support
{
// Sets or removes one environment variable for its lifetime and puts the old state back after.
class ScopedEnvironment
{
public:
    // Without a value the variable is removed.
    explicit ScopedEnvironment (const char* variableName, std::optional<juce::String> value = {}) : name (variableName)
    {
        if (const auto* v = std::getenv (name))
            saved = juce::String::fromUTF8 (v);
        if (value.has_value())
            ::setenv (name, value->toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }

    ~ScopedEnvironment()
    {
        if (saved.has_value())
            ::setenv (name, saved->toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }

private:
    const char* name;
    std::optional<juce::String> saved;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironment)
};
} // namespace testing_support
