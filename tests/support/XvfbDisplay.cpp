/*
 * Controls the X display for tests by calling Xlib through function pointers looked up at run
 * time, so this code needs no link to libX11. When the library or a symbol is missing the lookup
 * yields null: the error handler is then left as it was, and moving the pointer reports false.
 */
#include "tests/support/XvfbDisplay.h"

#include "tests/support/PumpUntil.h"

#include <dlfcn.h>

namespace wispel::test
{
namespace
{
    // JUCE loads libX11 at run time too; dlopen hands back that same instance.
    void* x11()
    {
        static void* const library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
        return library;
    }

    template <typename Function>
    Function x11Function (const char* name)
    {
        return x11() != nullptr ? reinterpret_cast<Function> (dlsym (x11(), name)) : nullptr;
    }
} // namespace

void ignoreXErrors()
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    // Xlib keeps one handler per process, so this covers JUCE's connection as well.
    if (auto* setHandler = x11Function<SetErrorHandler> ("XSetErrorHandler"))
        setHandler ([] (void*, void*) { return 0; });
}

bool takeFocus (juce::Component& window, int timeoutMs)
{
    return testing_support::pumpUntil (
        [&window]
        {
            window.grabKeyboardFocus();
            return juce::Process::isForegroundProcess();
        },
        timeoutMs);
}

bool movePointerTo (int x, int y)
{
    using Display = void;
    using Window = unsigned long;
    auto* openDisplay = x11Function<Display* (*)(const char*)> ("XOpenDisplay");
    auto* rootWindow = x11Function<Window (*) (Display*)> ("XDefaultRootWindow");
    auto* warpPointer =
        x11Function<int (*) (Display*, Window, Window, int, int, unsigned, unsigned, int, int)> ("XWarpPointer");
    auto* sync = x11Function<int (*) (Display*, int)> ("XSync");
    auto* closeDisplay = x11Function<int (*) (Display*)> ("XCloseDisplay");
    if (openDisplay == nullptr || rootWindow == nullptr || warpPointer == nullptr || sync == nullptr ||
        closeDisplay == nullptr)
        return false;

    auto* display = openDisplay (nullptr);
    if (display == nullptr)
        return false;
    // No source window is given, so the move is unconditional, and with the root window as
    // destination x and y count from the screen's corner.
    warpPointer (display, 0, rootWindow (display), 0, 0, 0, 0, x, y);
    // Flushes the warp and waits for the server to process it, so the pointer has moved by the
    // time this returns.
    sync (display, 0);
    closeDisplay (display);
    return true;
}
} // namespace wispel::test
