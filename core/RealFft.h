#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

#if !JUCE_MAC
struct fftwf_plan_s;
#endif

namespace wispel::engine
{
// Memory for the transforms' buffers, freed by the allocator that made it.
struct FftFree
{
    void operator() (float*) const noexcept;
};
using FftBuffer = std::unique_ptr<float[], FftFree>;

// A real transform of 2^order points on buffers of its own: forward takes input() to spectrum(),
// inverse takes spectrum() to output(). Unnormalised both ways: inverse after forward gives 2^order
// times the input. The constructor plans (so it belongs on a host or message thread); forward and
// inverse allocate nothing and take no lock. FFTW plans made for these very buffers, except on
// macOS, which keeps JUCE's vDSP transform. FFTW's real plan, except at order 8 (the size the
// Fourier stages and the detector use) where the processor has AVX: there the transform is FFTW's
// complex one of half the size with the real-to-complex pass done here eight floats at a time, in
// the very arithmetic of FFTW's own real plan at that size (whose pass works four at a time), so
// the result is the same bit for bit. That holds at orders 5 to 9 only: at 3, 4 and 10 to 13
// FFTW's real plan divides its work otherwise and the pass would part from it in the last bits, so
// every other size keeps the real plan.
class RealFft
{
public:
    static constexpr int avxPassOrder = 8;

    explicit RealFft (int order);
    ~RealFft();

    // Whether transforms built from now on may take the AVX pass: on, unless a test turns it off to
    // run the path of processors without AVX. Written by tests, read by the constructor.
    static std::atomic<bool> avxPassAllowed;

    int getSize() const noexcept { return size; }
    // Whether this transform took the AVX pass.
    bool takesAvxPass() const noexcept;

    // getSize() samples; forward leaves them as they are, so a zero tail stays zero.
    float* input() noexcept { return inputBuffer.get(); }
    // Bins 0 to getSize() / 2 as interleaved real and imaginary parts; undefined after inverse.
    float* spectrum() noexcept { return spectrumBuffer.get(); }
    // getSize() samples.
    float* output() noexcept { return outputBuffer.get(); }

    void forward() noexcept;
    void inverse() noexcept;

private:
    using Buffer = FftBuffer;

    int size;
    Buffer inputBuffer, spectrumBuffer, outputBuffer;
#if JUCE_MAC
    juce::dsp::FFT fft;
#else
    fftwf_plan_s* forwardPlan = nullptr;
    fftwf_plan_s* inversePlan = nullptr;
    bool halfSizeComplex = false;
    // The half-size complex transform's output and input, and its twiddles (four tables of size).
    Buffer halfSpectrum, twiddles;
#endif

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RealFft)
};

// A complex transform of 2^order points on buffers of its own, each getSize() interleaved real and
// imaginary parts: forward takes input() to spectrum(), inverse takes spectrum() to output().
// Unnormalised both ways, planned and run as RealFft is. Two real signals as the real and imaginary
// parts of its input go through at the cost of one transform.
class ComplexFft
{
public:
    explicit ComplexFft (int order);
    ~ComplexFft();

    int getSize() const noexcept { return size; }

    float* input() noexcept { return inputBuffer.get(); }
    float* spectrum() noexcept { return spectrumBuffer.get(); }
    float* output() noexcept { return outputBuffer.get(); }

    void forward() noexcept;
    void inverse() noexcept;

private:
    int size;
    FftBuffer inputBuffer, spectrumBuffer, outputBuffer;
#if JUCE_MAC
    juce::dsp::FFT fft;
#else
    fftwf_plan_s* forwardPlan = nullptr;
    fftwf_plan_s* inversePlan = nullptr;
#endif

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComplexFft)
};
} // namespace wispel::engine
