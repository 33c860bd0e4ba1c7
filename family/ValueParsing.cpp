/*
 * Converts between a parameter's value and the text a user sees or types, taking units, prefixes
 * and scale from the parameter's own display text and label. Typed text is split into a number and
 * a rest, the rest is matched against units sampled from the display, and the number becomes a
 * target amount without prefix. Candidates come first from the parameter's own text reader, then
 * from scaling one reference point; each is displayed again and compared with the target before it
 * is returned. A target that no candidate meets is then tested only for lying beyond both ends of
 * the range.
 */
#include "family/ValueParsing.h"

#include "toolkit/NumberParsing.h"

#include <cerrno>
#include <cmath>

namespace tamsic::family
{

namespace
{
    constexpr int textLength = 64;

    juce::String withAsciiMinus (const juce::String& text)
    {
        // The number reader takes only the ASCII hyphen as a minus sign.
        return text.replace (juce::String::charToString (juce::juce_wchar (0x2212)), "-");
    }

    juce::String displayOf (juce::RangedAudioParameter& p, float value)
    {
        return p.getText (p.convertTo0to1 (value), textLength);
    }

    // Units the parameter shows anywhere along its range, and its label.
    juce::StringArray unitsOf (juce::RangedAudioParameter& p)
    {
        juce::StringArray units;
        // Several positions are sampled because a display may change its unit along the range,
        // such as from Hz to kHz. A text that does not start with a number, such as "Off", adds
        // nothing.
        for (auto position : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f})
            if (const auto split = detail::splitNumber (p.getText (position, textLength));
                split && split->rest.isNotEmpty())
                units.addIfNotAlreadyThere (split->rest);

        if (const auto label = p.getLabel(); label.isNotEmpty())
            units.addIfNotAlreadyThere (label);
        return units;
    }

    bool isPrefixedUnit (const juce::String& word, const juce::StringArray& units)
    {
        return word.length() >= 2 && units.contains (word.substring (1), true);
    }

    double prefixFactor (const juce::String& word, const juce::StringArray& units)
    {
        if (!isPrefixedUnit (word, units))
            return 1.0;

        // Case counts here, although the unit after the prefix is matched without it: with Hz
        // known, "MHz" gives 1000000 and "mHz" gives 0.001.
        switch (word[0])
        {
        case 'k':
        case 'K':
            return 1000.0;
        case 'M':
            return 1000000.0;
        case 'm':
            return 0.001;
        default:
            return 1.0;
        }
    }

    struct ShownAmount
    {
        double amount = 0.0;
        double tolerance = 0.0;
    };

    // The amount the parameter shows for a value, with half a shown step of slack.
    std::optional<ShownAmount> shownAmount (juce::RangedAudioParameter& p, float value, const juce::StringArray& units)
    {
        const auto split = detail::splitNumber (displayOf (p, value));
        if (!split)
            return std::nullopt;

        const auto factor = prefixFactor (split->rest, units);
        // With Hz among the units, "2.50 kHz" gives an amount of 2500 and a tolerance of 0.5 *
        // 0.01 * 1000, about 5. The factor 1.0001 keeps a target exactly half a step away from
        // failing through floating-point error.
        return ShownAmount{split->value * factor, 0.5 * std::pow (10.0, -split->decimals) * factor * 1.0001};
    }

    bool showsAs (juce::RangedAudioParameter& p, float candidate, double target, const juce::StringArray& units)
    {
        const auto shown = shownAmount (p, candidate, units);
        return shown && shown->tolerance >= std::abs (shown->amount - target);
    }

    bool withinRange (const juce::RangedAudioParameter& p, float value)
    {
        const auto& range = p.getNormalisableRange();
        return range.start <= value && value <= range.end;
    }
} // namespace

