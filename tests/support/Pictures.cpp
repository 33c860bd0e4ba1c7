/*
 * Saves an image as a PNG, replacing an earlier picture of that name.
 */
#include "tests/support/Pictures.h"

namespace testing_support
{
juce::File writePicture (const juce::Image& image, const juce::String& fileName)
{
    const auto buildRoot =
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
    const auto file = buildRoot.getChildFile (fileName);
    // The stream appends to an existing file, so old bytes would stay in front.
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (!out.openedOk() || !png.writeImageToStream (image, out))
        return {};
    return file;
}
} // namespace testing_support
