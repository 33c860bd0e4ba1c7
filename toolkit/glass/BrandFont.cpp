/*
 * Selects the weight by style name, leaving the typeface lookup to JUCE.
 */
#include "toolkit/glass/BrandFont.h"

namespace brenn5
{
juce::Font brandFont (float height, bool bold)
{
    return {juce::Font::getDefaultSansSerifFontName(), bold ? "Bold" : "Regular", height};
}
} // namespace brenn5
