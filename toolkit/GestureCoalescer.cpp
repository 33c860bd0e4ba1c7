/*
 * Groups steps into one change gesture on a parameter. stepBy works out the target value, and
 * State::stepTo opens the gesture if needed, restarts the idle time and sets the value. Calls to
 * the hook or the parameter that may re-enter raise busy, which blocks nested steps and makes
 * requestEnd leave its work to drainEnd. The state is held by shared pointer so that it can
 * outlive the coalescer during such a call.
 */
#include "toolkit/GestureCoalescer.h"

#include <cmath>

namespace brenn5::ui
{
namespace
{
    constexpr int checkPeriodMs = 60;

    // Counts a call out of the coalescer for as long as it runs.
    struct BusyScope
    {
        explicit BusyScope (int& counter) : busy (counter) { ++busy; }
        ~BusyScope() { --busy; }
        int& busy;
    };
} // namespace

void GestureCoalescer::State::closeGesture()
{
    open = false;
    // Cleared before the call, so that nothing re-entrant finds a gesture to end a second time.
    auto* taken = std::exchange (gestureParameter, nullptr);
    {
        const BusyScope calling (busy);
        taken->endChangeGesture();
    }
    // An end requested during the call has nothing left to close; left set, the flag would block
    // later steps.
    endRequested = false;
}

void GestureCoalescer::State::requestEnd()
{
    stopTimer();
    // Lets stepTo notice an end that was requested and already cleared while the hook ran.
    ++generation;
    endRequested = true;

    if (busy == 0)
    {
        endRequested = false;
        if (open)
            closeGesture();
    }
}

void GestureCoalescer::State::drainEnd()
{
    if (endRequested && busy == 0)
    {
        endRequested = false;
        if (open)
            closeGesture();
    }
}

void GestureCoalescer::State::keepOpen()
{
    lastTouchMs = juce::Time::getMillisecondCounter();
    if (!isTimerRunning())
        startTimer (checkPeriodMs);
}

void GestureCoalescer::State::timerCallback()
{
    const auto self = shared_from_this();
    // The unsigned difference stays right when the counter wraps: from 4294967200 to 104 is 200
    // ms.
    if (juce::Time::getMillisecondCounter() - lastTouchMs >= (juce::uint32)idleMs)
        requestEnd();
}

void GestureCoalescer::State::stepTo (float value)
{
    // A state kept past its coalescer never touches the parameter, which may be gone by then.
    if (!alive || !std::isfinite (value) || parameter == nullptr)
        return;

    // The hook or the host may destroy the owning coalescer while this runs.
    const auto self = shared_from_this();
    auto* const p = parameter;
    const auto normalised = p->convertTo0to1 (value);

    if (!alive || parameter != p || busy != 0 || endRequested)
        return;

    if (!open)
    {
        // The hook is copied so that replacing beforeBegin from inside it does not destroy the
        // running function.
        if (const auto hook = beforeBegin)
        {
            const auto before = generation;
            {
                const BusyScope calling (busy);
                hook();
            }
            drainEnd();

            if (!alive || parameter != p || endRequested || generation != before)
                return;
        }

        gestureParameter = p;
        open = true;
        {
            const BusyScope calling (busy);
            p->beginChangeGesture();
        }
        // Carries out an end requested during the begin call; the check below then keeps the value
        // from being set outside a gesture.
        drainEnd();

        if (!alive || !open || gestureParameter != p || parameter != p)
            return;
    }

    if (!endRequested)
        keepOpen();

    if (gestureParameter == p)
    {
        {
            const BusyScope calling (busy);
            p->setValueNotifyingHost (normalised);
        }
        drainEnd();
    }
}

GestureCoalescer::GestureCoalescer() : state (std::make_shared<State>()) {}

GestureCoalescer::~GestureCoalescer()
{
    state->alive = false;
    state->requestEnd();
    // An end deferred by a running call still goes to the parameter its gesture began on.
    state->parameter = nullptr;
}

void GestureCoalescer::bind (juce::RangedAudioParameter* p)
{
    if (p == state->parameter)
        return;

    // closeGesture works on gestureParameter, so the old parameter still gets its end although the
    // new one is already stored.
    state->parameter = p;
    state->requestEnd();
}

void GestureCoalescer::stepBy (int steps, const FeelSpec& spec, bool fine)
{
    auto* const p = state->parameter;

    if (p == nullptr || steps == 0 || !state->alive || state->busy != 0)
        return;

    const auto& range = p->getNormalisableRange();
    const auto value = stepAlongFeel (
        p->convertFrom0to1 (p->getValue()), steps, spec, fine, range.start, range.end,
        [p] (double v) { return (double)p->convertTo0to1 ((float)v); },
        [p] (double t) { return (double)p->convertFrom0to1 ((float)t); });

    state->stepTo ((float)value);
}

void GestureCoalescer::touch()
{
    if (state->alive && state->open && !state->endRequested)
        state->keepOpen();
}

void GestureCoalescer::endNow()
{
    state->requestEnd();
}
} // namespace brenn5::ui
