#include "art/Store.h"

namespace tamsic::family::art
{

void Store::postDrain()
{
    if (drainPosted.exchange (true))
        return;

    const auto posted = juce::MessageManager::callAsync (
        []
        {
            if (auto* s = getIfExists())
            {
                s->drainPosted = false;
                s->drainMain();
            }
        });

    if (!posted)
        drainPosted = false;
}

// Needs stay recorded until the background job machinery runs its drain passes.
void Store::drainMain() {}

} // namespace tamsic::family::art
