#include "bench/BenchSignal.h"
#include "core/WispelEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double fs = 48000.0;
constexpr int blockSize = 64;

// The engine's share of a stereo block as the processor drives it: chunks of at most one hop, the
// detector on the mid signal, then the mask, the event capture and both channels' render.
void engineBlock (benchmark::State& state)
{
    const auto style = (int)state.range (0);
    const auto live = state.range (1) != 0;
    const auto withDetector = state.range (2) != 0;
    const auto signal = wispel::bench::voiceWithBursts (fs, 0.2);

    wispel::engine::WispelEngine engine;
    engine.prepare (fs, blockSize, 2);
    engine.settings.style = engine.styleInUse = style;
    engine.liveInUse = live;
    engine.attackCoef = 0.2865f;
    engine.releaseCoef = 0.905f;

    std::vector<float> left (blockSize), right (blockSize);
    size_t pos = 0;
    for (auto _ : state)
    {
        if (pos + blockSize > signal.size())
            pos = 0;
        std::copy_n (signal.data() + pos, blockSize, left.data());
        std::copy_n (signal.data() + pos, blockSize, right.data());
        pos += blockSize;

        for (int q = 0; q < blockSize; q += wispel::engine::WispelEngine::chunkSize)
        {
            const auto k = std::min (wispel::engine::WispelEngine::chunkSize, blockSize - q);
            if (withDetector)
                engine.detector.processBlock (left.data() + q, k);
            engine.gainReductionDb = std::max (0.0f, engine.detector.lastFrame.reductionDb);
            if (!live)
                engine.updateMask (engine.gainReductionDb);
            else
                engine.advanceLiveReduction();
            engine.captureEvents();
            engine.renderPath (left.data() + q, k, 0, nullptr);
            engine.renderPath (right.data() + q, k, 1, nullptr);
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.counters["ns/frame"] = benchmark::Counter ((double)state.iterations() * blockSize,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// What the Precise path spends on transforms alone: per channel one forward and one inverse
// 256-point transform every 48 samples, counted per stereo frame.
void transformsOnly (benchmark::State& state)
{
    juce::dsp::FFT fft (wispel::engine::Stft::fftOrder);
    std::vector<float> buffer (2 * wispel::engine::Stft::fftSize, 0.0f);
    const auto signal = wispel::bench::voiceWithBursts (fs, 0.2);
    for (auto _ : state)
    {
        // The stage copies and zero-pads its frame too, so that stays in the figure.
        std::copy_n (signal.data() + 4800, wispel::engine::Stft::frameSize, buffer.data());
        std::fill (buffer.begin() + wispel::engine::Stft::frameSize, buffer.end(), 0.0f);
        fft.performRealOnlyForwardTransform (buffer.data());
        fft.performRealOnlyInverseTransform (buffer.data());
        benchmark::DoNotOptimize (buffer.data());
    }
    // One iteration is one channel's frame: half a stereo hop.
    state.counters["ns/frame"] = benchmark::Counter ((double)state.iterations() * wispel::engine::Stft::hopSize / 2,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

// Arguments: style (0 Smooth, 1 Split, 2 Surgical), Live, with the detector.
BENCHMARK (engineBlock)
    ->ArgNames ({"style", "live", "detector"})
    ->Args ({0, 0, 0})
    ->Args ({1, 0, 0})
    ->Args ({2, 0, 0})
    ->Args ({0, 1, 0})
    ->Args ({1, 1, 0})
    ->Args ({2, 0, 1})
    ->Args ({1, 1, 1});
BENCHMARK (transformsOnly);

BENCHMARK_MAIN();