Shown shownForParameter (const juce::RangedAudioParameter& p, float value)
{
    const auto text = p.getText (p.convertTo0to1 (value), textLength).trim();
    const auto blank = text.lastIndexOfChar (' ');
    if (blank < 0)
        return {text, p.getLabel()};
    return {text.substring (0, blank).trim(), text.substring (blank + 1).trim()};
}

namespace detail
{
    std::optional<NumberSplit> splitNumber (const juce::String& text)
    {
        const auto utf8 = withAsciiMinus (text.trim()).toStdString();
        const auto* start = utf8.c_str();
        char* end = nullptr;
        // The conversion sets errno on a number out of range but does not clear it on success, so
        // a leftover ERANGE would refuse good input.
        errno = 0;
        const auto value = brenn5::ui::strtodInCLocale (start, &end);
        if (end == start || errno == ERANGE || !std::isfinite (value))
            return std::nullopt;

        const std::string read (start, size_t (end - start));
        const auto point = read.find ('.');
        const auto decimals = point == std::string::npos ? 0 : int (read.size() - point - 1);
        return NumberSplit{value, juce::String::fromUTF8 (end).trim(), decimals};
    }
} // namespace detail

std::optional<float> parseForParameter (juce::RangedAudioParameter& p, const juce::String& text)
{
    const auto typed = detail::splitNumber (text);
    if (!typed)
        return std::nullopt;

    const auto units = unitsOf (p);
    const auto& rest = typed->rest;
    const auto knownUnit = rest.isEmpty() || units.contains (rest, true) ||
                           (isPrefixedUnit (rest, units) && juce::String ("kKMm").containsChar (rest[0]));
    if (!knownUnit)
        return std::nullopt;

    // A bare number takes the unit now on show: with Hz known, 2 typed while the display reads
    // "1.50 kHz" means 2000.
    auto unit = rest;
    if (unit.isEmpty())
        if (const auto current = detail::splitNumber (p.getText (p.getValue(), textLength)))
            unit = current->rest;

    const auto target = typed->value * prefixFactor (unit, units);

    auto query = withAsciiMinus (text.trim());
    if (rest.isEmpty() && unit.isNotEmpty())
        query << " " << unit;
    if (const auto direct = p.convertFrom0to1 (p.getValueForText (query));
        withinRange (p, direct) && showsAs (p, direct, target, units))
        return direct;

    // Parameters whose display is a scaled form of the value: scale from the first usable reference.
    for (auto position : {1.0f, 0.75f, 0.25f, 0.0f})
    {
        // For a value of 0 to 1 shown as 0 to 100 %, the reference 1 shows 100, so a target of 50
        // gives 1 * 50 / 100 = 0.5. A reference whose value or display is near zero gives no
        // usable ratio and is passed over; after the first usable one the loop ends, whether or
        // not its result fits.
        const auto reference = p.convertFrom0to1 (position);
        const auto shown = std::abs (reference) > 1e-9 ? shownAmount (p, reference, units) : std::nullopt;
        if (!shown || std::abs (shown->amount) <= 1e-12)
            continue;

        if (const auto scaled = float (reference * target / shown->amount);
            withinRange (p, scaled) && showsAs (p, scaled, target, units))
            return scaled;
        break;
    }

    const auto& range = p.getNormalisableRange();
    const auto low = shownAmount (p, range.start, units), high = shownAmount (p, range.end, units);
    if (!low || !high)
        return std::nullopt;

    // The added 1 puts the result outside even a range of no width. With 0 to 10 shown unchanged,
    // 12 gives 10 + 11 = 21. Where the display falls as the value rises, a target below both ends
    // lies past the range's end, not its start.
    const auto margin = std::abs (range.end - range.start) + 1.0f;
    const auto rising = low->amount <= high->amount;
    if (target < low->amount && target < high->amount)
        return rising ? range.start - margin : range.end + margin;
    if (target > low->amount && target > high->amount)
        return rising ? range.end + margin : range.start - margin;
    return std::nullopt;
}

} // namespace tamsic::family
