#pragma once

#include "toolkit/PreferencesLock.h"
#include "toolkit/RecursivePiMutex.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace brenn5::ui::detail
{
// The per-user settings file shared by every plug-in instance of the maker in every process. One
// object per process, reached through juce::SharedResourcePointer. The file object never saves on
// its own: each write re-reads the file under the cross-process lock, changes only its own keys and
// saves at once, so processes writing different keys never lose each other's changes.
//
// Threads: "editor." and "controller." keys are written only from the message thread; other keys
// from any thread. refresh() works on the message thread only.
class SharedSettingsFile
{
public:
    class TooltipsListener
    {
    public:
        virtual ~TooltipsListener() = default;
        virtual void tooltipsPreferenceChanged (bool enabled) = 0;
    };

    SharedSettingsFile();
    ~SharedSettingsFile();

    // The per-user file: "Tamsic Audio/TamsicUI.settings" under the user's configuration folder.
    static juce::File getSettingsFile();

    // The user file (opened on first use), or nullptr. Values are read with its PropertySet getters,
    // which fall back to the all-users file of the same name for a missing key.
    juce::PropertiesFile* getUserSettings();

    // Replaces the in-memory values with the file's. Leaves them as they are when the lock cannot be
    // had or the file cannot be read.
    void refresh();

    // Writes a batch of keys and saves; true when the batch is on disk or nothing needed writing.
    // Refuses the whole batch when one of its keys may not be written from this thread.
    bool update (const juce::NamedValueSet& values);

    void addTooltipsListener (TooltipsListener* listener);
    void removeTooltipsListener (TooltipsListener* listener);
    void callTooltipsListeners (bool enabled);

private:
    // Replaces memory with the file's content; the caller holds the file lock and the set's lock.
    static bool reloadReplacing (juce::PropertiesFile& file);
    static bool mayWriteFromThisThread (const juce::NamedValueSet& values);
    void openFiles();

    RecursivePiMutex mutex;
    juce::PropertiesFile::Options options;
    std::unique_ptr<juce::PropertiesFile> allUsersFile;
    std::unique_ptr<juce::PropertiesFile> userFile;
    std::unique_ptr<PreferencesLock> preferencesLock;
    juce::ListenerList<TooltipsListener> tooltipsListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedSettingsFile)
};
} // namespace brenn5::ui::detail
