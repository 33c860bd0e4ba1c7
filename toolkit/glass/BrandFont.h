#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brenn5
{
// The toolkit's one interface font: the platform's default sans-serif at the given font height
// (not point height), no kerning. Callers that want kerning add it themselves.
juce::Font brandFont (float height, bool bold);
} // namespace brenn5
