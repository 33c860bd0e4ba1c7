/*
 * Checks the sheet's two sets of clickable words, MIDI inputs and window sizes, against a fixture
 * that fakes the plugged inputs. Tests plug inputs or set resize limits first, then open or update
 * the sheet, click words and compare what it offers and marks. A device choice reaches the state
 * and the input within the click, but the sheet's own words only after the message loop has run.
 * Timer ticks are called by hand, so no test waits for one.
 */
#include "core/ControllerTree.h"
#include "tests/controller/SheetFixture.h"

using namespace controller_test;

namespace
{
// Gives the message loop 20 ms to deliver what a click has posted. Call it between choosing a
// device and reading the device words, or they still show the previous choice.
void runMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

std::vector<int> offeredSizes (const ControllerSheet& sheet)
{
    std::vector<int> percents;
    for (const auto& [p, word] : sheet.getSizeWords())
        percents.push_back (p);
    return percents;
}

// Joins the text of every word that is on, so two marked words would give something like
// "100%125%" and fail a comparison with one size. Empty means that no word is marked.
juce::String markedSize (const ControllerSheet& sheet)
{
    juce::String marked;
    for (const auto& [p, word] : sheet.getSizeWords())
        if (word->getToggleState())
            marked << word->getButtonText();
    return marked;
}
} // namespace

// The trailing * in the expected names stands for the word that is on. Nothing has been chosen in
// these cases, so it stays on Off however many inputs are plugged.
TEST (ControllerSheetDevices, OffHeadsOneWordPerInputAndTheChosenOneIsOn)
{
    struct Case
    {
        juce::StringArray plugged;
        juce::StringArray words;
    };
    const Case cases[] = {
        {{}, {"Off*"}},
        {{"a"}, {"Off*", "Fake a"}},
        {{"a", "b", "c"}, {"Off*", "Fake a", "Fake b", "Fake c"}},
    };

    for (const auto& c : cases)
    {
        Sheet s;
        for (const auto& id : c.plugged)
            s.midi.plug (id);
        s.sheet.open();
        EXPECT_EQ (s.deviceNames(), c.words);
        EXPECT_EQ (s.sheet.getLayout().inputNote.isEmpty(), !c.plugged.isEmpty()) << "the no-device note";
        for (const auto& word : s.sheet.getDeviceWords())
        {
            EXPECT_EQ (word->getTitle(), word->getButtonText());
            EXPECT_EQ (word->getTooltip(),
                       juce::String::fromUTF8 (u8"DEVICE — use CC messages from this device; host automation "
                                               u8"remains available"));
        }
    }
}

TEST (ControllerSheetDevices, ChoosingADeviceStoresItInTheStateAndOpensIt)
{
    Sheet s;
    s.plug ("a");
    s.plug ("b");
    s.sheet.open();
    // Without this precondition the checks below could pass on a tree that existed before the
    // click.
    ASSERT_FALSE (s.processor.parameters.state.getChildWithName ("Controller").isValid());

    // Off takes index 0, so input "b", plugged second, is at index 2.
    click (*s.sheet.getDeviceWords()[2]);
    const auto tree = s.processor.parameters.state.getChildWithName ("Controller");
    EXPECT_TRUE (tamsic::midi::supported (tree)) << "a fresh tree of version 1";
    EXPECT_EQ (tree.getNumChildren(), 0);
    EXPECT_EQ (tree["device"].toString(), "b");
    EXPECT_EQ (s.midi.openIdentifier, "b");
    EXPECT_EQ (s.sheet.getDeviceId(), "") << "the words follow on the next message";
    runMessages();
    EXPECT_EQ (s.sheet.getDeviceId(), "b");
    EXPECT_EQ (s.deviceNames(), (juce::StringArray{"Off", "Fake a", "Fake b*"}));

    // The same device again installs the tree again and reopens the input.
    const auto opens = s.midi.opens;
    click (*s.sheet.getDeviceWords()[2]);
    EXPECT_EQ (s.midi.opens, opens + 1);

    // Off closes the input, and learning then waits for a device.
    ASSERT_TRUE (s.learn.setMapping (mapping ("amount", 7)));
    click (*s.sheet.getDeviceWords()[0]);
    runMessages();
    EXPECT_EQ (s.midi.openIdentifier, "");
    EXPECT_EQ (s.deviceNames(), (juce::StringArray{"Off*", "Fake a", "Fake b"}));
    EXPECT_EQ (s.learn.mappings(), std::vector<Mapping>{mapping ("amount", 7)}) << "mappings stay";
    s.sheet.learnParameter ("amount");
    auto* row = dynamic_cast<ControllerSheet::Row*> (s.sheet.getListBox().getComponentForRowNumber (0));
    // JUCE returns null for a row that has no component, and the cast does so for another type;
    // stop here before the row is read.
    ASSERT_NE (row, nullptr);
    EXPECT_TRUE (row->waiting);
}

