#pragma once

#include "editor/PluginEditor.h"

namespace wispel::bench
{
// Counts the editor's display updates as they run: each one sets its last run time, and a
// vertical-blank attachment of its own looks after each blank.
class FrameCounter
{
public:
    explicit FrameCounter (WispelAudioProcessorEditor& e) : editor (e) {}

    int frames = 0;

private:
    WispelAudioProcessorEditor& editor;
    double seen = editor.display.lastFrameRun;
    juce::VBlankAttachment attachment{&editor, [this]
                                      {
                                          if (editor.display.lastFrameRun != seen)
                                              ++frames;
                                          seen = editor.display.lastFrameRun;
                                      }};
};
} // namespace wispel::bench
