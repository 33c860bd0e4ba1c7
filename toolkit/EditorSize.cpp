/*
 * Restores, fits and saves the size of one plug-in editor, driven by component callbacks and one
 * timer whose interval follows the state. restore() comes first: until it sets active, resizes are
 * ignored and saveNow() writes nothing. requestSize() applies a size and, when the host's
 * container wraps the editor tightly, opens a request that pollRequest() settles from the timer. A
 * resize by the user raises savePending, which saveNow() acts on once no request is open, while
 * sizes chosen here are recognised through expecting and expectedSize and left unsaved. A resize
 * can delete this object, so after a false return no member may be touched.
 */
#include "toolkit/EditorSize.h"

#include "toolkit/ShownInWindow.h"

namespace brenn5::ui
{
namespace
{
    constexpr int requestPollMs = 100;
    constexpr int savePauseMs = 300;
    constexpr int saveRetryMs = 1000;
    constexpr int displayWatchMs = 500;

    bool onMessageThread()
    {
        return juce::MessageManager::existsAndIsCurrentThread();
    }

    double nowMs()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }
} // namespace

EditorSize::EditorSize (juce::AudioProcessorEditor& e, const juce::String& product, juce::Point<int> defaultSz)
    : editor (e), productKey (product), defaultSize (defaultSz)
{
    editor.addComponentListener (this);
}

EditorSize::~EditorSize()
{
    // Clearing the master reference first lets an applySize() still on the stack see that this
    // object is gone, and destroying keeps a failed last write from starting the timer again.
    masterReference.clear();
    destroying = true;
    stopTimer();
    editor.removeComponentListener (this);

    if (savePending && !request.pending && onMessageThread())
        saveNow();
}

void EditorSize::restore()
{
    if (!onMessageThread())
        return;

    auto& file = settings.file();
    file.refresh();
    auto remembered = defaultSize;

    if (auto* props = file.getUserSettings())
        remembered = {props->getIntValue (Settings::editorSizeKey (productKey, "width"), defaultSize.x),
                      props->getIntValue (Settings::editorSizeKey (productKey, "height"), defaultSize.y)};

    const auto saved = clamped (remembered);
    // Counting the restored size as already saved keeps saveNow() from writing it back unchanged.
    lastSaved = saved;
    active = true;

    // The Standalone app builds its editor before its window has a place on any display.
    auto space = availableSpace();
    if (!space && placesWindow())
        space = primarySpace();
    lastSpace = space;

    SizeFit fit{saved, {}};

    // Without a known space the remembered size goes in unfitted. lastSpace is then empty, so the
    // first space timerCallback() finds differs from it and triggers the fit.
    if (space)
        fit = fitSize (saved, *space, [this] (juce::Point<int> s) { return clamped (s); });

    currentNotice = fit.notice;
    requestSize (fit.target, false);
}

bool EditorSize::requestSize (juce::Point<int> size, bool userChoice)
{
    auto current = editorSize();
    auto container = hostContainerSize();

    // If 800 x 600 to 1000 x 750 is still open when 1200 x 900 is asked for, the new request keeps
    // 800 x 600 as its start, so a refusal goes back to a size the host really had.
    if (request.pending)
    {
        // The abandoned request's starting point still describes what the host last did.
        current = request.from;
        container = request.hostFrom;
        request.pending = false;
    }

    savePending = false;
    expecting = !userChoice;
    // A size chosen here is noted so that its late arrival in componentMovedOrResized() is not
    // taken for one the user made.
    expectedSize = userChoice ? juce::Point<int>() : size;
    pendingNotice = userChoice ? juce::String() : currentNotice;

    // Only a host that wraps the editor tightly is expected to follow.
    if (container && *container == current && size != current)
        request = {current, *container, size, nowMs() + hostDeadlineMs, userChoice, true};

    if (!applySize (size))
        return false;

    if (request.pending)
    {
        // Polling at once settles the request without waiting for a tick when the host has already
        // resized its container inside setSize().
        if (!pollRequest (nowMs()))
            return false;
    }
    else
    {
        if (editorSize() != size)
            currentNotice = sizeNotice::hostKept;

        savePending = userChoice;

        if (savePending)
            saveNow();
    }

    updateTimer();
    return true;
}

