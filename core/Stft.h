#pragma once

#include "core/RealFft.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <functional>

namespace wispel::engine
{
// One channel's short-time Fourier stage: 192-sample square-root Hann frames every 48 samples,
// transformed with 256 points, handed to onFrame, transformed back and overlap-added. With onFrame
// leaving the spectrum alone the output is the input delayed by exactly `latency` samples.
// Audio thread only; processes in place and allocates nothing.
class Stft
{
public:
    static constexpr int fftOrder = 8;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int frameSize = 192;
    static constexpr int hopSize = 48;
    static constexpr int numBins = fftSize / 2 + 1;
    static constexpr int ringSize = 2 * hopSize;
    // The ring starts holding hopSize - 1 zeros and the fifo frameSize - hopSize: together one
    // sample short of a frame.
    static constexpr int latency = frameSize - 1;

    Stft();

    // Forgets everything. The next input sample lies hopPhase samples into the owner's hop, and
    // frames fill where the owner's hops end, so a reset between them keeps the frames on that grid;
    // the output stays the input delayed by `latency`.
    void reset (int hopPhase = 0) noexcept;
    void process (float* samples, int count) noexcept;

    // Both stages of a stereo pair whose onFrame would scale each spectrum by the same real gain per
    // bin: the output of each is what process gives, up to the transforms' rounding. The pair goes
    // through one complex transform as its real and imaginary parts, since gains mirrored from bin
    // k to fftSize - k scale both signals alike; a frame the same in both takes one real transform.
    // Stages out of step or leaving their frames unchanged are processed one by one.
    static void processPair (Stft& left, Stft& right, ComplexFft& fft, const float* gains, float* leftSamples,
                             float* rightSamples, int count) noexcept;

    // Called once per frame with the spectrum: bins 0..128 as interleaved real and imaginary parts.
    std::function<void (float*)> onFrame;

    // Set by the owner while onFrame would give every spectrum back as it is: the transforms are
    // then left out, since their round trip gives the windowed frame back fftSize times, up to
    // their rounding.
    bool framesPassUnchanged = false;

private:
    // Up to count samples into the fifo, as far as the next frame: how many.
    int take (const float* samples, int count) noexcept;
    // count samples of output, silence where the ring has none yet.
    void play (float* samples, int count) noexcept;
    void processFrame() noexcept;
    // The fifo times the window into the transform's input.
    void windowFrame() noexcept;
    // A frame of the inverse transform, every stride-th float of it, into overlap with the
    // synthesis window.
    template <int stride>
    void overlapAdd (const float* frame) noexcept;
    // After the frame's output has been added into overlap: the finished hop goes out.
    void finishFrame() noexcept;
    static void processPairFrame (Stft& left, Stft& right, ComplexFft& fft, const float* gains) noexcept;

    RealFft fft{fftOrder};
    std::array<float, frameSize> window{};
    std::array<float, frameSize> synthesis{}; // the window with the overlap-add and transform gains
    std::array<float, frameSize> fifo{};
    int fifoCount = 0;
    std::array<float, frameSize> overlap{};
    std::array<float, ringSize> ring{};
    int readIndex = 0, writeIndex = 0, available = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Stft)
};
} // namespace wispel::engine
