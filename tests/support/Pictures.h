#pragma once

#include <juce_graphics/juce_graphics.h>

namespace testing_support
{
// Writes image as a PNG into the build folder the test binary runs from (the parent of its
// tests/ folder), where people and CI look at the pictures. Returns the file, or none on failure.
juce::File writePicture (const juce::Image& image, const juce::String& fileName);
} // namespace testing_support
