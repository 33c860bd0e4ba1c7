#include "core/RealFft.h"

#if !JUCE_MAC
#include <array>
#include <fftw3.h>
#include <mutex>
#if JUCE_INTEL && (JUCE_GCC || JUCE_CLANG)
#include <immintrin.h>
#endif
#endif

namespace wispel::engine
{
std::atomic<bool> RealFft::avxPassAllowed{true};

#if JUCE_MAC
namespace
{
    // JUCE's real transforms work in place on twice the transform size.
    float* allocate (size_t count)
    {
        return new float[count]();
    }
} // namespace

void FftFree::operator() (float* p) const noexcept
{
    delete[] p;
}

RealFft::RealFft (int order)
    : size (1 << order), inputBuffer (allocate ((size_t)size)), spectrumBuffer (allocate (2 * (size_t)size)),
      outputBuffer (allocate ((size_t)size)), fft (order)
{
}

RealFft::~RealFft() = default;

bool RealFft::takesAvxPass() const noexcept
{
    return false;
}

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

ComplexFft::ComplexFft (int order)
    : size (1 << order), inputBuffer (allocate (2 * (size_t)size)), spectrumBuffer (allocate (2 * (size_t)size)),
      outputBuffer (allocate (2 * (size_t)size)), fft (order)
{
}

ComplexFft::~ComplexFft() = default;

void ComplexFft::forward() noexcept
{
    using Complex = juce::dsp::Complex<float>;
    fft.perform (reinterpret_cast<const Complex*> (input()), reinterpret_cast<Complex*> (spectrum()), false);
}

void ComplexFft::inverse() noexcept
{
    // JUCE's inverse divides by the size.
    using Complex = juce::dsp::Complex<float>;
    fft.perform (reinterpret_cast<const Complex*> (spectrum()), reinterpret_cast<Complex*> (output()), true);
    juce::FloatVectorOperations::multiply (output(), (float)size, 2 * size);
}
#else
namespace
{
    // FFTW's planner is not thread-safe, and processors are built and destroyed on whatever thread
    // the host likes: every plan here is made and destroyed under this one lock.
    std::mutex& plannerLock()
    {
        static std::mutex lock;
        // JUCE's own FFT plans under a lock of its own; FFTW's planner hook serialises those plans
        // with these.
        static const bool plannerShared = (fftwf_make_planner_thread_safe(), true);
        juce::ignoreUnused (plannerShared);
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

    fftwf_complex* complex (float* p) noexcept
    {
        return reinterpret_cast<fftwf_complex*> (p);
    }

    // Under the planner's lock, held by the caller: where either plan could not be made, neither
    // is kept.
    void keepBothOrNeither (fftwf_plan_s* forward, fftwf_plan_s* inverse)
    {
        if (forward != nullptr && inverse != nullptr)
            return;
        fftwf_destroy_plan (forward);
        fftwf_destroy_plan (inverse);
        throw std::bad_alloc();
    }

    void destroyPlans (fftwf_plan_s* forward, fftwf_plan_s* inverse) noexcept
    {
        const std::scoped_lock hold (plannerLock());
        fftwf_destroy_plan (forward);
        fftwf_destroy_plan (inverse);
    }

#if JUCE_INTEL && (JUCE_GCC || JUCE_CLANG)
#define WISPEL_REAL_FFT_PASSES 1
    // The twiddle tables, size floats each: for bin k below half the pairs (wr, wi), (wi, -wr),
    // (wi, wr) and (-wr, wi) of w = exp(-2 pi i k / size), so that every lane of a register
    // multiplies by its own factor and the products add as FFTW's do.
    enum Table
    {
        twiddle,
        forwardOfReal,
        inverseOfReal,
        inverseOfImag,
        numTables
    };

    // Bins k to k + 3 and the conjugates of bins half - k down to half - k - 3: their sums and
    // their differences.
    struct Pairs
    {
        __m256 sum, difference;
    };

    __attribute__ ((target ("avx"))) inline Pairs pairsAt (const float* bins, int half, int k) noexcept
    {
        const auto a = _mm256_loadu_ps (bins + 2 * k);
        auto m = _mm256_loadu_ps (bins + 2 * (half - k - 3));
        m = _mm256_permute2f128_ps (m, m, 1);
        m = _mm256_shuffle_ps (m, m, _MM_SHUFFLE (1, 0, 3, 2));
        const auto b = _mm256_xor_ps (m, _mm256_setr_ps (0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f));
        return {_mm256_add_ps (a, b), _mm256_sub_ps (a, b)};
    }

    // Each bin's real part times ofReal plus its imaginary part times ofImag, lane by lane.
    __attribute__ ((target ("avx"))) inline __m256 twiddled (__m256 d, const float* ofReal,
                                                             const float* ofImag) noexcept
    {
        return _mm256_add_ps (
            _mm256_mul_ps (_mm256_loadu_ps (ofReal), _mm256_shuffle_ps (d, d, _MM_SHUFFLE (2, 2, 0, 0))),
            _mm256_mul_ps (_mm256_loadu_ps (ofImag), _mm256_shuffle_ps (d, d, _MM_SHUFFLE (3, 3, 1, 1))));
    }

    // The half-size transform Z of even + i odd samples to bins 0..half of the real one:
    // X[k] = (Z[k] + conj Z[half - k]) / 2 - i w^k (Z[k] - conj Z[half - k]) / 2, four bins per
    // register.
    __attribute__ ((target ("avx"))) void forwardPass (const float* z, float* x, const float* tables, int half) noexcept
    {
        const auto size = 2 * half;
        const auto* w = tables + twiddle * size;
        const auto* ofReal = tables + forwardOfReal * size;
        x[0] = z[0] + z[1];
        x[1] = 0.0f;
        x[2 * half] = z[0] - z[1];
        x[2 * half + 1] = 0.0f;

        const auto halves = _mm256_set1_ps (0.5f);
        int k = 1;
        for (; k + 3 < half; k += 4)
        {
            const auto p = pairsAt (z, half, k);
            const auto d = _mm256_mul_ps (halves, p.difference);
            _mm256_storeu_ps (x + 2 * k,
                              _mm256_add_ps (_mm256_mul_ps (halves, p.sum), twiddled (d, ofReal + 2 * k, w + 2 * k)));
        }
        for (; k < half; ++k)
        {
            const auto ar = z[2 * k], ai = z[2 * k + 1];
            const auto br = z[2 * (half - k)], bi = -z[2 * (half - k) + 1];
            const auto er = 0.5f * (ar + br), ei = 0.5f * (ai + bi);
            const auto dr = 0.5f * (ar - br), di = 0.5f * (ai - bi);
            const auto wr = w[2 * k], wi = w[2 * k + 1];
            x[2 * k] = er + (wr * di + wi * dr);
            x[2 * k + 1] = ei - (wr * dr - wi * di);
        }
    }

    // Back from bins 0..half to twice the half-size spectrum of even + i odd samples:
    // Z[k] = X[k] + conj X[half - k] + i conj (w^k) (X[k] - conj X[half - k]). The imaginary parts
    // of bins 0 and half are not read, as FFTW's real plan does not read them.
    __attribute__ ((target ("avx"))) void inversePass (const float* x, float* z, const float* tables, int half) noexcept
    {
        const auto size = 2 * half;
        const auto* w = tables + twiddle * size;
        const auto* ofReal = tables + inverseOfReal * size;
        const auto* ofImag = tables + inverseOfImag * size;
        z[0] = x[0] + x[2 * half];
        z[1] = x[0] - x[2 * half];

        int k = 1;
        for (; k + 3 < half; k += 4)
        {
            const auto p = pairsAt (x, half, k);
            _mm256_storeu_ps (z + 2 * k,
                              _mm256_add_ps (p.sum, twiddled (p.difference, ofReal + 2 * k, ofImag + 2 * k)));
        }
        for (; k < half; ++k)
        {
            const auto ar = x[2 * k], ai = x[2 * k + 1];
            const auto br = x[2 * (half - k)], bi = -x[2 * (half - k) + 1];
            const auto er = ar + br, ei = ai + bi, dr = ar - br, di = ai - bi;
            const auto wr = w[2 * k], wi = w[2 * k + 1];
            z[2 * k] = er - (wr * di - wi * dr);
            z[2 * k + 1] = ei + (wr * dr + wi * di);
        }
    }
#endif
} // namespace

void FftFree::operator() (float* p) const noexcept
{
    fftwf_free (p);
}

RealFft::RealFft (int order)
    : size (1 << order), inputBuffer (allocate ((size_t)size)), spectrumBuffer (allocate ((size_t)size + 2)),
      outputBuffer (allocate ((size_t)size))
{
    const auto half = size / 2;
#if WISPEL_REAL_FFT_PASSES
    halfSizeComplex =
        order == avxPassOrder && avxPassAllowed.load (std::memory_order_relaxed) && __builtin_cpu_supports ("avx");
    if (halfSizeComplex)
    {
        halfSpectrum = Buffer (allocate ((size_t)size));
        twiddles = Buffer (allocate (numTables * (size_t)size));
        auto* t = twiddles.get();
        for (int k = 0; k < half; ++k)
        {
            const auto angle = -juce::MathConstants<double>::twoPi * k / size;
            const auto wr = (float)std::cos (angle), wi = (float)std::sin (angle);
            const std::array<std::array<float, 2>, numTables> pairs{{{wr, wi}, {wi, -wr}, {wi, wr}, {-wr, wi}}};
            for (size_t table = 0; table < pairs.size(); ++table)
                std::copy (pairs[table].begin(), pairs[table].end(), t + table * (size_t)size + 2 * (size_t)k);
        }
    }
#endif

    // Estimated plans are the same in every run, so is the output.
    const std::scoped_lock hold (plannerLock());

    if (halfSizeComplex)
    {
        forwardPlan =
            fftwf_plan_dft_1d (half, complex (input()), complex (halfSpectrum.get()), FFTW_FORWARD, FFTW_ESTIMATE);
        inversePlan =
            fftwf_plan_dft_1d (half, complex (halfSpectrum.get()), complex (output()), FFTW_BACKWARD, FFTW_ESTIMATE);
    }
    else
    {
        forwardPlan = fftwf_plan_dft_r2c_1d (size, input(), complex (spectrum()), FFTW_ESTIMATE);
        inversePlan = fftwf_plan_dft_c2r_1d (size, complex (spectrum()), output(), FFTW_ESTIMATE);
    }
    keepBothOrNeither (forwardPlan, inversePlan);
}

RealFft::~RealFft()
{
    destroyPlans (forwardPlan, inversePlan);
}

bool RealFft::takesAvxPass() const noexcept
{
    return halfSizeComplex;
}

void RealFft::forward() noexcept
{
    fftwf_execute (forwardPlan);
#if WISPEL_REAL_FFT_PASSES
    if (halfSizeComplex)
        forwardPass (halfSpectrum.get(), spectrum(), twiddles.get(), size / 2);
#endif
}

void RealFft::inverse() noexcept
{
#if WISPEL_REAL_FFT_PASSES
    if (halfSizeComplex)
        inversePass (spectrum(), halfSpectrum.get(), twiddles.get(), size / 2);
#endif
    fftwf_execute (inversePlan);
}

ComplexFft::ComplexFft (int order)
    : size (1 << order), inputBuffer (allocate (2 * (size_t)size)), spectrumBuffer (allocate (2 * (size_t)size)),
      outputBuffer (allocate (2 * (size_t)size))
{
    const std::scoped_lock hold (plannerLock());
    forwardPlan = fftwf_plan_dft_1d (size, complex (input()), complex (spectrum()), FFTW_FORWARD, FFTW_ESTIMATE);
    inversePlan = fftwf_plan_dft_1d (size, complex (spectrum()), complex (output()), FFTW_BACKWARD, FFTW_ESTIMATE);
    keepBothOrNeither (forwardPlan, inversePlan);
}

ComplexFft::~ComplexFft()
{
    destroyPlans (forwardPlan, inversePlan);
}

void ComplexFft::forward() noexcept
{
    fftwf_execute (forwardPlan);
}

void ComplexFft::inverse() noexcept
{
    fftwf_execute (inversePlan);
}
#endif
} // namespace wispel::engine
