#include "tests/support/ScopedSettingsHome.h"

#include <cstdlib>
#include <unistd.h>

namespace testing_support
{
ScopedSettingsHome::ScopedSettingsHome()
    // The process id keeps test processes that run side by side out of each other's folders.
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getNonexistentChildFile ("settings-home-" + juce::String ((int) ::getpid()), {}, false))
{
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
