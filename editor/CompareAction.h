#pragma once

#include "editor/ActionContext.h"

#include <functional>

namespace wispel::ui
{

// The header's compare words: A and B swap the live parameter state with the processor's inactive
// slot, Copy copies the live state over the inactive slot. Each slot keeps the shown-preset record
// of its values, so the header names the live slot's preset. Controller mappings are not compared:
// they always stay with the live state, and mappings stored in a slot never come back. Swaps and
// copies hold the processor's state lock. Message thread only.
class CompareAction
{
public:
    static constexpr int wordA = 0, wordB = 1, wordCopy = 2, wordTips = 3;

    // lightWord lights a compare word in the header: 0 while A is live, 1 while B is; showPreset
    // shows the processor's shown-preset record after a switch changed it.
    CompareAction (ActionContext, std::function<void (int)> lightWord, std::function<void()> showPreset);

    void onWord (int word);

private:
    void copyLiveState();

    ActionContext context;
    std::function<void (int)> lightWord;
    std::function<void()> showPreset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompareAction)
};

} // namespace wispel::ui
