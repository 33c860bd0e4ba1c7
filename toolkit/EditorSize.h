#pragma once

#include "toolkit/Settings.h"
#include "toolkit/SizeFit.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace brenn5::ui
{
// Keeps one editor's size: restores the size the user last gave any editor of the product, fits
// the editor into the usable area of its display (again whenever that area changes), asks the
// host for sizes and watches for a second whether it follows, and saves a size the user makes
// once they have let go. `notice` says in one line what happened. Message thread only. In a plug-in
// host the host places the window and the editor's position is never touched; the Standalone app
// places its own window, so there the first fit runs before the window shows (to the primary
// display while the window is on none) and every later fit also moves the window whole onto its
// display.
class EditorSize : public juce::ComponentListener, public juce::Timer
{
public:
    // Inactive (never saves, fits or times) until restore().
    EditorSize (juce::AudioProcessorEditor& editor, const juce::String& productKey, juce::Point<int> defaultSize);
    ~EditorSize() override;

    // Called once, after the editor has set its constrainer and its initial size.
    void restore();

    // Sets the editor to `size` and watches whether the host follows; a user choice is saved once
    // the host has settled. False only when the keeper was destroyed during the resize.
    bool requestSize (juce::Point<int> size, bool userChoice);

    // Settles a pending host request. False only when the keeper was destroyed during a resize it made.
    bool pollRequest (double nowMs);

    // Writes the editor's current size when a size the user made waits to be saved.
    void saveNow();

    // The usable size of the display that shows most of the editor, in the editor's coordinates;
    // empty while the editor is hidden or has no window (a minimised window keeps its display).
    std::optional<juce::Point<int>> availableSpace() const;

    // The nearest size the editor's constrainer accepts, at least 1 x 1.
    juce::Point<int> clamped (juce::Point<int> size) const;

    void updateTimer();

    const juce::String& notice() const noexcept { return currentNotice; }
    // For a caller that fits a size itself before requesting it.
    void setNotice (const juce::String& text) { currentNotice = text; }
    // The design size the product's sizes are percentages of, each side at least 1.
    juce::Point<int> baseSize() const noexcept { return {juce::jmax (1, defaultSize.x), juce::jmax (1, defaultSize.y)}; }

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void timerCallback() override;

    static constexpr double hostDeadlineMs = 1000.0;

private:
    struct HostRequest
    {
        juce::Point<int> from, hostFrom, to;
        double deadline = 0.0;
        bool saveWhenDone = false;
        bool pending = false;
    };

    juce::Point<int> editorSize() const;
    std::optional<juce::Point<int>> hostContainerSize() const;
    juce::Component* windowOwner() const;
    // The window is the Standalone app's own, which nobody else places.
    bool placesWindow() const;
    // The usable size of the primary display, in the editor's units.
    std::optional<juce::Point<int>> primarySpace() const;
    // Moves the editor's window so that it lies whole on the display it is on, as far as it fits.
    void moveWindowOntoDisplay();
    // Resizes the editor with resize notifications ignored; false when this keeper went away meanwhile.
    bool applySize (juce::Point<int> size);

    juce::AudioProcessorEditor& editor;
    const juce::String productKey;
    const juce::Point<int> defaultSize;
    Settings settings;
    juce::Point<int> lastSaved;
    std::optional<juce::Point<int>> lastSpace;
    juce::Point<int> expectedSize;
    bool expecting = false;
    HostRequest request;
    juce::String currentNotice;
    juce::String pendingNotice;
    bool active = false;
    bool applying = false;
    bool savePending = false;
    // A failed write waits longer before it is tried again.
    bool saveRetryDelayed = false;
    bool destroying = false;
    // The Standalone window has been moved onto its display since it first showed.
    bool windowPlaced = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EditorSize)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorSize)
};
} // namespace brenn5::ui
