/*
 * Fills a tooltip style with fixed colours and a margin, and gives it a font callback.
 */
#include "family/TooltipStyle.h"

#include "art/Store.h"

namespace tamsic::family
{
brenn5::ui::TooltipStyle tooltipStyle()
{
    brenn5::ui::TooltipStyle style;
    style.cardColour = juce::Colour (0xff0e1216);
    style.borderColour = juce::Colour (0xff2b333d);
    style.shadowColour = juce::Colour (0x8c000000);
    style.titleColour = juce::Colour (0xffeef1f5);
    style.bodyColour = juce::Colour (0xffc3c9d2);
    style.smallColour = juce::Colour (0xff9da5b0);
    style.margin = 16.0f;
    style.tintFromFace = false;
    // The art store is asked each time the callback runs, not when the style is built.
    style.font = [] (float height, bool bold) { return art::Store::get().font (height, bold, 0.0f); };
    return style;
}
} // namespace tamsic::family
