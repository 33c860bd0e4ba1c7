#include "tests/support/XvfbDisplay.h"

#include <dlfcn.h>

namespace wispel::test
{
void ignoreXErrors()
{
    // JUCE loads libX11 at run time too; dlopen hands back that same instance.
    static void* const x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (x11 == nullptr)
        return;

    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    if (auto* setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
        setHandler ([] (void*, void*) { return 0; });
}
} // namespace wispel::test
