#include "FuzzSupport.h"

#include "toolkit/SharedSettingsFile.h"

#include <cstdlib>

// Whatever another program left in the shared settings file must be read or refused, never crash or
// hang, and a later write must still work or fail cleanly.
namespace
{
juce::File root;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("wispel-settings-fuzz-" + juce::String (getpid()));
    root.createDirectory();
    setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", root.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_DIRS", root.getChildFile ("system").getFullPathName().toRawUTF8(), 1);
    fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto* settings = new brenn5::ui::detail::SharedSettingsFile();
    const auto file = brenn5::ui::detail::SharedSettingsFile::getSettingsFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);

    settings->refresh();
    if (auto* user = settings->getUserSettings())
        (void) user->getAllProperties().size();

    juce::NamedValueSet values;
    values.set ("showTooltips", (int) (size & 1));
    (void) settings->update (values);
    return 0;
}
