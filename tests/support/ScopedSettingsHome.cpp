#include "tests/support/ScopedSettingsHome.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace testing_support
{
namespace
{
    constexpr const char* prefix = "settings-home-";

    // A test killed at its time limit never reaches the destructor: the folders of processes that
    // are gone are removed by the next one. A live process exists before its folder does.
    void removeFoldersOfGoneProcesses (const juce::File& temporary)
    {
        for (const auto& f : temporary.findChildFiles (juce::File::findDirectories, false, juce::String (prefix) + "*"))
        {
            const auto pid =
                f.getFileName().fromFirstOccurrenceOf (prefix, false, false).upToFirstOccurrenceOf ("-", false, false);
            if (pid.containsOnly ("0123456789") && pid.isNotEmpty() && ::kill ((pid_t)pid.getIntValue(), 0) != 0 &&
                errno == ESRCH)
                f.deleteRecursively();
        }
    }
} // namespace

ScopedSettingsHome::ScopedSettingsHome()
    // The process id keeps test processes that run side by side out of each other's folders.
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getNonexistentChildFile (prefix + juce::String ((int)::getpid()) + "-", {}, false))
{
    removeFoldersOfGoneProcesses (folder.getParentDirectory());
    folder.createDirectory();
    for (auto& s : saved)
        if (const auto* v = std::getenv (s.name))
            s.value = juce::String::fromUTF8 (v);

    home().createDirectory();
    ::setenv ("HOME", home().getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", configHome().getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_DIRS", allUsersConfig().getFullPathName().toRawUTF8(), 1);
}

ScopedSettingsHome::~ScopedSettingsHome()
{
    for (const auto& s : saved)
    {
        if (s.value.has_value())
            ::setenv (s.name, s.value->toRawUTF8(), 1);
        else
            ::unsetenv (s.name);
    }
    folder.deleteRecursively();
}
} // namespace testing_support
