/*
 * Splits a tooltip string into the parts of a card and puts in characters that stop lines from
 * breaking in bad places. partsOf accepts both forms of tip: a leading mark means the fields are
 * read back as preShaped wrote them, otherwise splitTip infers them from dashes, line breaks and
 * full stops. keepTogether treats text for display through a fixed sequence of helpers. No state
 * is kept between calls.
 */
#include "toolkit/TipText.h"

#include <vector>

namespace brenn5::ui::detail
{
namespace
{
    constexpr juce::juce_wchar noBreakSpace = 0xa0;
    constexpr int maxTitleDashPosition = 47;
    constexpr int maxTitleLineLength = 40;

    using Chars = std::vector<juce::juce_wchar>;

    // A vector gives direct access to neighbouring characters, whereas indexing a juce::String
    // walks UTF-8 text from its start.
    Chars charsOf (const juce::String& s)
    {
        Chars chars;
        chars.reserve ((size_t)s.length());

        for (auto p = s.getCharPointer(); !p.isEmpty();)
            chars.push_back (p.getAndAdvance());

        return chars;
    }

    juce::String stringOf (const Chars& chars)
    {
        if (chars.empty())
            return {};

        // The vector has no terminating null, so the length has to be passed.
        return juce::String (juce::CharPointer_UTF32 (chars.data()), chars.size());
    }

    juce::String emDashSeparator()
    {
        return juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 "));
    }

    bool isAsciiDigit (juce::juce_wchar c)
    {
        return c >= '0' && c <= '9';
    }

    bool hasAsciiCapital (const juce::String& s)
    {
        for (auto p = s.getCharPointer(); !p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (c >= 'A' && c <= 'Z')
                return true;
        }

        return false;
    }

    bool isGlueUnit (const juce::String& word)
    {
        for (auto* unit : glueUnits)
            if (word == unit)
                return true;

        return false;
    }

    juce::String glueNumbersToUnits (const juce::String& s)
    {
        auto chars = charsOf (s);

        for (size_t i = 1; i < chars.size(); ++i)
        {
            if (chars[i] != ' ' || !isAsciiDigit (chars[i - 1]))
                continue;

            auto end = i + 1;

            while (end < chars.size() && !juce::CharacterFunctions::isWhitespace (chars[end]))
                ++end;

            // Closing punctuation is left out of the comparison, so "6 dB)." is still recognised
            // by its unit and glued.
            while (end > i + 1 && juce::String (".,;:)").containsChar (chars[end - 1]))
                --end;

            if (isGlueUnit (stringOf (Chars (chars.begin() + (long)i + 1, chars.begin() + (long)end))))
                chars[i] = noBreakSpace;
        }

        return stringOf (chars);
    }

    // A joiner goes in only between two letters: low-cut stays whole, while the minus of -12 is
    // left alone.
    juce::String joinHyphenatedWords (const juce::String& s)
    {
        const auto chars = charsOf (s);
        Chars out;
        out.reserve (chars.size());

        for (size_t i = 0; i < chars.size(); ++i)
        {
            out.push_back (chars[i]);

            // JUCE's letter test: the C library's isalpha is undefined above 255.
            if (chars[i] == '-' && i > 0 && i + 1 < chars.size() && juce::CharacterFunctions::isLetter (chars[i - 1]) &&
                juce::CharacterFunctions::isLetter (chars[i + 1]))
                out.push_back (wordJoiner);
        }

        return stringOf (out);
    }

