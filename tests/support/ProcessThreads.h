#pragma once

#include <juce_core/juce_core.h>

namespace testing_support
{
// The names of this process's threads.
inline juce::StringArray threadNames()
{
    juce::StringArray names;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        names.add (task.getChildFile ("comm").loadFileAsString().trim());
    return names;
}

// Waits until no thread of this process bears `name`; false after `timeoutMs`.
inline bool waitForThreadGone (const juce::String& name, int timeoutMs)
{
    for (int i = 0; i < timeoutMs / 5 && threadNames().contains (name); ++i)
        juce::Thread::sleep (5);
    return !threadNames().contains (name);
}
} // namespace testing_support
