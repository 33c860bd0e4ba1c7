/*
 * Carries control changes from the MIDI input thread to host parameters: queue stamps an event and
 * puts it in the ring, tick drains the ring, and applyValue sets the parameter inside a change
 * gesture. The Controller child is the source of truth, and synchronise rebuilds the runtime
 * records from it before a tick handles events. Each event carries the token and gesture count of
 * its arrival, so a later change of setup or a later user gesture makes it stale. A change of
 * device is carried out after tick has released stateLock. shutdown detaches the timer and closes
 * the input before the members they use are destroyed.
 */
#include "core/MidiLearn.h"

#include "toolkit/OutsideText.h"
#include "toolkit/Settings.h"

#include <algorithm>

namespace tamsic::midi
{
namespace
{
    // Bit 0 of the token. Epochs stay even, so the flag never changes which epoch a token names.
    constexpr juce::uint32 queueBit = 1;

    // Wrapping comparison: the event was queued before the gesture's latest start or end.
    bool queuedBefore (juce::int32 eventStamp, juce::int32 gestureStamp) noexcept
    {
        // Event 4 against gesture 5 gives -1 and counts as earlier; 5 against 5 gives 0 and does
        // not. The unsigned subtraction keeps this right when the counter wraps.
        return (juce::int32) ((juce::uint32) eventStamp - (juce::uint32) gestureStamp) < 0;
    }

    // An empty result covers both a missing settings file and a missing key.
    juce::String readDefault (brenn5::ui::Settings& settings, const juce::String& productName)
    {
        auto* file = settings.file().getUserSettings();
        return file != nullptr ? file->getValue (brenn5::ui::Settings::controllerDefaultKey (productName))
                               : juce::String();
    }
} // namespace

//==============================================================================
// Stamps the parameter's host and user gestures, so that MIDI values neither fight a held knob
// nor land after it from events queued before.
class MidiLearn::Gesture final : public juce::AudioProcessorParameter::Listener
{
public:
    Gesture (MidiLearn& engineToUse, juce::RangedAudioParameter& parameterToWatch)
        : engine (engineToUse), parameter (parameterToWatch)
    {
        parameter.addListener (this);
    }

    ~Gesture() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override {}

    void parameterGestureChanged (int, bool starting) override
    {
        // The pump's own gestures around a MIDI value.
        if (applyingThread.load (std::memory_order_acquire) == juce::Thread::getCurrentThreadId())
            return;

        if (starting)
        {
            // active rises before the stamp is taken, so the pump is already blocked while the new
            // stamp is on its way.
            active.store (true, std::memory_order_release);
            stamp.store (nextStamp(), std::memory_order_release);
        }
        else
        {
            // The reverse order at the end: whoever sees active as false also sees the closing
            // stamp, so events queued during the hold stay blocked after release.
            stamp.store (nextStamp(), std::memory_order_release);
            active.store (false, std::memory_order_release);
        }
    }

    // The counter's new value; it wraps, and stamps are compared with wrapping arithmetic.
    juce::int32 nextStamp() noexcept
    {
        // fetch_add returns the old count, so one is added to get this gesture's own stamp. Going
        // through unsigned avoids signed overflow.
        const auto previous = engine.gestureCounter.fetch_add (1, std::memory_order_acq_rel);
        return (juce::int32) ((juce::uint32) previous + 1u);
    }

    // A held gesture blocks every event; after it ends, only events queued before its end are
    // blocked.
    bool blocks (juce::int32 eventStamp) const noexcept
    {
        return active.load (std::memory_order_acquire) ||
               queuedBefore (eventStamp, stamp.load (std::memory_order_acquire));
    }

    MidiLearn& engine;
    juce::RangedAudioParameter& parameter;
    // Written by whichever thread changes a gesture, read by the pump.
    std::atomic<bool> active{ false };
    // Starts level with gestureCounter, so a parameter without any gesture yet blocks nothing.
    std::atomic<juce::int32> stamp{ 0 };
    // Written by the pump, read by gesture callbacks on any thread.
    std::atomic<juce::Thread::ThreadID> applyingThread{ nullptr };
};

//==============================================================================
class MidiLearn::Pump final : public juce::Timer
{
public:
    explicit Pump (MidiLearn& owner) : engine (&owner) {}
    ~Pump() override { stopTimer(); }

    void timerCallback() override
    {
        // Held for the whole tick, so shutdown cannot take the engine apart while one is running.
        const std::scoped_lock lock (mutex);
        if (engine != nullptr)
            engine->tick (*this);
    }

