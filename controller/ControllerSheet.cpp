/*
 * Builds the sheet's child components, keeps local copies of the learn engine's state, and turns
 * clicks, keys and list callbacks into calls on that engine. refresh() is the hub: open(), the
 * timer and the learn, cancel and remove commands go through it, and it compares the engine's
 * device, mappings, armed ID and status with the cached copies. A changed mapping list runs on
 * through filterRows(), which rebuilds the rows, and selectParameter() loads the edit fields from
 * the cache. Row indices shift with each filter or sort, so the selection is held as a parameter
 * ID. Calls that can reach outside code may end with the sheet deleted, so methods keep a
 * SafePointer to it and test that before touching members again.
 */
#include "controller/ControllerSheet.h"

#include "controller/MappingText.h"
#include "core/ControllerTree.h"
#include "toolkit/FeelSlider.h"
#include "toolkit/PixelAlignedImage.h"

#include <algorithm>
#include <mutex>

namespace tamsic::midi
{
namespace
{
    constexpr int timerHz = 10;
    constexpr int initialRowHeight = 32;
    constexpr int initialScrollBarThickness = 6;
    // 140 of 255, so the thumb is drawn at about 55 % opacity. The type matters: as a uint8 it
    // picks the 0–255 overload of withAlpha, not the 0.0–1.0 one.
    constexpr juce::uint8 thumbAlpha = 0x8c;

    // The tooltips hold dashes outside ASCII, which the plain const char* constructor of
    // juce::String does not accept. The u8 literals convert to const char* only where u8 yields
    // char, so not under C++20's char8_t.
    juce::String text (const char* utf8)
    {
        return juce::String::fromUTF8 (utf8);
    }

