#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace brenn5::ui
{
// Ties a control to a parameter as juce::ParameterAttachment does, except for changes made on
// another thread (host automation, the audio thread): those only store the value, and the latest
// value of every changed parameter reaches its control in the editor's next display frame
// (deliverPending), or, while no frame has asked for a while, from one shared timer at deliveryHz.
// However fast a host moves parameters, the editor's work then follows its frames, and nothing is
// posted to the message queue per change. Changes made on the message thread reach the control at
// once. The listener side takes no lock and allocates nothing. Built, used and destroyed on the
// message thread.
class PacedAttachment : private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int deliveryHz = 60;
    // How long after a frame's delivery the timer leaves the deliveries to the frames.
    static constexpr double framesQuietMs = 500.0;

    // onChange receives the parameter's value in its own units; a gesture begins a new transaction
    // of the undo manager, when there is one.
    PacedAttachment (juce::RangedAudioParameter& parameter, std::function<void (float)> onChange,
                     juce::UndoManager* undoManager = nullptr);
    ~PacedAttachment() override;

    // Hands the current value to the control now.
    void sendInitialUpdate();
    // Sets the parameter (own units) inside a gesture of its own; nothing when the value is the same.
    void setValueAsCompleteGesture (float value);
    void beginGesture();
    void setValueAsPartOfGesture (float value);
    void endGesture();

    // Hands every value that changed off the message thread to its control: what a display frame
    // calls before it paints.
    static void deliverPending();

private:
    class Pacer;

    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void deliver();

    juce::RangedAudioParameter& parameter;
    const std::function<void (float)> onChange;
    juce::UndoManager* const undoManager;
    // Written by whichever thread changes the parameter, read by the message thread's delivery.
    std::atomic<float> lastValue{0.0f};
    std::atomic<bool> pending{false};
    juce::SharedResourcePointer<Pacer> pacer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PacedAttachment)
};

// A slider tied to a parameter as juce::SliderParameterAttachment ties it (range, text, double-click
// return, gestures from the slider's drag), with the parameter's changes paced as above.
class PacedSliderAttachment : private juce::Slider::Listener
{
public:
    PacedSliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& slider);
    ~PacedSliderAttachment() override;

private:
    void setValue (float value);
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override { attachment.beginGesture(); }
    void sliderDragEnded (juce::Slider*) override { attachment.endGesture(); }

    juce::Slider& slider;
    PacedAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PacedSliderAttachment)
};

// A toggle button tied to a parameter as juce::ButtonParameterAttachment ties it, paced as above.
class PacedButtonAttachment : private juce::Button::Listener
{
public:
    PacedButtonAttachment (juce::RangedAudioParameter& parameter, juce::Button& button);
    ~PacedButtonAttachment() override;

private:
    void setValue (float value);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    PacedAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PacedButtonAttachment)
};
} // namespace brenn5::ui
