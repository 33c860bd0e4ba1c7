#include "bench/BenchClock.h"
#include "editor/PluginEditor.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/ScopedSettingsHome.h"
#include "tests/support/XvfbDisplay.h"

#include <benchmark/benchmark.h>

// What dragging the window corner costs: the editor in a window with JUCE's software renderer,
// dragged by its corner resizer from 1100 x 680 to 1760 x 1088 in 60 steps, one per 60 Hz display
// frame, then left 1.5 s to settle. "cpu s" is the process time of all its threads (message thread,
// art workers and the rest) over the drag and the settling; "overrun ms" the most any step held the
// message thread beyond its frame, measured as how late the next step could start. Needs a screen
// that holds the largest window with the size keeper's margins, so that it never refits mid-drag:
//     xvfb-run -a -s "-screen 0 1920x1200x24" build/bench/EditorDragBench

namespace
{
using wispel::bench::nowMs;
using wispel::bench::processSeconds;

constexpr int steps = 60;
constexpr double frameMs = 1000.0 / 60.0;
constexpr double settleSeconds = 1.5;
constexpr int fromWidth = 1100, fromHeight = 680, toWidth = 1760;

void pumpUntil (double endMs)
{
    while (nowMs() < endMs)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

void dragCorner (benchmark::State& state)
{
    testing_support::ScopedSettingsHome home;
    WispelAudioProcessor processor;
    processor.prepareToPlay (48000.0, 480);
    auto editor = std::make_unique<WispelAudioProcessorEditor> (processor);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setTopLeftPosition (40, 40);
    editor->setVisible (true);

    // The first backdrop and the art of the opening size render before the drag.
    pumpUntil (nowMs() + 2000.0);
    auto* corner = editor->resizableCorner.get();
    if (!editor->isShowing() || editor->getWidth() != fromWidth || corner == nullptr)
    {
        state.SkipWithError ("the editor is not showing at 1100 x 680 with its corner");
        return;
    }

    double cpu = 0.0, worst = 0.0;
    for (auto _ : state)
    {
        testing_support::MouseEvents mouse (*corner);
        // The corner's handlers, reached as any mouse listener's.
        juce::MouseListener& handlers = *corner;
        const juce::Point<float> grip (corner->getWidth() * 0.5f, corner->getHeight() * 0.5f);
        const auto reach = [grip] (int step)
        {
            const auto dx = float ((toWidth - fromWidth) * step) / float (steps);
            return grip + juce::Point<float> (dx, dx * float (fromHeight) / float (fromWidth));
        };
        const auto cpuStart = processSeconds();
        const auto start = nowMs();
        handlers.mouseDown (mouse.press (grip));

        // Each step is due a frame after the previous one began.
        auto due = start;
        for (int i = 1; i <= steps + 1; ++i)
        {
            pumpUntil (due);
            // How far the previous step's work reached past the frame it was given.
            worst = std::max (worst, nowMs() - due);
            if (i > steps)
                break;
            due = nowMs() + frameMs;
            handlers.mouseDrag (mouse.drag (reach (i)));
        }

        handlers.mouseUp (mouse.release (reach (steps)));
        pumpUntil (nowMs() + settleSeconds * 1000.0);
        cpu += processSeconds() - cpuStart;
    }

    if (editor->getWidth() != toWidth)
        state.SkipWithError ("the drag did not reach 1760 x 1088");

    state.counters["cpu s"] = benchmark::Counter (cpu);
    state.counters["overrun ms"] = benchmark::Counter (worst);
    editor.reset();
}
} // namespace

BENCHMARK (dragCorner)->Iterations (1)->Unit (benchmark::kSecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    wispel::test::ignoreXErrors();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
