// The controller sheet's MIDI input words and window size words.
#include "controller/ControllerSheet.h"

#include "core/ControllerTree.h"

#include <array>
#include <cmath>
#include <mutex>

namespace tamsic::midi
{
namespace
{
    // Kept in ascending order, which updateSizeChoices carries over into the offered words from
    // left to right.
    constexpr std::array<int, 6> sizePercents{75, 100, 125, 135, 150, 160};

    juce::String deviceTooltip()
    {
        return juce::String::fromUTF8 (
            u8"DEVICE — use CC messages from this device; host automation remains available");
    }

    juce::String sizeTooltip()
    {
        return juce::String::fromUTF8 (u8"WINDOW SIZE — resize the editor; this machine remembers the size");
    }

    // sizeFor and updateSizes both round here, so a size made from a percentage compares equal
    // when it is worked back. Under the default rounding mode halves go to the even number: 454.5
    // becomes 454.
    int roundToNearest (double v)
    {
        return (int)std::nearbyint (v);
    }

    // Both limits are inclusive, so a size that fills the space exactly still fits.
    bool fits (juce::Point<int> size, juce::Point<int> space)
    {
        return size.x <= space.x && size.y <= space.y;
    }
} // namespace

//==============================================================================
void ControllerSheet::rebuildDevices()
{
    // Moving keyboard focus can run code that deletes the sheet, so the sheet is watched and
    // checked after the calls that may do so.
    const SafePointer<ControllerSheet> self (this);
    const auto devices = learn.devices;
    // devicesBuilt matters on the first run: with no devices attached, the list already equals the
    // empty cache, yet the Off word still has to be made.
    if (devicesBuilt && devices == deviceCache)
        return;

    // A busy lock keeps the last known choice.
    if (juce::String chosen; learn.trySelectedDevice (chosen))
        deviceId = chosen;

    // Needs deviceId as read just above, since it decides which word is shown as chosen.
    reconcileDeviceWords (devices);
    if (self == nullptr)
        return;

    // Stored before the layout, because layoutInput reads deviceCache to decide whether the note
    // below the list needs room.
    deviceCache = devices;
    devicesBuilt = true;
    resized();

    // Only after resized() do the words have the bounds that revealControl scrolls to.
    for (auto& word : deviceWords)
        if (word->hasKeyboardFocus (true))
            revealControl (*word);
}

void ControllerSheet::reconcileDeviceWords (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    const SafePointer<ControllerSheet> self (this);
    // From here to the last line the words are owned by the local lists and deviceWords is empty,
    // also for any code that the focus change below sets off.
    auto old = std::move (deviceWords);
    deviceWords.clear();
    std::vector<std::unique_ptr<ControllerWord>> fresh;

    // A device that stays keeps its word, and with it focus, hover and press.
    const auto take = [&] (const juce::String& name, const juce::String& identifier)
    {
        std::unique_ptr<ControllerWord> word;
        // The identifier decides, not the name, so a renamed device keeps its word and only gets
        // new text. A second device with the same identifier finds its match already erased and
        // gets a word of its own.
        const auto kept = std::find_if (old.begin(), old.end(),
                                        [&] (const std::unique_ptr<ControllerWord>& w)
                                        { return w->getProperties()[deviceProperty].toString() == identifier; });
        if (kept != old.end())
        {
            word = std::move (*kept);
            old.erase (kept);
        }
        else
        {
            word = std::make_unique<ControllerWord> (name, deviceTooltip());
            word->getProperties().set (deviceProperty, identifier);
            word->look = &look;
            // The identifier is captured by value, because the device list passed in does not
            // outlive this call.
            word->onClick = [this, identifier] { chooseDevice (identifier); };
            deviceList.addAndMakeVisible (*word);
        }

        if (word->getButtonText() != name)
            word->setButtonText (name);
        word->setName (name);
        word->setTitle (name);
        word->setToggleState (identifier == deviceId, juce::dontSendNotification);
        fresh.push_back (std::move (word));
    };

    // Off comes first whatever is attached, so fresh.front() below exists even with no devices.
    take ("Off", {});
    for (const auto& device : devices)
        take (device.name, device.identifier);

    // The old words that were not taken are about to go.
    for (auto& word : old)
    {
        if (word->hasKeyboardFocus (true))
        {
            fresh.front()->grabKeyboardFocus();
            if (self == nullptr)
                return;
            break;
        }
    }

    // What remains in old is destroyed on return, after focus has moved away from it.
    deviceWords = std::move (fresh);
}

void ControllerSheet::chooseDevice (const juce::String& identifier)
{
    const SafePointer<ControllerSheet> self (this);
    {
        // Copying, changing and replacing the tree happen under one lock, so no other holder of
        // stateLock can change the state in between. The block ends before the device is
        // reconciled.
        const std::scoped_lock lock (learn.stateLock);
        auto tree = learn.parameters.state.getChildWithName (controllerTree::type).createCopy();
        // Choosing always stores the choice, even into a state without a usable tree.
        if (!supported (tree))
            tree = serialise ({});
        tree.setProperty (controllerTree::device, identifier, nullptr);
        learn.replaceController (tree, false);
        learn.synchronise();
    }

    learn.reconcileDevice (learn.selectedDevice());
    if (self == nullptr)
        return;

    setNotice ({});
    // Later, so the click never rebuilds the words it came from.
    juce::MessageManager::callAsync (
        [self]
        {
            if (self != nullptr)
                self->refresh (false);
        });
}

//==============================================================================
juce::Point<int> ControllerSheet::sizeFor (int percent) const
{
    // With a base of 606 x 400, 75 percent gives 454.5 and 300, so 454 x 300.
    const auto base = editorSize.baseSize();
    return {roundToNearest (base.x * percent / 100.0), roundToNearest (base.y * percent / 100.0)};
}

void ControllerSheet::updateSizeChoices()
{
    const SafePointer<ControllerSheet> self (this);
    const auto space = editorSize.availableSpace();

    std::vector<int> offered;
    for (const auto p : sizePercents)
    {
        const auto size = sizeFor (p);
        // A size is offered only if clamping leaves it unchanged. With a known space it must fit
        // as well: for a base width of 800 and a space 1100 wide, 135 (1080) passes and 150 (1200)
        // does not.
        if (editorSize.clamped (size) == size && (!space.has_value() || fits (size, *space)))
            offered.push_back (p);
    }

    // The lengths are compared too. An unchanged offer keeps the existing words, with their focus
    // and hover.
    if (std::equal (offered.begin(), offered.end(), sizeWords.begin(), sizeWords.end(),
                    [] (int p, const auto& word) { return p == word.first; }))
        return;

    auto focused = 0;
    for (const auto& [p, word] : sizeWords)
        if (word->hasKeyboardFocus (true))
            focused = p;
    // Focus waits on the close word, which outlives the rebuild, while the focused word is
    // destroyed. Zero can mean none because no percentage is zero.
    if (focused != 0)
    {
        closeWord.grabKeyboardFocus();
        if (self == nullptr)
            return;
    }

    sizeWords.clear();
    for (const auto p : offered)
    {
        auto word = std::make_unique<ControllerWord> (juce::String (p) + "%", sizeTooltip());
        word->displayText = juce::String (p);
        word->look = &look;
        word->onClick = [this, p] { chooseSize (p); };
        body.addAndMakeVisible (*word);
        sizeWords.emplace_back (p, std::move (word));
    }

    if (getWidth() > 0)
        resized();

    if (focused != 0)
    {
        const auto same = std::find_if (sizeWords.begin(), sizeWords.end(),
                                        [focused] (const auto& word) { return word.first == focused; });
        if (same != sizeWords.end())
            same->second->grabKeyboardFocus();
        else
            saveDefaultWord.grabKeyboardFocus();
    }
}

void ControllerSheet::chooseSize (int percent)
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
        return;

