/*
 * Walks the parent chain for visibility, then asks whether a native window peer exists.
 */
#include "toolkit/ShownInWindow.h"

namespace brenn5::ui
{
bool shownInWindow (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return component.getPeer() != nullptr;
}
} // namespace brenn5::ui