TEST (ControllerSheetDevices, WordsFollowTheListWithinATickAndKeepTheirObjects)
{
    Sheet s;
    s.plug ("a");
    s.plug ("b");
    s.sheet.open();
    s.sheet.chooseDevice ("b");
    runMessages();
    // Kept to compare identity: the word for "a" must remain the same object through every list
    // change below, including its renaming.
    auto* wordA = s.sheet.getDeviceWords()[1].get();

    s.sheet.timerCallback();
    s.sheet.rebuildDevices();
    EXPECT_EQ (s.sheet.getDeviceWords()[1].get(), wordA) << "an unchanged list rebuilds nothing";

    // Unplugged while chosen: the word goes, the choice stays and the engine says why nothing arrives.
    s.unplug ("b");
    s.sheet.timerCallback();
    EXPECT_EQ (s.deviceNames(), (juce::StringArray{"Off", "Fake a"}));
    EXPECT_EQ (s.sheet.getDeviceWords()[1].get(), wordA);
    EXPECT_EQ (s.sheet.getDeviceId(), "b");
    EXPECT_EQ (s.sheet.getStatusText(), "Device unavailable: choose a device or rescan");

    // A renamed input keeps its word; Rescan reads the system's list at once.
    s.midi.plugged.getReference (0).name = "Renamed a";
    s.midi.plug ("c");
    click (s.sheet.getWord (Word::rescan));
    EXPECT_EQ (s.deviceNames(), (juce::StringArray{"Off", "Renamed a", "Fake c"}));
    EXPECT_EQ (s.sheet.getDeviceWords()[1].get(), wordA);
    EXPECT_EQ (wordA->getName(), "Renamed a");
}

// A percentage is offered only if its share of 1100 x 680 lies within the limits. 75% is 825 x
// 510, too small for a minimum of 900 x 560; 135% is 1485 x 918 and fits 1500 x 1000, while 150%
// is 1650 x 1020 and does not.
TEST (ControllerSheetSizes, OffersThePercentagesTheSizeRulesLeaveUnchanged)
{
    struct Case
    {
        juce::Rectangle<int> limits; // minimum as position, maximum as size
        std::vector<int> offered;
    };
    const Case cases[] = {
        {{550, 340, 2200, 1360}, {75, 100, 125, 135, 150, 160}},
        {{550, 340, 1500, 1000}, {75, 100, 125, 135}},
        {{900, 560, 2200, 1360}, {100, 125, 135, 150, 160}},
    };

    for (const auto& c : cases)
    {
        Sheet s;
        s.editor.setResizeLimits (c.limits.getX(), c.limits.getY(), c.limits.getWidth(), c.limits.getHeight());
        s.sheet.updateSizeChoices();
        EXPECT_EQ (offeredSizes (s.sheet), c.offered) << c.limits.toString();
    }

    Sheet s;
    const auto& [percent, word] = s.sheet.getSizeWords().front();
    EXPECT_EQ (word->getButtonText(), "75%");
    EXPECT_EQ (word->getTitle(), "75%");
    // The display text leaves out the percent sign that the button text and the title keep.
    EXPECT_EQ (word->displayText, "75");
    EXPECT_EQ (word->getTooltip(),
               juce::String::fromUTF8 (u8"WINDOW SIZE — resize the editor; this machine remembers the size"));
}

TEST (ControllerSheetSizes, AChosenSizeGoesThroughTheSizeKeeperAndIsMarked)
{
    struct Case
    {
        int percent;
        juce::Point<int> size;
    };
    const Case cases[] = {
        {75, {825, 510}},   {100, {1100, 680}},  {125, {1375, 850}},
        {135, {1485, 918}}, {150, {1650, 1020}}, {160, {1760, 1088}},
    };

    Sheet s;
    s.sheet.open();
    EXPECT_EQ (markedSize (s.sheet), "100%");

    // The cases share one sheet, so each click starts from the previous size and the mark has to
    // move from word to word.
    for (const auto& c : cases)
    {
        for (const auto& [p, word] : s.sheet.getSizeWords())
            if (p == c.percent)
                click (*word);
        // Off screen the display is unknown: the size is asked for as it is.
        EXPECT_EQ (juce::Point<int> (s.editor.getWidth(), s.editor.getHeight()), c.size) << c.percent;
        EXPECT_EQ (markedSize (s.sheet), juce::String (c.percent) + "%");
        EXPECT_EQ (s.sheet.getSizeStatus(), "");
        EXPECT_EQ (s.sheet.getBounds(), s.editor.getLocalBounds()) << "the sheet keeps covering the editor";
    }

    // 1200 is about 109% of 1100, which matches none of the offered sizes.
    s.editor.setSize (1200, 742);
    EXPECT_EQ (markedSize (s.sheet), "") << "a size dragged by hand marks no word";
}

TEST (ControllerSheetSizes, AnUnchangedOfferRecreatesNoWord)
{
    Sheet s;
    s.sheet.open();
    const auto* first = s.sheet.getSizeWords().front().second.get();
    s.sheet.timerCallback();
    EXPECT_EQ (s.sheet.getSizeWords().front().second.get(), first);

    // The lower maximum rules out 150% and 160%, so this tick, unlike the one before, has to
    // change the offer.
    s.editor.setResizeLimits (550, 340, 1500, 1000);
    s.sheet.timerCallback();
    EXPECT_EQ (offeredSizes (s.sheet), (std::vector<int>{75, 100, 125, 135}));
}