    // Walks the component tree depth first, c itself included. It gathers SafePointers because the
    // caller ends gestures one by one, and a listener called for one slider may delete another.
    void collectFeelSliders (juce::Component& c,
                             std::vector<juce::Component::SafePointer<brenn5::ui::FeelSlider>>& sliders)
    {
        if (auto* slider = dynamic_cast<brenn5::ui::FeelSlider*> (&c))
            sliders.emplace_back (slider);
        for (auto* child : c.getChildren())
            collectFeelSliders (*child, sliders);
    }
} // namespace

//==============================================================================
void ControllerSheet::Body::paint (juce::Graphics& g)
{
    sheet.paintBody (g);
}

void ControllerSheet::Body::focusOfChildComponentChanged (FocusChangeType)
{
    // The callback also comes when focus leaves a child, and then there may be no focused
    // component at all.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        sheet.revealControl (*focused);
}

//==============================================================================
ControllerSheet::Row::Row (ControllerSheet& owner)
    : learnWord ("Learn", text (u8"LEARN — move a hardware control to bind the next CC to this parameter")),
      removeWord ("Remove", text (u8"REMOVE — remove this mapping; the parameter stays at its current value")),
      cancelWord ("Cancel", text (u8"CANCEL — stop listening for a controller")), sheet (owner)
{
    removeWord.quiet = true;
    cancelWord.quiet = true;
    removeWord.justification = juce::Justification::centredRight;
    cancelWord.justification = juce::Justification::centredRight;

    for (auto* word : {&learnWord, &removeWord, &cancelWord})
    {
        // The word holds a pointer to the sheet's look, so setTheme() changes that object in place
        // and the pointer stays good.
        word->look = &sheet.look;
        // Added hidden; updateWords() decides when each word shows.
        addChildComponent (*word);
        // Hovering a word counts as hovering the row.
        word->addMouseListener (this, false);
    }

    // The row may be handed another parameter during the call, so the ID is taken first.
    learnWord.onClick = [this]
    {
        const auto id = entry.id;
        sheet.learnParameter (id);
    };
    removeWord.onClick = [this]
    {
        const auto id = entry.id;
        sheet.removeParameterMapping (id);
    };
    // No ID is needed here, as the engine has a single armed parameter.
    cancelWord.onClick = [this] { sheet.cancelLearning(); };
}

ControllerSheet::Row::~Row()
{
    // The words are members and are destroyed before the Component base, so the row unregisters
    // while both ends still exist.
    for (auto* word : {&learnWord, &removeWord, &cancelWord})
        word->removeMouseListener (this);
}

void ControllerSheet::Row::updateWords()
{
    const auto focused =
        learnWord.hasKeyboardFocus (true) || removeWord.hasKeyboardFocus (true) || cancelWord.hasKeyboardFocus (true);
    // Passing true to isMouseOver() and hasKeyboardFocus() counts children too. Without it, moving
    // the pointer from the row onto a word would hide that word under the pointer.
    const auto show = selected || armed || isMouseOver (true) || focused;
    // Learn and Cancel exclude each other, and an armed row offers Cancel alone: a mapped,
    // selected row shows Learn and Remove, and once armed it shows just Cancel.
    learnWord.setVisible (show && !armed);
    removeWord.setVisible (show && entry.mapped && !armed);
    cancelWord.setVisible (show && armed);
}

void ControllerSheet::Row::mouseEnter (const juce::MouseEvent&)
{
    updateWords();
    repaint();
}

void ControllerSheet::Row::mouseExit (const juce::MouseEvent&)
{
    // Also runs when the pointer passes from the row to one of its words; the row still counts as
    // hovered then, so nothing flickers away.
    updateWords();
    repaint();
}

void ControllerSheet::Row::mouseDown (const juce::MouseEvent& e)
{
    // Presses on the words arrive here too, as this row listens to them.
    if (e.eventComponent != this)
        return;
    // selectParameter() takes its argument by reference and updates the list, which may refill
    // this row's entry, so a copy is passed.
    const auto id = entry.id;
    sheet.selectParameter (id);
}

//==============================================================================
ControllerSheet::ControllerSheet (MidiLearn& learnEngine, juce::AudioProcessorEditor& editorToCover,
                                  brenn5::ui::EditorSize& sizeKeeper, SheetTheme theme)
    : learn (learnEngine), editor (editorToCover), editorSize (sizeKeeper),
      closeWord ("Close", text (u8"CLOSE — return to the plugin; Esc or click outside also closes")),
      cancelLearnWord ("Cancel learn", text (u8"CANCEL LEARN — stop listening for a new controller assignment")),
      rescanWord ("Rescan", text (u8"RESCAN — find MIDI devices connected to this computer")),
      fourteenBitWord ("14", text (u8"14-BIT — a pair of CCs for fine control: this CC carries the coarse value "
                                   u8"and CC+32 the fine one (shown in the list as 1+33)")),
      sevenBitWord ("7", text (u8"7-BIT — one ordinary CC, 128 steps; what most knobs and faders send")),
      followWord ("Follow",
                  text (u8"FOLLOW — the control follows the button: on while held or above the middle, off below")),
      toggleWord ("Toggle", text (u8"TOGGLE — each 7-bit button press switches Off/On; release does not switch; "
                                  u8"range is unused and kept for toggle-off mode")),
      applyWord ("Apply", text (u8"APPLY — save these mapping settings in this session")),
      saveDefaultWord ("Save as default for new instances",
                       text (u8"DEFAULT — copy these mappings for new instances on this machine")),
      clearDefaultWord ("Clear default",
                        text (u8"CLEAR DEFAULT — new instances start without mappings; this session is unchanged"))
{
    look.theme = std::move (theme);

    setTitle ("Controller");
    setDescription ("Map a hardware controller and choose the window size");
    setTooltip (text (u8"CONTROLLER — map hardware controls; Esc or click outside closes"));
    // The sheet itself must accept focus, as open() grabs it to receive Escape and the other keys.
    // Being a focus container keeps Tab cycling among the sheet's own controls.
    setWantsKeyboardFocus (true);
    brenn5::ui::PixelAlignedImage::attachTo (*this);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    addAndMakeVisible (outerViewport);
    // false leaves ownership here: body is a member, and the viewport must not delete it. The same
    // goes for deviceList below.
    outerViewport.setViewedComponent (&body, false);
    outerViewport.setScrollBarsShown (true, false);

    for (auto* word : {&closeWord, &cancelLearnWord, &rescanWord, &fourteenBitWord, &sevenBitWord, &followWord,
                       &toggleWord, &applyWord, &saveDefaultWord, &clearDefaultWord})
        word->look = &look;

    // The Close word sits in the panel's header, outside the scrolling body.
    addAndMakeVisible (closeWord);
    closeWord.justification = juce::Justification::centredRight;
    closeWord.onClick = [this] { close(); };

    body.addChildComponent (cancelLearnWord);
    cancelLearnWord.onClick = [this] { cancelLearning(); };

    body.addAndMakeVisible (rescanWord);
    rescanWord.justification = juce::Justification::centredRight;
    rescanWord.quiet = true;
    rescanWord.onClick = [this]
    {
        // The closure belongs to a word inside the sheet, so if rescanning leads to the sheet's
        // deletion, not even the members reached through this may be used afterwards.
        const SafePointer<ControllerSheet> self (this);
        learn.refreshDevices();
        if (self == nullptr)
            return;
        rebuildDevices();
        if (self != nullptr)
            refresh (false);
    };

    fourteenBitWord.setTitle ("14-bit");
    // Of each pair of choices, 14/7 and Toggle/Follow, one word carries the on/off state. The
    // other does not toggle on its own; its click handler switches the partner off.
    fourteenBitWord.setClickingTogglesState (true);
    toggleWord.setClickingTogglesState (true);
    for (auto* word : {&fourteenBitWord, &sevenBitWord, &followWord, &toggleWord, &applyWord})
        body.addAndMakeVisible (*word);
    fourteenBitWord.onClick = [this] { fourteenBitClicked(); };
    sevenBitWord.onClick = [this]
    {
        // Already in 7-bit mode, so a second click on 7 changes nothing.
        if (!fourteenBitWord.getToggleState())
            return;
        // Set without notification, then the handler is called by hand, so that it runs exactly
        // once for this click.
        fourteenBitWord.setToggleState (false, juce::dontSendNotification);
        fourteenBitClicked();
    };
    toggleWord.onClick = [this] { toggleClicked(); };
    followWord.onClick = [this]
    {
        if (!toggleWord.getToggleState())
            return;
        toggleWord.setToggleState (false, juce::dontSendNotification);
        toggleClicked();
    };
    applyWord.justification = juce::Justification::centredRight;
    applyWord.onClick = [this] { applyEdit(); };

    for (auto* word : {&saveDefaultWord, &clearDefaultWord})
    {
        body.addAndMakeVisible (*word);
        word->justification = juce::Justification::centredRight;
        word->quiet = true;
    }
    saveDefaultWord.onClick = [this] { saveDefault(); };
    clearDefaultWord.onClick = [this] { clearDefault(); };

    body.addAndMakeVisible (deviceViewport);
    deviceViewport.setViewedComponent (&deviceList, false);
    deviceViewport.setScrollBarsShown (true, false);

    initialiseField (searchField, "Find a control",
                     text (u8"FIND A CONTROL — filters controls by name; type to search"));
    initialiseField (ccField, "CC number",
                     text (u8"CC — 0–119 except 6, 38 and 96–101; 14-bit uses 0–31 plus CC+32. RPN/NRPN and "
                           u8"channel-mode CCs 120–127 are not supported"));
    initialiseField (channelField, "MIDI channel", text (u8"CHANNEL — 1–16, or 0 for any channel"));
    initialiseField (fromField, "Range start",
                     text (u8"FROM — start of parameter travel; 0–100%, may exceed To for reversal; unused in "
                           u8"toggle mode"));
    initialiseField (toField, "Range end",
                     text (u8"TO — end of parameter travel; 0–100%, may precede From for reversal; unused in "
                           u8"toggle mode"));
    // The field takes ownership of its filter, as the true says. The filters limit length and
    // characters, not range: 999 can still be typed as a CC.
    ccField.setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (3, "0123456789"), true);
    channelField.setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (2, "0123456789"), true);
    fromField.setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (fieldLength, "0123456789."), true);
    toField.setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (fieldLength, "0123456789."), true);
    searchField.onTextChange = [this] { filterRows(); };
    // The field repaints only itself; the fine CC beside it is the body's to paint.
    ccField.onTextChange = [this] { body.repaint (layout.fineNote); };
    for (auto* field : {&ccField, &channelField, &fromField, &toField})
        field->onReturnKey = [this] { applyEdit(); };

    body.addAndMakeVisible (listBox);
    // The list keeps a raw pointer to its model. rows is still empty here, so it starts with no
    // rows.
    listBox.setModel (this);
    listBox.setRowHeight (initialRowHeight);
    listBox.setOutlineThickness (0);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    listBox.setTitle ("Controls");
    listBox.setDescription ("Arrow keys select a control; Return learns it; Delete removes its mapping");
    listBox.setTooltip (text (u8"CONTROLS — arrows select; Return learns; Delete removes a mapping"));

    setScrollBarThickness (initialScrollBarThickness);
    applyScrollBarColours();

    updateSizeChoices();
    // Nothing is selected yet, so there is no mapping to edit.
    setEditEnabled (false);
}

