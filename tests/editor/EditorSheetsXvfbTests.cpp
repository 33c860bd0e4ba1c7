#include "editor/PluginEditor.h"

#include "tests/support/PumpUntil.h"
#include "tests/support/SavePng.h"
#include "tests/support/ScopedSettingsHome.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

namespace
{
// An editor in a window of its own with its backdrop rendered, over a settings file of its own.
struct OnScreen : ::testing::Test
{
    OnScreen()
    {
        wispel::test::ignoreXErrors();
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        EXPECT_TRUE (testing_support::pumpUntil (
            [this]
            {
                juce::Image probe (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
                juce::Graphics g (probe);
                return editor->isShowing() && editor->paintHeldBackdrop (g);
            },
            10000));
    }

    // The face as the window shows it after a few frames.
    juce::Image picture()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }

    // A key typed on the keyboard: to the focused component first, then up to its parents.
    bool type (const juce::KeyPress& key) { return editor->getPeer()->handleKeyPress (key); }

    testing_support::ScopedSettingsHome home;
    WispelAudioProcessor processor;
    std::unique_ptr<WispelAudioProcessorEditor> editor = std::make_unique<WispelAudioProcessorEditor> (processor);
};
} // namespace

// The controller sheet learning for Amount, and the shortcut sheet, over the whole face.
TEST_F (OnScreen, PicturesOfTheControllerSheetAndTheShortcutSheet)
{
    editor->learnController ("amount");
    ASSERT_TRUE (editor->controllerSheet != nullptr && editor->controllerSheet->isShowing());
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return editor->controllerSheet->getArmedId() == "amount"; }));
    EXPECT_TRUE (testing_support::savePng (picture(), "editor-sheet.png").existsAsFile());

    // Typed, Escape closes the sheet and '?' opens the other.
    EXPECT_TRUE (type (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor->controllerSheet->isVisible());
    EXPECT_TRUE (type (juce::KeyPress ('/', juce::ModifierKeys::shiftModifier, '?')));
    ASSERT_TRUE (editor->shortcutSheet != nullptr && editor->shortcutSheet->isShowing());
    EXPECT_TRUE (editor->shortcutSheet->hasKeyboardFocus (true));
    EXPECT_TRUE (testing_support::savePng (picture(), "editor-shortcuts.png").existsAsFile());

    EXPECT_TRUE (type (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor->shortcutSheet->isVisible());
}

TEST_F (OnScreen, TypingIntoAValueBoxIsNoShortcut)
{
    editor->setDrawerVisible (true);
    auto& box = editor->drawer.offsetKnob.getValueBox();
    box.beginEdit();
    ASSERT_TRUE (testing_support::pumpUntil (
        [] { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr; }));
    auto& field = *dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    field.setText ({});

    for (const auto c : {'b', 'd', '1', '?'})
        EXPECT_TRUE (type (juce::KeyPress (c, {}, c))) << c;
    EXPECT_EQ (field.getText(), "bd1?");
    EXPECT_EQ (processor.parameters.getRawParameterValue ("bypass")->load(), 0.0f);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("listen")->load(), 0.0f);
    EXPECT_TRUE (editor->drawer.isVisible());
    EXPECT_TRUE (editor->shortcutSheet == nullptr);

    // A key the field leaves alone does not reach the shortcuts either.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('b', {}, 'b')));
    EXPECT_EQ (processor.parameters.getRawParameterValue ("bypass")->load(), 0.0f);
}

// The header's options key opens the menu in the editor's look, and closing the editor takes the
// open menu with it.
TEST_F (OnScreen, TheOptionsMenuWearsTheEditorsLookAndGoesWithIt)
{
    const auto menuWindows = [this]
    {
        int n = 0;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i);
                c != editor.get() && c->isShowing() &&
                (editor == nullptr || &c->getLookAndFeel() == &editor->getLookAndFeel()))
                ++n;
        return n;
    };

    ASSERT_TRUE (wispel::test::takeFocus (*editor));
    editor->header->optionsKey->triggerClick();
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return menuWindows() == 1; }));

    editor.reset();
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return menuWindows() == 0; }));
}
