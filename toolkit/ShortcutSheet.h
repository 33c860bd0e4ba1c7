#pragma once

#include "toolkit/ShortcutSheetLook.h"

#include <memory>

namespace brenn5::ui
{
// An overlay over the whole editor that lists the shortcut rows in a scrolling card grouped
// under headers, and hides on Escape or a click outside the card. Created on first show and
// then kept by its holder; closing only hides it. Message thread.
class ShortcutSheet : public juce::Component, public juce::SettableTooltipClient
{
public:
    // Creates the sheet into `holder` on first use, takes the rows and a non-empty look, fits
    // the sheet to `parent` and shows it in front with the keyboard focus.
    static void show (juce::Component& parent, std::unique_ptr<ShortcutSheet>& holder, const ShortcutSet& set,
                      std::shared_ptr<ShortcutSheetLook> look);

    // The scrolled content: the rows, painted by the look or in the built-in way.
    class ListComponent : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;

        std::vector<ShortcutSet::Row> rows;
        int keysColumnWidth = 150;
        ShortcutSheetLook* look = nullptr;
        std::vector<ShortcutSheetLook::Placed> placed;
    };

    // Hidden and empty until show() fills it.
    ShortcutSheet();

    // Called after the sheet hides itself.
    std::function<void()> onClose;

    // Hides the sheet, then calls onClose; what Escape and a click outside the card do.
    void close();

    juce::Rectangle<int> getCardArea() const noexcept { return card; }
    const juce::Viewport& getViewport() const noexcept { return viewport; }
    const ListComponent& getList() const noexcept { return list; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void parentSizeChanged() override;

private:
    void layOutBuiltIn();

    juce::Rectangle<int> card;
    juce::Viewport viewport;
    ListComponent list;
    std::shared_ptr<ShortcutSheetLook> look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShortcutSheet)
};
} // namespace brenn5::ui