    // Message thread only.
    bool watching = false;
    bool devicesChanged = false;
    int ticksSincePoll = 0;

    std::mutex mutex;
    MidiLearn* engine = nullptr; // cleared by shutdown under mutex
};

//==============================================================================
class MidiLearn::DeviceInput final : public juce::MidiInputCallback
{
public:
    // Handed to the open input as its callback, so it has to outlive that input; shutdown closes
    // the input while this object still exists.
    explicit DeviceInput (MidiLearn& owner) : engine (owner) {}

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        engine.queue (message);
    }

    MidiLearn& engine;
};

//==============================================================================
MidiLearn::MidiLearn (juce::AudioProcessorValueTreeState& parameterState, brenn5::RecursivePiMutex& lock,
                      juce::String product, std::unique_ptr<MidiInputs> inputsToUse)
    : parameters (parameterState), stateLock (lock), productName (std::move (product)),
      inputs (inputsToUse != nullptr ? std::move (inputsToUse) : std::make_unique<SystemMidiInputs>()),
      deviceInput (std::make_unique<DeviceInput> (*this)), pump (std::make_unique<Pump> (*this))
{
}

MidiLearn::~MidiLearn()
{
    // Does nothing if the owner has already called it, because pump is null by then.
    shutdown();
}

void MidiLearn::startPump()
{
    if (pump != nullptr)
        pump->startTimerHz (pumpHz);
}

void MidiLearn::pumpTick()
{
    // Takes the same path as the timer, mutex included, and does nothing after shutdown.
    if (pump != nullptr)
        pump->timerCallback();
}

