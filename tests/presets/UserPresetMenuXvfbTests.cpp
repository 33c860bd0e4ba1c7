/*
 * These tests open the preset menu's real dialogs on an X display and answer them by key. Each one
 * calls a prompt, runs the message loop until the window is up, reads its title, message and
 * buttons, presses Return or Escape, and then checks the folder or the notice that follows. The
 * loop must run between an action and the look at its effect, which the helpers take care of. The
 * last test destroys the menu while a dialog is open.
 */
#include "presets/UserPresetMenu.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/XvfbDisplay.h"
#include "toolkit/glass/GlassLookAndFeel.h"

#include <gtest/gtest.h>

using namespace tamsic::presets;

namespace
{
// Button clicks and modal results are delivered through the message loop.
void pump()
{
    // Three turns of 20 ms, so that a callback which posts another message, such as a closing
    // prompt that opens a question, is followed through.
    for (int i = 0; i < 3; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// Gives null when nothing is modal or when the modal component is not an alert window. The tests
// use it both to fetch a dialog and to check that none is left.
juce::AlertWindow* openDialog()
{
    pump();
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

void press (juce::AlertWindow& window, int keyCode)
{
    // The key is handed to the window directly, so the test does not depend on keyboard focus. The
    // call goes through Component, where keyPressed is public. The window may be gone after the
    // pump, so callers must not use their reference again.
    static_cast<juce::Component&> (window).keyPressed (juce::KeyPress (keyCode));
    pump();
}

// Each button left to right as its text and the keys that press it.
std::vector<std::string> buttonsOf (juce::AlertWindow& window)
{
    std::vector<juce::TextButton*> buttons;
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (button);
    // The order of the children need not be the order on screen, so the buttons are sorted by
    // position.
    std::sort (buttons.begin(), buttons.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });

    std::vector<std::string> described;
    for (auto* button : buttons)
    {
        auto text = button->getButtonText().toStdString();
        if (button->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)))
            text += " [Return]";
        if (button->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)))
            text += " [Escape]";
        described.push_back (text);
    }
    return described;
}

// The dialog's title and its message as a screen reader gets them.
std::string messageOf (juce::AlertWindow& window)
{
    // The description reads as title, ". " and message, so everything after the first title is the
    // message. If the title were not in it, the result would be empty and the comparison would
    // fail.
    return window.getDescription().fromFirstOccurrenceOf (window.getName() + ". ", false, false).toStdString();
}

// The notice now open: its title, message and one OK button; Return closes it.
void expectNotice (const char* title, const std::string& message)
{
    auto* notice = openDialog();
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getName(), title);
    EXPECT_EQ (messageOf (*notice), message);
    EXPECT_EQ (buttonsOf (*notice), std::vector<std::string>{"OK [Return]"});
    press (*notice, juce::KeyPress::returnKey);
    // Also proves that closing the notice does not bring up another dialog.
    EXPECT_EQ (openDialog(), nullptr);
}

// The expected pair for every question: the action on the left under Return, Cancel on the right
// under Escape.
const std::vector<std::string> confirmButtons (const char* confirm)
{
    return {std::string (confirm) + " [Return]", "Cancel [Escape]"};
}

struct PresetMenuDialogs : ::testing::Test
{
    // The comma expression runs ignoreXErrors while the members are being built, ahead of the
    // look, the editor and the processor declared after it.
    const bool quietX = (wispel::test::ignoreXErrors(), true);
    brenn5::glass::GlassLookAndFeel look;
    juce::Component editor;
    WispelAudioProcessor processor;
    testing_support::TemporaryFolder folder;
    // Held by pointer so that a test can destroy the menu while the editor and the look are still
    // there.
    std::unique_ptr<UserPresetMenu> menu = std::make_unique<UserPresetMenu> (Adapter{&processor,
                                                                                     "Wspl",
                                                                                     "Wispel De-Esser",
                                                                                     {"bypass", "listen", "output"},
                                                                                     {},
                                                                                     {},
                                                                                     {},
                                                                                     {},
                                                                                     {},
                                                                                     &processor.shownPreset,
                                                                                     {folder.text()}});

