#pragma once

#include "core/PublishedEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace wispel::ui
{
// A small floating card with one ess the user clicked in the strip: its time, commanded
// reduction, confidence and frequency, and, when the processor captured them, the spectra going
// in and out with what was removed between them. Passive: the editor fills and shows it, any
// click closes it. Message thread.
class InspectCard : public juce::Component
{
public:
    // The card's rows, from its size.
    struct Layout
    {
        static Layout of (int width, int height);

        juce::Rectangle<int> title, figures, plot;
    };

    // The capture's bins that the plot shows: from 375 Hz to 20 kHz; empty when hi < lo.
    struct BinRange
    {
        static BinRange of (float binHz);

        int lo = 0, hi = -1;
    };

    InspectCard();
    ~InspectCard() override;

    // Copies the event (not its ring position) and the note that says why no spectra are shown,
    // then shows the card without taking the keyboard focus. available: the ring still holds it.
    void show (const engine::PublishedEvent& clicked, bool available);
    // Whether the plot shows spectra: linked, and the capture is usable.
    bool showsSpectra() const;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    engine::PublishedEvent event;
    bool linked = false;
    juce::String note;
    std::function<void()> onClose;

private:
    void paintSpectra (juce::Graphics& g, juce::Rectangle<float> plot) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InspectCard)
};
} // namespace wispel::ui
