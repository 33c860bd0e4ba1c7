#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace wispel::test
{
// Xvfb runs without a window manager, so atoms such as WM_STATE do not exist and JUCE's peers
// trigger X errors that Xlib's default handler turns into an exit. JUCE only installs its own
// forgiving handler in standalone apps; tests that open windows call this first to do the same.
void ignoreXErrors();

// Gives a shown window the keyboard focus, as a user's click on it would (there is no window
// manager to), running the message loop until the app has it: a popup menu stays open only then.
// False when that did not happen within the time.
bool takeFocus (juce::Component& window, int timeoutMs = 5000);

// Moves the pointer to a screen position through a display connection of its own, so that the
// motion reaches JUCE's connection as a user's move would (a warp through JUCE's own connection
// can leave the motion events unread in its queue). False when no display can be opened.
bool movePointerTo (int x, int y);
} // namespace wispel::test
