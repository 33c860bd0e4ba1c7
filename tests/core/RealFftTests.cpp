#include "core/RealFft.h"
#include "core/WispelAudioProcessor.h"
#include "tests/support/RealtimeGuard.h"
#include "tests/support/VoiceSignal.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <iostream>
#include <random>
#include <thread>

#if !JUCE_MAC
#include <fftw3.h>
#endif

using wispel::engine::RealFft;

namespace
{
constexpr int order = 8;
constexpr int n = 1 << order;

void fillNoise (float* x, unsigned seed, int count = n)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (int i = 0; i < count; ++i)
        x[i] = dist (rng);
}

// Transforms built in its lifetime take the AVX pass only where allowed.
struct AvxPassAllowed
{
    explicit AvxPassAllowed (bool allowed) { RealFft::avxPassAllowed.store (allowed); }
    ~AvxPassAllowed() { RealFft::avxPassAllowed.store (true); }
};

// The largest distance of fft's spectrum from a direct transform of its input, over bins 0..n/2.
double distanceFromDirectTransform (RealFft& fft)
{
    double worst = 0.0;
    for (int k = 0; k <= n / 2; ++k)
    {
        std::complex<double> sum;
        for (int i = 0; i < n; ++i)
            sum += (double)fft.input()[i] * std::polar (1.0, -juce::MathConstants<double>::twoPi * k * i / n);
        const std::complex<double> bin (fft.spectrum()[2 * k], fft.spectrum()[2 * k + 1]);
        worst = std::max (worst, std::abs (bin - sum));
    }
    return worst;
}
} // namespace

TEST (RealFft, ForwardMatchesTheDirectTransformAndInverseGivesSizeTimesTheInput)
{
    RealFft fft (order);
    ASSERT_EQ (fft.getSize(), n);
    fillNoise (fft.input(), 1);
    const std::vector<float> input (fft.input(), fft.input() + n);

    fft.forward();
    // Rounding of n products of magnitude 1 in single precision.
    EXPECT_LT (distanceFromDirectTransform (fft), 1.0e-4);
    EXPECT_EQ (std::vector<float> (fft.input(), fft.input() + n), input); // forward keeps its input

    fft.inverse();
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (fft.output()[i], n * input[(size_t)i], 1.0e-3) << i;
}

#if !JUCE_MAC
TEST (RealFft, BothPathsGiveFftwsOwnRealPlanBitForBit)
{
    // Built from FFTW's half-size complex transform where the processor has AVX: the pass done here
    // must keep FFTW's arithmetic, or every Precise output moves. The path of processors without
    // AVX too, and sizes the pass is not taken at. Frames as the Fourier stages fill them (three
    // quarters, then zeros) and full ones; masked spectra back, as the stages send them.
    const auto hasAvx = __builtin_cpu_supports ("avx") != 0;
    if (!hasAvx)
        std::cout << "This processor has no AVX: only the path without the pass runs.\n";
    for (const auto allowed : {true, false})
        for (const auto size : {order, 3, 10})
        {
            SCOPED_TRACE (testing::Message() << (allowed ? "AVX pass allowed" : "no AVX pass") << ", order " << size);
            const AvxPassAllowed pass (allowed);
            RealFft fft (size);
            EXPECT_EQ (fft.takesAvxPass(), allowed && hasAvx && size == RealFft::avxPassOrder);
            const auto points = fft.getSize();
            auto* in = fftwf_alloc_real ((size_t)points);
            auto* bins = fftwf_alloc_complex ((size_t)points / 2 + 1);
            auto* out = fftwf_alloc_real ((size_t)points);
            const auto forward = fftwf_plan_dft_r2c_1d (points, in, bins, FFTW_ESTIMATE);
            const auto inverse = fftwf_plan_dft_c2r_1d (points, bins, out, FFTW_ESTIMATE);
            std::mt19937 rng (5);
            std::uniform_real_distribution<float> gain (0.0f, 1.0f);

            for (unsigned seed = 0; seed < 40; ++seed)
            {
                fillNoise (fft.input(), seed, points);
                if (seed % 2 == 0)
                    std::fill (fft.input() + 3 * points / 4, fft.input() + points, 0.0f);
                std::copy (fft.input(), fft.input() + points, in);
                fft.forward();
                fftwf_execute (forward);
                ASSERT_EQ (std::memcmp (fft.spectrum(), bins, (size_t)(points + 2) * sizeof (float)), 0) << seed;

                for (int k = 0; k <= points / 2; ++k)
                {
                    const auto g = gain (rng);
                    for (auto* spectrum : {fft.spectrum(), reinterpret_cast<float*> (bins)})
                    {
                        spectrum[2 * k] *= g;
                        spectrum[2 * k + 1] *= g;
                    }
                }
                fft.inverse();
                fftwf_execute (inverse);
                ASSERT_EQ (std::memcmp (fft.output(), out, (size_t)points * sizeof (float)), 0) << seed;
            }

            fftwf_destroy_plan (forward);
            fftwf_destroy_plan (inverse);
            fftwf_free (in);
            fftwf_free (bins);
            fftwf_free (out);
        }
}

TEST (RealFft, TheProcessorSoundsTheSameBitForBitOnEitherPath)
{
    // The detector and every Fourier stage transform through this class: Precise esses in each
    // style, with and without the pass.
    constexpr double fs = 48000.0;
    auto in = wispel::test::makeVoice (fs, (int)(1.2 * fs));
    wispel::test::addBursts (in, fs, wispel::test::regularBursts (1.2));
    for (const auto style : {0.0f, 1.0f, 2.0f})
    {
        SCOPED_TRACE (style);
        std::array<std::vector<float>, 2> outputs;
        for (const auto allowed : {true, false})
        {
            const AvxPassAllowed pass (allowed);
            WispelAudioProcessor p;
            auto* parameter = p.parameters.getParameter ("style");
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (style));
            p.prepareToPlay (fs, 256);
            auto& out = outputs[allowed ? 0 : 1];
            out = in;
            auto right = in;
            juce::MidiBuffer midi;
            for (size_t pos = 0; pos < in.size(); pos += 256)
            {
                float* channels[] = {out.data() + pos, right.data() + pos};
                juce::AudioBuffer<float> buffer (channels, 2, (int)std::min ((size_t)256, in.size() - pos));
                p.processBlock (buffer, midi);
            }
        }
        EXPECT_EQ (outputs[0], outputs[1]);
        EXPECT_NE (outputs[0], in); // the esses were cut
    }
}
#endif

TEST (RealFft, TransformsAllocateNothingAndTakeNoLock)
{
    RealFft fft (order);
    fillNoise (fft.input(), 2);
    wispel::test::RealtimeGuard guard;
    for (int i = 0; i < 100; ++i)
    {
        fft.forward();
        fft.inverse();
    }
    EXPECT_EQ (guard.allocations(), 0);
    EXPECT_EQ (guard.locks(), 0);
}

TEST (RealFft, InstancesBuiltOnManyThreadsBesideJuceTransformsAllWork)
{
    // Hosts build and destroy instances on threads of their own while an editor may plan JUCE's FFT.
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back (
            [t, &wrong]
            {
                for (int round = 0; round < 25; ++round)
                {
                    RealFft fft (order);
                    juce::dsp::FFT juceFft (order);
                    fillNoise (fft.input(), (unsigned)(t * 100 + round));
                    fft.forward();
                    if (distanceFromDirectTransform (fft) > 1.0e-4)
                        ++wrong;
                }
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (wrong.load(), 0);
}
