#pragma once

#include "art/Store.h"

namespace tamsic::family::art
{

// An editor's hold on the art store. The editor constructs it among its first members, so that it
// is released after every art user of the editor. Does not create the store.
class EditorScope
{
public:
    EditorScope() noexcept { Store::editorCount().fetch_add (1); }
    ~EditorScope() { Store::holdersChanged (-1, 0); }

private:
    JUCE_DECLARE_NON_COPYABLE (EditorScope)
};

} // namespace tamsic::family::art
