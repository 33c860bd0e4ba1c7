/*
 * Gives the listen tests a key bay bound to a real parameter, with gestures recorded and mouse
 * events timed by a clock of its own. A press stamps the current clock and a release first moves
 * it on, so long holds take no real time.
 */
#pragma once

#include "analyzer/ListenBinding.h"
#include "tests/family/DeckFixture.h"
#include "tests/support/GestureRecorder.h"
#include "tests/support/LayoutProcessor.h"
#include "tests/support/MouseEvents.h"

namespace testing_support
{
// The listen bay over the product's deck, bound to the real "listen" parameter, with mouse
// presses and releases delivered as JUCE does: to the key first, then to its mouse listeners.
struct ListenFixture
{
    LayoutProcessor processor;
    GestureRecorder recorder{processor};
    DeckParent deck;
    std::unique_ptr<tamsic::family::KeyBay> bay = std::make_unique<tamsic::family::KeyBay> (
        tamsic::family::Theme(), "wispel", "listen", juce::StringArray{"Band", "Voice", "Removed"},
        tamsic::family::KeyBay::atMostOneLit);
    // Declared after the processor and the bay, both of which it refers to, so it is destroyed
    // before them.
    std::unique_ptr<wispel::ui::ListenBinding> binding;
    juce::Time clock = juce::Time::getCurrentTime();

    ListenFixture()
    {
        deck.place (*bay);
        binding = std::make_unique<wispel::ui::ListenBinding> (processor.parameter ("listen"), *bay);
    }

    int mode() { return juce::roundToInt (processor.plainValue ("listen")); }

    void setMode (int m)
    {
        auto& p = processor.parameter ("listen");
        p.setValueNotifyingHost (p.convertTo0to1 (float (m)));
        // Drops the events this write itself caused, so later counts start from zero.
        recorder.events.clear();
    }

    static juce::ModifierKeys left() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    static juce::ModifierKeys right() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }

    void press (int key, juce::ModifierKeys mods = left())
    {
        const auto e = MouseEvents (*bay->caps[key]).pressAt ({10.0f, 10.0f}, clock, mods);
        bay->caps[key]->mouseDown (e);
        // The binding is called directly and must exist here, unlike in release().
        binding->mouseDown (e);
    }

    void release (int key, int afterMs, juce::Point<float> at = {10.0f, 10.0f}, juce::ModifierKeys mods = left())
    {
        clock = clock + juce::RelativeTime::milliseconds (afterMs);
        const auto e = MouseEvents (*bay->caps[key]).releaseAt (at, clock, mods);
        bay->caps[key]->mouseUp (e);
        // A test may have destroyed the binding during the hold.
        if (binding != nullptr)
            binding->mouseUp (e);
    }

    void click (int key, int heldMs = 80)
    {
        press (key);
        release (key, heldMs);
    }

    // Reads the bay, so it cannot be used after a test has reset it.
    juce::uint32 lit() const { return bay->litMask; }
};
} // namespace testing_support