ControllerSheet::~ControllerSheet()
{
    stopTimer();
    // Visible stands for open here: close() has already cancelled learning before it hides the
    // sheet. Deleting the sheet while it shows must not leave the engine listening.
    if (isVisible())
        learn.cancelLearn();
    // Detaches the model first, so the list cannot call into a sheet that is being torn down.
    listBox.setModel (nullptr);
}

void ControllerSheet::setTheme (SheetTheme theme)
{
    look.theme = std::move (theme);
    fontsValid = false;
    applyScrollBarColours();
    // Before the first open() the sheet has no size and nothing to lay out; the layout comes once
    // setBounds() gives it one.
    if (getWidth() > 0)
        resized();
    listBox.repaint();
    repaint();
}

void ControllerSheet::applyScrollBarColours()
{
    for (auto* bar : {&outerViewport.getVerticalScrollBar(), &deviceViewport.getVerticalScrollBar(),
                      &listBox.getViewport()->getVerticalScrollBar()})
    {
        // With the track and background transparent, the thumb is all that shows of each bar.
        bar->setColour (juce::ScrollBar::thumbColourId, look.theme.textFaint.withAlpha (thumbAlpha));
        bar->setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
        bar->setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    }
}

void ControllerSheet::setScrollBarThickness (int thickness)
{
    for (auto* viewport : {&outerViewport, &deviceViewport, listBox.getViewport()})
        if (viewport->getScrollBarThickness() != thickness)
            viewport->setScrollBarThickness (thickness);
}

