#pragma once

#include "tests/support/LocalHttpServer.h"
#include "tests/support/ScopedSettingsHome.h"
#include "tests/updates/ScopedEnvironment.h"
#include "toolkit/SharedSettingsFile.h"
#include "updates/Checker.h"

#include <gtest/gtest.h>

#include <mutex>

namespace testing_support
{
// Counts the change messages of a checker.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++heard; }
    int heard = 0;
};

// What another process would find in the shared settings file.
inline juce::StringPairArray settingsOnDisk()
{
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1;
    return juce::PropertiesFile (brenn5::ui::detail::SharedSettingsFile::getSettingsFile(), options).getAllProperties();
}

// Runs the message loop until the checker's worker has finished, then a little longer so that
// its change message arrives. False when it had not finished after `timeoutMs`.
inline bool waitUntilIdle (const tamsic::updates::Checker& checker, int timeoutMs = 10000)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (checker.isChecking())
    {
        if (juce::Time::getMillisecondCounter() > giveUp)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    return true;
}

// One check started as an editor starts it and run on the checker's own worker: true when it
// succeeded. A failed check leaves a back-off, a successful one a new answer; a check that left
// neither, or did not end, fails the test.
inline bool checkNow (tamsic::updates::Checker& checker, int timeoutMs = 10000)
{
    const auto answeredBefore = checker.info().checkedAt;
    checker.requestCheck();
    if (!waitUntilIdle (checker, timeoutMs))
    {
        ADD_FAILURE() << "the check did not end";
        return false;
    }
    if (checker.backoff().failures > 0)
        return false;
    if (checker.info().checkedAt == answeredBefore)
    {
        ADD_FAILURE() << "no check ran";
        return false;
    }
    return true;
}

// A scratch settings home, checks switched on whatever the caller's environment says, and a local
// update service whose answer the test chooses. Checkers are made by the test, after the home.
struct CheckerFixture : ::testing::Test
{
    using Answer = LocalHttpServer::Answer;
    using Request = LocalHttpServer::Request;

    void serve (Answer answer)
    {
        respond ([answer] (const Request&) { return answer; });
    }

    void respond (LocalHttpServer::Handler handler)
    {
        const std::lock_guard<std::mutex> lock (handlerLock);
        current = std::move (handler);
    }

    // A checker configured as the editor configures it, but asking the local service.
    std::unique_ptr<tamsic::updates::Checker> makeChecker (const juce::String& version = "1.0.4")
    {
        auto checker = std::make_unique<tamsic::updates::Checker>();
        checker->configure ("Wspl", version, server.address());
        return checker;
    }

    ScopedSettingsHome home;
    ScopedEnvironment checksOn{tamsic::updates::Checker::noCheckVariable};
    std::mutex handlerLock;
    LocalHttpServer::Handler current = [] (const Request&) { return Answer{404, ""}; };
    LocalHttpServer server{[this] (const Request& r)
                           {
                               const std::lock_guard<std::mutex> lock (handlerLock);
                               return current (r);
                           }};
};
} // namespace testing_support
