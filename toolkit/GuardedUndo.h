#pragma once

#include "toolkit/RecursivePiMutex.h"

#include <juce_data_structures/juce_data_structures.h>

#include <mutex>

namespace tamsic
{
// An undo manager together with the mutex every user of it locks, and the can-undo / can-redo
// flags refreshed under that mutex after each change of transaction.
struct GuardedUndo
{
    static constexpr int canUndo = 1;
    static constexpr int canRedo = 2;

    GuardedUndo (juce::UndoManager& undoManager, brenn5::RecursivePiMutex& guard) : manager (undoManager), mutex (guard)
    {
    }

    // Opens a new transaction under the mutex and refreshes the flags.
    void beginTransaction (const juce::String& name)
    {
        const std::scoped_lock lock (mutex);
        manager.beginNewTransaction (name);
        refreshFlags();
    }

    // Call with the mutex held.
    void refreshFlags() { flags = (manager.canUndo() ? canUndo : 0) | (manager.canRedo() ? canRedo : 0); }

    juce::UndoManager& manager;
    brenn5::RecursivePiMutex& mutex;
    int flags = 0;
};

// Implemented by a processor that offers guarded undo to its controls.
class GuardedUndoOwner
{
public:
    virtual ~GuardedUndoOwner() = default;
    virtual GuardedUndo* getGuardedUndo() = 0;
};
} // namespace tamsic
