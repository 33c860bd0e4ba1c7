#pragma once

#include "controller/ControllerWord.h"
#include "controller/SheetLook.h"
#include "core/Mapping.h"
#include "core/MidiLearn.h"
#include "toolkit/EditorSize.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tamsic::midi
{
// The overlay over the whole editor in which the user maps hardware controllers to parameters:
// it lists every automatable parameter with its mapping, learns, edits and removes mappings,
// saves or clears the machine default, chooses the MIDI input and picks a window size.
//
// It owns no mapping state: mappings, the armed parameter, the status text and the devices live
// in the learn engine. While open, a 10 Hz timer pulls them into cached copies and rebuilds what
// changed; the mapping list is read through a try of the state lock, and a busy lock keeps the
// cache for that tick. Message thread only.
//
// The editor creates it once (hidden, not attached), gives it a theme with setTheme, and calls
// open() on every opening; while it shows, the editor hands it every key press first.
class ControllerSheet : public juce::Component,
                        public juce::SettableTooltipClient,
                        public juce::ListBoxModel,
                        public juce::Timer
{
public:
    // One parameter as the list shows it.
    struct ParameterRow
    {
        juce::String id;
        juce::String name;
        bool mapped = false;
        Mapping mapping{{}, 0, 0, 0.0f, 1.0f, false, false};
    };

    // The scrolled content of the panel: everything but the Close word.
    class Body : public juce::Component
    {
    public:
        explicit Body (ControllerSheet& owner) : sheet (owner) {}
        void paint (juce::Graphics&) override;
        void focusOfChildComponentChanged (FocusChangeType) override;

    private:
        ControllerSheet& sheet;
    };

    // The component of one list row, with its Learn, Remove and Cancel words.
    class Row : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        explicit Row (ControllerSheet& owner);
        ~Row() override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

        // Shows the words while the row is selected, armed, hovered or one of its words has focus.
        void updateWords();

        ParameterRow entry;
        bool selected = false;
        bool armed = false;
        bool waiting = false; // armed, with no device chosen
        bool lastMapped = false;
        ControllerWord learnWord, removeWord, cancelWord;

    private:
        ControllerSheet& sheet;
    };

    // Where the last layout put things. panelArea and titleArea are in sheet coordinates, the
    // rest in body coordinates; the column positions are relative to the list's left edge.
    struct Layout
    {
        juce::Rectangle<int> panelArea, titleArea, statusArea, sizeStatusArea, editRows, helpArea, headerArea,
            footerArea, inputCaption, sizesCaption, editCaption, editNameLine, inputNote, percentMark;
        int nameX = 0, nameW = 0, ccX = 0, chX = 0, rangeX = 0, rangeW = 0, learnX = 0, learnW = 0, removeW = 0;
        juce::Rectangle<int> bitsLabel, buttonLabel;
        // Beside the CC field: the fine CC of a 14-bit pair.
        juce::Rectangle<int> fineNote;
        int dividerX = -1; // the wide layout's divider; -1 in the compact one
        bool wideLayout = false;
    };

    enum class Word
    {
        close,
        cancelLearn,
        rescan,
        fourteenBit,
        sevenBit,
        follow,
        toggle,
        apply,
        saveDefault,
        clearDefault
    };

    enum class Field
    {
        search,
        cc,
        channel,
        from,
        to
    };

    // The component property of a device word that holds its device's identifier.
    static constexpr const char* deviceProperty = "tamsic.controller.device";

    // Builds every child and leaves the sheet hidden and unattached.
    ControllerSheet (MidiLearn& learn, juce::AudioProcessorEditor& editor, brenn5::ui::EditorSize& editorSize,
                     SheetTheme theme = {});
    ~ControllerSheet() override;

    // Takes a new theme, lays out again and repaints.
    void setTheme (SheetTheme theme);
    // Attaches the sheet to the editor if needed, ends the editor's open knob step gestures,
    // pulls the engine's state, shows the sheet with the keyboard focus and starts its timer.
    void open();
    // Stops the timer, cancels learning, hides the sheet and gives the focus back to the editor.
    void close();

    // Run after the sheet has closed.
    std::function<void()> onClose;

    // Pulls the learn engine's state into the caches and updates what changed.
    void refresh (bool force);
    void filterRows();
    void selectParameter (const juce::String& id);
    void learnParameter (const juce::String& id);
    void removeParameterMapping (const juce::String& id);
    void cancelLearning();
    void revealControl (juce::Component& control);

    // The edit block and the machine default.
    void setEditEnabled (bool enabled);
    // Applies the Toggle rule to From, To and 14-bit; false when the sheet went away meanwhile.
    bool updateOptionWords();
    void syncChoicePairs();
    juce::String mappingHelpText() const;
    void applyEdit();
    void saveDefault();
    void clearDefault();

    // Device choice.
    void rebuildDevices();
    void chooseDevice (const juce::String& identifier);

    // Window size words.
    void updateSizeChoices();
    void updateSizes();
    void chooseSize (int percent);

    // What the sheet shows, for the editor and for tests.
    const std::vector<ParameterRow>& getRows() const noexcept { return rows; }
    const std::vector<Mapping>& getMappingCache() const noexcept { return mappingCache; }
    const juce::String& getSelectedId() const noexcept { return selectedId; }
    const juce::String& getArmedId() const noexcept { return armedId; }
    const juce::String& getStatusText() const noexcept { return statusText; }
    const juce::String& getNotice() const noexcept { return notice; }
    const juce::String& getEditMessage() const noexcept { return editMessage; }
    const juce::String& getDeviceId() const noexcept { return deviceId; }
    const juce::String& getSizeStatus() const noexcept { return sizeStatus; }
    bool hasStoredDefault() const noexcept { return hasDefault; }
    const Layout& getLayout() const noexcept { return layout; }
    const SheetLook& getLook() const noexcept { return look; }
    ControllerWord& getWord (Word which);
    juce::TextEditor& getField (Field which);
    const std::vector<std::unique_ptr<ControllerWord>>& getDeviceWords() const noexcept { return deviceWords; }
    const std::vector<std::pair<int, std::unique_ptr<ControllerWord>>>& getSizeWords() const noexcept
    {
        return sizeWords;
    }
    juce::ListBox& getListBox() noexcept { return listBox; }
    juce::Viewport& getOuterViewport() noexcept { return outerViewport; }
    juce::Viewport& getDeviceViewport() noexcept { return deviceViewport; }
    Body& getBody() noexcept { return body; }

    // Component
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void resized() override;
    void parentSizeChanged() override;

    // ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;
    juce::String getNameForRow (int row) override;

    // Timer: 10 Hz while open.
    void timerCallback() override;

private:
    void paintBody (juce::Graphics&);
    void paintStatusLine (juce::Graphics&);
    // A section caption with its rule, when the area is not empty.
    void paintCaption (juce::Graphics&, juce::Rectangle<int> area, const juce::String& caption);

    // Sets the sheet's own message, which the status line shows in the status text's place, and
    // repaints that line.
    void setNotice (const juce::String& text);
    void initialiseField (juce::TextEditor& field, const juce::String& title, const juce::String& tooltip);
    void styleFields();
    void applyScrollBarColours();
    void rebuildParameters();
    bool selectedIsBoolean() const;
    bool hasMapping (const juce::String& id) const;
    const Mapping* cachedMapping (const juce::String& id) const;
    void reconcileDeviceWords (const juce::Array<juce::MidiDeviceInfo>& devices);
    juce::Point<int> sizeFor (int percent) const;
    void fourteenBitClicked();
    void toggleClicked();

    int layoutCompact (int width);
    void layoutTable (juce::Rectangle<int> area, bool inset, bool showSearch);
    int layoutInput (int x, int y, int width, int maxRows);
    int layoutSizes (int x, int y, int width);
    int layoutEdit (int x, int y, int width);
    void layoutWide (int width, int height);
    void setScrollBarThickness (int thickness);
    // Scrolls vertically, as little as needed, so that area of the viewed component shows.
    static void scrollIntoView (juce::Viewport& viewport, juce::Rectangle<int> area);
    int units (float n) const noexcept { return look.units (n); }
    // Where a note beside a field goes: gap and width in design units.
    juce::Rectangle<int> noteBeside (juce::Rectangle<int> field, float gap, float width) const noexcept
    {
        return {field.getRight() + units (gap), field.getY(), juce::jmax (units (width), 0), field.getHeight()};
    }

    MidiLearn& learn;
    juce::AudioProcessorEditor& editor;
    brenn5::ui::EditorSize& editorSize;

    std::vector<std::pair<juce::String, juce::String>> parameters; // id and name, processor order
    std::vector<Mapping> mappingCache;
    std::vector<ParameterRow> rows;

    juce::String selectedId, armedId, statusText, notice, editMessage, deviceId, sizeStatus;

    Layout layout;
    SheetLook look;
    bool hasDefault = false;
    bool fontsValid = false;
    float fontScale = 0.0f;

    Body body{*this};
    juce::Viewport outerViewport;

    ControllerWord closeWord, cancelLearnWord, rescanWord, fourteenBitWord, sevenBitWord, followWord, toggleWord,
        applyWord, saveDefaultWord, clearDefaultWord;

    std::vector<std::pair<int, std::unique_ptr<ControllerWord>>> sizeWords;

    juce::Component deviceList;
    juce::Viewport deviceViewport;
    std::vector<std::unique_ptr<ControllerWord>> deviceWords;
    juce::Array<juce::MidiDeviceInfo> deviceCache;
    bool devicesBuilt = false;

    juce::TextEditor searchField, ccField, channelField, fromField, toField;
    juce::ListBox listBox{"Controller mappings"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerSheet)
};
} // namespace tamsic::midi
