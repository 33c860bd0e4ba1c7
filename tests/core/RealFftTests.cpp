#include "core/RealFft.h"
#include "tests/support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstring>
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

void fillNoise (float* x, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (int i = 0; i < n; ++i)
        x[i] = dist (rng);
}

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
TEST (RealFft, SpectraAndOutputAreThoseOfFftwsOwnRealPlanBitForBit)
{
    // Built from FFTW's half-size complex transform where the processor has AVX: the pass done here
    // must keep FFTW's arithmetic, or every Precise output moves. Frames as the Fourier stages fill
    // them (three quarters, then zeros) and full ones; masked spectra back, as the stages send them.
    RealFft fft (order);
    auto* in = fftwf_alloc_real (n);
    auto* bins = fftwf_alloc_complex (n / 2 + 1);
    auto* out = fftwf_alloc_real (n);
    const auto forward = fftwf_plan_dft_r2c_1d (n, in, bins, FFTW_ESTIMATE);
    const auto inverse = fftwf_plan_dft_c2r_1d (n, bins, out, FFTW_ESTIMATE);
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> gain (0.0f, 1.0f);

    for (unsigned seed = 0; seed < 40; ++seed)
    {
        fillNoise (fft.input(), seed);
        if (seed % 2 == 0)
            std::fill (fft.input() + 3 * n / 4, fft.input() + n, 0.0f);
        std::copy (fft.input(), fft.input() + n, in);
        fft.forward();
        fftwf_execute (forward);
        ASSERT_EQ (std::memcmp (fft.spectrum(), bins, (n + 2) * sizeof (float)), 0) << seed;

        for (int k = 0; k <= n / 2; ++k)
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
        ASSERT_EQ (std::memcmp (fft.output(), out, n * sizeof (float)), 0) << seed;
    }

    fftwf_destroy_plan (forward);
    fftwf_destroy_plan (inverse);
    fftwf_free (in);
    fftwf_free (bins);
    fftwf_free (out);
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