ControllerWord& ControllerSheet::getWord (Word which)
{
    // There is no default case, so a compiler can warn about an enumerator left out. One added
    // without a case would be answered with clearDefaultWord. getField() works the same way,
    // ending in toField.
    switch (which)
    {
    case Word::close:
        return closeWord;
    case Word::cancelLearn:
        return cancelLearnWord;
    case Word::rescan:
        return rescanWord;
    case Word::fourteenBit:
        return fourteenBitWord;
    case Word::sevenBit:
        return sevenBitWord;
    case Word::follow:
        return followWord;
    case Word::toggle:
        return toggleWord;
    case Word::apply:
        return applyWord;
    case Word::saveDefault:
        return saveDefaultWord;
    case Word::clearDefault:
        break;
    }
    return clearDefaultWord;
}

juce::TextEditor& ControllerSheet::getField (Field which)
{
    switch (which)
    {
    case Field::search:
        return searchField;
    case Field::cc:
        return ccField;
    case Field::channel:
        return channelField;
    case Field::from:
        return fromField;
    case Field::to:
        break;
    }
    return toField;
}

//==============================================================================
void ControllerSheet::open()
{
    const SafePointer<ControllerSheet> self (this);

    // A knob's wheel or key steps hold a host gesture open for a moment; end them before the
    // sheet takes over.
    std::vector<SafePointer<brenn5::ui::FeelSlider>> sliders;
    collectFeelSliders (editor, sliders);
    for (auto& slider : sliders)
    {
        // Ending an earlier slider's gesture may have deleted this one, or the sheet itself, hence
        // both tests inside the loop.
        if (slider != nullptr)
            slider->endStepGesture();
        if (self == nullptr)
            return;
    }

    // Attached but still hidden, so the sheet does not appear before its rows, devices and sizes
    // are ready.
    if (getParentComponent() == nullptr)
        editor.addChildComponent (this);
    setBounds (0, 0, editor.getWidth(), editor.getHeight());

    // Must come before refresh(), whose filterRows() builds the rows from this list.
    rebuildParameters();
    hasDefault = learn.hasDefault();

    learn.refreshDevices();
    if (self == nullptr)
        return;
    rebuildDevices();
    if (self == nullptr)
        return;

    setNotice ({});
    searchField.clear();
    outerViewport.setViewPosition (0, 0);

    // Forced, because the parameter list and the search text have been reset even if the mappings
    // are the same as before.
    refresh (true);
    if (self == nullptr)
        return;
    if (armedId.isNotEmpty())
    {
        // refresh() moves the selection to the armed parameter only when the armed ID has just
        // changed. This also covers an ID that was already cached from before.
        selectParameter (armedId);
        if (self == nullptr)
            return;
    }

    updateSizeChoices();
    if (self == nullptr)
        return;
    updateSizes();

    setVisible (true);
    toFront (false);
    // A component can take the focus only while it is showing, so this follows setVisible().
    grabKeyboardFocus();
    if (self == nullptr)
        return;

    startTimerHz (timerHz);
}

