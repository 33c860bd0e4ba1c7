#include "bench/BenchSignal.h"
#include "core/WispelAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

// The whole processBlock per stereo sample frame at 48 kHz in 64-sample host blocks, on a voice-like
// signal with esses so the reduction, the masks and the event publication all run.
namespace
{
constexpr double fs = 48000.0;
constexpr int blockSize = 64;

enum Style
{
    smooth = 0,
    split = 1,
    surgical = 2
};

void setParameter (WispelAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// edgeDragged: the band's low edge moves on every block, as while a host plays automation of it.
void processorBlock (benchmark::State& state, int style, bool live, bool bypassed, bool edgeDragged = false)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto signal = wispel::bench::voiceWithBursts (fs, 0.3);

    WispelAudioProcessor processor;
    setParameter (processor, "style", (float)style);
    setParameter (processor, "latencyMode", live ? 1.0f : 0.0f);
    setParameter (processor, "bypass", bypassed ? 1.0f : 0.0f);
    processor.prepareToPlay (fs, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t pos = 0;
    for (auto _ : state)
    {
        if (pos + blockSize > signal.size())
            pos = 0;
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, signal.data() + pos, blockSize);
        if (edgeDragged)
        {
            // Between 2.5 and 4.5 kHz and back once a second.
            const auto phase = std::fmod ((double)pos / fs, 1.0);
            setParameter (processor, "bandLo", (float)(2500.0 + 4000.0 * std::min (phase, 1.0 - phase)));
        }
        processor.processBlock (buffer, midi);
        pos += blockSize;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    const auto frames = (double)state.iterations() * blockSize;
    state.counters["ns/frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // One stereo stream at 48 kHz as a share of one core.
    state.counters["core%"] =
        benchmark::Counter (frames / fs / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK_CAPTURE (processorBlock, PreciseSurgical, surgical, false, false);
BENCHMARK_CAPTURE (processorBlock, PreciseSmooth, smooth, false, false);
BENCHMARK_CAPTURE (processorBlock, PreciseSplit, split, false, false);
BENCHMARK_CAPTURE (processorBlock, LiveSmooth, smooth, true, false);
BENCHMARK_CAPTURE (processorBlock, LiveSplit, split, true, false);
BENCHMARK_CAPTURE (processorBlock, LiveSurgical, surgical, true, false);
BENCHMARK_CAPTURE (processorBlock, LiveSmoothEdgeDragged, smooth, true, false, true);
BENCHMARK_CAPTURE (processorBlock, LiveSplitEdgeDragged, split, true, false, true);
// The default Precise Surgical instance with the host's bypass on.
BENCHMARK_CAPTURE (processorBlock, PreciseSurgicalBypassed, surgical, false, true);

BENCHMARK_MAIN();
