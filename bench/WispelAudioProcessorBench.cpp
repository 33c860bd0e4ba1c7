#include "bench/BenchSignal.h"
#include "core/WispelAudioProcessor.h"

#include <benchmark/benchmark.h>

// The whole processBlock per stereo sample frame at 48 kHz in 64-sample host blocks, on a voice-like
// signal with esses so the reduction, the masks and the event publication all run.
namespace
{
constexpr double fs = 48000.0;
constexpr int blockSize = 64;

void setParameter (WispelAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void processorBlock (benchmark::State& state, int style, bool live)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto signal = wispel::bench::voiceWithBursts (fs, 0.3);

    WispelAudioProcessor processor;
    setParameter (processor, "style", (float)style);
    setParameter (processor, "latencyMode", live ? 1.0f : 0.0f);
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

BENCHMARK_CAPTURE (processorBlock, PreciseSmooth, 0, false);
BENCHMARK_CAPTURE (processorBlock, PreciseSplit, 1, false);
BENCHMARK_CAPTURE (processorBlock, PreciseSurgical, 2, false);
BENCHMARK_CAPTURE (processorBlock, LiveSmooth, 0, true);
BENCHMARK_CAPTURE (processorBlock, LiveSplit, 1, true);

BENCHMARK_MAIN();
