/*
 * Opens an editor on a real display with a remembered size of 2200 x 1360 and checks that it is
 * shrunk to fit while the stored size is kept. It needs a display too small for that size, and one
 * wide enough that the height is what limits the fit.
 */
#include "toolkit/EditorSize.h"

#include "tests/support/ScopedSettingsHome.h"
#include "tests/support/StubEditor.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

using brenn5::ui::EditorSize;
using brenn5::ui::Settings;

TEST (EditorSizeOnScreen, ARememberedSizeTooLargeForTheDisplayOpensFittedAndStaysRemembered)
{
    wispel::test::ignoreXErrors();
    testing_support::ScopedSettingsHome home;
    ASSERT_TRUE (Settings().setEditorSize ("Wispel", {2200, 1360}));

    testing_support::StubProcessor processor;
    testing_support::StubEditor editor (processor, true);
    editor.setTopLeftPosition (0, 0);
    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_NE (editor.getPeer(), nullptr);

    EditorSize keeper (editor, "Wispel", {1100, 680});
    const auto space = keeper.availableSpace();
    ASSERT_TRUE (space.has_value());
    const auto user = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ (*space, juce::Point<int> (user.getWidth() - 32, user.getHeight() - 64));

    keeper.restore();
    EXPECT_LE (editor.getWidth(), space->x);
    EXPECT_LE (editor.getHeight(), space->y);
    // With the fixed ratio the height fills the space to within 2 px, and the width follows from
    // it.
    EXPECT_GT (editor.getHeight(), space->y - 2);
    // Whole-pixel sizes cannot hit 1.6176 exactly, hence the tolerance.
    EXPECT_NEAR ((double)editor.getWidth() / editor.getHeight(), 1100.0 / 680.0, 0.002);
    EXPECT_EQ (keeper.notice(), "Window fitted to this display");
    EXPECT_EQ (keeper.getTimerInterval(), 500);

    // The fit is not the user's size: the larger one stays for a larger display.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (700);
    // The wait before this is longer than the keeper's 500 ms timer, so a save caused by the fit
    // would show here.
    Settings reader;
    reader.file().refresh();
    EXPECT_EQ (reader.file().getUserSettings()->getIntValue ("editor.Wispel.width"), 2200);
    EXPECT_EQ (keeper.notice(), "Window fitted to this display");
}
