#pragma once

#include "tests/support/SavePng.h"
#include "tests/support/ShownImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <vector>

namespace testing_support
{
// A display's scale and a host's own scale factor on top of it (the editor's transform, which
// AudioProcessorEditor::setScaleFactor sets).
struct Scaling
{
    float display = 1.0f;
    float host = 1.0f;

    juce::String name() const
    {
        return juce::String (display) + (host != 1.0f ? "-host-" + juce::String (host) : juce::String());
    }
};

// The displays' usual scales, then hosts' odd ones, alone and on a fractional display.
inline const Scaling scalings[] = {{1.0f, 1.0f}, {1.25f, 1.0f}, {1.5f, 1.0f}, {1.75f, 1.0f},
                                   {2.0f, 1.0f}, {1.0f, 1.3f},  {1.25f, 1.6f}};

// A host's window: a plain face with the editor (a component without a parent) inside at an
// offset, as below a host's toolbar, so that a host's scale puts the editor between pixels. Gives
// the editor back on destruction.
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::Component& e) : editor (e), position (e.getPosition())
    {
        addAndMakeVisible (editor);
        editor.setTopLeftPosition (offset);
    }

    ~HostWindow() override
    {
        editor.setTransform ({});
        removeChildComponent (&editor);
        editor.setTopLeftPosition (position);
    }

    // A snapshot of `shown` (inside the editor) and a margin around it, which the fractional
    // display scales put between physical pixels. (Snapshots from far away differ from each other
    // a little: JUCE's gradients are not exact under translation.)
    juce::Image picture (juce::Component& shown, Scaling scaling)
    {
        constexpr int margin = 3;
        editor.setTransform (juce::AffineTransform::scale (scaling.host));
        const auto within = editor.getBoundsInParent();
        setSize (within.getRight() + offset.x, within.getBottom() + offset.y);
        const auto area = getLocalArea (&shown, shown.getLocalBounds()).expanded (margin);
        return createComponentSnapshot (area, true, scaling.display);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff15191f)); }

private:
    static constexpr juce::Point<int> offset{7, 5};
    juce::Component& editor;
    const juce::Point<int> position;
};

// `overlay`, painted from its cached image inside `editor` at every scaling, against itself
// painted directly: no pixel more than 8 levels apart on any channel (what source-over in 8 bits
// may round apart). Writes each pair side by side as <stem>-<scaling>.png, cached on the left.
// Leaves the overlay without a cached image.
inline void expectBufferedLooksDirect (juce::Component& editor, juce::Component& overlay, const juce::String& stem)
{
    constexpr int tolerance = 8;
    ASSERT_NE (overlay.getCachedComponentImage(), nullptr) << stem << " paints from an image of its own";

    HostWindow host (editor);
    std::vector<juce::Image> buffered;
    for (const auto& scaling : scalings)
        buffered.push_back (host.picture (overlay, scaling));

    overlay.setCachedComponentImage (nullptr);

    for (size_t i = 0; i < std::size (scalings); ++i)
    {
        const auto name = scalings[i].name();
        const auto direct = host.picture (overlay, scalings[i]);
        ASSERT_EQ (direct.getBounds(), buffered[i].getBounds()) << name;

        const auto d = differenceOf (buffered[i], direct, tolerance);
        EXPECT_EQ (d.pixels, 0) << stem << " at " << name << ": worst " << d.worst << " levels apart";
        ::testing::Test::RecordProperty ((stem + " at " + name + " (pixels, worst)").toStdString(),
                                         (juce::String (d.pixels) + ", " + juce::String (d.worst)).toStdString());

        juce::Image pair (juce::Image::ARGB, 2 * direct.getWidth(), direct.getHeight(), true);
        {
            juce::Graphics g (pair);
            g.drawImageAt (buffered[i], 0, 0);
            g.drawImageAt (direct, direct.getWidth(), 0);
        }
        savePng (pair, stem + "-" + name + ".png");
    }
}
} // namespace testing_support
