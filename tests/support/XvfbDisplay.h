#pragma once

namespace wispel::test
{
// Xvfb runs without a window manager, so atoms such as WM_STATE do not exist and JUCE's peers
// trigger X errors that Xlib's default handler turns into an exit. JUCE only installs its own
// forgiving handler in standalone apps; tests that open windows call this first to do the same.
void ignoreXErrors();
} // namespace wispel::test
