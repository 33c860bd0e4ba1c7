#pragma once

#include <juce_graphics/juce_graphics.h>

// The glass look's named colours. Constant for the life of the process and ready before any
// component exists, so painters anywhere may read them.
namespace brenn5::glass
{
inline const juce::Colour field{0xff050608};
inline const juce::Colour glassBg{0xff0b0d11};
inline const juce::Colour bar{0xff14161c};
inline const juce::Colour chip{0xff1b1f26};
inline const juce::Colour chipHi{0xff242933};
inline const juce::Colour line{0xff272c35};
inline const juce::Colour lineSoft{0xff1a1e25};
inline const juce::Colour textHi{0xfff2f5f8};
inline const juce::Colour textMid{0xffc4cad3};
inline const juce::Colour textDim{0xff79818c};
inline const juce::Colour textFaint{0xff4e555f};
inline const juce::Colour textOnLight{0xff0b0d11};
inline const juce::Colour meterHi{0xff86d4f2};
inline const juce::Colour meterTrack{0xff10141a};
} // namespace brenn5::glass