void MidiLearn::ensureGestures()
{
    if (! gestures.empty())
        return;

    for (auto* p : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            gestures.push_back (std::make_unique<Gesture> (*this, *ranged));
}

//==============================================================================
void MidiLearn::queue (const juce::MidiMessage& message) noexcept
{
    // Read once and stored with the event, so the queue check and the event's token come from the
    // same epoch.
    const auto t = token.load (std::memory_order_acquire);
    if ((t & queueBit) == 0 || message.getRawDataSize() < 3)
        return;

    const auto* data = message.getRawData();
    // The high nibble 0xb0 marks a control change; the low nibble is the channel, 0 to 15, stored
    // below as 1 to 16.
    if ((data[0] & 0xf0) != 0xb0)
        return;

    const auto w = writeIndex.load (std::memory_order_relaxed);
    // The indices run freely and wrap, so their unsigned difference is the fill level. At 1024 the
    // new event is dropped and the queued ones stay.
    if (w - readIndex.load (std::memory_order_acquire) == (juce::uint32) ringSize)
        return;

    ring[w % ringSize] = { t, (juce::uint8) ((data[0] & 0x0f) + 1), data[1], data[2],
                           gestureCounter.load (std::memory_order_acquire) };
    // Published only after the slot is filled; the release store pairs with the acquire load in
    // drain, which then sees the complete event.
    writeIndex.store (w + 1, std::memory_order_release);
}

void MidiLearn::advanceEpoch (bool queue) noexcept
{
    // Steps of two leave bit 0 to the queue flag: epoch 4 becomes 6, and the token is 7 with
    // queuing on or 6 with it off. Zero is skipped on wrapping because shutdown uses it as its
    // token.
    epoch += 2;
    if (epoch == 0)
        epoch = 2;
    token.store (epoch | (queue ? queueBit : 0), std::memory_order_release);
}

//==============================================================================
void MidiLearn::tick (Pump& p)
{
    // Polling starts once watchDevices has run, so an instance that has never chosen or listed a
    // device does not query the system.
    if (p.watching && ++p.ticksSincePoll >= devicePollTicks)
    {
        p.ticksSincePoll = 0;
        if (inputs->getAvailableDevices() != devices)
            p.devicesChanged = true;
    }
    if (p.devicesChanged)
    {
        p.devicesChanged = false;
        refreshDevices();
    }

    std::unique_lock state (stateLock, std::try_to_lock);
    if (! state.owns_lock())
        return; // a host state operation; the ring keeps its events for the next tick

    initialiseDefault();
    synchronise();
    // While the chosen device differs from the one last requested, the ring is left alone;
    // reconcileDevice then advances the epoch, which makes the old device's events stale.
    if (deviceOf (controller) == requestedDevice)
        drain();
    applyPending();

    // Read again from the tree, because applying values calls into the host, which may have
    // restored another state meanwhile.
    const auto chosen = deviceOf (controllerChild());
    state.unlock();
    // Runs after the unlock, so opening or closing a device does not keep a host state operation
    // waiting.
    if (chosen != requestedDevice)
        reconcileDevice (chosen);
}

void MidiLearn::drain()
{
    auto r = readIndex.load (std::memory_order_relaxed);
    // At most one ring's worth per tick, so a steady stream of events cannot keep the message
    // thread here.
    for (int n = 0; n < ringSize && r != writeIndex.load (std::memory_order_acquire); ++n)
    {
        const auto event = ring[r % ringSize];
        // The event has been copied, so its slot can go back to the input thread before the slower
        // handling starts.
        readIndex.store (++r, std::memory_order_release);
        // Checked for each event, since handling the one before may have advanced the token.
        // Relaxed is enough for a token written under stateLock, which tick holds.
        if (event.token == token.load (std::memory_order_relaxed))
            handle (event);
    }
}

void MidiLearn::handle (const Event& event)
{
    if (! isSupportedController (event.cc))
    {
        // Learning stays armed: CC 6 only changes the status, and the next supported controller is
        // still learned.
        if (armedParameter.isNotEmpty())
            status = unsupportedController;
        return;
    }

    if (armedParameter.isNotEmpty())
        learn (event);
    else
        applyToRecords (event);
}

void MidiLearn::learn (const Event& event)
{
    const auto id = armedParameter;
    // Disarmed before setMapping, whose synchronise sets the queue bit from what is then armed or
    // active. The new token also makes the rest of the same controller sweep stale.
    armedParameter.clear();
    if (setMapping ({ id, event.cc, event.channel, 0.0f, 1.0f, false, false }))
        status = "Bound: CC " + juce::String (event.cc) + ", channel " + juce::String (event.channel);
    else
        status = mappings().size() >= controllerTree::maximumMappings ? mappingListFull : notBound;
}

void MidiLearn::applyToRecords (const Event& event)
{
    const auto channel = (size_t) (event.channel - 1);
    for (auto& record : active)
    {
        const auto& m = record.mapping;
        const auto fine = m.highResolution && event.cc == m.cc + 32;
        // Channel 0 accepts any channel. A high-resolution mapping on CC 7 takes both 7 and 39;
        // other mappings take just their own number.
        if ((m.channel != 0 && m.channel != event.channel) || (event.cc != m.cc && ! fine))
            continue;

        auto* gesture = findGesture (record.parameter);
        if (gesture == nullptr)
            continue;

        // A gesture since this record last looked: the halves it holds are from before.
        const auto gestureStamp = gesture->stamp.load (std::memory_order_acquire);
        if (gestureStamp != record.stamp)
        {
            record.msb = {};
            record.lsb = {};
            record.parts = {};
            record.pending = false;
            record.stamp = gestureStamp;
        }

        if (gesture->blocks (event.stamp))
        {
            // The button position is tracked even while blocked. Otherwise a press made during the
            // hold would be forgotten, and a repeated high value after it would look like a new
            // press.
            if (m.toggle)
                record.down[channel] = event.value >= 64;
            continue;
        }

        float n = 0.0f;
        if (m.highResolution)
        {
            (fine ? record.lsb : record.msb)[channel] = event.value;
            // Kept per channel, so a coarse half from one channel never joins a fine half from
            // another.
            record.parts[channel] |= fine ? 2 : 1;
            // Nothing is applied until both halves have arrived. From then on either half alone
            // completes a value with the other one held.
            if (record.parts[channel] != 3)
                continue;
            // Coarse 64 and fine 0 give 8192 / 16383, about 0.5; 127 and 127 give exactly 1.
            n = (float) (record.msb[channel] * 128 + record.lsb[channel]) / 16383.0f;
        }
        else
        {
            n = (float) event.value / 127.0f;
        }

        float target = 0.0f;
        if (m.toggle)
        {
            const auto wasDown = record.down[channel] != 0;
            // Values 0, 127, 127, 0 flip the parameter once, at the first 127. The previous
            // position is read before this line overwrites it.
            record.down[channel] = event.value >= 64;
            if (event.value < 64 || wasDown)
                continue; // act on the rising edge only
            // Flips the parameter's present value, so a change made in the host is respected; min
            // and max play no part for a toggle.
            target = record.parameter->getValue() >= 0.5f ? 0.0f : 1.0f;
        }
        else
        {
            // With min 0.8 and max 0.2, value 0 gives 0.8 and 127 gives 0.2, which reverses the
            // direction.
            target = n * (m.max - m.min) + m.min;
        }

        if (m.highResolution)
        {
            // Coalesced: one change per tick with the last completed value.
            record.pending = true;
            record.pendingValue = target;
            record.pendingEvent = event;
        }
        else if (! applyValue (record.parameter, target, event))
        {
            // The token moved on while the host was being called, so active may have been rebuilt
            // and the iterator may be invalid. The loop must end here.
            break;
        }
    }
}

void MidiLearn::applyPending()
{
    for (auto& record : active)
    {
        if (! record.pending)
            continue;
        // Cleared before applying, so a value blocked by a gesture is dropped and not tried again
        // on the next tick.
        record.pending = false;
        if (! applyValue (record.parameter, record.pendingValue, record.pendingEvent))
            break;
    }
}

// Returns false only when the event's token is no longer current, which tells the caller to stop
// its loop. A value held back by a gesture returns true, so the other records still get their
// turn.
bool MidiLearn::applyValue (juce::RangedAudioParameter* parameter, float value, const Event& event)
{
    auto* gesture = findGesture (parameter);
    if (gesture == nullptr || gesture->blocks (event.stamp))
        return true;

    const auto current = [&] { return token.load (std::memory_order_relaxed) == event.token; };
    if (! current())
        return false;

    // Marks this thread so that Gesture ignores the callbacks caused here. A gesture begun on
    // another thread has a different id and is still stamped.
    gesture->applyingThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_release);
    parameter->beginChangeGesture();
    // The host may have started a gesture or restored a state inside beginChangeGesture.
    if (current() && ! gesture->blocks (event.stamp))
        parameter->setValueNotifyingHost (
            parameter->convertTo0to1 (parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value))));
    // Runs even when the value was withheld, so that each begin has its end.
    parameter->endChangeGesture();
    // Reset only after the end callback, which would otherwise be stamped as a user gesture and
    // block events already queued.
    gesture->applyingThread.store (nullptr, std::memory_order_release);

    // Checked again because setting the value also calls out; a restore in there must not have its
    // status overwritten.
    if (! current())
        return false;
    status = "Receiving: CC " + juce::String (event.cc);
    return true;
}

