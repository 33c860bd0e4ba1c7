#include "updates/ReplyReading.h"

namespace tamsic::updates
{
namespace
{
    constexpr int maximumVersionLength = 64;
    constexpr int maximumAddressLength = 2048;

    bool isControl (juce::juce_wchar c)
    {
        return c < 0x20 || (c >= 0x7f && c <= 0x9f);
    }

    juce::String textOf (const juce::var& value)
    {
        return value.isString() ? value.toString() : juce::String();
    }

    juce::String member (const juce::var& object, const juce::String& name)
    {
        return textOf (object.getProperty (juce::Identifier (name), {}));
    }
} // namespace

Reply readReply (const juce::String& json, const juce::String& platform)
{
    const auto parsed = juce::JSON::parse (json);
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
    if (version.length() > maximumVersionLength)
        return false;
    for (auto p = version.getCharPointer(); !p.isEmpty(); ++p)
        if (isControl (*p))
            return false;
    return true;
}

bool isSafeWebAddress (const juce::String& address)
{
    static const juce::String scheme ("https://");
    if (address.length() > maximumAddressLength || !address.startsWithIgnoreCase (scheme))
        return false;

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
