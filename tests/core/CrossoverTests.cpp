#include "core/Crossover.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <random>

using wispel::engine::Crossover;

namespace
{
// The crossover built from five of JUCE's filters, as the Live path is described.
struct FiveFilters
{
    juce::dsp::LinkwitzRileyFilter<float> lowLo, highLo, lowHi, highHi, allHi;

    explicit FiveFilters (double rate)
    {
        using Type = juce::dsp::LinkwitzRileyFilterType;
        const std::pair<juce::dsp::LinkwitzRileyFilter<float>*, Type> filters[] = {{&lowLo, Type::lowpass},
                                                                                   {&highLo, Type::highpass},
                                                                                   {&lowHi, Type::lowpass},
                                                                                   {&highHi, Type::highpass},
                                                                                   {&allHi, Type::allpass}};
        for (auto& [filter, type] : filters)
        {
            filter->setType (type);
            filter->prepare ({rate, 64, 1});
        }
    }

    float process (float x, float loHz, float hiHz, float bandGain, float& removed)
    {
        lowLo.setCutoffFrequency (loHz);
        highLo.setCutoffFrequency (loHz);
        for (auto* f : {&lowHi, &highHi, &allHi})
            f->setCutoffFrequency (hiHz);
        const auto low = allHi.processSample (0, lowLo.processSample (0, x));
        const auto mid = highLo.processSample (0, x);
        const auto band = lowHi.processSample (0, mid);
        const auto high = highHi.processSample (0, mid);
        removed = low + band + high - x;
        return low + bandGain * band + high;
    }
};
} // namespace

TEST (Crossover, GivesJuceFiltersOutputBitForBitThroughRetuningAndReset)
{
    struct Case
    {
        double rate;
        float loHz, hiHz, laterLoHz, laterHiHz, bandGain;
    };
    const Case cases[] = {{48000.0, 4500.0f, 10000.0f, 3000.0f, 12000.0f, 0.5f},
                          {44100.0, 1000.0f, 2000.0f, 1000.0f, 16000.0f, 0.0f},
                          {192000.0, 6000.0f, 20000.0f, 5999.5f, 20000.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        Crossover crossover;
        crossover.prepare (c.rate);
        FiveFilters reference (c.rate);
        std::mt19937 rng (3);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        for (int i = 0; i < 4000; ++i)
        {
            if (i == 3000)
            {
                // A reset clears every state, as the path switch asks.
                crossover.reset();
                for (auto* f :
                     {&reference.lowLo, &reference.highLo, &reference.lowHi, &reference.highHi, &reference.allHi})
                    f->reset();
            }
            const auto later = i >= 1500;
            const auto loHz = later ? c.laterLoHz : c.loHz, hiHz = later ? c.laterHiHz : c.hiHz;
            const auto x = noise (rng);
            float removed = 0.0f, expectedRemoved = 0.0f;
            crossover.setCutoffs (loHz, hiHz);
            const auto y = crossover.process (x, c.bandGain, removed);
            const auto expected = reference.process (x, loHz, hiHz, c.bandGain, expectedRemoved);
            ASSERT_EQ (y, expected) << "sample " << i;
            ASSERT_EQ (removed, expectedRemoved) << "sample " << i;
        }
    }
}
