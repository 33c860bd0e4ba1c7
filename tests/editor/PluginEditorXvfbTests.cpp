#include "editor/PluginEditor.h"

#include "art/Store.h"
#include "toolkit/SizeFit.h"

#include "tests/support/HostAutomation.h"
#include "tests/support/LoopingAudio.h"
#include "tests/support/PlayThrough.h"
#include "tests/support/PostedMessages.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/SavePng.h"
#include "tests/support/VoiceSignal.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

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

void rememberSize (juce::Point<int> size)
{
    ASSERT_TRUE (brenn5::ui::Settings().setEditorSize ("Wispel", size));
}

// The deck sizes of the product set the store has rendered, oldest first.
std::vector<juce::String> renderedDecks()
{
    auto& store = tamsic::family::art::Store::get();
    const juce::ScopedLock sl (store.lock);
    return store.deckSizes["wispel"];
}

// Deck renders queued, running or waiting in the store.
int queuedDeckJobs()
{
    auto& store = tamsic::family::art::Store::get();
    const juce::ScopedLock sl (store.lock);
    return (int)std::count_if (store.queuedKeys.begin(), store.queuedKeys.end(),
                               [] (const juce::String& key) {
                                   return key.contains ("|deck|") ||
                                          (key.startsWith ("prepare|") && !key.contains ("|crops|"));
                               });
}

// Whether the editor's window comes to show its first deck with nothing else rendering.
bool showsItsFirstDeck (WispelAudioProcessorEditor& editor)
{
    return testing_support::pumpUntil (
        [&]
        {
            juce::Image probe (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
            juce::Graphics g (probe);
            return editor.paintHeldBackdrop (g) && queuedDeckJobs() == 0;
        },
        10000);
}

// A processor as the wrapper of the given kind makes it.
std::unique_ptr<WispelAudioProcessor> processorFor (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<WispelAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}
} // namespace

// Dragging the window corner through the editor's own resized: no size the window only passes
// through asks the store for a deck; the size it then holds still at does, 200 ms later.
TEST (EditorWindow, DraggingTheCornerAsksForADeckOnlyOnceTheSizeHoldsStill)
{
    wispel::test::ignoreXErrors();
    rememberSize ({1100, 680});
    WispelAudioProcessor processor;
    auto editor = openInWindow (processor);
    ASSERT_TRUE (showsItsFirstDeck (*editor));
    // The keys' patches, rendered after the deck, are drawn too.
    pump (300);
    const auto before = renderedDecks();

    // 30 steps of 10 px, one a display frame; a step that came later than the pause (a loaded
    // machine) would rightly ask, and then the drag proves nothing.
    auto last = juce::Time::getMillisecondCounterHiRes();
    double longestGap = 0.0;
    for (int step = 1; step <= 30; ++step)
    {
        const auto width = 1100 + 10 * step;
        editor->setSize (width, juce::roundToInt (width * 680.0 / 1100.0));
        pump (16);
        const auto now = juce::Time::getMillisecondCounterHiRes();
        longestGap = std::max (longestGap, now - last);
        last = now;
        if (longestGap < 180.0)
        {
            EXPECT_EQ (queuedDeckJobs(), 0) << "step " << step;
        }
    }
    if (longestGap >= 180.0)
    {
        GTEST_SKIP() << "the message loop stalled for " << longestGap << " ms during the drag";
    }
    EXPECT_EQ (renderedDecks(), before);
    // The face as it shows mid-drag: the held deck stretched, the other art as last drawn.
    EXPECT_TRUE (testing_support::savePng (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f),
                                           "editor-resizing.png")
                     .existsAsFile());

    const auto finalDeck = tamsic::family::art::Store::deckKey ("wispel", 1400, 865);
    ASSERT_EQ (editor->getHeight(), 865);
    ASSERT_TRUE (testing_support::pumpUntil (
        [&]
        {
            const auto decks = renderedDecks();
            return std::find (decks.begin(), decks.end(), finalDeck) != decks.end();
        },
        10000));
    auto after = renderedDecks();
    after.erase (std::remove (after.begin(), after.end(), finalDeck), after.end());
    EXPECT_EQ (after, before) << "only the final size was rendered";
    editor.reset();
    pump (20);
}

