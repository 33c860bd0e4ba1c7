#include "editor/PluginEditor.h"

#include "tests/support/ProcessThreads.h"
#include "tests/support/SilentResolver.h"
#include "tests/updates/ScopedEnvironment.h"
#include "updates/Checker.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace testing_support;
using tamsic::updates::Checker;
using Clock = std::chrono::steady_clock;

// The host's window must not freeze when the user closes the plug-in on a machine whose name server
// never answers: the editor's close lets go of the update check instead of waiting for it.
TEST (EditorClose, ReturnsAtOnceWhileTheUpdateCheckWaitsForASilentNameServer)
{
    ScopedEnvironment checksOn (Checker::noCheckVariable);
    WispelAudioProcessor processor;
    auto editor = std::make_unique<WispelAudioProcessorEditor> (processor);
    {
        // The editor's notice asks only while it shows on screen; this asks for it, and of a host
        // whose lookup never leaves the process.
        juce::SharedResourcePointer<Checker> checker;
        checker->configure ("Wspl", "1.0.4", "https://" + juce::String (silentHost) + "/api/updates");
        checker->requestCheck();
        ASSERT_TRUE (checker->isChecking());
    }
    ASSERT_TRUE (waitForSilentLookups (1, 5000));
    juce::Thread::sleep (200);

    const auto start = Clock::now();
    editor.reset();
    const auto closed = std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    RecordProperty ("closeMs", juce::roundToInt (closed));
    EXPECT_LT (closed, 250.0);

    // The request goes on alone until the lookup ends; under the address sanitizer a touch of the
    // freed checker or editor on its way out fails this test.
    EXPECT_TRUE (waitForThreadGone (Checker::workerName, silenceMs + 5000));
    EXPECT_EQ (silentLookupsEnded(), 1);
}
