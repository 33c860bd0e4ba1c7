#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace testing_support
{
// Points HOME, XDG_CONFIG_HOME and XDG_CONFIG_DIRS at fresh folders inside a temporary folder for
// its lifetime, so settings written by a test never reach the real user's files. Create it before
// the first settings handle of a test and drop every handle before it goes.
class ScopedSettingsHome
{
public:
    ScopedSettingsHome();
    ~ScopedSettingsHome();

    const juce::File& root() const noexcept { return folder; }
    juce::File home() const { return folder.getChildFile ("home"); }
    juce::File configHome() const { return folder.getChildFile ("config"); }
    juce::File allUsersConfig() const { return folder.getChildFile ("system"); }

private:
    struct Saved
    {
        const char* name;
        std::optional<juce::String> value;
    };

    juce::File folder;
    Saved saved[3]{ { "HOME", {} }, { "XDG_CONFIG_HOME", {} }, { "XDG_CONFIG_DIRS", {} } };

    JUCE_DECLARE_NON_COPYABLE (ScopedSettingsHome)
};
} // namespace testing_support
