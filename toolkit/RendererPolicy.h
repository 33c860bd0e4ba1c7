#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brenn5
{
// What applyRendererPolicy found and did for one window.
struct RendererReport
{
    juce::String available;
    juce::String current;
    int currentIndex = -1;
    bool nativeRequested = false;
    bool nativeApplied = false;
};

// The decision alone, for any platform's list of engine names: which engine to select (-1: leave
// the peer's engine as it is) given the texts of "BRENN5_ENABLE_NATIVE_RENDERER" and
// "BRENN5_FORCE_SOFTWARE_RENDERER" (null when unset; read as atoi does).
struct RendererChoice
{
    int engine = -1;
    bool nativeRequested = false;
    bool nativeApplied = false;
};

RendererChoice chooseRenderer (const juce::StringArray& engines, const char* enableNative, const char* forceSoftware);

// Selects the rendering engine of c's window: JUCE's software renderer unless the environment asks
// for the native one. Reads the environment on every call; a component without a window gets the
// untouched report. Message thread only.
RendererReport applyRendererPolicy (juce::Component& c);
} // namespace brenn5
