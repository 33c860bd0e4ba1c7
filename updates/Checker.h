#pragma once

#include "toolkit/RecursivePiMutex.h"
#include "toolkit/Settings.h"
#include "updates/RequestWorker.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace tamsic::updates
{
// The last known answer of the update service.
struct Info
{
    juce::String product;      // plug-in code
    juce::String current;      // the running version
    juce::String latest;       // the newest version the service named
    juce::String page;         // release page, an https address or empty
    juce::String download;     // download for this platform, an https address or empty
    juce::int64 checkedAt = 0; // ms since 1970 of the last successful check; 0: never
};

// Asks the maker's update service whether a newer version exists, at most once a day after an
// answer and with a growing back-off after failures, and keeps the answer in the shared settings
// file so that every instance in every process sees it. One per process, shared by every editor
// through juce::SharedResourcePointer. It never asks on its own: the update notices call
// requestCheck while they show. A request runs on a worker thread of its own and is cut after
// 12 s; listeners hear a change message after each successful check.
//
// Threads: everything but noteResult() on the message thread. The config lock guards the
// configuration, the answer and the back-off; a check's own lock guards its way back to the
// checker. Letting go of the checker never waits on the network: a stopped check leaves within
// one poll of its request, and a name lookup it leaves behind ends alone on libcurl's resolver
// thread, holding nothing that another check or the process's exit needs. libcurl stays mapped
// for that thread because the plug-in that needs it is never unmapped (it is linked with -z nodelete).
class Checker : public juce::ChangeBroadcaster
{
public:
    // Linux refuses thread names over 15 bytes.
    static constexpr const char* workerName = "Tamsic updates";
    static constexpr const char* noCheckVariable = "TAMSIC_NO_UPDATE_CHECK";
    // The platform the request names, and whose version and download the reply is read for.
#if JUCE_MAC
    static constexpr const char* platform = "mac";
#elif JUCE_WINDOWS
    static constexpr const char* platform = "win";
#else
    static constexpr const char* platform = "linux";
#endif

    static constexpr juce::int64 checkIntervalMs = 24 * 60 * 60 * 1000;
    static constexpr int connectionTimeoutMs = 5000;
    static constexpr int redirectsFollowed = 2;
    static constexpr int deadlineMs = 12000;
    // How long letting go of the checker waits for a stopped check to leave (it takes one poll of
    // its request) before letting it end alone.
    static constexpr int stopWaitMs = 150;
    static constexpr size_t replyLimit = 16383; // reading stops after the piece that crosses it
    static constexpr juce::int64 firstWaitMs = 60 * 1000;
    static constexpr juce::int64 longestWaitMs = 6 * 60 * 60 * 1000;

    Checker();
    ~Checker() override;

    // Stores what to ask for and where, and reloads the answer from the settings file as last loaded.
    void configure (const juce::String& product, const juce::String& runningVersion, const juce::String& endpoint);
    // Starts a check on the worker thread when one is due; returns at once.
    void requestCheck();

    // Records the outcome of a check for the back-off.
    void noteResult (bool ok);

    Info info() const;
    bool updateAvailable() const;
    // The user put off exactly the latest version.
    bool dismissed() const;
    // "updates." + product + "." + name.
    juce::String key (const char* name) const;

    // A check has been started and its worker has not finished yet.
    bool isChecking() const noexcept
    {
        return running.load();
    }

    struct Backoff
    {
        int failures = 0;               // failed checks in a row, at most 16
        juce::int64 retryNotBefore = 0; // steady-clock ms before which no check starts; 0: none
    };
    Backoff backoff() const;

    // The clock of the back-off, in ms.
    static juce::int64 steadyNowMs();

private:
    // What one check shares between its worker, its deadline and this checker.
    struct Request;

    std::shared_ptr<Request> makeRequest();
    // The worker's body: reaches the checker only while it still holds the request.
    static void work (Request&);
    // The network half of a check; touches the request only, never the checker.
    static bool fetch (Request&, juce::MemoryBlock& body);
    // Reads a fetched reply, stores what it names and tells the listeners.
    bool store (const Request&, const juce::MemoryBlock& body);

    mutable brenn5::RecursivePiMutex configLock;
    juce::String product, version, endpoint; // under configLock
    Info answer;                             // under configLock
    Backoff waiting;                         // under configLock
    mutable brenn5::ui::Settings settings;   // reading needs no change of state
    // Set on the message thread when a check starts, cleared by its worker when it ends.
    std::atomic<bool> running{false};
    // Both replaced on the message thread only while no check runs.
    std::shared_ptr<Request> request;
    std::unique_ptr<RequestWorker> worker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Checker)
};
} // namespace tamsic::updates
