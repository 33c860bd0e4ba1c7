#include "core/RealFft.h"

#if !JUCE_MAC
#include <fftw3.h>
#include <mutex>
#endif

namespace wispel::engine
{
#if JUCE_MAC
namespace
{
    // JUCE's real transforms work in place on twice the transform size.
    float* allocate (size_t count)
    {
        return new float[count]();
    }
} // namespace

void RealFft::Free::operator() (float* p) const noexcept
{
    delete[] p;
}

RealFft::RealFft (int order)
    : size (1 << order), inputBuffer (allocate ((size_t)size)), spectrumBuffer (allocate (2 * (size_t)size)),
      outputBuffer (allocate ((size_t)size)), fft (order)
{
}

RealFft::~RealFft() = default;

void RealFft::forward() noexcept
{
    std::copy (input(), input() + size, spectrum());
    fft.performRealOnlyForwardTransform (spectrum(), true);
}

void RealFft::inverse() noexcept
{
    fft.performRealOnlyInverseTransform (spectrum());
    juce::FloatVectorOperations::multiply (output(), spectrum(), (float)size, size);
}
#else
namespace
{
    // FFTW's planner is not thread-safe, and processors are built and destroyed on whatever thread
    // the host likes: every plan here is made and destroyed under this one lock.
    std::mutex& plannerLock()
    {
        static std::mutex lock;
        return lock;
    }

    // SIMD-aligned and zeroed, as the plans expect.
    float* allocate (size_t count)
    {
        auto* p = fftwf_alloc_real (count);
        if (p == nullptr)
            throw std::bad_alloc();
        std::fill (p, p + count, 0.0f);
        return p;
    }
} // namespace

void RealFft::Free::operator() (float* p) const noexcept
{
    fftwf_free (p);
}

RealFft::RealFft (int order)
    : size (1 << order), inputBuffer (allocate ((size_t)size)), spectrumBuffer (allocate ((size_t)size + 2)),
      outputBuffer (allocate ((size_t)size))
{
    const std::scoped_lock hold (plannerLock());

    // JUCE's own FFT plans under a lock of its own; FFTW's planner hook serialises those plans with
    // these. Estimated plans are the same in every run, so is the output.
    static const bool plannerShared = (fftwf_make_planner_thread_safe(), true);
    juce::ignoreUnused (plannerShared);

    auto* bins = reinterpret_cast<fftwf_complex*> (spectrum());
    forwardPlan = fftwf_plan_dft_r2c_1d (size, input(), bins, FFTW_ESTIMATE);
    inversePlan = fftwf_plan_dft_c2r_1d (size, bins, output(), FFTW_ESTIMATE);
    if (forwardPlan == nullptr || inversePlan == nullptr)
    {
        fftwf_destroy_plan (forwardPlan);
        fftwf_destroy_plan (inversePlan);
        throw std::bad_alloc();
    }
}

RealFft::~RealFft()
{
    const std::scoped_lock hold (plannerLock());
    fftwf_destroy_plan (forwardPlan);
    fftwf_destroy_plan (inversePlan);
}

void RealFft::forward() noexcept
{
    fftwf_execute (forwardPlan);
}

void RealFft::inverse() noexcept
{
    fftwf_execute (inversePlan);
}
#endif
} // namespace wispel::engine
