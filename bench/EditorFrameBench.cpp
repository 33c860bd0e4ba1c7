#include "bench/BenchClock.h"
#include "bench/FrameCounter.h"
#include "editor/PluginEditor.h"
#include "tests/support/LoopingAudio.h"
#include "tests/support/VoiceSignal.h"
#include "tests/support/XvfbDisplay.h"

#include <benchmark/benchmark.h>

// What the editor costs the message thread while audio plays: the editor in a window with JUCE's
// software renderer, its display update running from the VBlank attachment (at most 80 frames a
// second; Xvfb refreshes at 100 Hz, so there it runs on every second refresh), every repaint that
// causes and everything else the message loop runs for the editor. An audio thread plays a voice
// with an ess every 0.4 s in real time. "core" is the message thread's processor time over the
// wall time: the share of one core the editor takes; "ms/frame" the same per display update.
// Needs a display larger than the largest window, so that the size keeper leaves the size alone:
//     xvfb-run -a -s "-screen 0 2560x1600x24" build/bench/EditorFrameBench

namespace
{
using wispel::bench::threadSeconds;

constexpr double rate = 48000.0;
constexpr int block = 480;
constexpr double measuredSeconds = 4.0;

// Repaints the whole editor at the display rate: the cost the held backdrops and still layers avoid.
struct RepaintEverything : juce::Timer
{
    explicit RepaintEverything (juce::Component& c) : component (c) { startTimerHz (80); }
    void timerCallback() override { component.repaint(); }
    juce::Component& component;
};

void pump (double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

void editorWhilePlaying (benchmark::State& state)
{
    const auto width = (int)state.range (0), height = (int)state.range (1);
    const auto everything = state.range (2) != 0;

    WispelAudioProcessor processor;
    processor.prepareToPlay (rate, block);
    auto editor = std::make_unique<WispelAudioProcessorEditor> (processor);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    editor->setSize (width, height);

    auto voice = wispel::test::makeVoice (rate, (int)(4.0 * rate));
    wispel::test::addBursts (voice, rate, wispel::test::regularBursts (4.0));
    testing_support::LoopingAudio audio (processor, std::move (voice), block, rate);
    std::unique_ptr<RepaintEverything> repaints;
    if (everything)
        repaints = std::make_unique<RepaintEverything> (*editor);

    // The backdrop deck renders in the background and the strip fills its history first.
    pump (2.0);
    if (!editor->isShowing() || editor->getWidth() != width)
    {
        state.SkipWithError ("the editor is not showing at its size");
        return;
    }

    wispel::bench::FrameCounter frameCounter (*editor);

    double busy = 0.0, wall = 0.0;
    for (auto _ : state)
    {
        const auto cpuStart = threadSeconds();
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        pump (measuredSeconds);
        busy += threadSeconds() - cpuStart;
        wall += (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    }

    state.counters["core"] = benchmark::Counter (busy / wall);
    state.counters["frames/s"] = benchmark::Counter ((double)frameCounter.frames / wall);
    state.counters["ms/frame"] =
        benchmark::Counter (frameCounter.frames > 0 ? 1000.0 * busy / frameCounter.frames : 0.0);
    state.counters["cuts"] = benchmark::Counter ((double)editor->strip.cuts.size());
    repaints.reset();
    editor.reset();
}
} // namespace

BENCHMARK (editorWhilePlaying)
    ->ArgNames ({"width", "height", "everything"})
    ->Args ({1100, 680, 0})
    ->Args ({1760, 1088, 0})
    ->Args ({1100, 680, 1})
    ->Args ({1760, 1088, 1})
    ->Iterations (1)
    ->Unit (benchmark::kSecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    wispel::test::ignoreXErrors();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