// Pixels of the editor, painted with its children over nothing, that are not fully opaque.
int seeThroughPixels (WispelAudioProcessorEditor& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int count = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            count += pixels.getPixelColour (x, y).getAlpha() != 255 ? 1 : 0;
    return count;
}

// The editor says it is opaque, so its window takes the screen's own format (one with alpha costs
// a compositing server a copy of the whole window on every resize) and nothing is painted behind
// it: so every paint must cover it, before its deck arrives, once shown, and mid-drag.
TEST (EditorWindow, IsOpaqueInAWindowWithoutAlphaAndEveryPaintCoversIt)
{
    wispel::test::ignoreXErrors();
    // A size no other test opens at, so that its deck is not rendered yet.
    rememberSize ({1210, 748});
    WispelAudioProcessor processor;
    auto editor = openInWindow (processor);
    ASSERT_EQ (editor->getWidth(), 1210);
    EXPECT_TRUE (editor->isOpaque());
    ASSERT_NE (editor->getPeer(), nullptr);
    EXPECT_EQ (editor->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsSemiTransparent, 0);
    EXPECT_EQ (seeThroughPixels (*editor), 0) << "before the first deck";

    ASSERT_TRUE (showsItsFirstDeck (*editor));
    EXPECT_EQ (seeThroughPixels (*editor), 0) << "with its deck";

    for (const auto width : {1243, 1287})
    {
        editor->setSize (width, juce::roundToInt (width * 680.0 / 1100.0));
        pump (16);
        EXPECT_EQ (seeThroughPixels (*editor), 0) << "mid-drag at " << width;
    }
    editor.reset();
    pump (20);
}

// The editor's own restore with a remembered size, on this 1920 x 1080 screen: the Standalone app
// fits it before its window shows, a plug-in once its window is on the screen.
TEST (EditorWindow, FitsTheRememberedSizeToTheDisplay)
{
    wispel::test::ignoreXErrors();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    // The usable area the size keeper leaves inside the display's.
    const juce::Point<int> space (display->userArea.getWidth() - 32, display->userArea.getHeight() - 64);
    const juce::String fitted = brenn5::ui::sizeNotice::fitted;

    struct Case
    {
        juce::Point<int> stored;
        bool fits;
    };
    const Case cases[] = {{{1100, 680}, true}, {{1760, 1088}, false}, {{2000, 1000}, false}};
    for (const auto type : {juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.stored.toString() +
                          (type == juce::AudioProcessor::wrapperType_Standalone ? " app" : " plug-in"));
            rememberSize (c.stored);
            auto processor = processorFor (type);
            auto editor = std::make_unique<WispelAudioProcessorEditor> (*processor);
            const auto size = [&editor] { return juce::Point<int> (editor->getWidth(), editor->getHeight()); };
            if (type != juce::AudioProcessor::wrapperType_Standalone)
            {
                // Off the screen there is nothing to fit to yet.
                EXPECT_EQ (size(), editor->editorSize.clamped (c.stored));
                editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
                editor->setVisible (true);
                testing_support::pumpUntil ([&] { return editor->editorSize.notice().isNotEmpty(); },
                                            c.fits ? 700 : 3000);
            }

            EXPECT_EQ (editor->editorSize.notice(), c.fits ? juce::String() : fitted);
            if (c.fits)
            {
                EXPECT_EQ (size(), c.stored);
                continue;
            }
            // The largest size along the proportions that fits: the next larger one does not.
            EXPECT_LE (size().x, space.x);
            EXPECT_LE (size().y, space.y);
            const auto larger = editor->editorSize.clamped (size() + juce::Point<int> (2, 2));
            EXPECT_TRUE (larger.x > space.x || larger.y > space.y) << size().toString();
            EXPECT_NEAR (double (size().x) / size().y, 1100.0 / 680.0, 0.003);
        }
    rememberSize ({1100, 680});
    pump (20);
}

