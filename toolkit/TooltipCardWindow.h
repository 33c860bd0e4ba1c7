#pragma once

#include "toolkit/TooltipCardLookAndFeel.h"
#include "toolkit/TooltipPolicy.h"

namespace brenn5::ui
{
// A tooltip window that shows cards: it decides when a card shows (TooltipPolicy) and what it
// says (title, lead, the second paragraph only on first sight, and a footer that says how to turn
// cards off on the first few). JUCE polls getTipFor and shows a card on the poll that first
// delivers it; all waiting is the policy's. Message thread.
class TooltipCardWindow : public juce::TooltipWindow
{
public:
    enum class Variant
    {
        plain = 0,
        // First sight while hints remain: the hint is the footer.
        hint = 1,
        // Seen before: the second paragraph is dropped.
        seen = 2
    };

    // Watches presses, drags and wheel steps anywhere on the desktop.
    class Watch : public juce::MouseListener
    {
    public:
        explicit Watch (TooltipCardWindow& w) : window (w) {}
        void mouseDown (const juce::MouseEvent& e) override { window.touched (e); }
        void mouseDrag (const juce::MouseEvent& e) override { window.touched (e); }
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&) override { window.touched (e); }

    private:
        TooltipCardWindow& window;
    };

    TooltipCardWindow (juce::Component* face, int delayMs);
    ~TooltipCardWindow() override;

    juce::String getTipFor (juce::Component& c) override;

    // What getTipFor answers for `c` at this moment: `offered` says whether JUCE lets `c` show
    // a tip now (or a button is down); an empty text means no card.
    juce::String decideTip (juce::Component& c, bool offered, juce::uint32 now, juce::Point<float> mouse, bool pressed);

    void setTipsEnabled (bool enabled);
    bool areTipsEnabled() const noexcept { return tipsEnabled; }

    // A press, drag or wheel step happened somewhere.
    void touched (const juce::MouseEvent& e);
    void touched (juce::Component& c, juce::uint32 now);

    // The pre-shaped card text of `tip` on `c`.
    juce::String shapedTipFor (juce::Component& c, const juce::String& tip, Variant variant) const;

    // The controls and tip regions of the face a card should not cover, but the anchor.
    std::vector<detail::Avoid> avoidOnFace (juce::Rectangle<int> anchor) const;

    void setStyle (const TooltipStyle& style);

    // The tooltips switch: its own tip shows while cards are off, and never with the hint.
    void setSwitchComponent (juce::Component* c) { switchComponent = c; }
    void setHintsRemaining (int count) noexcept { hintsRemaining = juce::jmax (0, count); }
    int getHintsRemaining() const noexcept { return hintsRemaining; }

    TooltipPolicy& getPolicy() noexcept { return policy; }
    TooltipCardLookAndFeel& getCardLook() noexcept { return look; }

    // More parts of the face that cards should not cover.
    std::function<std::vector<detail::Avoid>()> extraAvoids;
    // Called each time a card with the hint is shaped.
    std::function<void()> onHint;

private:
    std::optional<TooltipCardLookAndFeel::Anchor> anchorFor (const juce::String& tip, juce::Point<int> position) const;
    std::optional<juce::Colour> faceTint() const;

    TooltipCardLookAndFeel look;
    Watch watch{*this};
    TooltipPolicy policy;
    juce::Component::SafePointer<juce::Component> lastTipComponent;
    juce::Component::SafePointer<juce::Component> switchComponent;
    juce::String shapedTip, shapedKey, shapedSource;
    Variant shapedVariant = Variant::plain;
    bool cardSeenVisible = false;
    bool tipsEnabled = true;
    int hintsRemaining = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipCardWindow)
};
} // namespace brenn5::ui
