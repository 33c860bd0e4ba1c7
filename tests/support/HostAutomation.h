#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace testing_support
{
// Moves a random parameter of the processor (never its bypass) to a random value every `period`,
// from a thread of its own, as a host's automation does, until it is destroyed.
class HostAutomation
{
public:
    HostAutomation (juce::AudioProcessor& p, std::chrono::microseconds periodIn)
        : processor (p), period (periodIn), thread ([this] { run(); })
    {
    }

    ~HostAutomation()
    {
        stop = true;
        thread.join();
    }

    // Values set so far.
    std::atomic<long> moves{0};

private:
    void run()
    {
        juce::Random random (7);
        const auto& parameters = processor.getParameters();
        while (!stop)
        {
            auto* p = parameters[random.nextInt (parameters.size())];
            if (p != processor.getBypassParameter())
            {
                p->setValueNotifyingHost (random.nextFloat());
                ++moves;
            }
            std::this_thread::sleep_for (period);
        }
    }

    juce::AudioProcessor& processor;
    const std::chrono::microseconds period;
    std::atomic<bool> stop{false};
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (HostAutomation)
};
} // namespace testing_support
