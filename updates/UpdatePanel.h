#pragma once

#include "toolkit/glass/GlassLookAndFeel.h"
#include "updates/BrowserLauncher.h"
#include "updates/Checker.h"
#include "updates/UpdatePanelLook.h"

#include <memory>

namespace tamsic::updates
{
// The card of the update notice: a heading, the offer with Download and Later while one stands,
// and Close. Painted as a plain glass card, or by a look the editor installs. Message thread.
class UpdatePanel : public juce::Component
{
public:
    explicit UpdatePanel (juce::Colour accent);
    ~UpdatePanel() override;

    std::function<void()> onClose;
    std::function<void()> onLater;

    void setLook (std::shared_ptr<UpdatePanelLook> newLook);

    // The answer shown and whether it is offered; Download and Later show only while it is.
    void showFacts (const Info& facts, bool offered);
    const Info& shownFacts() const noexcept { return shown; }
    bool isOffering() const noexcept { return show; }
    UpdateFacts facts() const;

    int preferredHeight() const;
    // With a look: takes the bounds the look wants now; true when that changed the size.
    bool fitToLook();
    void showPose();

    // Opens the shown release page, or the maker's downloads page when there is no safe one. The
    // panel stays open.
    void download();
    // The address Download opens for a release page: the page only when it is a safe https address.
    static juce::String downloadAddress (const juce::String& page);

    BrowserLauncher& browser() noexcept { return launcher; }
    juce::TextButton& closeButton() noexcept { return close; }
    juce::TextButton& downloadButton() noexcept { return get; }
    juce::TextButton& laterButton() noexcept { return later; }

    // Where the plain card, drawn without a look, puts its texts and buttons, in panel pixels.
    struct PlainLayout
    {
        juce::Rectangle<int> kicker, title, subtitle; // the heading
        juce::Rectangle<int> offerKicker, sentence;   // the offer, while one stands
        juce::Rectangle<int> download, later, close;
    };
    static PlainLayout plainLayout (int width, int height, bool offered);

    // The plain card's texts.
    static juce::String sentence (const UpdateFacts& facts);
    static constexpr const char* kicker = "TAMSIC AUDIO";
    static constexpr const char* title = "Updates";
    static juce::String subtitle (const UpdateFacts& facts);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    UpdatePanelParts parts() noexcept { return {close, get, later}; }

    juce::Colour accent;
    brenn5::glass::GlassLookAndFeel glass;
    // Declared before the parts, so that whatever the look gave them outlives them.
    std::shared_ptr<UpdatePanelLook> look;
    juce::TextButton close{"Close"};
    juce::TextButton get;
    juce::TextButton later{"Later"};
    Info shown;
    bool show = false;
    bool fitting = false;
    BrowserLauncher launcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdatePanel)
};
} // namespace tamsic::updates