    PresetMenuDialogs()
    {
        editor.setLookAndFeel (&look);
        editor.setSize (1100, 680);
        // The dialogs take their look from this owner, which the save prompt test checks.
        menu->owner = &editor;
    }

    ~PresetMenuDialogs() override
    {
        // The order matters: the menu goes first and closes its dialogs while the editor and look
        // still exist, the loop then delivers what is pending, and last the editor lets go of the
        // look before that is destroyed.
        menu.reset();
        pump();
        editor.setLookAndFeel (nullptr);
    }

    bool exists (const std::string& fileName) { return std::filesystem::exists (folder.path() / fileName); }
};
} // namespace

TEST_F (PresetMenuDialogs, SavePromptOffersTheCurrentNameAndSavesOnReturnOnly)
{
    // Only the name is set and no file exists, so a "Lead.tmpreset" after Escape could only come
    // from the prompt.
    menu->current = "Lead";
    menu->promptSave();
    auto* window = openDialog();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Save preset");
    EXPECT_EQ (messageOf (*window), "Name this preset:");
    EXPECT_EQ (buttonsOf (*window), confirmButtons ("Save"));
    EXPECT_EQ (&window->getLookAndFeel(), &look);
    ASSERT_NE (window->getTextEditor ("name"), nullptr);
    EXPECT_EQ (window->getTextEditor ("name")->getText(), "Lead");

    press (*window, juce::KeyPress::escapeKey);
    EXPECT_EQ (openDialog(), nullptr);
    EXPECT_FALSE (exists ("Lead.tmpreset"));

    menu->promptSave();
    window = openDialog();
    ASSERT_NE (window, nullptr);
    auto* name = window->getTextEditor ("name");
    name->selectAll();
    // Inserted as typing would be, over the selected text, so the length limit applies: 64 of the
    // 70 characters remain.
    name->insertTextAtCaret (juce::String::repeatedString ("x", 70));
    EXPECT_EQ (name->getText().length(), 64) << "the prompt takes at most 64 characters";
    name->setText ("Vocal");
    press (*window, juce::KeyPress::returnKey);
    EXPECT_EQ (openDialog(), nullptr);
    EXPECT_TRUE (exists ("Vocal.tmpreset"));
    EXPECT_EQ (menu->current, "Vocal");
}

TEST_F (PresetMenuDialogs, ATakenNameAsksToReplaceAndOtherFailuresShowANotice)
{
    ASSERT_TRUE (menu->saveAs ("Lead", false).ok());
    const auto before = testing_support::readFile (folder.path() / "Lead.tmpreset");
    // Changes the sound after the first save, so that a real replacement gives a file with
    // different content.
    processor.getParameters().getParameter ("amount")->setValueNotifyingHost (0.0f);

    // Escape comes first and must leave "Lead" in place, or the second pass would not get the same
    // question. Return then replaces it.
    for (const auto key : {juce::KeyPress::escapeKey, juce::KeyPress::returnKey})
    {
        menu->promptSave();
        auto* prompt = openDialog();
        ASSERT_NE (prompt, nullptr);
        prompt->getTextEditor ("name")->setText ("lead");
        press (*prompt, juce::KeyPress::returnKey);

        auto* question = openDialog();
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->getName(), "Replace preset?");
        EXPECT_EQ (messageOf (*question),
                   "A preset called \"Lead\" already exists. Replace it with the current settings?");
        EXPECT_EQ (buttonsOf (*question), confirmButtons ("Replace"));
        press (*question, key);
        EXPECT_EQ (openDialog(), nullptr);
    }
    // The replacement is stored under the name as typed, "lead", and the file with the old
    // spelling is gone.
    EXPECT_NE (testing_support::readFile (folder.path() / "lead.tmpreset"), before);
    EXPECT_FALSE (exists ("Lead.tmpreset"));

    menu->promptSave();
    auto* prompt = openDialog();
    ASSERT_NE (prompt, nullptr);
    // The prompt accepts the blank name; it is the save that refuses it, so the reason arrives as
    // a notice.
    prompt->getTextEditor ("name")->setText ("   ");
    press (*prompt, juce::KeyPress::returnKey);
    expectNotice ("Could not save preset", "A preset needs a name.");
}

