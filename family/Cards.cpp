/*
 * Paints the card body and rewrites shortcut texts in two ways. plainKeys splits a keys label at
 * spaces, lets wordOf decide for each token whether it is a key, and joins neighbouring keys with
 * "+". plainLabel walks running text character by character and swaps only whole capital runs that
 * keyWord knows, leaving the rest as it was. Both share keyWord as their one table of key names.
 */
#include "family/Cards.h"

#include <array>
#include <utility>

namespace tamsic::family::cards
{
namespace
{
    constexpr float slabCorner = 8.0f;
    const juce::String lowerAsciiLetters{"abcdefghijklmnopqrstuvwxyz"};

    // Digits, signs and lower-case letters are unchanged by toLowerCase, so they count as not
    // upper case.
    bool isUpperCase (juce::juce_wchar c)
    {
        return juce::CharacterFunctions::toLowerCase (c) != c;
    }

    bool isLetterOrDigit (juce::juce_wchar c)
    {
        return juce::CharacterFunctions::isLetterOrDigit (c);
    }

    bool hasLowerAsciiLetter (const juce::String& s)
    {
        return s.containsAnyOf (lowerAsciiLetters);
    }

    bool isModifierWord (const juce::String& token)
    {
        const auto core = token.trimCharactersAtEnd (",;");
        return core == "CMD" || core == "CTRL" || core == "ALT" || core == "SHIFT";
    }

    // "F" and one or two digits.
    bool isFunctionKey (const juce::String& core)
    {
        // "F5" and "F12" pass; a lone "F" is too short and is left to the single-letter rule in
        // wordOf.
        const auto length = core.length();
        return (length == 2 || length == 3) && core.startsWithChar ('F') &&
               core.substring (1).containsOnly ("0123456789");
    }

    struct Word
    {
        juce::String text;
        // Tells plainKeys whether this word may be joined to a neighbouring key with "+".
        bool isKey = false;
    };

    // The reading word of one token's core (the token without its trailing "," and ";").
    Word wordOf (const juce::StringArray& tokens, int t, const juce::String& core, bool first)
    {
        if (core.isEmpty())
            return {};

        // This test comes first so that text already in reading form, such as "drag", is never
        // taken for a key. Of these, only a capitalised heading changes: "CONTROLS:" becomes
        // "Controls:".
        if (hasLowerAsciiLetter (core) || core.endsWithChar (':') || core == "/")
            return {core.endsWithChar (':') && !hasLowerAsciiLetter (core) ? sentence (core) : core, false};

        if (const auto named = keyWord (core); named.isNotEmpty())
            return {named, true};

        if (isFunctionKey (core))
            return {core, true};

        // A lone letter or sign is a key when it stands alone or beside a modifier.
        if (core.length() == 1 && (tokens.size() == 1 || (t > 0 && isModifierWord (tokens[t - 1])) ||
                                   (t + 1 < tokens.size() && isModifierWord (tokens[t + 1]))))
            return {core, true};

        // Other capitals are ordinary words, and only the first word of the label keeps a capital:
        // "DOUBLE CLICK" becomes "Double click".
        return {first ? sentence (core) : core.toLowerCase(), false};
    }
} // namespace

void slab (juce::Graphics& g, juce::Rectangle<float> r)
{
    juce::Path body;
    body.addRoundedRectangle (r, slabCorner);
    g.setGradientFill ({slabTop, r.getX(), r.getY(), slabBottom, r.getX(), r.getBottom(), false});
    g.fillPath (body);

    // The half-pixel inset keeps the one-pixel stroke, which is centred on its path, inside `r`.
    // The size is held at 0 for a card narrower or lower than one pixel.
    g.setColour (slabEdge);
    g.drawRoundedRectangle ({r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f),
                             juce::jmax (r.getHeight() - 1.0f, 0.0f)},
                            slabCorner, 1.0f);
}

