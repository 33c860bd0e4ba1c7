#include "tests/host/LoadedPlugin.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

namespace
{
using wispel::test::Bundle;

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

class HostedEditor : public ::testing::TestWithParam<Bundle>
{
};
} // namespace

// The host asks the loaded bundle for its editor, shows it in a window of its own, lets it run for
// a while with audio going through, and closes it again.
TEST_P (HostedEditor, OpensTheProductEditorInAWindowAndClosesIt)
{
    wispel::test::ignoreXErrors();
    juce::AudioPluginFormatManager formats;
    juce::String error;
    auto instance = wispel::test::loadPlugin (formats, GetParam(), 48000.0, 256, error);
    ASSERT_NE (instance, nullptr) << error;
    ASSERT_TRUE (instance->hasEditor());
    instance->prepareToPlay (48000.0, 256);

    for (int opening = 0; opening < 2; ++opening)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // JUCE's generic editor would be a long list of sliders; the product's opens at its design size.
        EXPECT_EQ (editor->getWidth(), 1100) << "opening " << opening;
        EXPECT_EQ (editor->getHeight(), 680) << "opening " << opening;

        juce::DocumentWindow window ("Wispel", juce::Colours::black, 0);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int i = 0; i < 40; ++i)
        {
            buffer.clear();
            buffer.setSample (0, 10, 0.5f);
            instance->processBlock (buffer, midi);
            pump (5);
        }

        EXPECT_TRUE (editor->isShowing());
        window.clearContentComponent();
        editor.reset();
        pump (20);
    }

    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::ValuesIn (wispel::test::bundles),
                          [] (const auto& info) { return std::string (info.param.format); });
