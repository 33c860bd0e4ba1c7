/*
 * Calls the editor's preset, compare and learn actions and checks what they leave in the
 * processor's parameters, the recorded host gestures and the Learn key's caption and tip. Each
 * test gets a fresh settings home, processor and editor, built in that order and destroyed in
 * reverse, so the editor goes before the processor it refers to. Preset and compare actions run as
 * direct calls, while a click on Learn is posted and needs the message loop to run before its
 * outcome can be read.
 */
#include "editor/PluginEditor.h"

#include "presets/FactoryPresets.h"
#include "tests/support/GestureRecorder.h"
#include "tests/support/PlayThrough.h"
#include "tests/support/ScopedSettingsHome.h"
#include "tests/support/VoiceSignal.h"

#include <gtest/gtest.h>

namespace
{
// The editor with its actions wired, over a fresh settings home.
struct EditorActions : ::testing::Test
{
    testing_support::ScopedSettingsHome home;
    WispelAudioProcessor processor;
    std::unique_ptr<WispelAudioProcessorEditor> editor = std::make_unique<WispelAudioProcessorEditor> (processor);

    float plain (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    // triggerClick only posts the click, so the loop runs for 20 ms to let the handler finish
    // before the caller looks at the key.
    void clickLearn()
    {
        editor->utilityBay->caps[0]->triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
};
} // namespace

TEST_F (EditorActions, PresetStepsAndPicksEndTheFacesGesturesAndNameThePreset)
{
    testing_support::GestureRecorder recorder (processor);
    editor->amountKnob->slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    ASSERT_EQ (recorder.count ("begin amount"), 1);

    // Results count from 1, so 6 + 1 picks factory[6].
    editor->pickPresetResult (6 + 1);
    // The knob's step gesture ends before the row's first write.
    ASSERT_GE (recorder.events.size(), 4u);
    EXPECT_EQ (std::vector<std::string> (recorder.events.begin(), recorder.events.begin() + 4),
               std::vector<std::string> ({"begin amount", "set amount", "end amount", "begin amount"}));
    EXPECT_EQ (editor->presetName, wispel::presets::factory[6].name);

    editor->stepFactoryPreset (+1);
    EXPECT_EQ (editor->presetName, wispel::presets::factory[7].name);
    // From 7, two steps down pass 6 and land on 5.
    editor->stepFactoryPreset (-1);
    editor->stepFactoryPreset (-1);
    EXPECT_EQ (editor->presetName, wispel::presets::factory[5].name);
    EXPECT_FLOAT_EQ (plain ("bandLo"), wispel::presets::factory[5].bandLo);
}

TEST_F (EditorActions, CompareWordsSwapTheSlots)
{
    processor.parameters.getParameter ("amount")->setValueNotifyingHost (0.2f);
    editor->onCompareWord (1);
    EXPECT_FALSE (processor.abLive);
    // Written while the second slot is live, so 0.9 must not replace the 0.2 held by the first.
    processor.parameters.getParameter ("amount")->setValueNotifyingHost (0.9f);
    editor->onCompareWord (0);
    EXPECT_TRUE (processor.abLive);
    EXPECT_FLOAT_EQ (processor.parameters.getParameter ("amount")->getValue(), 0.2f);
}

TEST_F (EditorActions, TheLearnKeyRunsLearnAndShowsItsOutcome)
{
    auto& key = *editor->utilityBay->caps[0];
    EXPECT_EQ (key.getTooltip(), juce::String::fromUTF8 (wispel::ui::Learn::readyTip));

    clickLearn(); // nothing played yet
    EXPECT_EQ (key.getButtonText(), "Learn?");
    // Puts the caption back by hand, so the next "Learn?" can only come from the shortcut.
    key.setButtonText ("Learn");
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('l'))); // the shortcut runs it too
    EXPECT_EQ (key.getButtonText(), "Learn?");
    EXPECT_EQ (key.getTooltip(), juce::String::fromUTF8 (wispel::ui::Learn::failedTip));
    EXPECT_FALSE (key.getToggleState());

    constexpr double rate = 48000.0;
    // Six seconds at 48000 Hz are 288000 samples, or 600 blocks of 480.
    auto signal = wispel::test::makeVoice (rate, (int)(6 * rate));
    wispel::test::addBursts (signal, rate, wispel::test::regularBursts (6.0));
    processor.prepareToPlay (rate, 480);
    testing_support::playThrough (processor, signal, 480);

    clickLearn();
    EXPECT_EQ (key.getButtonText(), "Learn");
    EXPECT_EQ (key.getTooltip(), juce::String::fromUTF8 (wispel::ui::Learn::readyTip));
    EXPECT_NE (plain ("bandLo"), 4500.0f);
    EXPECT_NE (plain ("bandHi"), 10000.0f);
    EXPECT_FALSE (key.getToggleState());
}
