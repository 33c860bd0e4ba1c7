#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace testing_support
{
// Plays a mono signal in a loop through a prepared processor, on both channels of a stereo bus, on
// a thread of its own as a host's audio thread would, until it is destroyed. With a sample rate the
// blocks come at the pace of real time; without one, after a short pause each.
class LoopingAudio
{
public:
    LoopingAudio (juce::AudioProcessor& p, std::vector<float> signalToLoop, int blockSize, double realTimeRate = 0.0)
        : processor (p), signal (std::move (signalToLoop)), block (blockSize), rate (realTimeRate),
          thread ([this] { run(); })
    {
    }

    ~LoopingAudio()
    {
        stop = true;
        thread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        size_t at = 0;
        auto next = std::chrono::steady_clock::now();
        while (!stop)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (ch, i, signal[(at + (size_t)i) % signal.size()]);
            at = (at + (size_t)block) % signal.size();
            processor.processBlock (buffer, midi);

            if (rate > 0.0)
            {
                next += std::chrono::microseconds ((long long)(1.0e6 * block / rate));
                std::this_thread::sleep_until (next);
            }
            else
            {
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        }
    }

    juce::AudioProcessor& processor;
    const std::vector<float> signal;
    const int block;
    const double rate;
    std::atomic<bool> stop{false};
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (LoopingAudio)
};
} // namespace testing_support