// Opens everything an editor can show over its face: the drawer, the inspect card, the shortcut
// sheet, the controller sheet and a menu (the presets' or the options').
void openEveryOverlay (WispelAudioProcessorEditor& editor, bool controllerSheet, bool presetMenu)
{
    editor.setDrawerVisible (true);
    editor.inspectCard.show ({}, false);
    brenn5::ui::ShortcutSheet::show (editor, editor.shortcutSheet, editor.shortcuts, editor.sheetLook);
    if (controllerSheet)
        editor.openControllerSheet();
    if (presetMenu)
        editor.showPresetMenu();
    else
        editor.showOptionsMenu();
}

// Every overlay and floating part open when the host closes the window, fifty times over, while the
// audio thread plays and another thread moves parameters as host automation does.
TEST (EditorWindow, OpensAndClosesWhileAudioPlaysAndParametersMove)
{
    wispel::test::ignoreXErrors();
    WispelAudioProcessor processor;
    processor.prepareToPlay (rate, block);
    testing_support::LoopingAudio audio (processor, burstSignal (1.2), block);
    testing_support::HostAutomation automation (processor, std::chrono::microseconds (300));

    for (int round = 0; round < 50; ++round)
    {
        // Everything opens before the message loop runs again, and it runs in every fifth round
        // only, which keeps this quick under the sanitizers: until the window has run a display
        // frame (painting, and the parameters' changes handed to the controls), then 5 ms more.
        // The other rounds close the window before it was ever painted.
        auto editor = openInWindow (processor);
        openEveryOverlay (*editor, round % 2 == 1, round % 2 == 0);
        if (round % 5 == 0)
        {
            EXPECT_TRUE (testing_support::pumpUntil ([&] { return editor->display.lastFrameRun >= 0.0; }, 10000))
                << "round " << round;
            pump (5);
        }

        editor.reset();
        pump (2);
    }
    pump (20);
}

// However fast a host moves parameters, with everything open over the face and audio playing, the
// editor leaves the message thread free to run the host's own messages and the window's input: a
// message posted every 20 ms from another thread waits at most one frame's work, here bounded
// well above the tens of milliseconds of the thread's time it takes (before, the editor held the
// thread for seconds).
TEST (EditorWindow, HostMessagesRunWhileEveryOverlayIsOpenAndParametersMove)
{
    wispel::test::ignoreXErrors();
    WispelAudioProcessor processor;
    processor.prepareToPlay (rate, block);
    testing_support::LoopingAudio audio (processor, burstSignal (1.2), block, rate);
    auto editor = openInWindow (processor);
    ASSERT_TRUE (showsItsFirstDeck (*editor));
    ASSERT_TRUE (wispel::test::takeFocus (*editor));
    openEveryOverlay (*editor, true, false);
    pump (500);

    for (const auto period : {std::chrono::microseconds (300), std::chrono::microseconds (30)})
    {
        SCOPED_TRACE (juce::String (period.count()) + " us");
        testing_support::HostAutomation automation (processor, period);
        testing_support::PostedMessages messages (std::chrono::milliseconds (20));
        const auto frames = editor->display.lastFrameRun;
        pump (3000);
        messages.stop();
        pump (200);

        EXPECT_GT (automation.moves.load(), 1000);
        EXPECT_NE (editor->display.lastFrameRun, frames) << "the face went on drawing";
        EXPECT_GE (messages.posted.load(), 50);
        EXPECT_EQ (messages.ran, messages.posted.load());
        // The work, not the wait: a loaded machine stretches the wait by leaving the thread
        // unscheduled, but not what the thread did meanwhile.
        EXPECT_LT (messages.worstHeldMs, 750.0);
        RecordProperty ("worstDelayMsAt" + std::to_string (period.count()) + "us",
                        juce::roundToInt (messages.worstDelayMs));
        RecordProperty ("worstHeldMsAt" + std::to_string (period.count()) + "us",
                        juce::roundToInt (messages.worstHeldMs));
    }
    editor.reset();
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
