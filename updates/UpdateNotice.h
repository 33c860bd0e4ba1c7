#pragma once

#include "updates/Checker.h"
#include "updates/ServiceAddress.h"
#include "updates/UpdateChip.h"
#include "updates/UpdatePanel.h"

#include <optional>

namespace tamsic::updates
{
// The editor's window on the process's update checker: a transparent overlay over the whole
// editor that drives the checker's schedule while it shows (3 times a second; a hidden editor
// never asks), and presents the answer as a chip and, on request, an update panel over a scrim.
// Closed, it lets every click through to the editor. Message thread.
class UpdateNotice : public juce::Component, private juce::Timer, private juce::ChangeListener
{
public:
    static constexpr const char* runningVersion = "1.0.4";
    static constexpr int tickHz = 3;

    // `endpoint` is the update service; tests name a server of their own.
    UpdateNotice (const juce::String& productCode, juce::Colour accent, const juce::String& endpoint = serviceAddress);
    ~UpdateNotice() override;

    void syncChip();
    void openPanel();
    void closePanel();
    // Later: puts off the offered version until a newer one appears.
    void putOff();

    void setLook (std::shared_ptr<UpdatePanelLook> newLook);
    // Used instead of the default chip bounds while both sides are above 0; call resized() after.
    void setChipBounds (juce::Rectangle<int> bounds);

    // What the header's update mark draws from.
    UpdateFacts markFacts() const;

    bool isOpen() const noexcept { return open; }
    UpdateChip& getChip() noexcept { return *chip; }
    UpdatePanel& getPanel() noexcept { return *panel; }

    // The panel's bounds in an overlay of that size when no look is installed.
    static juce::Rectangle<int> plainPanelBounds (int width, int height, int preferredHeight);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    Checker& theChecker() const { return checker->get(); }

    juce::Colour accent;
    juce::String product;
    // Dropped first of all in the destructor: the last share destroys the checker, which stops its
    // request without waiting for the network.
    std::optional<juce::SharedResourcePointer<Checker>> checker;
    std::unique_ptr<UpdateChip> chip;
    juce::Rectangle<int> chipOverride;
    std::unique_ptr<UpdatePanel> panel;
    bool open = false;
    juce::String lastOfferKey;
    bool resyncForced = true;
    std::shared_ptr<UpdatePanelLook> look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateNotice)
};
} // namespace tamsic::updates
