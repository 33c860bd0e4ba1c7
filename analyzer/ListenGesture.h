#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace wispel::ui
{

// One host change gesture on the listen parameter: a press writes its mode, and the finish decides
// what stays (the latched mode, Off, or what was there before the press). A value somebody else
// wrote meanwhile (host automation, another control) is never overwritten. Calls that arrive from
// inside its own parameter calls are deferred until those return. Held by a std::shared_ptr;
// message thread, except that the parameter may report changes from any thread.
class ListenGesture : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ListenGesture (juce::RangedAudioParameter& listen);
    ~ListenGesture() override;

    // Opens a gesture that writes `mode`, first closing one still open with a restore.
    void press (int mode);
    void write (int mode);
    // Closes the open gesture: restore puts back the mode from before the press; otherwise a
    // momentary press leaves Off, and a latch leaves the pressed mode (Off when it was already on).
    void finish (bool restore, bool momentary);

    // The mode now: the parameter's choice index, rounded.
    int currentMode() const;

    // Cleared when the binding goes; a gesture no longer attached only closes.
    bool attached = true;

private:
    class Inside
    {
    public:
        explicit Inside (int& d) : depth (d) { ++depth; }
        ~Inside() { --depth; }

    private:
        int& depth;
    };

    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void set (int mode);

    juce::RangedAudioParameter* parameter;
    // Counts every value change the parameter reports, own writes included; any thread.
    std::atomic<juce::uint64> changes{0};
    juce::uint64 writtenAt = 0;
    int depth = 0;
    int previous = 0;
    int pressed = 0;
    bool open = false;
    bool wrote = false;
    bool finishPending = false;
    bool finishing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListenGesture)
};

} // namespace wispel::ui
