#include "bench/BenchClock.h"
#include "bench/FrameCounter.h"
#include "editor/PluginEditor.h"
#include "tests/support/HostAutomation.h"
#include "tests/support/LoopingAudio.h"
#include "tests/support/PostedMessages.h"
#include "tests/support/ScopedSettingsHome.h"
#include "tests/support/VoiceSignal.h"
#include "tests/support/XvfbDisplay.h"

#include <benchmark/benchmark.h>

#include <algorithm>

// What host automation costs the message thread with every overlay open: the editor in a window
// with its drawer, inspect card, shortcut sheet, controller sheet and the options menu open, audio
// playing in real time in 256-sample blocks, and another thread setting a random parameter every
// `period` microseconds, as a host's automation does. A third thread posts a message every 20 ms
// through a pipe of its own that the message loop watches beside JUCE's queue, as a host's run
// loop or the window's input is watched: "late ms" is the longest any waited to run, the time the
// message thread was held from its other work, and "held ms" the most of the message thread's own
// processor time spent while one waited (what a loaded machine does not stretch). "pump ms" is the longest a 5 ms run
// of the message loop took; "core" the message thread's processor time over the wall time; "frames/s" the display
// update's runs.
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/EditorAutomationBench

namespace
{
using wispel::bench::nowMs;
using wispel::bench::threadSeconds;

constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr double measuredSeconds = 10.0;
constexpr int postPeriodMs = 20;

// Runs the message loop for the time given; the longest a single 5 ms run of it took.
double pump (double seconds)
{
    const auto end = nowMs() + seconds * 1000.0;
    double longest = 0.0;
    while (nowMs() < end)
    {
        const auto start = nowMs();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        longest = std::max (longest, nowMs() - start);
    }
    return longest;
}

void editorUnderAutomation (benchmark::State& state)
{
    const auto periodUs = state.range (0);
    testing_support::ScopedSettingsHome home;
    wispel::test::ignoreXErrors();

    WispelAudioProcessor processor;
    processor.prepareToPlay (rate, block);
    auto voice = wispel::test::makeVoice (rate, (int)(1.2 * rate));
    wispel::test::addBursts (voice, rate, wispel::test::regularBursts (1.2, 0.4, 0.2, 0.1));
    testing_support::LoopingAudio audio (processor, std::move (voice), block, rate);

    auto editor = std::make_unique<WispelAudioProcessorEditor> (processor);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    pump (2.0);
    // A popup menu stays open only while the app has the keyboard focus.
    if (!wispel::test::takeFocus (*editor))
    {
        state.SkipWithError ("the editor's window did not get the keyboard focus");
        return;
    }
    editor->setDrawerVisible (true);
    editor->inspectCard.show ({}, false);
    brenn5::ui::ShortcutSheet::show (*editor, editor->shortcutSheet, editor->shortcuts, editor->sheetLook);
    editor->openControllerSheet();
    editor->showOptionsMenu();
    pump (1.0);
    if (!editor->isShowing())
    {
        state.SkipWithError ("the editor is not showing");
        return;
    }

    testing_support::HostAutomation automation (processor, std::chrono::microseconds (periodUs));
    testing_support::PostedMessages messages{std::chrono::milliseconds (postPeriodMs)};

    wispel::bench::FrameCounter frameCounter (*editor);

    double busy = 0.0, wall = 0.0, longestPump = 0.0;
    for (auto _ : state)
    {
        const auto cpuStart = threadSeconds();
        const auto wallStart = nowMs();
        longestPump = pump (measuredSeconds);
        busy += threadSeconds() - cpuStart;
        wall += (nowMs() - wallStart) / 1000.0;
    }

    messages.stop();
    // What is still queued runs, and counts, before the figures are taken.
    pump (0.3);

    state.counters["core"] = benchmark::Counter (busy / wall);
    state.counters["late ms"] = benchmark::Counter (messages.worstDelayMs);
    state.counters["held ms"] = benchmark::Counter (messages.worstHeldMs);
    state.counters["pump ms"] = benchmark::Counter (longestPump);
    state.counters["frames/s"] = benchmark::Counter ((double)frameCounter.frames / wall);
    state.counters["wall s"] = benchmark::Counter (wall);
    state.counters["lost"] = benchmark::Counter ((double)(messages.posted.load() - messages.ran));
    editor.reset();
    pump (0.1);
}
} // namespace

BENCHMARK (editorUnderAutomation)
    ->ArgNames ({"period us"})
    ->Arg (1000000)
    ->Arg (300)
    ->Arg (30)
    ->Iterations (1)
    ->Unit (benchmark::kSecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
