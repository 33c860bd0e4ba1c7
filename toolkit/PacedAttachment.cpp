/*
 * Carries parameter changes to a callback and control changes back to the parameter.
 * parameterValueChanged stores the normalised value and delivers at once on the message thread; on
 * another thread it only sets pending, and the shared Pacer later takes that flag and calls
 * deliver. The Pacer runs from its own timer or from deliverPending, and the timer holds back
 * while frames keep coming. The slider and button attachments wrap a PacedAttachment and use
 * ignoreCallbacks so that a delivered value is not sent back.
 */
#include "toolkit/PacedAttachment.h"

#include <vector>

namespace brenn5::ui
{
// Every live attachment, and the timer that delivers their changes. Message thread only.
class PacedAttachment::Pacer : private juce::Timer
{
public:
    void add (PacedAttachment& a)
    {
        attachments.push_back (&a);
        if (!isTimerRunning())
            startTimerHz (deliveryHz);
    }

    void remove (PacedAttachment& a)
    {
        attachments.erase (std::remove (attachments.begin(), attachments.end(), &a), attachments.end());
        if (attachments.empty())
            stopTimer();
    }

    // The flag is taken before deliver reads the value, so a change arriving in between sets it
    // again and waits for the next round instead of being lost.
    void deliverAll()
    {
        // A delivery may add or remove attachments: each step reads the list as it is then. One
        // that shifted past the index waits for the next tick with its value still pending.
        for (size_t i = 0; i < attachments.size(); ++i)
            if (auto* a = attachments[i]; a->pending.exchange (false, std::memory_order_acq_rel))
                a->deliver();
    }

    void deliverForFrame()
    {
        // Makes timerCallback skip its ticks until framesQuietMs have passed without another
        // frame.
        lastFrameMs = juce::Time::getMillisecondCounterHiRes();
        deliverAll();
    }

private:
    void timerCallback() override
    {
        if (juce::Time::getMillisecondCounterHiRes() - lastFrameMs < framesQuietMs)
            return;

        // A delivery may close the editor and with it the last attachment: this hold keeps the
        // pacer through the rest of the tick, and when it is the last one it is let go from the
        // message queue, once the timer's callback has returned.
        juce::SharedResourcePointer<Pacer> hold;
        deliverAll();
        if (hold.getReferenceCount() == 1)
            juce::MessageManager::callAsync ([hold] {});
    }

    std::vector<PacedAttachment*> attachments;
    // Starts this far back so that the first tick delivers even when the counter is near zero.
    double lastFrameMs = -framesQuietMs;
};

PacedAttachment::PacedAttachment (juce::RangedAudioParameter& p, std::function<void (float)> callback,
                                  juce::UndoManager* undo)
    : parameter (p), onChange (std::move (callback)), undoManager (undo)
{
    // The listener is registered last, since another thread may report a change as soon as it is.
    pacer->add (*this);
    parameter.addListener (this);
}

PacedAttachment::~PacedAttachment()
{
    // Once removed, no other thread is inside the listener call any more.
    parameter.removeListener (this);
    pacer->remove (*this);
}

void PacedAttachment::deliverPending()
{
    juce::SharedResourcePointer<Pacer>()->deliverForFrame();
}

void PacedAttachment::sendInitialUpdate()
{
    parameterValueChanged (0, parameter.getValue());
}

void PacedAttachment::setValueAsCompleteGesture (float value)
{
    const auto normalised = parameter.convertTo0to1 (value);
    // An unchanged value opens neither a gesture nor an undo transaction.
    if (parameter.getValue() == normalised)
        return;

    beginGesture();
    parameter.setValueNotifyingHost (normalised);
    endGesture();
}

void PacedAttachment::beginGesture()
{
    // Undoable actions from here on go into a new transaction instead of joining the previous one.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    parameter.beginChangeGesture();
}

void PacedAttachment::setValueAsPartOfGesture (float value)
{
    const auto normalised = parameter.convertTo0to1 (value);
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost (normalised);
}

void PacedAttachment::endGesture()
{
    parameter.endChangeGesture();
}

void PacedAttachment::parameterValueChanged (int, float value)
{
    // Stored before the flag: the release store below, paired with the acquire in deliverAll,
    // makes this value visible to the delivery.
    lastValue.store (value, std::memory_order_relaxed);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // A change still pending needs no delivery of its own, because deliver reads lastValue
        // after this.
        pending.store (false, std::memory_order_relaxed);
        deliver();
    }
    else
    {
        pending.store (true, std::memory_order_release);
    }
}

