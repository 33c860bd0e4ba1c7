#include "tests/support/ScopedSettingsHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every test binary runs with JUCE initialised and a message manager on the main thread, as in a
// host. Tests that must run without one delete it themselves. Settings go to a temporary home, never
// to the real user's files.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    testing_support::ScopedSettingsHome settingsHome;
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
