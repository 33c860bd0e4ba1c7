/*
 * Turns the raw bytes of an update reply into a Reply whose fields are either checked or empty.
 * replyText decodes the bytes; readReply then measures the nesting before it parses, picks its
 * members by name and puts the version through isSaneVersion and the addresses through
 * isSafeWebAddress. A refused value is simply left empty, and Checker::store counts an empty
 * version as a failed check. Checker::configure applies the same two tests to values read back
 * from the settings file.
 */
#include "updates/ReplyReading.h"

namespace tamsic::updates
{
namespace
{
    constexpr int maximumAddressLength = 2048;

    bool isControl (juce::juce_wchar c)
    {
        return c < 0x20 || (c >= 0x7f && c <= 0x9f);
    }

    bool isLayoutControl (juce::juce_wchar c)
    {
        return c == 0x061c                      // Arabic letter mark
               || c == 0x200e || c == 0x200f    // left-to-right and right-to-left marks
               || c == 0x2028 || c == 0x2029    // line and paragraph separators
               || (c >= 0x202a && c <= 0x202e)  // embeddings and overrides
               || (c >= 0x2066 && c <= 0x2069); // isolates
    }

    // True when arrays and objects nest deeper than `limit` anywhere outside strings.
    bool nestsDeeperThan (const juce::String& json, int limit)
    {
        // Counts brackets in one pass without recursion, so its own stack use does not grow with
        // the input. With a limit of 8, eight open brackets pass and the ninth returns true at
        // once.
        int depth = 0;
        bool inString = false;
        for (auto p = json.getCharPointer(); !p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (inString)
            {
                // Skips the escaped character, so an escaped quote does not end the string and the
                // brackets after it stay uncounted.
                if (c == '\\')
                    ++p;
                else if (c == '"')
                    inString = false;
                // A text that ends in a backslash has just moved p onto the terminator; the loop's
                // own ++p would step past it.
                if (p.isEmpty())
                    break;
            }
            else if (c == '"')
                inString = true;
            else if (c == '[' || c == '{')
            {
                if (++depth > limit)
                    return true;
            }
            else if (c == ']' || c == '}')
                --depth;
        }
        return false;
    }

    juce::String textOf (const juce::var& value)
    {
        // A JSON number such as 2 reads as empty rather than as its digits, so in readReply a
        // non-string "latest" falls through to the next name.
        return value.isString() ? value.toString() : juce::String();
    }

    juce::String member (const juce::var& object, const juce::String& name)
    {
        return textOf (object.getProperty (juce::Identifier (name), {}));
    }
} // namespace

juce::String replyText (const juce::MemoryBlock& body)
{
    const auto* data = static_cast<const char*> (body.getData());
    const auto size = (int)body.getSize();
    // Text that is not UTF-8 would be read as Windows-1252, turning any bytes into characters.
    if (!juce::CharPointer_UTF8::isValidString (data, size))
        return {};
    return juce::String::createStringFromData (data, size);
}

Reply readReply (const juce::String& json, const juce::String& platform)
{
    if (nestsDeeperThan (json, replyNestingLimit))
        return {};

    const auto parsed = juce::JSON::parse (json);
    // A failed parse gives a void var; neither that nor a top-level array has a DynamicObject.
    if (parsed.getDynamicObject() == nullptr)
        return {};

    Reply reply;
    // The first non-empty text wins, even when it trims to nothing.
    auto latest = member (parsed, "latest");
    if (latest.isEmpty())
        latest = member (parsed, platform + "Version");
    if (latest.isEmpty())
        latest = member (parsed, "version");
    latest = latest.trim();
    if (isSaneVersion (latest))
        reply.latest = latest;

    if (const auto page = member (parsed, "page").trim(); isSafeWebAddress (page))
        reply.page = page;

    if (const auto downloads = parsed.getProperty ("download", {}); downloads.getDynamicObject() != nullptr)
        if (const auto download = member (downloads, platform).trim(); isSafeWebAddress (download))
            reply.download = download;

    return reply;
}

bool isSaneVersion (const juce::String& version)
{
    if (version.length() > versionLengthLimit)
        return false;
    for (auto p = version.getCharPointer(); !p.isEmpty(); ++p)
        if (isControl (*p) || isLayoutControl (*p))
            return false;
    return true;
}

bool isSafeWebAddress (const juce::String& address)
{
    static const juce::String scheme ("https://");
    if (address.length() > maximumAddressLength || !address.startsWithIgnoreCase (scheme))
        return false;

    // With the scheme cut off, a rest such as /x or ?q has nothing before its first delimiter.
    if (address.substring (scheme.length()).initialSectionNotContaining ("/?#").isEmpty())
        return false; // no host

    for (auto p = address.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        // Addresses are ASCII (anything else travels percent-encoded), which also keeps white space
        // independent of the locale.
        if (c > 0x7e || isControl (c) || c == ' ' || c == '"' || c == '\'' || c == '\\')
            return false;
    }
    return true;
}
} // namespace tamsic::updates
