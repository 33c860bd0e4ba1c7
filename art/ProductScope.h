#pragma once

#include "art/Store.h"

namespace tamsic::family::art
{

// A processor's hold on the art store: the store's caches live while any instance lives. Does not
// create the store.
class ProductScope
{
public:
    ProductScope() noexcept { Store::instanceCount().fetch_add (1); }
    ~ProductScope() { Store::holdersChanged (0, -1); }

private:
    JUCE_DECLARE_NON_COPYABLE (ProductScope)
};

} // namespace tamsic::family::art
