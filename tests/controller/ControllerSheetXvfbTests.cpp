#include "tests/controller/SheetFixture.h"
#include "tests/support/XvfbDisplay.h"

using namespace controller_test;

namespace
{
void runMessages (int ms = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// A sheet over an editor in a window on the display, open and with the keyboard focus.
struct ShownSheet : Sheet
{
    ShownSheet()
    {
        wispel::test::ignoreXErrors();
        editor.setTopLeftPosition (0, 0);
        editor.addToDesktop (0);
        editor.setVisible (true);
        runMessages();
    }

    ~ShownSheet() { editor.removeFromDesktop(); }

    // Focus as a user gives it, with the window's focus settled first.
    bool focus (juce::Component& c)
    {
        c.grabKeyboardFocus();
        runMessages (10);
        return c.hasKeyboardFocus (false);
    }

    ControllerWord& sizeWord (int percent)
    {
        for (const auto& [p, word] : sheet.getSizeWords())
            if (p == percent)
                return *word;
        throw std::runtime_error ("no such size word");
    }
};
} // namespace

TEST (ControllerSheetOnScreen, OffersOnlySizesThatFitTheDisplayAndFitsAChosenOne)
{
    ShownSheet s;
    const auto user = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    if (user.getWidth() != 1920 || user.getHeight() != 1080)
        GTEST_SKIP() << "needs the 1920 x 1080 test display";
    s.sheet.open();

    // 1016 usable pixels of height: 135 % (918) fits, 150 % (1020) does not.
    std::vector<int> offered;
    for (const auto& [p, word] : s.sheet.getSizeWords())
        offered.push_back (p);
    EXPECT_EQ (offered, (std::vector<int>{75, 100, 125, 135}));

    s.sheet.chooseSize (160);
    const auto space = s.editorSize.availableSpace();
    ASSERT_TRUE (space.has_value());
    EXPECT_LE (s.editor.getWidth(), space->x);
    EXPECT_LE (s.editor.getHeight(), space->y);
    EXPECT_GT (s.editor.getHeight(), space->y - 2);
    EXPECT_EQ (s.sheet.getSizeStatus(), "Window fitted to this display");

    click (s.sizeWord (125));
    EXPECT_EQ (juce::Point<int> (s.editor.getWidth(), s.editor.getHeight()), juce::Point<int> (1375, 850));
    EXPECT_EQ (s.sheet.getSizeStatus(), "");
    EXPECT_TRUE (s.sizeWord (125).getToggleState());
}

TEST (ControllerSheetOnScreen, OpeningTakesTheFocusAndClosingGivesItToTheEditor)
{
    ShownSheet s;
    s.editor.setWantsKeyboardFocus (true); // as the plug-in's editor does
    s.sheet.open();
    runMessages (10);
    ASSERT_TRUE (s.sheet.hasKeyboardFocus (true));

    s.sheet.close();
    EXPECT_TRUE (s.editor.hasKeyboardFocus (true));
}

TEST (ControllerSheetOnScreen, FocusLeavesAControlBeforeItIsDisabledOrRemoved)
{
    ShownSheet s;
    s.plug ("a");
    s.plug ("b");
    ASSERT_TRUE (s.learn.setMapping (mapping ("bypass", 64)));
    s.sheet.open();
    auto& close = s.sheet.getWord (Word::close);

    // Toggle disables From: the focus there moves to Close.
    s.sheet.selectParameter ("bypass");
    ASSERT_TRUE (s.focus (s.sheet.getField (Field::from)));
    click (s.sheet.getWord (Word::toggle));
    EXPECT_TRUE (close.hasKeyboardFocus (false));
    EXPECT_FALSE (s.sheet.getField (Field::from).isEnabled());

    // Clear default disappears after its click.
    s.sheet.saveDefault();
    auto& clear = s.sheet.getWord (Word::clearDefault);
    ASSERT_TRUE (s.focus (clear));
    click (clear);
    EXPECT_TRUE (close.hasKeyboardFocus (false));
    EXPECT_FALSE (clear.isVisible());

    // An unplugged device's word goes; its focus lands on Off.
    ASSERT_TRUE (s.focus (*s.sheet.getDeviceWords()[2]));
    s.unplug ("b");
    s.sheet.timerCallback();
    EXPECT_TRUE (s.sheet.getDeviceWords()[0]->hasKeyboardFocus (false));

    // A focused size word that is rebuilt hands the focus to its successor.
    ASSERT_TRUE (s.focus (s.sizeWord (100)));
    s.editor.setResizeLimits (550, 340, 1400, 900);
    s.sheet.timerCallback();
    EXPECT_TRUE (s.sizeWord (100).hasKeyboardFocus (false));
}