void ControllerSheet::close()
{
    const SafePointer<ControllerSheet> self (this);
    stopTimer();
    learn.cancelLearn();
    setVisible (false);
    if (self == nullptr)
        return;

    // editor is reached through a member, so the sheet must be known to exist before this line;
    // moving the focus can run further callbacks, so it is tested again before onClose.
    editor.grabKeyboardFocus();
    if (self != nullptr && onClose)
        onClose();
}

void ControllerSheet::timerCallback()
{
    const SafePointer<ControllerSheet> self (this);
    refresh (false);
    if (self == nullptr)
        return;
    updateSizeChoices();
    if (self != nullptr)
        updateSizes();
}

// Parameters that are not RangedAudioParameters or cannot be automated are left out. Names are
// asked for at 128 characters at most.
void ControllerSheet::rebuildParameters()
{
    parameters.clear();
    for (auto* p : editor.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->isAutomatable())
            parameters.emplace_back (ranged->getParameterID(), ranged->getName (128));
}

// The result points into mappingCache and dies when refresh() replaces the cache, so callers copy
// what they need beyond that. Returns null for an unmapped parameter; with duplicates the first
// match wins.
const Mapping* ControllerSheet::cachedMapping (const juce::String& id) const
{
    const auto found =
        std::find_if (mappingCache.begin(), mappingCache.end(), [&] (const Mapping& m) { return m.parameter == id; });
    return found != mappingCache.end() ? &*found : nullptr;
}

