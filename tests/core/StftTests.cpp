#include "core/Stft.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using wispel::engine::Stft;

namespace
{
std::vector<float> noise (int count, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> values ((size_t)count);
    for (auto& v : values)
        v = dist (rng);
    return values;
}

// Feeds the signal in uneven calls, as a host's chunks would arrive.
void processInPieces (Stft& stft, std::vector<float>& signal)
{
    const int sizes[] = {1, 47, 48, 13, 200, 5};
    for (size_t pos = 0, i = 0; pos < signal.size(); ++i)
    {
        const auto n = std::min (signal.size() - pos, (size_t)sizes[i % std::size (sizes)]);
        stft.process (signal.data() + pos, (int)n);
        pos += n;
    }
}
} // namespace

TEST (Stft, ImpulseComesOutExactlyLatencySamplesLaterWithItsHeight)
{
    Stft stft;
    std::vector<float> signal (1024, 0.0f);
    signal[100] = 1.0f;
    processInPieces (stft, signal);

    EXPECT_EQ (Stft::latency, 191);
    for (size_t i = 0; i < signal.size(); ++i)
        EXPECT_NEAR (signal[i], i == 100 + 191 ? 1.0f : 0.0f, 1.0e-6f) << "sample " << i;
}

TEST (Stft, UntouchedSpectrumReconstructsTheInputDelayed)
{
    Stft stft;
    int frames = 0;
    stft.onFrame = [&] (float*) { ++frames; };

    const auto input = noise (4800, 1);
    auto signal = input;
    processInPieces (stft, signal);

    EXPECT_EQ (frames, 4800 / Stft::hopSize);
    for (size_t i = 0; i < Stft::latency; ++i)
        ASSERT_NEAR (signal[i], 0.0f, 1.0e-6f);
    for (size_t i = Stft::latency; i < signal.size(); ++i)
        ASSERT_NEAR (signal[i], input[i - Stft::latency], 1.0e-5f) << "sample " << i;
}

TEST (Stft, FrameCallbackShapesTheOutputAndResetForgetsThePast)
{
    Stft stft;
    stft.onFrame = [] (float* spectrum)
    {
        for (int k = 0; k < 2 * Stft::numBins; ++k)
            spectrum[k] *= 0.5f;
    };

    const auto input = noise (2400, 2);
    auto signal = input;
    stft.process (signal.data(), (int)signal.size());
    for (size_t i = Stft::latency + Stft::frameSize; i < signal.size(); ++i)
        ASSERT_NEAR (signal[i], 0.5f * input[i - Stft::latency], 1.0e-5f);

    // After a reset nothing of the earlier signal leaks out and the delay starts over.
    stft.reset();
    stft.onFrame = nullptr;
    std::vector<float> impulse (400, 0.0f);
    impulse[0] = 1.0f;
    stft.process (impulse.data(), (int)impulse.size());
    for (size_t i = 0; i < impulse.size(); ++i)
        ASSERT_NEAR (impulse[i], i == Stft::latency ? 1.0f : 0.0f, 1.0e-6f) << "sample " << i;
}
