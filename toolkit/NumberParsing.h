#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace brenn5::ui
{
// Reads a typed number strictly: blanks around it and, when given, the suffix at its end (case
// ignored) are allowed, nothing else. No value for empty or trailing text, range errors, non-finite
// numbers or magnitudes beyond the largest float. A dot is the decimal point whatever the
// process locale says.
std::optional<float> parseNumberWithSuffix (const juce::String& text, const juce::String& suffix);

// strtod with a dot as the decimal point whatever the process locale says.
double strtodInCLocale (const char* text, char** end);
} // namespace brenn5::ui
