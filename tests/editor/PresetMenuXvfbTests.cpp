/*
 * Runs the real plugin editor in a desktop window, opens its preset menu and takes pictures of
 * what is drawn. The fixture fills a temporary folder with presets, points the editor's menu at it
 * and shows the window; each test then calls the editor's own methods and mostly reads the outcome
 * from the processor. Menus and their results come through the message loop, so the tests pump it
 * before they check.
 */
#include "editor/PluginEditor.h"

#include "presets/FactoryPresets.h"
#include "presets/Preset.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/SavePng.h"
#include "tests/support/ScopedSettingsHome.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// An editor in a window, with three user presets in a folder of its own.
struct MenuOnScreen : ::testing::Test
{
    MenuOnScreen()
    {
        wispel::test::ignoreXErrors();
        for (const auto* name : {"Bright Take", "Late Night VO", "Podcast Guest"})
        {
            tamsic::presets::Preset preset{"Wspl", name, {{"amount", 0.5f}}, {}};
            std::string text;
            // A constructor cannot use the ASSERT macros, which return from the function, so a
            // failure here is recorded and the setup goes on.
            EXPECT_TRUE (tamsic::presets::serialize (preset, text).ok());
            folder.write (juce::String (name).replaceCharacter (' ', '_').toStdString() + ".tmpreset", text);
        }
        editor->presetMenu.adapter.folderOverrides = {folder.text()};
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        // Lets the window's first messages be handled before a test body starts.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }

    // Shows the preset menu and returns its window once it is on the screen.
    juce::Component* showMenu()
    {
        // The new menu is recognised by difference: a desktop component that was not there before
        // the call, is named "menu" and is showing. If the wait ends without one the result is
        // null, so callers assert on it first.
        std::set<juce::Component*> before;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            before.insert (desktop.getComponent (i));

        editor->showPresetMenu();
        juce::Component* window = nullptr;
        testing_support::pumpUntil (
            [&]
            {
                for (int i = 0; i < desktop.getNumComponents(); ++i)
                    if (auto* c = desktop.getComponent (i);
                        before.count (c) == 0 && c->getName() == "menu" && c->isShowing())
                        window = c;
                return window != nullptr;
            });
        return window;
    }

    // Declaration order matters: the editor refers to the processor and so must be destroyed
    // before it, while the settings home and the folder outlive both.
    testing_support::ScopedSettingsHome home;
    testing_support::TemporaryFolder folder;
    WispelAudioProcessor processor;
    std::unique_ptr<WispelAudioProcessorEditor> editor = std::make_unique<WispelAudioProcessorEditor> (processor);
};
} // namespace

TEST_F (MenuOnScreen, PictureOfThePresetMenuAndAPickFromIt)
{
    // Menu results are one above the factory index, because a JUCE menu returns 0 when nothing is
    // picked: 9 selects index 8.
    editor->pickPresetResult (8 + 1); // "Tenor Pop", ticked

    const juce::Component::SafePointer<juce::Component> window (showMenu());
    ASSERT_NE (window, nullptr);
    // Taken at once: with no button down, Xvfb's resting pointer soon dismisses the menu.
    const auto picture = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (testing_support::savePng (picture, "preset-menu.png").existsAsFile());

    // The keyboard picks the first factory row.
    window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    window->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The shown index starts at 8, so reading 0 proves that the menu's pick arrived.
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return processor.shownPreset.get().factoryIndex == 0; }));
    EXPECT_EQ (editor->presetName, wispel::presets::factory[0].name);
}

TEST_F (MenuOnScreen, AMenuLeftOpenWhenTheEditorClosesDoesNothing)
{
    editor->pickPresetResult (8 + 1);
    auto* window = showMenu();
    ASSERT_NE (window, nullptr);
    window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    const auto before = processor.parameters.copyState().toXmlString();
    // The processor outlives the editor, so a late menu callback during the next 200 ms would show
    // up in its state.
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    EXPECT_EQ (processor.parameters.copyState().toXmlString(), before);
    EXPECT_EQ (processor.shownPreset.get().factoryIndex, 8);
}

// The Learn key after a run without audio, with its hint: does "Learn?" sit in the cap?
TEST_F (MenuOnScreen, PictureOfTheLearnKeyAfterAFailedRun)
{
    editor->runLearn();
    ASSERT_EQ (editor->utilityBay->caps[0]->getButtonText(), "Learn?");
    // Each attempt paints into a scratch image, because only the return value matters here.
    EXPECT_TRUE (testing_support::pumpUntil (
        [this]
        {
            juce::Image probe (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
            juce::Graphics g (probe);
            return editor->paintHeldBackdrop (g);
        },
        10000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    // Takes 20 pixels around the bay, clipped to the editor, at double scale.
    const auto area = editor->utilityBay->getBounds().expanded (20);
    const auto picture = editor->createComponentSnapshot (area, true, 2.0f);
    EXPECT_TRUE (testing_support::savePng (picture, "learn-key-failed.png").existsAsFile());
}
