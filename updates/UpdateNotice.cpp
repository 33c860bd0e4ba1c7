/*
 * Shows a shared checker's answer in an overlay on the editor. Both the timer and the checker's
 * change messages lead to syncChip, which hands the facts to the panel and words the chip; Later
 * takes the same way after storing the version. Opening and closing the panel also switches
 * whether the overlay itself takes clicks. The panel is placed in resized(), by the look or by
 * plainPanelBounds, so opening it or changing the look calls that too.
 */
#include "updates/UpdateNotice.h"

#include "toolkit/Settings.h"

namespace tamsic::updates
{
namespace
{
    const juce::Colour plainScrim{0x8c000000};
} // namespace

UpdateNotice::UpdateNotice (const juce::String& productCode, juce::Colour accentColour, const juce::String& endpoint)
    : accent (accentColour), product (productCode)
{
    checker.emplace();
    setInterceptsMouseClicks (false, true);

    chip = std::make_unique<UpdateChip>();
    addAndMakeVisible (*chip);
    chip->onClick = [this] { openPanel(); };

    panel = std::make_unique<UpdatePanel> (accent);
    panel->onClose = [this] { closePanel(); };
    panel->onLater = [this] { putOff(); };
    addChildComponent (*panel);

    theChecker().configure (product, runningVersion, endpoint);
    theChecker().addChangeListener (this);
    startTimerHz (tickHz);
    syncChip();
}

UpdateNotice::~UpdateNotice()
{
    // Done while the checker is still held: theChecker() reads the optional, which is empty after
    // the reset below.
    theChecker().removeChangeListener (this);
    look.reset();
    checker.reset();
    panel.reset();
    chip.reset();
    stopTimer();
}

void UpdateNotice::syncChip()
{
    auto& c = theChecker();
    const auto available = c.updateAvailable();
    const auto dismissed = available && c.dismissed();
    const auto facts = c.info();

    // "1.0.5" while offered, "1.0.5!" once put off, empty without an update. An unchanged key ends
    // the tick here, without a repaint. The key does not cover the release page, so a change
    // message forces a full pass even when the version is the same.
    const auto offerKey = (available ? facts.latest : juce::String()) + (dismissed ? "!" : "");
    if (!resyncForced && offerKey == lastOfferKey)
        return;
    lastOfferKey = offerKey;
    resyncForced = false;

    const auto offered = available && !dismissed;
    panel->showFacts (facts, offered);

    chip->setText (offered && facts.latest.isNotEmpty() ? "UPDATE " + facts.latest : juce::String ("NO UPDATE"));
    chip->setColour (accent);
    chip->repaint();
}

void UpdateNotice::openPanel()
{
    panel->setVisible (true);
    open = true;
    setInterceptsMouseClicks (true, true);
    // The plain card's height depends on the offer, 478 or 400, and syncChip does not place the
    // panel.
    resized();
    repaint();
}

void UpdateNotice::closePanel()
{
    panel->setVisible (false);
    open = false;
    setInterceptsMouseClicks (false, true);
    repaint();
}

void UpdateNotice::putOff()
{
    if (const auto latest = theChecker().info().latest; latest.isNotEmpty())
        brenn5::ui::Settings().setValue (theChecker().key ("dismissed"), latest); // a failed write keeps the offer
    resyncForced = true;
    syncChip();
}

void UpdateNotice::setLook (std::shared_ptr<UpdatePanelLook> newLook)
{
    look = std::move (newLook);
    panel->setLook (look);
    resized();
    repaint();
}

void UpdateNotice::setChipBounds (juce::Rectangle<int> bounds)
{
    chipOverride = bounds;
}

// Leaves current and accent at their defaults, and latest empty unless an update is available.
UpdateFacts UpdateNotice::markFacts() const
{
    auto& c = theChecker();
    UpdateFacts facts;
    facts.available = c.updateAvailable();
    if (facts.available)
    {
        facts.dismissed = c.dismissed();
        facts.latest = c.info().latest;
    }
    facts.show = facts.available && !facts.dismissed;
    return facts;
}

juce::Rectangle<int> UpdateNotice::plainPanelBounds (int width, int height, int preferredHeight)
{
    constexpr int lowest = 344; // an overlay lower than that counts as that high
    // Width 700 gives 460; 400 or less gives 320. For a preferred height of 478, an overlay 400
    // high gives 376, with 12 pixels free above and below; one 300 high counts as 344 and gives
    // 320, so y becomes -10.
    const auto w = width < 400 ? 320 : juce::jmin (width, 540) - 80;
    const auto h = juce::jmin (preferredHeight, juce::jmax (height, lowest) - 24);
    return {width / 2 - w / 2, height / 2 - h / 2, w, h};
}

void UpdateNotice::timerCallback()
{
    syncChip();
    if (isShowing())
        theChecker().requestCheck();
}

void UpdateNotice::changeListenerCallback (juce::ChangeBroadcaster*)
{
    resyncForced = true;
    syncChip();
}

void UpdateNotice::mouseDown (const juce::MouseEvent& e)
{
    if (open && !panel->getBounds().contains (e.getPosition()))
        closePanel();
}

void UpdateNotice::paint (juce::Graphics& g)
{
    if (!open)
        return;
    if (look != nullptr)
    {
        look->paintScrim (g, getLocalBounds());
        return;
    }
    g.fillAll (plainScrim);
}

void UpdateNotice::resized()
{
    chip->setBounds (chipOverride.getWidth() > 0 && chipOverride.getHeight() > 0
                         ? chipOverride
                         : juce::Rectangle<int> (getWidth() - 130, 12, 118, 24));
    if (look != nullptr)
        panel->setBounds (look->cardBounds (getLocalBounds(), panel->facts()));
    else
        panel->setBounds (plainPanelBounds (getWidth(), getHeight(), panel->preferredHeight()));
}
} // namespace tamsic::updates