MidiLearn::Gesture* MidiLearn::findGesture (const juce::RangedAudioParameter* parameter) const
{
    for (const auto& g : gestures)
        if (&g->parameter == parameter)
            return g.get();
    return gestures.empty() ? nullptr : gestures.front().get();
}

//==============================================================================
void MidiLearn::arm (const juce::String& parameterId)
{
    const std::scoped_lock lock (stateLock);
    // The default goes in before learning, because storing a learned mapping marks it as settled
    // and it would then never be installed.
    initialiseDefault();
    synchronise();

    auto* parameter = parameters.getParameter (parameterId);
    // A refused parameter leaves any learning already in progress as it was.
    if (parameter == nullptr || ! parameter->isAutomatable())
        return;

    armedParameter = parameterId;
    status = listening;
    // Events queued before this point become stale, so only a controller moved after arming can be
    // learned.
    advanceEpoch (true);
}

void MidiLearn::cancelLearn()
{
    const std::scoped_lock lock (stateLock);
    armedParameter.clear();
    status = nothingReceived;
    // With no records left to drive, the input thread stops queuing altogether.
    advanceEpoch (! active.empty());
}

void MidiLearn::synchronise()
{
    const std::scoped_lock lock (stateLock);
    const auto current = controllerChild();
    const auto restored = stateGeneration != seenGeneration;
    // ValueTree's == compares identity, not content, so a change of mappings is noticed when a new
    // tree is installed, as replaceController does.
    if (! restored && current == controller)
        return;

    // Halves and button positions survive an edit of the mappings on the same device, but not a
    // restore or a change of device.
    const auto keepRuntime = ! restored && deviceOf (controller) == deviceOf (current);
    controller = current;
    if (restored)
    {
        armedParameter.clear();
        status = nothingReceived;
        seenGeneration = stateGeneration;
    }

    auto previous = std::move (active);
    active.clear();
    ensureGestures();
    for (const auto& m : validMappings (current))
    {
        auto kept = keepRuntime ? std::find_if (previous.begin(), previous.end(),
                                                [&] (const Active& a) { return a.mapping == m; })
                                : previous.end();
        if (kept != previous.end())
        {
            // The waiting value carries the old token; applyPending would stop at it and skip the
            // records behind it.
            kept->pending = false;
            active.push_back (std::move (*kept));
        }
        else
        {
            Active record;
            record.mapping = m;
            record.parameter = parameters.getParameter (m.parameter);
            active.push_back (std::move (record));
        }
    }
    // Last, so that events are queued under the new token only once the records match the tree.
    advanceEpoch (wantsQueue());
}