//==============================================================================
void ControllerSheet::refresh (bool force)
{
    const SafePointer<ControllerSheet> self (this);

    // Taken before rebuildDevices(), which may itself change deviceId; comparing afterwards would
    // miss that.
    const auto previousDevice = deviceId;
    rebuildDevices();
    if (self == nullptr)
        return;
    auto deviceChanged = deviceId != previousDevice;

    // When the engine gives no answer, the cached device stays for this pass.
    if (juce::String chosen; learn.trySelectedDevice (chosen) && chosen != deviceId)
    {
        deviceId = chosen;
        // No notification is sent, so marking the chosen word is not mistaken for a click on it.
        for (auto& word : deviceWords)
            word->setToggleState (word->getProperties()[deviceProperty].toString() == deviceId,
                                  juce::dontSendNotification);
        deviceChanged = true;
    }

    std::vector<Mapping> list;
    // Tells an empty mapping list from one that could not be read.
    auto locked = false;
    {
        const std::unique_lock lock (learn.stateLock, std::try_to_lock);
        if (lock.owns_lock())
        {
            list = learn.mappings();
            locked = true;
        }
    }
    // Without the locked test, a busy lock would leave list empty and look as if every mapping had
    // been removed.
    const auto mappingsChanged = locked && list != mappingCache;

    const auto newArmed = learn.armedParameter;
    const auto newStatus = learn.status;
    const auto armedChanged = newArmed != armedId;

    const auto changed = force || mappingsChanged;
    if (changed)
    {
        // A forced refresh gets here even with the lock busy, and then the rows are rebuilt from
        // the old cache.
        if (locked)
            mappingCache = std::move (list);
        if (mappingsChanged)
        {
            // The edit fields may show values that no longer hold. The ID must be cleared before
            // filterRows(), which would otherwise restore the selection.
            selectedId.clear();
            listBox.deselectAllRows();
            setEditEnabled (false);
        }
        filterRows();
        if (self == nullptr)
            return;
        if (selectedId.isNotEmpty() && cachedMapping (selectedId) == nullptr)
            setEditEnabled (false);
    }

    // Taken after the selection above, so that a changed mapping list leaves nothing selected.
    const auto target = armedChanged && newArmed.isNotEmpty() ? newArmed : selectedId;
    // Set before the list is updated below, because refreshComponentForRow() compares each row's
    // ID with it to pick the row that shows Cancel.
    armedId = newArmed;

    if (armedChanged)
    {
        if (getWidth() > 0)
            resized();
        listBox.updateContent();
    }
    else if (deviceChanged)
    {
        // A row's waiting flag depends on whether a device is chosen, so the rows have to be
        // refilled.
        listBox.updateContent();
    }

    auto finish = deviceChanged || newStatus != statusText;
    if (changed || armedChanged)
    {
        // A newly armed parameter wins over the selection: with A selected and B just armed, B is
        // selected. When learning ends, newArmed is empty and the selection, if one is left, is
        // kept.
        if (target.isNotEmpty())
        {
            selectParameter (target);
            if (self == nullptr)
                return;
        }
        finish = true;
    }

    if (finish)
    {
        statusText = newStatus;
        repaint();
        body.repaint();
        listBox.repaint();
    }
}

void ControllerSheet::setNotice (const juce::String& text)
{
    if (text == notice)
        return;
    notice = text;
    body.repaint (layout.statusArea);
}

void ControllerSheet::filterRows()
{
    const SafePointer<ControllerSheet> self (this);
    // Copied before the clearing below. The row index would be useless here, since the same
    // parameter may land in another place.
    const auto kept = selectedId;
    selectedId.clear();
    listBox.deselectAllRows();
    setEditEnabled (false);
    rows.clear();

    const auto query = searchField.getText().trim();
    for (const auto& [id, name] : parameters)
    {
        // An empty query keeps every parameter. Otherwise a part of the name or the ID is enough,
        // whatever the case: " cut " is trimmed and finds "Cutoff".
        if (query.isNotEmpty() && !name.containsIgnoreCase (query) && !id.containsIgnoreCase (query))
            continue;

        ParameterRow row;
        row.id = id;
        row.name = name;
        if (const auto* m = cachedMapping (id))
        {
            row.mapped = true;
            row.mapping = *m;
        }
        rows.push_back (std::move (row));
    }

    // Mapped parameters come first, then names in alphabetical order, so a mapped "Volume" stands
    // above an unmapped "Attack". Equal names keep the processor's order. The lastMapped flag
    // relies on this grouping.
    std::stable_sort (rows.begin(), rows.end(),
                      [] (const ParameterRow& a, const ParameterRow& b)
                      {
                          if (a.mapped != b.mapped)
                              return a.mapped;
                          return a.name.compareIgnoreCase (b.name) < 0;
                      });

    listBox.updateContent();
    // The compact layout sizes the list to its rows.
    if (!layout.wideLayout && getWidth() > 0)
        resized();

    if (kept.isNotEmpty())
    {
        // If the filter has hidden the kept parameter, this finds no row and leaves the selection
        // empty.
        selectParameter (kept);
        if (self == nullptr)
            return;
    }
    repaint();
}