void PacedAttachment::deliver()
{
    if (onChange != nullptr)
        onChange (parameter.convertFrom0to1 (lastValue.load (std::memory_order_relaxed)));
}

//==================================================================================================
PacedSliderAttachment::PacedSliderAttachment (juce::RangedAudioParameter& p, juce::Slider& s)
    : slider (s), attachment (p, [this] (float v) { setValue (v); })
{
    // getValueForText gives a normalised value, while the slider works in real units.
    slider.valueFromTextFunction = [&p] (const juce::String& text)
    { return (double)p.convertFrom0to1 (p.getValueForText (text)); };
    slider.textFromValueFunction = [&p] (double value) { return p.getText (p.convertTo0to1 ((float)value), 0); };
    slider.setDoubleClickReturnValue (true, p.convertFrom0to1 (p.getDefaultValue()));

    // The slider's range maps through the parameter's own, whatever start and end it is given.
    const auto range = p.getNormalisableRange();
    // Captures the range by value, because the slider keeps these functions after the constructor
    // has returned.
    const auto within = [range] (double start, double end)
    {
        auto r = range;
        r.start = (float)start;
        r.end = (float)end;
        return r;
    };
    juce::NormalisableRange<double> sliderRange{(double)range.start, (double)range.end,
                                                [within] (double start, double end, double v)
                                                { return (double)within (start, end).convertFrom0to1 ((float)v); },
                                                [within] (double start, double end, double v)
                                                { return (double)within (start, end).convertTo0to1 ((float)v); },
                                                [within] (double start, double end, double v)
                                                { return (double)within (start, end).snapToLegalValue ((float)v); }};
    // The constructor taking functions has no arguments for interval and skew, so they are copied
    // separately.
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (sliderRange);

    // Comes after the range is set, or the slider would limit the first value to its old range.
    attachment.sendInitialUpdate();
    // setValue does nothing when the slider already holds the value, so this call makes sure
    // valueChanged runs once.
    slider.valueChanged();
    // Added last, so that nothing in the setup above is written to the parameter.
    slider.addListener (this);
}

PacedSliderAttachment::~PacedSliderAttachment()
{
    slider.removeListener (this);
}

void PacedSliderAttachment::setValue (float value)
{
    // The synchronous notification reaches sliderValueChanged while the flag is still set; an
    // asynchronous one would come after its reset and write the value back.
    const juce::ScopedValueSetter<bool> inside (ignoreCallbacks, true);
    slider.setValue (value, juce::sendNotificationSync);
}

void PacedSliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (!ignoreCallbacks)
        attachment.setValueAsPartOfGesture ((float)slider.getValue());
}

//==================================================================================================
PacedButtonAttachment::PacedButtonAttachment (juce::RangedAudioParameter& p, juce::Button& b)
    : button (b), attachment (p, [this] (float v) { setValue (v); })
{
    attachment.sendInitialUpdate();
    button.addListener (this);
}

PacedButtonAttachment::~PacedButtonAttachment()
{
    button.removeListener (this);
}

void PacedButtonAttachment::setValue (float value)
{
    const juce::ScopedValueSetter<bool> inside (ignoreCallbacks, true);
    // The value is in real units here; 0.5 itself counts as on. The notification may reach
    // buttonClicked, which the flag silences.
    button.setToggleState (value >= 0.5f, juce::sendNotificationSync);
}

void PacedButtonAttachment::buttonClicked (juce::Button*)
{
    // A click has no drag around it, so it begins and ends its own gesture.
    if (!ignoreCallbacks)
        attachment.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}
} // namespace brenn5::ui
