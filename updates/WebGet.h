#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace tamsic::updates
{
// One GET, run on the calling thread through libcurl's multi interface and polled every pollMs,
// so that it gives up within a poll once `stop` is set. It owns all it touches and holds no lock of
// the process's while it waits. libcurl is told not to wait for a name lookup in progress when the
// request is dropped: the lookup's own thread is left to end alone when the lookup does, touching
// only what it owns, and so no request is ever held by one that hangs.
struct WebGet
{
    static constexpr int pollMs = 20;
    // What libcurl hands over at a time, and so the granularity of bodyLimit.
    static constexpr int piece = 1024;

    juce::String address;           // http or https; a redirect keeps the scheme
    juce::String header;            // one extra request header line, or empty
    int connectionTimeoutMs = 5000; // name lookup and connecting; also how long under 100 B/s may last
    int redirects = 0;              // followed at most
    size_t bodyLimit = 16383;       // receiving stops after the piece that crosses it

    // The body of a 200 reply (cut as above); empty for any other status, a failed transfer or a
    // stop.
    juce::MemoryBlock fetch (const std::atomic<bool>& stop) const;
};
} // namespace tamsic::updates
