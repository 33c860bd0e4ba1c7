#include "bench/BenchSignal.h"
#include "core/DetectorChain.h"

#include <benchmark/benchmark.h>

// Detector cost per sample at 48 kHz on a voice-like signal with esses, so every path of the frame
// analysis and the event segmentation runs.
static void detectorProcessBlock (benchmark::State& state)
{
    constexpr double fs = 48000.0;
    const auto blockSize = (int)state.range (0);
    const auto signal = wispel::bench::voiceWithBursts (fs, 0.2);

    wispel::engine::DetectorChain detector;
    detector.prepare (fs, false);
    detector.reset();
    size_t pos = 0;
    for (auto _ : state)
    {
        if (pos + (size_t)blockSize > signal.size())
            pos = 0;
        detector.setSettings ({});
        detector.processBlock (signal.data() + pos, blockSize);
        pos += (size_t)blockSize;
        benchmark::DoNotOptimize (detector.lastFrame);
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns/sample"] = benchmark::Counter ((double)state.iterations() * blockSize,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // One mono stream at 48 kHz as a share of one core.
    state.counters["core%"] = benchmark::Counter ((double)state.iterations() * blockSize / fs / 100.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (detectorProcessBlock)->Arg (64)->Arg (512);

BENCHMARK_MAIN();
