/*
 * Turns mapping values into the short texts of the sheet, with separate percent formats for
 * reading and for editing.
 */
#include "controller/MappingText.h"

namespace tamsic::midi
{
juce::String ccText (const Mapping& m)
{
    return m.highResolution ? juce::String (m.cc) + "+" + juce::String (m.cc + 32) : juce::String (m.cc);
}

juce::String channelText (const Mapping& m)
{
    return m.channel == 0 ? juce::String ("Any") : juce::String (m.channel);
}

juce::String percentText (float normalised)
{
    auto text = juce::String ((double)normalised * 100.0, 1);
    // 50.0 becomes "50", while 12.5 stays.
    return text.endsWith (".0") ? text.dropLastCharacters (2) : text;
}

juce::String fieldPercentText (float normalised)
{
    const auto percent = (double)normalised * 100.0;
    auto text = juce::String (percent, 1);
    // Adds decimals until the text reads back to the same float or would exceed fieldLength. A
    // third stops at "33.3333", the closest text that fits.
    for (int places = 2; (float)(text.getDoubleValue() / 100.0) != normalised; ++places)
    {
        const auto longer = juce::String (percent, places);
        if (longer.length() > fieldLength)
            break;
        text = longer;
    }
    return text;
}

juce::String rangeText (const Mapping& m)
{
    if (m.toggle)
        return "Toggle";
    return percentText (m.min) + juce::String::fromUTF8 (u8" – ") + percentText (m.max);
}
} // namespace tamsic::midi