juce::String keyWord (const juce::String& name)
{
    if (name == "CMD")
        return "Cmd";

    if (name == "ALT")
        return "Option";

    static const std::array<std::pair<const char*, const char*>, 14> names{{{"CTRL", "Ctrl"},
                                                                            {"SHIFT", "Shift"},
                                                                            {"ESC", "Esc"},
                                                                            {"ENTER", "Enter"},
                                                                            {"RETURN", "Return"},
                                                                            {"TAB", "Tab"},
                                                                            {"SPACE", "Space"},
                                                                            {"DELETE", "Delete"},
                                                                            {"BACKSPACE", "Backspace"},
                                                                            {"ARROWS", "Arrows"},
                                                                            {"LEFT", "Left"},
                                                                            {"RIGHT", "Right"},
                                                                            {"UP", "Up"},
                                                                            {"DOWN", "Down"}}};

    for (const auto& [key, word] : names)
        if (name == key)
            return word;

    return {};
}

juce::String sentence (const juce::String& text)
{
    if (hasLowerAsciiLetter (text))
        return text;

    return text.substring (0, 1).toUpperCase() + text.substring (1).toLowerCase();
}

juce::String plainLabel (const juce::String& text)
{
    // UTF-32 makes each index one character, so `i` and `k` also fit text.substring. The pointer
    // refers to storage held by `text`, which must stay unchanged during the loop.
    const auto chars = text.toUTF32();
    const auto length = (int)chars.length();
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    for (int i = 0; i < length;)
    {
        // A capital that follows a letter or digit is copied as it is, so a run can only begin at
        // the start of a word.
        if (!isUpperCase (chars[i]) || (i > 0 && isLetterOrDigit (chars[i - 1])))
        {
            result += chars[i++];
            continue;
        }

        auto k = i;

        while (k < length && isUpperCase (chars[k]))
            ++k;

        const auto run = text.substring (i, k);
        // In "Click" the run is just "C" and the next letter runs on, so it stays. In "ALT and
        // drag" the run "ALT" ends at a space and becomes "Option".
        const auto runsOn = k < length && isLetterOrDigit (chars[k]);
        const auto afterColon = i >= 2 && chars[i - 2] == ':' && chars[i - 1] == ' ';
        const auto word = runsOn || afterColon ? juce::String() : keyWord (run);
        result += word.isNotEmpty() ? word : run;
        // The run holds at least the character at `i`, so this moves forward every time and the
        // loop ends.
        i = k;
    }

    return result;
}

juce::String plainKeys (const juce::String& text)
{
    const auto tokens = juce::StringArray::fromTokens (text.trim(), " ", {});
    juce::String result;
    bool afterPlus = false;
    bool lastKeyBare = false;

    for (int t = 0; t < tokens.size(); ++t)
    {
        const auto& token = tokens[t];

        if (token == "+")
        {
            // The sign is only remembered here and written together with the next word, which
            // drops the spaces around it: "CMD + drag" becomes "Cmd+drag".
            afterPlus = true;
            continue;
        }

        const auto core = token.trimCharactersAtEnd (",;");
        // Trailing commas and semicolons are set aside so that the word can be looked up, then put
        // back unchanged.
        const auto suffix = token.substring (core.length());
        const auto [word, isKey] = wordOf (tokens, t, core, result.isEmpty());
        juce::String separator;

        if (afterPlus)
            separator = result.isNotEmpty() ? "+" : "";
        else if (result.isNotEmpty())
            separator = isKey && lastKeyBare ? "+" : " ";

        result << separator << word << suffix;
        // Punctuation after a key ends the chord. "CMD SHIFT Z" becomes "Cmd+Shift+Z", but in "UP,
        // DOWN" the comma makes the next separator a space, giving "Up, Down".
        lastKeyBare = isKey && suffix.isEmpty();
        afterPlus = false;
    }

    return result;
}
} // namespace tamsic::family::cards
