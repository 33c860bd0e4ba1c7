#pragma once

#include "toolkit/FeelSpec.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace brenn5::ui
{
// Merges a burst of wheel or key steps into one host gesture: the first step begins it, later ones
// only set the value, and it ends by itself once no step has come for idleMs (checked every
// 60 ms), or at once on request. Re-entrant calls from the host or the hook are dropped, and ends
// asked for meanwhile are deferred until the running call returns. Message thread only.
class GestureCoalescer
{
public:
    class State : public juce::Timer, public std::enable_shared_from_this<State>
    {
    public:
        // Sets the bound parameter to value (real units) inside the coalesced gesture.
        void stepTo (float value);
        void timerCallback() override;
        void drainEnd();
        void requestEnd();
        // Restarts the idle time of an open gesture.
        void keepOpen();

        juce::RangedAudioParameter* parameter = nullptr;
        // The parameter the open gesture began on; null while none is open.
        juce::AudioProcessorParameter* gestureParameter = nullptr;
        std::function<void()> beforeBegin;
        int idleMs = 400;
        int busy = 0;
        bool alive = true;
        bool open = false;
        bool endRequested = false;
        juce::int64 generation = 0;
        juce::uint32 lastTouchMs = 0;

    private:
        void closeGesture();
    };

    GestureCoalescer();
    ~GestureCoalescer();

    // A different parameter ends any open gesture first.
    void bind (juce::RangedAudioParameter* p);
    void stepBy (int steps, const FeelSpec& spec, bool fine);
    void touch();
    void endNow();

    const std::shared_ptr<State> state;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureCoalescer)
};
} // namespace brenn5::ui
