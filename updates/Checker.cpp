#include "updates/Checker.h"

#include "updates/ReplyReading.h"
#include "updates/RequestDeadline.h"
#include "updates/VersionOrder.h"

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

bool Checker::ExitListener::postDataSendProgress (juce::WebInputStream&, int, int)
{
    return !checker->requestStopped();
}

Checker::Checker() = default;

Checker::~Checker()
{
    stopRequest();
    // The request gives up at once once its stream is cancelled; the worker then ends on its own.
    if (worker != nullptr)
        worker->join();
    worker.reset();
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
        started = worker->start ([this] { work(); });
    }
    catch (const std::system_error&)
    {
    }

    if (!started)
    {
        running.store (false);
        noteResult (false);
    }
}

void Checker::work()
{
    juce::Thread::setCurrentThreadName (worker->threadName());
    bool ok = false;
    try
    {
        ok = run();
    }
    catch (...)
    {
    }
    noteResult (ok);
    running.store (false);
}

bool Checker::run()
{
    juce::String productCode, runningVersion, address;
    {
        const Lock lock (configLock);
        productCode = product;
        runningVersion = version;
        address = endpoint;
    }

    const auto url = juce::URL (address)
                         .withParameter ("product", productCode)
                         .withParameter ("platform", platform)
                         .withParameter ("version", runningVersion);

    juce::String text;
    {
        juce::WebInputStream stream (url, false);
        stream.withExtraHeaders ("Accept: application/json")
            .withConnectionTimeout (connectionTimeoutMs)
            .withNumRedirectsToFollow (redirectsFollowed);

        {
            const Lock lock (streamLock);
            liveStream = &stream;
        }
        // Declared after the stream and before the deadline: on every way out the deadline has ended
        // first, then the stream is withdrawn, and only then is it closed.
        const juce::ScopeGuard withdraw{[this]
                                        {
                                            const Lock lock (streamLock);
                                            liveStream = nullptr;
                                        }};

        RequestDeadline deadline (deadlineMs, [this] { stopRequest(); });
        ExitListener exitListener (*this);
        juce::MemoryBlock body;
        if (!requestStopped() && stream.connect (&exitListener) && stream.getStatusCode() == 200)
        {
            char piece[readPiece];
            while (!requestStopped() && body.getSize() <= replyLimit)
            {
                const auto got = stream.read (piece, readPiece);
                if (got <= 0)
                    break;
                body.append (piece, (size_t)got);
            }
        }
        text = juce::String::createStringFromData (body.getData(), (int)body.getSize());
        deadline.cancel();
    }

    if (requestStopped() || text.isEmpty())
        return false;

    const auto reply = readReply (text, platform);
    if (reply.latest.isEmpty())
        return false;

    Info fresh;
    fresh.product = productCode;
    fresh.current = runningVersion;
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

void Checker::stopRequest()
{
    const Lock lock (streamLock);
    if (worker == nullptr || worker->stopRequested())
        return;
    if (liveStream != nullptr)
        liveStream->cancel();
    worker->requestStop();
}

bool Checker::requestStopped() const noexcept
{
    return worker != nullptr && worker->stopRequested();
}
} // namespace tamsic::updates
