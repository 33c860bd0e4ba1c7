#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace wispel
{
// The preset the header shows. The preset code, the editor and state restore write it; every read
// and write of the index and the name copies both under the spin lock. Never touched by audio.
struct ShownPreset
{
    struct Snapshot
    {
        int factoryIndex = -1;
        juce::String userName;
    };

    Snapshot get() const
    {
        const juce::SpinLock::ScopedLockType hold (lock);
        return { factoryIndex, userName };
    }

    void set (int newFactoryIndex, const juce::String& newUserName)
    {
        const juce::SpinLock::ScopedLockType hold (lock);
        factoryIndex = newFactoryIndex;
        userName = newUserName;
    }

    mutable juce::SpinLock lock;
    int factoryIndex = -1;      // index into the factory table, -1 when none
    juce::String userName;      // shown user preset, empty when none
    std::atomic<int> generation { 0 }; // advanced by every state restore; the editor watches it
};
} // namespace wispel