// Makes id the selection in the list and the edit block alike. An ID that is not among the current
// rows, because it is filtered out or unknown, clears the selection instead.
void ControllerSheet::selectParameter (const juce::String& id)
{
    const SafePointer<ControllerSheet> self (this);
    const auto found = std::find_if (rows.begin(), rows.end(), [&] (const ParameterRow& r) { return r.id == id; });
    if (found == rows.end())
    {
        selectedId.clear();
        listBox.deselectAllRows();
        setEditEnabled (false);
        editMessage.clear();
        listBox.updateContent();
        repaint();
        return;
    }
    const auto index = (int)std::distance (rows.begin(), found);

    // Stored before selectRow() below, which calls back into selectedRowsChanged(). That finds the
    // ID already selected and stops, so the two do not recurse.
    selectedId = id;
    const auto* cached = cachedMapping (id);
    setEditEnabled (cached != nullptr);
    editMessage.clear();

    if (cached != nullptr)
    {
        // A copy, because cached points into mappingCache, which must not be relied on while the
        // calls below run.
        const auto m = *cached;
        // These setters send no change message, so loading a mapping does not pass for an edit by
        // the user.
        ccField.setText (juce::String (m.cc), false);
        channelField.setText (juce::String (m.channel), false);
        fromField.setText (fieldPercentText (m.min), false);
        toField.setText (fieldPercentText (m.max), false);
        fourteenBitWord.setToggleState (m.highResolution, juce::dontSendNotification);
        toggleWord.setToggleState (m.toggle, juce::dontSendNotification);
        if (!updateOptionWords())
            return;
    }

    // selectRow() is told not to scroll; the next call does that, and does it too when the row was
    // already selected.
    if (listBox.getSelectedRow() != index)
        listBox.selectRow (index, true, false);
    listBox.scrollToEnsureRowIsOnscreen (index);
    listBox.updateContent();

    // The compact layout shows the whole list and scrolls the body instead.
    if (!layout.wideLayout)
    {
        const auto rowHeight = juce::jmax (1, listBox.getRowHeight());
        // The strip is in body coordinates. With 32-pixel rows and the list at y = 200, row 5
        // starts at 5 * 32 + 200 = 360 and is 32 high.
        scrollIntoView (outerViewport, {0, index * rowHeight + listBox.getY(), 1, rowHeight});
    }

    repaint();
}

void ControllerSheet::learnParameter (const juce::String& id)
{
    const SafePointer<ControllerSheet> self (this);
    learn.arm (id);
    if (self == nullptr)
        return;
    setNotice ({});
    refresh (false);
    // Needed when this parameter was already armed: refresh() then sees no change and selects
    // nothing.
    if (self != nullptr)
        selectParameter (id);
}

void ControllerSheet::cancelLearning()
{
    const SafePointer<ControllerSheet> self (this);
    learn.cancelLearn();
    if (self != nullptr)
        refresh (false);
}

void ControllerSheet::removeParameterMapping (const juce::String& id)
{
    const SafePointer<ControllerSheet> self (this);
    {
        // Waits for the lock, unlike refresh(), because the read, the erase and the replacement
        // must count as one step to other holders of the lock. The block ends before refresh(),
        // which tries the same lock itself.
        const std::scoped_lock lock (learn.stateLock);
        auto list = learn.mappings();
        list.erase (std::remove_if (list.begin(), list.end(), [&] (const Mapping& m) { return m.parameter == id; }),
                    list.end());
        learn.replaceController (serialise (list), true);
        // If the removed parameter were left armed, the next controller moved could map it again
        // at once.
        if (learn.armedParameter == id)
            learn.armedParameter.clear();
        learn.synchronise();

        const auto stillActive = std::any_of (learn.active.begin(), learn.active.end(),
                                              [&] (const MidiLearn::Active& a) { return a.mapping.parameter == id; });
        // Shown only when the engine no longer lists the mapping as active and no other parameter
        // is being learned, whose status would be overwritten.
        if (learn.armedParameter.isEmpty() && !stillActive)
            learn.status = "Mapping removed";
    }

    if (self == nullptr)
        return;
    setNotice ({});
    refresh (false);
}

//==============================================================================
bool ControllerSheet::keyPressed (const juce::KeyPress& key)
{
    // Escape with a modifier held does not close the sheet, but is swallowed like the other keys.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !key.getModifiers().isAnyModifierKeyDown())
    {
        close();
        return true;
    }
    // Tab moves the focus; every other key stops here, so none reaches the editor's shortcuts.
    return key.getKeyCode() != juce::KeyPress::tabKey;
}