void MidiLearn::stateRestored()
{
    const std::scoped_lock lock (stateLock);
    // A restored state counts as settled even without a Controller child, so the machine default
    // cannot slip in afterwards.
    defaultSettled = true;
    ++stateGeneration;
    // Queuing pauses until the next synchronise has seen the new state.
    advanceEpoch (false);
}

//==============================================================================
bool MidiLearn::targetValid (const Mapping& mapping) const
{
    // Form is checked first, so the parameter lookup never sees an empty identifier.
    if (! mapping.isWellFormed())
        return false;
    auto* parameter = parameters.getParameter (mapping.parameter);
    return parameter != nullptr && parameter->isAutomatable() && (! mapping.toggle || parameter->isBoolean());
}

// Filters a copy and leaves the tree as it is. Entries dropped here stay in the state until
// setMapping writes the filtered list back.
std::vector<Mapping> MidiLearn::validMappings (const juce::ValueTree& tree) const
{
    auto list = deserialise (tree);
    list.erase (std::remove_if (list.begin(), list.end(), [this] (const Mapping& m) { return ! targetValid (m); }),
                list.end());
    return list;
}

std::vector<Mapping> MidiLearn::mappings() const
{
    const std::scoped_lock lock (stateLock);
    return validMappings (controllerChild());
}

bool MidiLearn::setMapping (const Mapping& mapping)
{
    const std::scoped_lock lock (stateLock);
    if (! targetValid (mapping))
        return false;

    ensureGestures();
    // Remembered because replaceController notifies the host, which may restore a state before the
    // call returns; stateLock is recursive and does not prevent that on this thread.
    const auto generation = stateGeneration;
    auto list = mappings();
    // Removed before the size check, so a full list still accepts a new mapping for a parameter it
    // already holds.
    list.erase (
        std::remove_if (list.begin(), list.end(), [&] (const Mapping& m) { return m.parameter == mapping.parameter; }),
        list.end());
    if (list.size() >= controllerTree::maximumMappings)
        return false;

    list.push_back (mapping);
    const auto tree = serialise (list);
    replaceController (tree, true);
    synchronise();
    // True only if no restore came in between and the installed tree is still the very object
    // built here.
    return stateGeneration == generation && controller == tree;
}

void MidiLearn::replaceController (juce::ValueTree tree, bool keepDevice)
{
    const std::scoped_lock lock (stateLock);
    const auto old = controllerChild();
    // The tree is a shared handle, so the property also appears in the caller's copy, and
    // setMapping's identity check still holds.
    if (keepDevice && supported (old) && old.hasProperty (controllerTree::device))
        tree.setProperty (controllerTree::device, old[controllerTree::device], nullptr);

    if (old.isValid())
        parameters.state.removeChild (old, nullptr);
    // Appended after the old child is gone, since getChildWithName returns the first match. The
    // null undo manager keeps the exchange out of undo.
    parameters.state.appendChild (tree, nullptr);
    defaultSettled = true;
    // Tells the host that state outside the parameters changed, so it can mark the project as
    // modified.
    parameters.processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}

void MidiLearn::initialiseDefault()
{
    const std::scoped_lock lock (stateLock);
    if (defaultSettled)
        return;
    // Set before anything can fail, so a missing or unreadable default is not looked up again on
    // each tick.
    defaultSettled = true;

    // A stored or restored setup always wins over the machine default.
    if (controllerChild().isValid())
        return;

    brenn5::ui::Settings settings;
    settings.file().refresh();
    // The stored default is text from a file any program may have written.
    const auto element = brenn5::parseOutsideXml (readDefault (settings, productName));
    if (element == nullptr)
        return;

    // The default never carries a device: a new instance starts with its mappings and no input.
    const auto list = validMappings (juce::ValueTree::fromXml (*element));
    // A default whose mappings all fail validation installs nothing, and the state stays without a
    // Controller child.
    if (! list.empty())
        replaceController (serialise (list), false);
}