TEST_F (PresetMenuDialogs, RenamePromptStartsFromTheEntryAndReportsATakenName)
{
    ASSERT_TRUE (menu->saveAs ("Lead", false).ok());
    ASSERT_TRUE (menu->saveAs ("Other", false).ok());
    // Built by hand with the path the save is known to use, so it can be passed to the prompt
    // again after the refused rename.
    const Entry lead{"Lead", (folder.path() / "Lead.tmpreset").string()};

    menu->promptRename (lead);
    auto* prompt = openDialog();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getName(), "Rename preset");
    EXPECT_EQ (messageOf (*prompt), "New name:");
    EXPECT_EQ (buttonsOf (*prompt), confirmButtons ("Rename"));
    EXPECT_EQ (prompt->getTextEditor ("name")->getText(), "Lead");
    // "Other" belongs to the second preset, so the rename is refused. Unlike a save, it offers no
    // replacement, only a notice.
    prompt->getTextEditor ("name")->setText ("Other");
    press (*prompt, juce::KeyPress::returnKey);

    expectNotice ("Could not rename preset", "A preset called \"Other\" already exists.");

    menu->promptRename (lead);
    prompt = openDialog();
    ASSERT_NE (prompt, nullptr);
    prompt->getTextEditor ("name")->setText ("Soft Lead");
    press (*prompt, juce::KeyPress::returnKey);
    EXPECT_EQ (openDialog(), nullptr);
    EXPECT_TRUE (exists ("Soft Lead.tmpreset"));
    EXPECT_FALSE (exists ("Lead.tmpreset"));
}

TEST_F (PresetMenuDialogs, DeleteQuestionNamesThePresetAndDeletesOnReturnOnly)
{
    ASSERT_TRUE (menu->saveAs ("Lead", false).ok());
    const Entry lead{"Lead", (folder.path() / "Lead.tmpreset").string()};

    for (const auto key : {juce::KeyPress::escapeKey, juce::KeyPress::returnKey})
    {
        // In the second pass this shows that Escape deleted nothing.
        EXPECT_TRUE (exists ("Lead.tmpreset"));
        menu->confirmDelete (lead);
        auto* question = openDialog();
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->getName(), "Delete preset?");
        EXPECT_EQ (messageOf (*question), "Delete \"Lead\"? This cannot be undone.");
        EXPECT_EQ (buttonsOf (*question), confirmButtons ("Delete"));
        press (*question, key);
    }
    EXPECT_FALSE (exists ("Lead.tmpreset"));

    // The entry now points to a deleted file, as a menu left open might still do.
    menu->loadEntry (lead);
    expectNotice ("Could not load preset", "That is not one of this plugin's presets.");

    // The question opens without looking at the file, so the failure shows only after Return.
    menu->confirmDelete (lead);
    press (*openDialog(), juce::KeyPress::returnKey);
    expectNotice ("Could not delete preset", "That is not one of this plugin's presets.");
}

TEST_F (PresetMenuDialogs, DestroyingTheMenuClosesItsDialogsAtOnceWithoutTheirAction)
{
    ASSERT_TRUE (menu->saveAs ("Lead", false).ok());
    menu->confirmDelete ({"Lead", (folder.path() / "Lead.tmpreset").string()});
    // A SafePointer turns null when its component is deleted, so the test can ask about the window
    // after it is gone, which a plain pointer would not allow.
    juce::Component::SafePointer<juce::AlertWindow> question (openDialog());
    ASSERT_NE (question, nullptr);

    menu.reset();
    // Checked before the loop runs again, so the dialog has to be deleted within the menu's
    // destruction and not by a later message.
    EXPECT_EQ (question, nullptr) << "the dialog must not outlive the owner and look it was given";
    pump();
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    // Closing the dialog this way must not count as a yes: the preset is still there after pending
    // messages were delivered.
    EXPECT_TRUE (exists ("Lead.tmpreset"));
}