    const SafePointer<ControllerSheet> self (this);
    const auto clamp = [this] (juce::Point<int> s) { return editorSize.clamped (s); };
    // Clamped first, so with no known space the request is already within the editor's limits.
    const auto wanted = clamp (sizeFor (percent));

    brenn5::ui::SizeFit fit{wanted, {}};
    if (const auto space = editorSize.availableSpace())
        fit = brenn5::ui::fitSize (wanted, *space, clamp);

    // A user choice: the keeper drops any automatic target and saves it once the host settles.
    editorSize.setNotice (fit.notice);
    editorSize.requestSize (fit.target, true);
    // The resize request may have taken the sheet with it, so members are touched only after this
    // check.
    if (self != nullptr)
        updateSizes();
}

void ControllerSheet::updateSizes()
{
    if (editorSize.notice() != sizeStatus)
    {
        // Stored before resized(), since layoutSizes reserves the status line only when this text
        // is not empty.
        sizeStatus = editorSize.notice();
        if (getWidth() > 0)
            resized();
    }

    const auto base = editorSize.baseSize();
    auto current = roundToNearest (editor.getWidth() * 100.0 / juce::jmax (base.x, 1));
    // The percentage is turned back into a size to test it. For a base of 800 x 500, an editor of
    // 1000 x 625 gives 125 and matches; 1003 x 625 also rounds to 125, but 1000 is not 1003, so no
    // word is marked.
    const juce::Point<int> exact{roundToNearest (current * base.x / 100.0), roundToNearest (current * base.y / 100.0)};
    // A size dragged by hand marks no word, unless it is exactly one of them.
    if (exact != juce::Point<int> (editor.getWidth(), editor.getHeight()))
        current = 0;

    for (auto& [p, word] : sizeWords)
        word->setToggleState (p == current, juce::dontSendNotification);
}
} // namespace tamsic::midi