bool EditorSize::pollRequest (double now)
{
    if (!request.pending)
        return true;

    const auto cur = editorSize();
    const auto container = hostContainerSize();

    // The editor has left the requested size. Going from 800 x 600 to 1000 x 750, finding 800 x
    // 600 means the host refused and nothing is saved; finding 900 x 675 counts as adjusted and is
    // saved if the user chose.
    if (cur != request.to)
    {
        currentNotice = cur == request.from ? sizeNotice::hostKept : sizeNotice::hostAdjusted;
        request.pending = false;
        savePending = request.saveWhenDone && cur != request.from;

        if (savePending)
            saveNow();

        return true;
    }

    if (container && *container == cur)
    {
        request.pending = false;
        savePending = request.saveWhenDone;

        if (savePending)
            saveNow();

        return true;
    }

    if (now < request.deadline)
        return true;

    request.pending = false;

    if (!container || *container != request.hostFrom)
    {
        // The host resized its window, only not to the request: leave it be.
        savePending = false;
        return true;
    }

    // The container has not moved by the deadline, so the editor returns to the size that still
    // fits it rather than being cut off or leaving a gap.
    currentNotice = sizeNotice::hostKept;
    return applySize (request.from);
}

void EditorSize::saveNow()
{
    if (!onMessageThread() || !active || !savePending || request.pending)
        return;

    const auto size = editorSize();
    const auto ownSize = expecting && size == expectedSize;

    // A size set here, one the constrainer would change and one equal to the last saved are
    // skipped without a write, but still clear savePending below.
    if (!ownSize && clamped (size) == size && size != lastSaved)
    {
        if (!settings.setEditorSize (productKey, size))
        {
            saveRetryDelayed = true;

            if (!destroying)
                startTimer (saveRetryMs);

            return;
        }

        lastSaved = size;
    }

    savePending = false;
    saveRetryDelayed = false;
    updateTimer();
}

std::optional<juce::Point<int>> EditorSize::availableSpace() const
{
    auto* owner = windowOwner();

    if (owner == nullptr || owner->getPeer() == nullptr || !shownInWindow (editor))
        return {};

    std::vector<DisplayArea> displays;

    for (const auto& d : juce::Desktop::getInstance().getDisplays().displays)
        displays.push_back ({d.totalArea, d.userArea});

    const auto area = usableArea (editor.getScreenBounds(), displays);

    if (!area)
        return {};

    // Through the window's own coordinates, so a scaled editor gets its space in its own units.
    const auto inEditor = editor.getLocalArea (owner, owner->getLocalArea (nullptr, *area));
    return juce::Point<int> (juce::jmax (1, inEditor.getWidth()), juce::jmax (1, inEditor.getHeight()));
}

juce::Point<int> EditorSize::clamped (juce::Point<int> size) const
{
    return clampSize (size, editor.getConstrainer(), editor.getBounds());
}

void EditorSize::updateTimer()
{
    if (destroying)
        return;

    // Starting a running timer restarts its countdown, so each resize during a drag puts the save
    // off by another 300 ms. The slower watch is what notices a changed display area.
    if (request.pending)
        startTimer (requestPollMs);
    else if (savePending)
        startTimer (saveRetryDelayed ? saveRetryMs : savePauseMs);
    else if (auto* owner = windowOwner(); active && owner != nullptr && owner->getPeer() != nullptr)
        startTimer (displayWatchMs);
    else
        stopTimer();
}

void EditorSize::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (!active || applying)
        return;

    if (wasResized && !request.pending)
    {
        if (expecting && editorSize() == expectedSize)
        {
            // The size this keeper asked for arrived late.
            currentNotice = pendingNotice;
            savePending = false;
        }
        else
        {
            expecting = false;
            currentNotice.clear();
            savePending = true;
        }
    }

    updateTimer();
}

void EditorSize::componentVisibilityChanged (juce::Component&)
{
    updateTimer();
}

