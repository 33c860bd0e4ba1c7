#include "art/Rebake.h"

#include "art/Blit.h"
#include "art/DeviceScale.h"
#include "art/PixelOps.h"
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
    if (auto* store = Store::getIfExists())
    {
        store->holdArt (owner, false);
        store->want (this, {});
    }
}

void Rebake::prepare (const juce::String& set, juce::Rectangle<int> area)
{
    const auto d = deviceScaleOf (owner);
    const juce::Point<int> size (juce::roundToInt (float (area.getWidth()) * d),
                                 juce::roundToInt (float (area.getHeight()) * d));

    if (image.isValid() || isTimerRunning())
    {
        // Back at the size it shows, a resize still settles but needs no other deck.
        preparing = size != shown ? set : juce::String();
        if (size != shown || isTimerRunning())
            pause (size);
        return;
    }

    Store::get().prepareDeck (set, size.x, size.y, this);
}

void Rebake::pause (juce::Point<int> size)
{
    if (size == wanted && isTimerRunning())
        return;

    wanted = size;
    changedAt = juce::Time::getMillisecondCounter();
    startTimer (delay);
    auto& store = Store::get();
    store.holdArt (owner, true);
    // The sizes before are passed: their renders are not needed any more.
    store.want (this, {});
}

void Rebake::drawDeck (juce::Graphics& g, const juce::String& set, juce::Rectangle<int> area)
{
    const auto d = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const juce::Point<int> size (juce::roundToInt (float (area.getWidth()) * d),
                                 juce::roundToInt (float (area.getHeight()) * d));

    // A size is rendered once it has held still for the delay, or at once when nothing is held.
    if (size != shown && size != pending && image.isValid() && (size != wanted || isTimerRunning()))
    {
        drawHeld (g, area);
        pause (size);
        return;
    }

    auto& store = Store::get();
    bool missed = false;
    const auto w = size.x, h = size.y;
    const auto key = Store::deckKey (set, w, h);
    store.want (this, key);
    auto deck = store.ask (
        owner, {}, [set, w, h] (Store& s) { return s.deck (set, w, h); }, &missed, key);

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
    stretched = {};
    stretchRoom = {};
    shown = size;
    pending = {};
    blit (g, image, d, 0.0f, 0.0f);
}

void Rebake::timerCallback()
{
    stopTimer();
    changedAt = 0;
    auto& store = Store::get();
    store.holdArt (owner, false);
    if (preparing.isNotEmpty())
        store.prepareDeck (std::exchange (preparing, {}), wanted.x, wanted.y, this);
    owner.repaint();
}

void Rebake::drawHeld (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (!image.isValid() || drawStretched (g, image, area))
        return;

    // Elsewhere stretched once per size and blitted, which costs a resizing window far less than a
    // transformed draw of the whole deck on every paint.
    const auto d = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto w = juce::roundToInt (float (area.getWidth()) * d), h = juce::roundToInt (float (area.getHeight()) * d);
    if (!stretched.isValid() || stretched.getWidth() != w || stretched.getHeight() != h)
    {
        // A window dragged larger would otherwise take fresh memory on every step.
        if (!stretchRoom.isValid() || stretchRoom.getWidth() < w || stretchRoom.getHeight() < h ||
            stretchRoom.getFormat() != image.getFormat())
            stretchRoom = juce::Image (image.getFormat(), w + w / 4, h + h / 4, false, juce::SoftwareImageType());
        stretched = stretchRoom.getClippedImage ({w, h});
        stretchNearest (image, stretched);
    }
    blit (g, stretched, d, float (area.getX()) * d, float (area.getY()) * d);
}
} // namespace tamsic::family::art
