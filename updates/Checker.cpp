#include "updates/Checker.h"

#include "updates/ReplyReading.h"
#include "updates/RequestDeadline.h"
#include "updates/VersionOrder.h"
#include "updates/WebGet.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <system_error>

namespace tamsic::updates
{
namespace
{
    using Lock = std::lock_guard<brenn5::RecursivePiMutex>;

    // Milliseconds since 1970 as stored in the file; anything but decimal digits reads as 0.
    juce::int64 readTime (const juce::String& text)
    {
        const auto digits = text.trim();
        const auto number = digits.startsWithChar ('-') ? digits.substring (1) : digits;
        if (number.isEmpty() || number.length() > 18 || !number.containsOnly ("0123456789"))
            return 0;
        return digits.getLargeIntValue();
    }
} // namespace

// The worker and the checker each reach the request through their own share, the deadline through
// the request that owns it; the worker reaches the checker only through `owner`, which the checker
// clears when it lets go.
struct Checker::Request
{
    Request (Checker& checker, juce::URL url, juce::String productCode, juce::String runningVersion)
        : address (std::move (url)), product (std::move (productCode)), version (std::move (runningVersion)),
          owner (&checker), deadline (deadlineMs, [this] { stopped.store (true); })
    {
    }

    const juce::URL address;
    const juce::String product, version;
    // Set by the deadline's thread (also when the checker lets go), read by the worker's request.
    std::atomic<bool> stopped{false};
    std::mutex ownerLock;
    Checker* owner; // under ownerLock; null once the checker has let go
    // Last: made once the rest is, and its thread ended before the rest goes.
    RequestDeadline deadline;
};

Checker::Checker() = default;

Checker::~Checker()
{
    if (request != nullptr)
    {
        // The deadline's thread stops the request; this thread only lets go.
        request->deadline.expireNow();
        const std::lock_guard<std::mutex> lock (request->ownerLock);
        request->owner = nullptr;
    }
    // A stopped request leaves within one poll, a lookup in progress included; should it not, it is
    // left to end alone rather than waited for.
    if (worker != nullptr)
        worker->joinWithin (std::chrono::milliseconds (stopWaitMs));
}

void Checker::configure (const juce::String& productCode, const juce::String& runningVersion,
                         const juce::String& serviceEndpoint)
{
    const Lock lock (configLock);
    product = productCode;
    version = runningVersion;
    endpoint = serviceEndpoint;

    answer = {};
    answer.product = product;
    answer.current = version;
    if (auto* file = settings.file().getUserSettings())
    {
        // Only checked values were stored, but the file is shared with whatever else edits it.
        if (const auto latest = file->getValue (key ("latest")); isSaneVersion (latest))
            answer.latest = latest;
        if (const auto page = file->getValue (key ("page")); isSafeWebAddress (page))
            answer.page = page;
        if (const auto download = file->getValue (key ("download")); isSafeWebAddress (download))
            answer.download = download;
        answer.checkedAt = readTime (file->getValue (key ("checkedAt"), "0"));
    }
}

void Checker::requestCheck()
{
    if (std::getenv (noCheckVariable) != nullptr)
        return;
    if (auto* file = settings.file().getUserSettings())
        if (!file->getBoolValue (brenn5::ui::Settings::checkForUpdatesKey,
                                 brenn5::ui::Settings::checkForUpdatesDefault))
            return;
    if (running.load())
        return;

    {
        const Lock lock (configLock);
        if (product.isEmpty() || version.isEmpty())
            return;
        const auto sinceLastAnswer = juce::Time::currentTimeMillis() - answer.checkedAt;
        if (answer.checkedAt > 0 && sinceLastAnswer < checkIntervalMs)
            return;
        if (waiting.retryNotBefore > 0 && steadyNowMs() < waiting.retryNotBefore)
            return;
    }

    // The previous worker's body has ended (running is clear): this join does not wait.
    if (worker != nullptr)
        worker->join();
    worker = std::make_unique<RequestWorker> (workerName);
    running.store (true);

    bool started = false;
    try
    {
        request = makeRequest();
        started = worker->start ([check = request] { work (*check); });
    }
    catch (const std::system_error&)
    {
    }

    if (!started)
    {
        request.reset();
        running.store (false);
        noteResult (false);
    }
}

std::shared_ptr<Checker::Request> Checker::makeRequest()
{
    const Lock lock (configLock);
    auto url = juce::URL (endpoint)
                   .withParameter ("product", product)
                   .withParameter ("platform", platform)
                   .withParameter ("version", version);
    return std::make_shared<Request> (*this, std::move (url), product, version);
}

void Checker::work (Request& check)
{
    juce::Thread::setCurrentThreadName (workerName);
    juce::MemoryBlock body;
    bool fetched = false;
    try
    {
        fetched = fetch (check, body);
    }
    catch (...)
    {
    }

    const std::lock_guard<std::mutex> lock (check.ownerLock);
    if (auto* checker = check.owner)
    {
        bool ok = false;
        try
        {
            ok = fetched && checker->store (check, body);
        }
        catch (...)
        {
        }
        checker->noteResult (ok);
        checker->running.store (false);
    }
}

bool Checker::fetch (Request& check, juce::MemoryBlock& body)
{
    // On every way out the deadline has ended before the request is let go.
    const juce::ScopeGuard endDeadline{[&check] { check.deadline.cancel(); }};
    WebGet get;
    get.address = check.address.toString (true);
    get.header = "Accept: application/json";
    get.connectionTimeoutMs = connectionTimeoutMs;
    get.redirects = redirectsFollowed;
    get.bodyLimit = replyLimit;
    body = get.fetch (check.stopped);
    return !check.stopped.load();
}

bool Checker::store (const Request& check, const juce::MemoryBlock& body)
{
    const auto reply = readReply (replyText (body), platform);
    if (reply.latest.isEmpty())
        return false;

    Info fresh;
    fresh.product = check.product;
    fresh.current = check.version;
    fresh.latest = reply.latest;
    fresh.page = reply.page;
    fresh.download = reply.download;
    fresh.checkedAt = juce::Time::currentTimeMillis();

    // Four writes of their own; a failed one leaves the file as it was and the answer in memory.
    settings.setValue (key ("latest"), fresh.latest);
    settings.setValue (key ("page"), fresh.page);
    settings.setValue (key ("download"), fresh.download);
    settings.setValue (key ("checkedAt"), juce::String (fresh.checkedAt));

    {
        const Lock lock (configLock);
        answer = fresh;
    }
    sendChangeMessage();
    return true;
}

void Checker::noteResult (bool ok)
{
    const Lock lock (configLock);
    if (ok)
    {
        waiting = {};
        return;
    }

    const auto shift = juce::jmin (waiting.failures, 9);
    waiting.failures = juce::jmin (waiting.failures, 15) + 1;
    const auto wait = juce::jmin (firstWaitMs << shift, longestWaitMs);
    juce::Random random;
    random.setSeedRandomly();
    const auto jitter = random.nextInt (juce::Range<int> (0, (int)(wait / 4) + 1));
    waiting.retryNotBefore = steadyNowMs() + wait + jitter;
}

Info Checker::info() const
{
    const Lock lock (configLock);
    return answer;
}

bool Checker::updateAvailable() const
{
    const auto facts = info();
    return isNewerVersion (facts.latest, facts.current);
}

bool Checker::dismissed() const
{
    const auto facts = info();
    if (facts.latest.isEmpty())
        return false;
    auto* file = settings.file().getUserSettings();
    return file != nullptr && file->getValue (key ("dismissed")) == facts.latest;
}

juce::String Checker::key (const char* name) const
{
    const Lock lock (configLock);
    return brenn5::ui::Settings::updatesKey (product, name);
}

Checker::Backoff Checker::backoff() const
{
    const Lock lock (configLock);
    return waiting;
}

juce::int64 Checker::steadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

} // namespace tamsic::updates
