#include "editor/PluginEditor.h"

#include "tests/support/LoopingAudio.h"
#include "tests/support/PlayThrough.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/SavePng.h"
#include "tests/support/VoiceSignal.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

std::vector<float> burstSignal (double seconds)
{
    auto voice = wispel::test::makeVoice (rate, (int)(seconds * rate));
    wispel::test::addBursts (voice, rate, wispel::test::regularBursts (seconds, 0.4, 0.2, 0.1));
    return voice;
}

// An editor in a window of its own, as a host shows it.
std::unique_ptr<WispelAudioProcessorEditor> openInWindow (WispelAudioProcessor& processor)
{
    auto editor = std::make_unique<WispelAudioProcessorEditor> (processor);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    return editor;
}
} // namespace

// Every overlay and floating part open when the host closes the window, fifty times over, while the
// audio thread plays and another thread moves parameters as host automation does.
TEST (EditorWindow, OpensAndClosesWhileAudioPlaysAndParametersMove)
{
    wispel::test::ignoreXErrors();
    WispelAudioProcessor processor;
    processor.prepareToPlay (rate, block);
    testing_support::LoopingAudio audio (processor, burstSignal (1.2), block);

    std::atomic<bool> stopAutomation{false};
    std::thread automation (
        [&]
        {
            juce::Random random (7);
            const auto& parameters = processor.juce::AudioProcessor::getParameters();
            while (!stopAutomation)
            {
                auto* p = parameters[random.nextInt (parameters.size())];
                if (p != processor.getBypassParameter())
                    p->setValueNotifyingHost (random.nextFloat());
                std::this_thread::sleep_for (std::chrono::microseconds (300));
            }
        });

    for (int round = 0; round < 50; ++round)
    {
        // Everything opens before the message loop runs again, and it runs (painting, display
        // frames, parameter updates) in every fifth round only, which keeps this quick under the
        // sanitizers; the other rounds close the window before it was ever painted.
        auto editor = openInWindow (processor);
        editor->setDrawerVisible (true);
        editor->inspectCard.show ({}, false);
        brenn5::ui::ShortcutSheet::show (*editor, editor->shortcutSheet, editor->shortcuts, editor->sheetLook);
        if (round % 2 == 1)
            editor->openControllerSheet();

        if (round % 2 == 0)
            editor->showPresetMenu();
        else
            editor->showOptionsMenu();
        if (round % 5 == 0)
            pump (5);

        editor.reset();
        pump (2);
    }

    stopAutomation = true;
    automation.join();
    pump (20);
}

// The whole face as a user first sees it in a session: a voice with an ess every 0.4 s has played
// through, one display frame per 15 ms block, and stops in the middle of an ess, so the spectrum
// with the energy taken off, the band, the strip with its cuts, the knobs and the keys all show.
// Written to editor-1100.png and, at the largest size, editor-1760.png (taken off the screen, which
// is smaller than that window: on it the editor would fit itself to the display).
TEST (EditorWindow, PicturesAfterTheBurstSignal)
{
    wispel::test::ignoreXErrors();
    constexpr int frameBlock = 720;
    WispelAudioProcessor processor;
    processor.prepareToPlay (rate, frameBlock);
    auto editor = openInWindow (processor);
    pump (50);

    const auto seconds = 8.7;
    auto voice = wispel::test::makeVoice (rate, (int)(seconds * rate));
    wispel::test::addBursts (voice, rate, wispel::test::regularBursts (seconds));
    // The last burst runs from 8.6 s to 8.68 s.
    voice.resize ((size_t)(8.65 * rate));

    // After the frames the window already ran, on the same clock.
    double clock = wispel::ui::DisplayUpdate::clockSeconds() + 1.0;
    testing_support::playThrough (processor, voice, frameBlock,
                                  [&]
                                  {
                                      editor->display.onDisplayFrame (clock);
                                      clock += 0.015;
                                  });
    EXPECT_GE (editor->strip.cuts.size(), 20u);

    struct Case
    {
        int width, height;
        const char* file;
    };
    const Case cases[] = {{1100, 680, "editor-1100.png"}, {1760, 1088, "editor-1760.png"}};
    for (const auto& c : cases)
    {
        if (c.width > 1100)
            editor->removeFromDesktop();
        editor->setSize (c.width, c.height);
        ASSERT_EQ (editor->getWidth(), c.width);

        // The backdrop renders in the background; the picture waits for the final one.
        ASSERT_TRUE (testing_support::pumpUntil (
            [&]
            {
                juce::Image probe (juce::Image::RGB, c.width, c.height, true);
                juce::Graphics g (probe);
                return editor->paintHeldBackdrop (g);
            },
            10000));
        pump (100);

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (testing_support::savePng (image, c.file).existsAsFile()) << c.file;
    }
}
