#pragma once

#include <juce_core/juce_core.h>

namespace tamsic::updates
{
// What a reply of the update service names. The reply is outside input: a value that is not a JSON
// string, a version that is not sane, or an address that is not safe reads as empty.
struct Reply
{
    juce::String latest;
    juce::String page;
    juce::String download;
};

// Arrays and objects a reply may nest; the service's own reply nests two. The JSON parser recurses
// once per level, so a deeper reply could exhaust a thread's stack before it is refused.
inline constexpr int replyNestingLimit = 8;
// The longest version kept: more would crowd the header.
inline constexpr int versionLengthLimit = 32;

// The body of a reply as text: empty unless it is valid UTF-8 (a leading byte-order mark is skipped).
juce::String replyText (const juce::MemoryBlock& body);

// Reads the service's JSON for one platform ("mac", "win", "linux"): the version from "latest",
// else "<platform>Version", else "version", trimmed; the release page from "page"; the download
// address from the platform's member of the "download" object. Anything but a JSON object, and
// JSON nested deeper than replyNestingLimit, gives an empty reply.
Reply readReply (const juce::String& json, const juce::String& platform);

// A version worth keeping: at most versionLengthLimit characters, none of them a control, a line
// or paragraph separator, or a bidirectional formatting character (which would reorder the text
// around it).
bool isSaneVersion (const juce::String& version);

// An address that may be handed to the browser: https with a host, at most 2048 ASCII characters,
// and no white space, quotes, backslashes or control characters.
bool isSafeWebAddress (const juce::String& address);
} // namespace tamsic::updates