bool ControllerSheet::keyStateChanged (bool)
{
    // Claims key-down and key-up changes as well, so they do not travel on to the editor.
    return true;
}

void ControllerSheet::mouseDown (const juce::MouseEvent& e)
{
    // Both positions are in sheet coordinates. Nothing may follow close() here, as the sheet can
    // be gone by then.
    if (!layout.panelArea.contains (e.getPosition()))
        close();
}

void ControllerSheet::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (0, 0, parent->getWidth(), parent->getHeight());
    updateSizes();
}

//==============================================================================
int ControllerSheet::getNumRows()
{
    return (int)rows.size();
}

juce::String ControllerSheet::getNameForRow (int row)
{
    return juce::isPositiveAndBelow (row, (int)rows.size()) ? rows[(size_t)row].name : juce::String();
}

void ControllerSheet::selectedRowsChanged (int row)
{
    // row is -1 when nothing is selected. The ID test ends the callback that selectParameter()
    // sets off through selectRow().
    if (juce::isPositiveAndBelow (row, (int)rows.size()) && rows[(size_t)row].id != selectedId)
    {
        const auto id = rows[(size_t)row].id;
        selectParameter (id);
    }
}

void ControllerSheet::returnKeyPressed (int row)
{
    if (juce::isPositiveAndBelow (row, (int)rows.size()))
    {
        // Copied, because learnParameter() can lead to filterRows(), which empties rows, and it
        // still uses the ID after that.
        const auto id = rows[(size_t)row].id;
        learnParameter (id);
    }
}

void ControllerSheet::deleteKeyPressed (int row)
{
    // Delete does nothing on an unmapped row. The ID is copied for the same reason as in
    // returnKeyPressed().
    if (juce::isPositiveAndBelow (row, (int)rows.size()) && rows[(size_t)row].mapped)
    {
        const auto id = rows[(size_t)row].id;
        removeParameterMapping (id);
    }
}

// The list passes in a component it used before, perhaps for another index, or null, and takes
// ownership of whatever is returned. Rows are reused, so everything that depends on the index must
// be set again on each call.
juce::Component* ControllerSheet::refreshComponentForRow (int index, bool isRowSelected, juce::Component* existing)
{
    if (!juce::isPositiveAndBelow (index, (int)rows.size()))
        return existing;

    auto* row = dynamic_cast<Row*> (existing);
    if (row == nullptr)
    {
        // Ownership of existing came with the call, so a component of another type is deleted here
        // before it is replaced; deleting null is harmless.
        delete existing;
        row = new Row (*this);
    }

    const auto i = (size_t)index;
    row->entry = rows[i];
    row->selected = isRowSelected;
    row->armed = row->entry.id == armedId;
    row->waiting = row->armed && deviceId.isEmpty();
    // Marks the border between the two groups: with mapped, mapped, unmapped it is row 1. If all
    // rows are mapped, or none, no row gets it. The size test comes first and keeps i + 1 in
    // range.
    row->lastMapped = row->entry.mapped && i + 1 < rows.size() && !rows[i + 1].mapped;

    const auto& name = row->entry.name;
    const auto& m = row->entry.mapping;
    row->learnWord.setTitle ("Learn " + name);
    row->removeWord.setTitle ("Remove mapping for " + name);
    row->cancelWord.setTitle ("Cancel learn for " + name);
    row->setTitle (name);
    row->removeWord.setEnabled (row->entry.mapped);

    juce::String hint = "choose Learn, then move a hardware control";
    // A 14-bit pair puts the fine controller 32 above the coarse one, so CC 1 reads as CC 1 coarse
    // with CC 33 fine.
    if (row->entry.mapped && m.highResolution)
        hint = "14-bit: CC " + juce::String (m.cc) + " coarse with CC " + juce::String (m.cc + 32) +
               " fine; select to edit";
    else if (row->entry.mapped)
        hint = "select to edit its mapping";
    row->setTooltip (name + text (u8" — ") + hint);

    // Reads selected, armed and entry, so it must follow the assignments above.
    row->updateWords();
    // A reused row may keep its bounds, and then no resize would come by itself although its
    // contents have changed.
    row->resized();
    row->repaint();
    return row;
}
} // namespace tamsic::midi
