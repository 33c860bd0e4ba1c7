#include "editor/CompareAction.h"

#include <mutex>

namespace wispel::ui
{

namespace
{
    const juce::Identifier controllerType ("Controller");
} // namespace

CompareAction::CompareAction (ActionContext actionContext, std::function<void (int)> wordLighter)
    : context (std::move (actionContext)), lightWord (std::move (wordLighter))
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

    const juce::Component::SafePointer<juce::Component> owner (&context.owner);
    if (!context.endControlGestures() || owner == nullptr)
        return;

    auto& processor = context.processor;
    const auto wantA = word == wordA;
    bool aLive = true;
    {
        const std::scoped_lock hold (processor.stateLock);
        if (processor.abLive != wantA)
        {
            auto snapshot = processor.parameters.copyState();
            if (processor.otherSlot.isValid())
            {
                auto incoming = processor.otherSlot.createCopy();
                if (const auto stored = incoming.getChildWithName (controllerType); stored.isValid())
                    incoming.removeChild (stored, nullptr);
                if (const auto live = snapshot.getChildWithName (controllerType); live.isValid())
                    incoming.appendChild (live.createCopy(), nullptr);
                processor.parameters.replaceState (incoming);
            }
            processor.otherSlot = snapshot;
            processor.abLive = wantA;
        }
        aLive = processor.abLive;
    }

    if (owner != nullptr && lightWord)
        lightWord (aLive ? wordA : wordB);
}

void CompareAction::copyLiveState()
{
    auto& processor = context.processor;
    const std::scoped_lock hold (processor.stateLock);
    // copyState is already a copy that shares nothing with the live tree.
    processor.otherSlot = processor.parameters.copyState();
}

} // namespace wispel::ui
