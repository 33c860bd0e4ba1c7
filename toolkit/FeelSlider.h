#pragma once

#include "toolkit/FeelSpec.h"
#include "toolkit/WheelStepper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace brenn5::ui
{
// The slider base of every knob: fine drag with the host's fine modifier, the host's reset click,
// snapping and a detent while dragging, wheel and arrow-key steps on the feel's grid that form one
// drag gesture until stepHoldMs after the last step, hooks that let the owner finish other
// interactions first, and a context menu with "Learn controller" and "Reset to default".
// A fine drag moves a tenth (the feel's fine-drag factor) of a plain one at any speed, also in
// velocity mode, whose swap keys it takes to be velocitySwapModifiers.
// A reset configured with configureRotary survives a parameter attachment made afterwards; call
// configureRotary again to change it. Subclasses that override a handler call this one from
// theirs. Message thread only.
class FeelSlider : public juce::Slider, public juce::Timer
{
public:
    FeelSlider();
    ~FeelSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void startedDragging() override;
    double snapValue (double attemptedValue, juce::Slider::DragMode) override;
    void valueChanged() override;
    void timerCallback() override;

    // Runs the hooks; false when no gesture may begin now.
    bool prepareGesture (bool endStepFirst);
    // Moves the value by whole grid steps inside the step gesture, opening it when needed.
    void applyGridSteps (int steps, bool fine);
    // Ends an open step gesture now (the drag end is sent).
    void endStepGesture();
    bool isStepGestureOpen() const noexcept { return pendingStep != nullptr; }

    // Adds "Learn controller" and, when the reset value is usable, "Reset to default". False, with
    // nothing added, when the slider names no parameter or has no ControllerContext above it.
    bool fillContextMenu (juce::PopupMenu& menu);

    // Run before any gesture of this slider begins.
    std::function<void()> onBeforeGesture;
    // Asked before a gesture begins; false refuses it. Empty means yes.
    std::function<bool()> canBeginGesture;
    FeelSpec feel;

protected:
    // Marks a gesture that this class prepared while it is carried out, so that its drag start
    // does not run the hooks a second time.
    class PreparedGestureCall
    {
    public:
        explicit PreparedGestureCall (FeelSlider&);
        ~PreparedGestureCall();

    private:
        juce::Component::SafePointer<FeelSlider> slider;
        bool previous;

        JUCE_DECLARE_NON_COPYABLE (PreparedGestureCall)
    };

    WheelStepper wheel;
    juce::Point<float> dragPosition;
    juce::Point<float> lastMousePosition;
    bool fineDrag = false;
    // Open while a wheel or key step gesture is; releasing it sends the drag end.
    std::unique_ptr<juce::Slider::ScopedDragNotification> pendingStep;
    bool startingStep = false;
    bool preparing = false;
    bool insidePreparedCall = false;
    juce::uint32 lastStepMs = 0;
    int stepHoldMs = 400;
    juce::Time lastWheelTime;
    // The current press went to juce::Slider; only then may its drag move the value, since a
    // press refused here began no gesture.
    bool sliderOwnsPress = false;

private:
    // Drag start, the value with a synchronous notification, drag end.
    void setValueInOneGesture (double value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeelSlider)
};
} // namespace brenn5::ui
