#include "updates/VersionOrder.h"

#include <string>

namespace tamsic::updates
{
namespace
{
    bool isNumber (const juce::String& part)
    {
        return part.isNotEmpty() && part.containsOnly ("0123456789");
    }

    // Negative, zero or positive as a is below, equal to or above b.
    int comparePart (const juce::String& a, const juce::String& b)
    {
        if (isNumber (a) && isNumber (b))
        {
            // Without leading zeros the longer number is the larger, so no part can overflow.
            const auto x = a.trimCharactersAtStart ("0");
            const auto y = b.trimCharactersAtStart ("0");
            if (x.length() != y.length())
                return x.length() < y.length() ? -1 : 1;
            return x.compare (y);
        }
        // std::string compares its bytes as unsigned char, as the UTF-8 texts do.
        return a.toStdString().compare (b.toStdString());
    }
} // namespace

bool isNewerVersion (const juce::String& latest, const juce::String& current)
{
    if (latest.isEmpty() || current.isEmpty())
        return false;

    const auto newer = juce::StringArray::fromTokens (latest.trim(), ".", {});
    const auto older = juce::StringArray::fromTokens (current.trim(), ".", {});
    for (int i = 0; i < juce::jmax (newer.size(), older.size()); ++i)
    {
        const auto a = i < newer.size() ? newer[i].trim() : juce::String ("0");
        const auto b = i < older.size() ? older[i].trim() : juce::String ("0");
        if (const auto order = comparePart (a, b); order != 0)
            return order > 0;
    }
    return false;
}
} // namespace tamsic::updates
