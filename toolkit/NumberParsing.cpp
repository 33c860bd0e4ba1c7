/*
 * Turns typed text into a float or nothing: blanks and an optional suffix are stripped, then
 * strtod must consume all that is left.
 */
#include "toolkit/NumberParsing.h"

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>

#if JUCE_MAC || JUCE_IOS
#include <xlocale.h>
#endif

namespace brenn5::ui
{
// Hosts may run with a comma locale; typed values always use a dot.
double strtodInCLocale (const char* text, char** end)
{
#if JUCE_WINDOWS
    static const _locale_t c = _create_locale (LC_NUMERIC, "C");
    return _strtod_l (text, end, c);
#else
    static const locale_t c = newlocale (LC_NUMERIC_MASK, "C", static_cast<locale_t> (nullptr));
    return strtod_l (text, end, c);
#endif
}

std::optional<float> parseNumberWithSuffix (const juce::String& text, const juce::String& suffix)
{
    auto number = text.trim();

    // Trimmed again because "12 dB" without "dB" leaves a blank that would fail the end check
    // below.
    if (suffix.isNotEmpty() && number.endsWithIgnoreCase (suffix))
        number = number.dropLastCharacters (suffix.length()).trimEnd();

    if (number.isEmpty())
        return std::nullopt;

    const auto utf8 = number.toStdString();
    char* end = nullptr;
    // strtod sets errno on a range error but does not reset it, so an old ERANGE would reject a
    // good number.
    errno = 0;
    const auto value = strtodInCLocale (utf8.c_str(), &end);

    if (end == utf8.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite (value) || std::abs (value) > FLT_MAX)
        return std::nullopt;

    return static_cast<float> (value);
}
} // namespace brenn5::ui
