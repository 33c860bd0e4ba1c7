#pragma once

#include "analyzer/ListenGesture.h"
#include "family/KeyBay.h"
#include "toolkit/PacedAttachment.h"

#include <memory>

namespace wispel::ui
{

// Drives the listen parameter from the listen keys: a quick click latches a mode (or turns it off
// when it was on), a hold of more than 300 ms sounds it only while held, and a release outside the
// key or with the secondary button puts back what was there before the press. Focus moving away,
// the keys being hidden, disabled or deleted during a hold put it back too. Every change is one host
// gesture, and the lit key always follows the parameter. Message thread.
class ListenBinding : public juce::MouseListener, private juce::FocusChangeListener, private juce::ComponentListener
{
public:
    ListenBinding (juce::RangedAudioParameter& listen, tamsic::family::KeyBay& bay);
    ~ListenBinding() override;

    // Ends a hold in progress, putting back the mode from before it.
    void endInteraction();
    // Latches mode 1, 2 or 3 as a quick click would.
    void latch (int mode);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    static constexpr juce::int64 momentaryAfterMs = 301;

private:
    void globalFocusChanged (juce::Component*) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;
    void componentEnablementChanged (juce::Component&) override;

    // Calls f on the gesture; false when the binding was destroyed during the call, after which
    // the caller touches no member.
    template <typename F>
    bool run (F&& f)
    {
        const auto held = gesture;
        const auto stillAlive = alive;
        f (*held);
        return *stillAlive;
    }

    int keyIndexOf (const juce::Component*) const;
    bool isBayOrKey (const juce::Component&) const;
    void picked (int index);
    // Ends the hold with a restore; relights the keys unless they are going away.
    void interrupt (bool relight);
    void refreshKeys();
    void refreshKeys (int mode);

    juce::RangedAudioParameter* parameter;
    juce::Component::SafePointer<tamsic::family::KeyBay> bay;
    std::shared_ptr<ListenGesture> gesture;
    std::shared_ptr<bool> alive;
    int activeKey = -1;
    int pressedKey = -1;
    juce::int64 pressTime = 0;
    brenn5::ui::PacedAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListenBinding)
};

} // namespace wispel::ui