// Tells only that some text is stored; whether it parses or holds valid mappings is found out in
// initialiseDefault.
bool MidiLearn::hasDefault() const
{
    brenn5::ui::Settings settings;
    return readDefault (settings, productName).isNotEmpty();
}

juce::ValueTree MidiLearn::controllerChild() const
{
    return parameters.state.getChildWithName (controllerTree::type);
}

//==============================================================================
juce::String MidiLearn::selectedDevice() const
{
    const std::scoped_lock lock (stateLock);
    return deviceOf (controllerChild());
}

// Never waits: when stateLock is taken it returns false and leaves identifier untouched.
bool MidiLearn::trySelectedDevice (juce::String& identifier) const
{
    const std::unique_lock lock (stateLock, std::try_to_lock);
    if (! lock.owns_lock())
        return false;
    identifier = deviceOf (controllerChild());
    return true;
}

void MidiLearn::watchDevices()
{
    // JUCE 7 has no device-list notification on Linux: the pump polls the list instead.
    if (pump != nullptr && ! pump->watching)
    {
        pump->watching = true;
        pump->ticksSincePoll = 0;
    }
}

bool MidiLearn::isListed (const juce::String& identifier) const
{
    return std::any_of (devices.begin(), devices.end(),
                        [&] (const juce::MidiDeviceInfo& d) { return d.identifier == identifier; });
}

void MidiLearn::refreshDevices()
{
    watchDevices();
    devices = inputs->getAvailableDevices();
    const auto chosen = selectedDevice();

    // An unplugged device keeps its place as the chosen one, so when it is listed again with no
    // input open, cameBack reopens it.
    const auto unplugged = input != nullptr && ! isListed (openDevice);
    const auto cameBack = input == nullptr && chosen.isNotEmpty() && isListed (chosen);
    if (chosen != requestedDevice || unplugged || cameBack)
        reconcileDevice (chosen);
}

void MidiLearn::closeInput()
{
    if (input != nullptr)
    {
        input->stop();
        input.reset();
    }
}

void MidiLearn::reconcileDevice (const juce::String& identifier)
{
    // Closed before the epoch advances, so the old device cannot queue anything under the new
    // token.
    closeInput();
    openDevice.clear();

    {
        // Halves, toggle edges and events from the old device mean nothing for the new one.
        const std::scoped_lock lock (stateLock);
        for (auto& record : active)
        {
            record.msb = {};
            record.lsb = {};
            record.parts = {};
            record.down = {};
            record.pending = false;
        }
        advanceEpoch (wantsQueue());
    }

    // Recorded even if opening fails below. Otherwise tick would see a difference and try again a
    // hundred times a second; a later refresh retries instead.
    requestedDevice = identifier;
    if (identifier.isEmpty())
        return;

    watchDevices();
    devices = inputs->getAvailableDevices();
    if (isListed (identifier))
        input = inputs->openDevice (identifier, *deviceInput);

    if (input != nullptr)
    {
        openDevice = identifier;
        // Started only after the records are reset and the new token is in place.
        input->start();
        status = nothingReceived;
    }
    else
    {
        status = deviceUnavailable;
    }
}

//==============================================================================
void MidiLearn::shutdown()
{
    // A null pump means shutdown has already run, which makes a second call harmless.
    if (pump == nullptr)
        return;

    {
        // Waits for a tick in progress before the engine detaches.
        const std::scoped_lock lock (pump->mutex);
        // A timer callback that still arrives finds no engine and returns, so the pump may outlive
        // this object.
        pump->engine = nullptr;
        // Clears the queue bit first, so the input thread stops adding events while the device is
        // being closed.
        token.store (0, std::memory_order_release);
        closeInput();
        openDevice.clear();
        // Removes the parameter listeners, so no gesture callback can reach this engine later.
        gestures.clear();
    }

    // A timer belongs to the message thread: delete it there.
    auto* detached = pump.release();
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        delete detached;
    }
    else if (messageManager == nullptr)
    {
        // Without a message manager there is no message thread to hand the pump to, so it is
        // stopped and deleted here.
        detached->stopTimer();
        delete detached;
    }
    else
    {
        // The message owns the pump, so it goes with the message even when the loop stops before
        // delivering it (a plug-in's own message thread ends with its last instance).
        std::shared_ptr<Pump> owned (detached);
        if (! juce::MessageManager::callAsync ([owned] {}))
            owned->stopTimer();
    }
}
} // namespace tamsic::midi