    juce::String keepLastWordsCompany (const juce::String& s)
    {
        auto lines = juce::StringArray::fromTokens (s, "\n", {});

        for (auto& line : lines)
        {
            auto chars = charsOf (line);
            int spaces = 0;
            size_t lastSpace = 0;

            for (size_t i = 0; i < chars.size(); ++i)
                if (chars[i] == ' ')
                {
                    ++spaces;
                    lastSpace = i;
                }

            // "Sets the output level" has three ordinary spaces, so its last two words are tied
            // together. Lines with fewer spaces stay free to break anywhere.
            if (spaces >= 3)
            {
                chars[lastSpace] = noBreakSpace;
                line = stringOf (chars);
            }
        }

        return lines.joinIntoString ("\n");
    }
} // namespace

TipParts partsOf (const juce::String& tip)
{
    if (tip[0] != preShapedMark)
        return splitTip (tip);

    juce::StringArray fields;
    fields.addTokens (tip.substring (1), juce::String::charToString (fieldSeparator), {});

    // Empty fields between separators are kept, so each part holds its position. Missing fields
    // are padded with empty ones, and those past the fourth are ignored.
    while (fields.size() < 4)
        fields.add ({});

    return {fields[0], fields[1], fields[2], fields[3]};
}

TipParts splitTip (const juce::String& tip)
{
    auto s = tip.trim();
    const auto nl = s.indexOfChar ('\n');
    const auto beforeLineBreak = [nl] (int position) { return nl < 0 || position < nl; };

    auto t = s.indexOf (emDashSeparator());

    if (t < 0)
    {
        const auto w = s.indexOf (" - ");
        const auto head = s.substring (0, juce::jmax (0, w));

        // A head without letters also equals its upper-case form, hence the extra test for a
        // capital: "MIX - Blend" gets a title, "12 - 24" does not.
        if (w >= 1 && head.isNotEmpty() && head == head.toUpperCase() && hasAsciiCapital (head))
            t = w;
    }

    TipParts parts;
    bool hasTitle = false;

    if (t >= 1 && t <= maxTitleDashPosition && beforeLineBreak (t))
    {
        parts.title = s.substring (0, t).trim();
        // Both separators are three characters long. In "MIX - Blend" t is 3, so the body starts
        // at 6.
        s = s.substring (t + 3).trim();
        hasTitle = true;
    }
    else if (nl > 0)
    {
        const auto first = s.substring (0, nl).trim();
        const auto rest = s.substring (nl + 1).trim();

        if (first.length() <= maxTitleLineLength && rest.isNotEmpty())
        {
            parts.title = first;
            s = rest;
            hasTitle = true;
        }
    }

    const auto paragraphBreak = s.indexOfChar ('\n');
    const auto para1 = (paragraphBreak < 0 ? s : s.substring (0, paragraphBreak)).trim();
    const auto para2 = paragraphBreak < 0 ? juce::String() : s.substring (paragraphBreak + 1).trim();

    // In "Sets the mix. Drag to change." d is 12: the lead keeps its full stop and more starts at
    // 14. The dot in 0.5 has no space after it and ends nothing.
    const auto d = para1.indexOf (". ");
    const auto afterSentence = d >= 1 ? para1.substring (d + 2).trim() : juce::String();

    if (afterSentence.isNotEmpty())
    {
        parts.lead = para1.substring (0, d + 1);
        parts.more = afterSentence;
    }
    else
    {
        parts.lead = para1;
    }

    // Later paragraphs join the lead, so on the card they come before the more text.
    if (para2.isNotEmpty())
        parts.lead << "\n" << para2;

    if (hasTitle)
        parts.lead = capitaliseFirst (parts.lead);

    parts.more = capitaliseFirst (parts.more);
    return parts;
}

// A part must not contain fieldSeparator itself, because partsOf splits at each one.
juce::String preShaped (const TipParts& parts)
{
    const auto separator = juce::String::charToString (fieldSeparator);
    return juce::String::charToString (preShapedMark) + parts.title + separator + parts.lead + separator + parts.more +
           separator + parts.footer;
}

juce::String capitaliseFirst (const juce::String& s)
{
    if (s.isEmpty())
        return s;

    // JUCE's character function: the C library's toupper is undefined above 255.
    const auto first = s[0];
    const auto upper = juce::CharacterFunctions::toUpperCase (first);

    if (upper == first)
        return s;

    return juce::String::charToString (upper) + s.substring (1);
}

juce::String keepTogether (const juce::String& s)
{
    const auto nbsp = juce::String::charToString (noBreakSpace);
    // Gluing comes first because keepLastWordsCompany counts the ordinary spaces that remain:
    // "Gain of 6 dB" drops from three to two and gets no further tie.
    auto glued = glueNumbersToUnits (s).replace (" = ", nbsp + "=" + nbsp);
    return keepLastWordsCompany (joinHyphenatedWords (glued));
}

juce::String tipKey (const void* component, const juce::String& tip)
{
    if (tip.isEmpty())
        return {};

    // A tip without a title is keyed by its whole text, so any change to that text gives a new
    // key.
    const auto title = partsOf (tip).title;
    return juce::String::toHexString ((juce::pointer_sized_int)component) + "|" + (title.isNotEmpty() ? title : tip);
}
} // namespace brenn5::ui::detail
