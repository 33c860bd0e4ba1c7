#include "art/Rebake.h"

#include "art/Blit.h"
#include "art/DeviceScale.h"
#include "art/Store.h"

namespace tamsic::family::art
{
namespace
{
    const juce::Colour noDeckColour{0xff15171b};
}

Rebake::Rebake (juce::Component& ownerToDrawFor) : owner (ownerToDrawFor) {}

Rebake::~Rebake()
{
    stopTimer();
}

void Rebake::prepare (const juce::String& set, juce::Rectangle<int> area)
{
    const auto d = deviceScaleOf (owner);
    Store::get().prepareDeck (set, juce::roundToInt (float (area.getWidth()) * d),
                              juce::roundToInt (float (area.getHeight()) * d));
}

void Rebake::drawDeck (juce::Graphics& g, const juce::String& set, juce::Rectangle<int> area)
{
    const auto d = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const juce::Point<int> size (juce::roundToInt (float (area.getWidth()) * d),
                                 juce::roundToInt (float (area.getHeight()) * d));
    const auto now = juce::Time::getMillisecondCounter();

    if (size != shown)
    {
        // Unsigned arithmetic, so a wrapped counter still measures the pause.
        if (size == pending || !image.isValid() || now - changedAt >= juce::uint32 (delay))
        {
            changedAt = now;
            wanted = size;
        }
        else
        {
            drawHeld (g, area);
            if (size != wanted)
            {
                wanted = size;
                changedAt = now;
                startTimer (delay);
            }
            return;
        }
    }

    auto& store = Store::get();
    bool missed = false;
    const auto w = size.x, h = size.y;
    auto deck = store.ask (
        owner, {}, [set, w, h] (Store& s) { return s.deck (set, w, h); }, &missed);

    if (missed)
    {
        pending = size;
        if (image.isValid())
        {
            drawHeld (g, area);
            return;
        }

        auto fill = noDeckColour;
        if (const auto* s = store.find (set))
        {
            const juce::ScopedLock sl (store.lock);
            if (s->mean.getAlpha() != 0)
                fill = s->mean;
        }
        g.setColour (fill);
        g.fillRect (area);
        return;
    }

    image = deck;
    shown = size;
    pending = {};
    blit (g, image, d, 0.0f, 0.0f);
}

void Rebake::timerCallback()
{
    stopTimer();
    changedAt = 0;
    owner.repaint();
}

void Rebake::drawHeld (juce::Graphics& g, juce::Rectangle<int> area) const
{
    if (image.isValid())
        g.drawImage (image, area.toFloat(), juce::RectanglePlacement::stretchToFit);
}
} // namespace tamsic::family::art
