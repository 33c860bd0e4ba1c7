/*
 * Sends impulses and noise through Stft and compares the output with the input delayed by
 * Stft::latency. The transform works in place on calls of varying length, so the helpers cut a
 * signal into uneven pieces that do not line up with the hops. The onFrame callback serves both to
 * count or time the frames and to change the spectrum. The last test holds processPair against two
 * separate stages that get the same gains.
 */
#include "core/Stft.h"

#include <gtest/gtest.h>

#include <array>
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
template <typename Process>
void inPieces (size_t length, Process&& process)
{
    // One round of six pieces covers 314 samples and then repeats; the last piece is cut to what
    // is left. Sizes below, at and far above a 48-sample hop make calls that finish no frame as
    // well as calls that finish several.
    const int sizes[] = {1, 47, 48, 13, 200, 5};
    for (size_t pos = 0, i = 0; pos < length; ++i)
    {
        const auto n = std::min (length - pos, (size_t)sizes[i % std::size (sizes)]);
        process (pos, (int)n);
        pos += n;
    }
}

void processInPieces (Stft& stft, std::vector<float>& signal)
{
    inPieces (signal.size(), [&] (size_t pos, int n) { stft.process (signal.data() + pos, n); });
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

    // One frame per finished hop from the first sample on, including the early frames that are
    // still partly silence.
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
        // The spectrum holds real and imaginary parts in turn, so 2 * numBins floats cover it.
        // Halving both parts is a plain gain of 0.5 and leaves the phase alone.
        for (int k = 0; k < 2 * Stft::numBins; ++k)
            spectrum[k] *= 0.5f;
    };

    const auto input = noise (2400, 2);
    auto signal = input;
    stft.process (signal.data(), (int)signal.size());
    for (size_t i = Stft::latency + Stft::frameSize; i < signal.size(); ++i)
        ASSERT_NEAR (signal[i], 0.5f * input[i - Stft::latency], 1.0e-5f);

    // After a reset nothing of the earlier signal leaks out and the delay starts over, also when
    // it falls inside a hop: the next frame then fills where that hop ends.
    for (const auto hopPhase : {0, 1, 20, Stft::hopSize - 1})
    {
        SCOPED_TRACE (hopPhase);
        // Leaves old audio in the buffers for the reset to clear.
        stft.process (signal.data(), 100);
        stft.reset (hopPhase);
        std::vector<int> frameEnds;
        int taken = 0;
        stft.onFrame = [&] (float*) { frameEnds.push_back (taken); };
        std::vector<float> impulse (400, 0.0f);
        impulse[0] = 1.0f;
        for (; taken < (int)impulse.size(); ++taken)
            stft.process (impulse.data() + taken, 1);
        ASSERT_FALSE (frameEnds.empty());
        // taken is the index of the sample being fed when the frame fires. Phase 0 needs a whole
        // hop, so the frame comes at hopSize - 1; phase hopSize - 1 needs one sample more, so it
        // comes at 0.
        EXPECT_EQ (frameEnds[0], Stft::hopSize - 1 - hopPhase);
        // The callback refers to frameEnds and taken, which end with this round, while the next
        // round processes 100 samples before it sets a new one.
        stft.onFrame = nullptr;
        for (size_t i = 0; i < impulse.size(); ++i)
            ASSERT_NEAR (impulse[i], i == Stft::latency ? 1.0f : 0.0f, 1.0e-6f) << "sample " << i;
    }
}

TEST (Stft, PairThroughOneTransformGivesEachStageWhatItsOwnFramesWould)
{
    std::array<float, Stft::numBins> gains{};
    // Uneven gains between 0.1 and 1 show a bin that gets its neighbour's value: k = 20 gives 740
    // % 11 = 3 and so 0.37.
    for (int k = 0; k < Stft::numBins; ++k)
        gains[(size_t)k] = k < 20 ? 1.0f : 0.1f + 0.9f * (float)((k * 37) % 11) / 10.0f;

    // Each stage alone, its frames scaled by the gains; then a second pair of stages together.
    std::array<Stft, 2> alone, paired;
    for (auto& stage : alone)
        stage.onFrame = [&gains] (float* spectrum)
        {
            for (int k = 0; k < Stft::numBins; ++k)
            {
                spectrum[2 * k] *= gains[(size_t)k];
                spectrum[2 * k + 1] *= gains[(size_t)k];
            }
        };
    wispel::engine::ComplexFft fft (Stft::fftOrder);

    // Two channels, then one signal on both from the middle on.
    std::array<std::vector<float>, 2> input{noise (4800, 3), noise (4800, 4)};
    // Different halves first, to show one channel leaking into the other; equal halves after, for
    // the exact comparison at the end.
    std::copy (input[0].begin() + 2400, input[0].end(), input[1].begin() + 2400);
    auto expected = input, actual = input;
    for (size_t c = 0; c < 2; ++c)
        processInPieces (alone[c], expected[c]);
    inPieces (input[0].size(),
              [&] (size_t pos, int n) {
                  Stft::processPair (paired[0], paired[1], fft, gains.data(), actual[0].data() + pos,
                                     actual[1].data() + pos, n);
              });

    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < input[c].size(); ++i)
            ASSERT_NEAR (actual[c][i], expected[c][i], 1.0e-6f) << "channel " << c << " sample " << i;
    // Once every frame overlapping a sample was the same in both, so is the sample.
    for (size_t i = 2400 + Stft::latency + Stft::frameSize; i < input[0].size(); ++i)
        ASSERT_EQ (actual[0][i], actual[1][i]) << "sample " << i;
}
