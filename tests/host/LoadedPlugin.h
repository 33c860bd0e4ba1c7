#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace wispel::test
{
// One of the built plug-in bundles, as a host finds it.
struct Bundle
{
    const char* format;
    const char* path;
};

inline const Bundle bundles[] = { { "VST3", WISPEL_VST3_BUNDLE }, { "LV2", WISPEL_LV2_BUNDLE } };

inline bool isLv2 (const Bundle& bundle)
{
    return juce::String (bundle.format) == "LV2";
}

// Finds the bundle's plug-in through JUCE's own hosting and creates an instance; null with error
// set when that fails. formats must outlive the instance.
inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormatManager& formats, const Bundle& bundle,
                                                              double sampleRate, int blockSize, juce::String& error)
{
    if (formats.getNumFormats() == 0)
    {
        formats.addFormat (new juce::VST3PluginFormat());
        formats.addFormat (new juce::LV2PluginFormat());
    }

    juce::AudioPluginFormat* format = nullptr;
    for (auto* f : formats.getFormats())
        if (f->getName() == bundle.format)
            format = f;
    if (format == nullptr)
    {
        error = "no format " + juce::String (bundle.format);
        return nullptr;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    const auto id = isLv2 (bundle) ? juce::String ("https://tamsic.audio/plugins/wispel-de-esser") : juce::String (bundle.path);
    if (isLv2 (bundle))
    {
        // Make the bundle in the build tree known to the LV2 world before asking for its URI.
        const auto folder = juce::File (bundle.path).getParentDirectory().getFullPathName();
        format->searchPathsForPlugins (juce::FileSearchPath (folder), false, true);
    }
    format->findAllTypesForFile (found, id);
    if (found.isEmpty())
    {
        error = "no plug-in found in " + juce::String (bundle.path);
        return nullptr;
    }
    return formats.createPluginInstance (*found[0], sampleRate, blockSize, error);
}
} // namespace wispel::test
