#include "updates/WebGet.h"

#include <curl/curl.h>

#include <memory>

namespace tamsic::updates
{
namespace
{
    struct Receiving
    {
        juce::MemoryBlock body;
        size_t limit = 0;
        bool cut = false;
    };

    size_t receive (char* data, size_t, size_t bytes, void* user)
    {
        auto& receiving = *static_cast<Receiving*> (user);
        if (receiving.body.getSize() > receiving.limit)
        {
            receiving.cut = true;
            return 0; // ends the transfer: the rest is never read
        }
        receiving.body.append (data, bytes);
        return bytes;
    }

    struct MultiCleanup
    {
        void operator() (CURLM* multi) const { curl_multi_cleanup (multi); }
    };
    struct EasyCleanup
    {
        void operator() (CURL* easy) const { curl_easy_cleanup (easy); }
    };
    struct ListCleanup
    {
        void operator() (curl_slist* list) const { curl_slist_free_all (list); }
    };

    // The one scheme a request and its redirects may use: an https request never goes on in the
    // clear, and no other protocol of the library is reachable from a reply.
    const char* schemeOf (const juce::String& address)
    {
        if (address.startsWithIgnoreCase ("https://"))
            return "https";
        if (address.startsWithIgnoreCase ("http://"))
            return "http";
        return nullptr;
    }
} // namespace

juce::MemoryBlock WebGet::fetch (const std::atomic<bool>& stop) const
{
    const auto* scheme = schemeOf (address);
    if (scheme == nullptr)
        return {};

    // Destroyed in reverse: the handle leaves the multi handle, then goes, then its header list.
    const std::unique_ptr<CURLM, MultiCleanup> multi (curl_multi_init());
    std::unique_ptr<curl_slist, ListCleanup> headers;
    if (header.isNotEmpty())
        headers.reset (curl_slist_append (nullptr, header.toRawUTF8()));
    const std::unique_ptr<CURL, EasyCleanup> easy (curl_easy_init());
    if (multi == nullptr || easy == nullptr || (header.isNotEmpty() && headers == nullptr))
        return {};

    Receiving receiving;
    receiving.limit = bodyLimit;
    const auto userAgent = juce::String ("curl/") + curl_version_info (CURLVERSION_NOW)->version;
    const auto slowSeconds = (long)juce::jmax (1, connectionTimeoutMs / 1000);

    bool set = true;
    const auto option = [&set, handle = easy.get()] (CURLoption name, auto value)
    { set = set && curl_easy_setopt (handle, name, value) == CURLE_OK; };
    option (CURLOPT_URL, address.toRawUTF8());
    option (CURLOPT_PROTOCOLS_STR, scheme);
    option (CURLOPT_FOLLOWLOCATION, redirects > 0 ? 1L : 0L);
    option (CURLOPT_MAXREDIRS, (long)redirects);
    option (CURLOPT_CONNECTTIMEOUT_MS, (long)connectionTimeoutMs);
    option (CURLOPT_LOW_SPEED_LIMIT, 100L);
    option (CURLOPT_LOW_SPEED_TIME, slowSeconds);
    option (CURLOPT_USERAGENT, userAgent.toRawUTF8());
    option (CURLOPT_HTTPHEADER, headers.get());
    option (CURLOPT_BUFFERSIZE, (long)piece);
    option (CURLOPT_WRITEFUNCTION, receive);
    option (CURLOPT_WRITEDATA, &receiving);
    // No signals from the resolver on a thread that is not the main one, and no wait for a lookup
    // in progress when the handle is dropped.
    option (CURLOPT_NOSIGNAL, 1L);
    option (CURLOPT_QUICK_EXIT, 1L);
    if (!set || curl_multi_add_handle (multi.get(), easy.get()) != CURLM_OK)
        return {};
    const juce::ScopeGuard leave{[&] { curl_multi_remove_handle (multi.get(), easy.get()); }};

    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done && !stop.load())
    {
        int active = 0;
        if (curl_multi_perform (multi.get(), &active) != CURLM_OK)
            return {};
        if (active == 0)
        {
            int queued = 0;
            const auto* message = curl_multi_info_read (multi.get(), &queued);
            if (message == nullptr || message->msg != CURLMSG_DONE)
                return {};
            result = message->data.result;
            done = true;
        }
        else if (curl_multi_poll (multi.get(), nullptr, 0, pollMs, nullptr) != CURLM_OK)
        {
            return {};
        }
    }

    long status = 0;
    const bool complete = result == CURLE_OK || (result == CURLE_WRITE_ERROR && receiving.cut);
    if (!done || !complete || curl_easy_getinfo (easy.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
        status != 200)
        return {};
    return std::move (receiving.body);
}
} // namespace tamsic::updates
