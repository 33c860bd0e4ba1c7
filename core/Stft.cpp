#include "core/Stft.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace wispel::engine
{
Stft::Stft()
{
    // The squared window overlaps to 2 at a quarter-frame hop, and the inverse transform gains
    // fftSize: both powers of two, so folding them into the window changes no bit of the output.
    for (int n = 0; n < frameSize; ++n)
    {
        window[(size_t)n] = (float)std::sqrt (
            std::max (0.0, 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * n / frameSize)));
        synthesis[(size_t)n] = window[(size_t)n] * (0.5f / (float)fftSize);
    }
    reset();
}

void Stft::reset (int hopPhase) noexcept
{
    // Each sample of the hop already taken moves from the ring's zeros into the fifo's.
    hopPhase = std::clamp (hopPhase, 0, hopSize - 1);
    fifo.fill (0.0f);
    overlap.fill (0.0f);
    ring.fill (0.0f);
    fifoCount = frameSize - hopSize + hopPhase;
    readIndex = 0;
    writeIndex = hopSize - 1 - hopPhase;
    available = hopSize - 1 - hopPhase;
}

void Stft::process (float* samples, int count) noexcept
{
    // In runs that end where a frame fills: the frame's hop joins the ring before the run's output
    // is read, which the ring has room for (it never holds more than one hop and a run).
    while (count > 0)
    {
        const auto n = take (samples, count);
        if (fifoCount == frameSize)
            processFrame();
        play (samples, n);
        samples += n;
        count -= n;
    }
}

void Stft::processPair (Stft& left, Stft& right, ComplexFft& fft, const float* gains, float* leftSamples,
                        float* rightSamples, int count) noexcept
{
    if (left.fifoCount != right.fifoCount || left.framesPassUnchanged || right.framesPassUnchanged)
    {
        left.process (leftSamples, count);
        right.process (rightSamples, count);
        return;
    }

    while (count > 0)
    {
        const auto n = left.take (leftSamples, count);
        right.take (rightSamples, n);
        if (left.fifoCount == frameSize)
            processPairFrame (left, right, fft, gains);
        left.play (leftSamples, n);
        right.play (rightSamples, n);
        leftSamples += n;
        rightSamples += n;
        count -= n;
    }
}

int Stft::take (const float* samples, int count) noexcept
{
    const auto n = std::min (count, frameSize - fifoCount);
    std::copy (samples, samples + n, fifo.begin() + fifoCount);
    fifoCount += n;
    return n;
}

void Stft::play (float* samples, int count) noexcept
{
    const auto played = std::min (count, available);
    for (int done = 0; done < played;)
    {
        const auto part = std::min (played - done, ringSize - readIndex);
        std::copy (ring.begin() + readIndex, ring.begin() + readIndex + part, samples + done);
        readIndex = (readIndex + part) % ringSize;
        done += part;
    }
    available -= played;
    std::fill (samples + played, samples + count, 0.0f);
}

void Stft::processFrame() noexcept
{
    windowFrame();
    if (framesPassUnchanged)
    {
        // A product by a power of two: exact.
        const auto* frame = fft.input();
        for (int n = 0; n < frameSize; ++n)
            overlap[(size_t)n] += ((float)fftSize * frame[n]) * synthesis[(size_t)n];
    }
    else
    {
        fft.forward();
        if (onFrame)
            onFrame (fft.spectrum());
        fft.inverse();
        overlapAdd<1> (fft.output());
    }
    finishFrame();
}

void Stft::processPairFrame (Stft& left, Stft& right, ComplexFft& fft, const float* gains) noexcept
{
    const auto scale = [gains] (float* spectrum, int bin, int gainBin)
    {
        spectrum[2 * bin] *= gains[gainBin];
        spectrum[2 * bin + 1] *= gains[gainBin];
    };

    // The same frame in both (a mono input on both channels): one real transform serves both and
    // keeps them the same sample for sample, which the complex one, rounding its real and imaginary
    // parts apart, would not. The same bytes are the same values, and comparing them is far quicker.
    if (std::memcmp (left.fifo.data(), right.fifo.data(), sizeof (left.fifo)) == 0)
    {
        left.windowFrame();
        left.fft.forward();
        for (int k = 0; k < numBins; ++k)
            scale (left.fft.spectrum(), k, k);
        left.fft.inverse();
        left.overlapAdd<1> (left.fft.output());
        right.overlapAdd<1> (left.fft.output());
    }
    else
    {
        // Both stages have the same window; the transform's input past frameSize stays zero.
        auto* z = fft.input();
        for (int n = 0; n < frameSize; ++n)
        {
            z[2 * n] = left.fifo[(size_t)n] * left.window[(size_t)n];
            z[2 * n + 1] = right.fifo[(size_t)n] * left.window[(size_t)n];
        }
        fft.forward();

        auto* spectrum = fft.spectrum();
        scale (spectrum, 0, 0);
        scale (spectrum, fftSize / 2, fftSize / 2);
        for (int k = 1; k < fftSize / 2; ++k)
        {
            scale (spectrum, k, k);
            scale (spectrum, fftSize - k, k);
        }
        fft.inverse();
        left.overlapAdd<2> (fft.output());
        right.overlapAdd<2> (fft.output() + 1);
    }
    left.finishFrame();
    right.finishFrame();
}

void Stft::windowFrame() noexcept
{
    // The transform's input past frameSize stays zero: only the frame is ever written.
    // A loop the compiler inlines and vectorizes; JUCE's is a call for 192 products.
    std::transform (fifo.begin(), fifo.end(), window.begin(), fft.input(), std::multiplies<>());
}

template <int stride>
void Stft::overlapAdd (const float* frame) noexcept
{
    for (int n = 0; n < frameSize; ++n)
        overlap[(size_t)n] += frame[stride * n] * synthesis[(size_t)n];
}

void Stft::finishFrame() noexcept
{
    // The finished hop goes into the ring, in two parts where it wraps.
    const auto first = std::min (hopSize, ringSize - writeIndex);
    std::copy (overlap.begin(), overlap.begin() + first, ring.begin() + writeIndex);
    std::copy (overlap.begin() + first, overlap.begin() + hopSize, ring.begin());
    writeIndex = (writeIndex + hopSize) % ringSize;
    available += hopSize;

    std::copy (overlap.begin() + hopSize, overlap.end(), overlap.begin());
    std::fill (overlap.end() - hopSize, overlap.end(), 0.0f);
    std::copy (fifo.begin() + hopSize, fifo.end(), fifo.begin());
    fifoCount = frameSize - hopSize;
}
} // namespace wispel::engine