void EditorSize::componentParentHierarchyChanged (juce::Component&)
{
    updateTimer();
}

void EditorSize::timerCallback()
{
    if (!pollRequest (nowMs()))
        return;

    const auto busy = [this]
    { return juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown() || request.pending; };

    // A held mouse button may be a resize in progress, so saving and fitting wait for a later
    // tick.
    if (!busy())
    {
        // The save comes before the fit because requestSize() clears savePending, which would lose
        // the user's size.
        saveNow();

        if (!request.pending)
        {
            const auto space = availableSpace();
            auto move = space && placesWindow() && !windowPlaced;

            if (space != lastSpace)
            {
                lastSpace = space;

                if (space)
                {
                    const auto fit =
                        fitSize (editorSize(), *space, [this] (juce::Point<int> s) { return clamped (s); });
                    currentNotice = fit.notice;

                    if (fit.target != editorSize() && !requestSize (fit.target, false))
                        return;
                    move = placesWindow();
                }
            }

            if (move)
            {
                windowPlaced = true;
                moveWindowOntoDisplay();
            }
        }
    }

    updateTimer();
}

juce::Point<int> EditorSize::editorSize() const
{
    return {editor.getWidth(), editor.getHeight()};
}

std::optional<juce::Point<int>> EditorSize::hostContainerSize() const
{
    if (auto* parent = editor.getParentComponent())
    {
        // Seen in the editor's own units, the parent must start at the editor's top left; an
        // offset means the parent does not simply wrap the editor, and no size is reported.
        const auto area = editor.getLocalArea (parent, parent->getLocalBounds());

        if (area.getPosition().isOrigin() && area.getWidth() > 0 && area.getHeight() > 0)
            return juce::Point<int> (area.getWidth(), area.getHeight());
    }

    return {};
}

bool EditorSize::placesWindow() const
{
    return editor.processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

std::optional<juce::Point<int>> EditorSize::primarySpace() const
{
    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (primary == nullptr)
        return {};

    const auto area = usableArea (primary->totalArea, {{primary->totalArea, primary->userArea}});
    if (!area)
        return {};

    // A window not yet made has no transform of its own: only the editor's scale applies.
    const auto scale = juce::jmax (0.01f, juce::Component::getApproximateScaleFactorForComponent (&editor));
    return juce::Point<int> (juce::jmax (1, int (float (area->getWidth()) / scale)),
                             juce::jmax (1, int (float (area->getHeight()) / scale)));
}

void EditorSize::moveWindowOntoDisplay()
{
    auto* window = windowOwner();
    if (window == nullptr)
        return;

    const auto bounds = window->getBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds);
    if (display == nullptr)
        return;

    // As the Standalone app places a window it remembers: the top left first, when it does not fit.
    const auto user = display->userArea;
    // On a display 0 to 1920 wide, a window of 800 at x = 1500 moves to 1120. One of 2000 would
    // give an upper limit of -80, which jmax raises to 0, so the left edge stays visible.
    const juce::Point<int> topLeft (
        juce::jlimit (user.getX(), juce::jmax (user.getX(), user.getRight() - bounds.getWidth()), bounds.getX()),
        juce::jlimit (user.getY(), juce::jmax (user.getY(), user.getBottom() - bounds.getHeight()), bounds.getY()));
    if (topLeft != bounds.getPosition())
        window->setTopLeftPosition (topLeft);
}

juce::Component* EditorSize::windowOwner() const
{
    for (auto* c = static_cast<juce::Component*> (&editor); c != nullptr; c = c->getParentComponent())
        if (c->isOnDesktop())
            return c;

    return nullptr;
}

bool EditorSize::applySize (juce::Point<int> size)
{
    const juce::WeakReference<EditorSize> self (this);
    // setSize() calls componentMovedOrResized() before it returns; applying keeps that from being
    // read as a resize by the user.
    applying = true;
    editor.setSize (size.x, size.y);

    if (self == nullptr)
        return false;

    applying = false;
    return true;
}
} // namespace brenn5::ui
