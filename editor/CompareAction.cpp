/*
 * Exchanges the live parameter tree with the stored one in three steps: running gestures end
 * first, the swap happens under the state lock, and the header callbacks run once the lock is
 * released. Copy skips the first and last steps, as it changes neither the live parameters nor the
 * shown preset.
 */
#include "editor/CompareAction.h"

#include <mutex>

namespace wispel::ui
{

namespace
{
    const juce::Identifier controllerType ("Controller");
} // namespace

CompareAction::CompareAction (ActionContext actionContext, std::function<void (int)> wordLighter,
                              std::function<void()> presetShower)
    : context (std::move (actionContext)), lightWord (std::move (wordLighter)), showPreset (std::move (presetShower))
{
}

void CompareAction::onWord (int word)
{
    if (word == wordTips)
        return;
    if (word == wordCopy)
    {
        copyLiveState();
        return;
    }

    // Made before the hook runs, because a closed editor takes this action and its context with
    // it; from then on only this local pointer may be asked.
    const juce::Component::SafePointer<juce::Component> owner (&context.owner);
    if (!context.endControlGestures() || owner == nullptr)
        return;

    auto& processor = context.processor;
    const auto wantA = word == wordA;
    bool aLive = true, switched = false;
    {
        const std::scoped_lock hold (processor.stateLock);
        if (processor.abLive != wantA)
        {
            switched = true;
            auto snapshot = processor.parameters.copyState();
            const auto liveShown = processor.shownPreset.get();
            if (processor.otherSlot.isValid())
            {
                if (const auto& shown = processor.otherShown)
                    processor.shownPreset.set (shown->factoryIndex, shown->userName);

                // Edited as a copy so the stored tree stays intact until it is replaced; the live
                // Controller child is copied too, since a ValueTree child can have only one
                // parent.
                auto incoming = processor.otherSlot.createCopy();
                if (const auto stored = incoming.getChildWithName (controllerType); stored.isValid())
                    incoming.removeChild (stored, nullptr);
                if (const auto live = snapshot.getChildWithName (controllerType); live.isValid())
                    incoming.appendChild (live.createCopy(), nullptr);
                processor.parameters.replaceState (incoming);
            }
            // With an empty slot, the first switch only stores the live state, so both sides start
            // out equal.
            processor.otherSlot = snapshot;
            processor.otherShown = liveShown;
            processor.abLive = wantA;
        }
        aLive = processor.abLive;
    }

    // Relights the word even when that side was already live.
    if (owner != nullptr && lightWord)
        lightWord (aLive ? wordA : wordB);
    if (owner != nullptr && switched && showPreset)
        showPreset();
}

void CompareAction::copyLiveState()
{
    auto& processor = context.processor;
    const std::scoped_lock hold (processor.stateLock);
    // copyState is already a copy that shares nothing with the live tree.
    processor.otherSlot = processor.parameters.copyState();
    processor.otherShown = processor.shownPreset.get();
}

} // namespace wispel::ui
