#pragma once

#include <juce_graphics/juce_graphics.h>

namespace testing_support
{
// Writes an image as a PNG into the build folder (the parent of the folder the test binary runs
// in), where a person can look at it. Returns the file written, or a missing file on failure.
inline juce::File savePng (const juce::Image& image, const juce::String& fileName)
{
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getParentDirectory()
                          .getParentDirectory()
                          .getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream (image, out))
        return {};
    return file;
}
} // namespace testing_support
