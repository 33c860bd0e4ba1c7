#pragma once

#include "tests/support/TemporaryFolder.h"

#include <clocale>
#include <cstdlib>

namespace testing_support
{
// Switches LC_NUMERIC to German, where the decimal point is a comma, for its lifetime, building
// the locale first when the machine has none installed. `active` is false when none could be had.
class ScopedCommaLocale
{
public:
    ScopedCommaLocale()
    {
        active = std::setlocale (LC_NUMERIC, name) != nullptr;
        if (!active && juce::File ("/usr/bin/localedef").existsAsFile())
        {
            juce::ChildProcess localedef;
            if (localedef.start (juce::StringArray{"/usr/bin/localedef", "-i", "de_DE", "-f", "UTF-8",
                                                   locales.folder.getChildFile (name).getFullPathName()}))
                localedef.waitForProcessToFinish (60000);
            setenv ("LOCPATH", locales.folder.getFullPathName().toRawUTF8(), 1);
            active = std::setlocale (LC_NUMERIC, name) != nullptr;
        }
    }

    ~ScopedCommaLocale()
    {
        std::setlocale (LC_NUMERIC, "C");
        unsetenv ("LOCPATH");
    }

    static constexpr const char* name = "de_DE.UTF-8";
    bool active = false;

private:
    TemporaryFolder locales;

    JUCE_DECLARE_NON_COPYABLE (ScopedCommaLocale)
};
} // namespace testing_support
