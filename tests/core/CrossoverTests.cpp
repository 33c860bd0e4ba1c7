/*
 * Compares the Crossover with two references, asking for equal floats rather than close ones. The
 * first test sets it against five JUCE Linkwitz-Riley filters fed the same noise sample by sample,
 * through a change of cutoffs and a reset. The second sets processPair against two separate
 * crossovers, with pieces of changing length. Filter state runs on from call to call, so both
 * sides must get the same samples, cutoffs and gains in the same order.
 */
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
    // Each filter keeps its own state, so none can be shared between two places in the path, even
    // where two have the same cutoff.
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
            // One channel is prepared, which is why process passes channel 0 throughout.
            filter->prepare ({rate, 64, 1});
        }
    }

    // The input is split at loHz, and what lies above is split again at hiHz, which gives low,
    // band and high.
    float process (float x, float loHz, float hiHz, float bandGain, float& removed)
    {
        lowLo.setCutoffFrequency (loHz);
        highLo.setCutoffFrequency (loHz);
        for (auto* f : {&lowHi, &highHi, &allHi})
            f->setCutoffFrequency (hiHz);
        // The low part skips the second split, so it goes through an allpass at hiHz to pick up
        // the phase shift that split gives the other two. Without it the three parts would not add
        // up to a flat response.
        const auto low = allHi.processSample (0, lowLo.processSample (0, x));
        const auto mid = highLo.processSample (0, x);
        const auto band = lowHi.processSample (0, mid);
        const auto high = highHi.processSample (0, mid);
        // This is taken with the band at full level, so bandGain does not enter: it is the
        // difference the splitting alone makes to the input.
        removed = low + band + high - x;
        return low + bandGain * band + high;
    }
};
} // namespace

TEST (Crossover, GivesJuceFiltersOutputBitForBitWhileTheEdgesHoldStillAndFromAReset)
{
    // A retune glides, so the outputs part until the reset, which takes the new cutoffs at once.
    struct Case
    {
        double rate;
        float loHz, hiHz, laterLoHz, laterHiHz, bandGain;
    };
    // The rows cover both edges moving, one edge moving far with the band muted, and a step of
    // only half a hertz with the band untouched.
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
            // Both sides must be cleared before the same sample, or their states would differ from
            // here on. From this point the new cutoffs are in force at once and the outputs are
            // compared again.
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
            // The crossover works in place, so y goes in as the input and comes back as the
            // output.
            float y = x, removed = 0.0f, expectedRemoved = 0.0f;
            crossover.setCutoffs (loHz, hiHz);
            crossover.process (&y, 1, c.bandGain, &removed);
            const auto expected = reference.process (x, loHz, hiHz, c.bandGain, expectedRemoved);
            // Samples 1500 to 2999 are still processed on both sides and only the comparison is
            // left out. That leaves three stretches: equal before the retune, unchecked during it,
            // equal again from sample 3000.
            if (later && i < 3000)
                continue;
            ASSERT_EQ (y, expected) << "sample " << i;
            ASSERT_EQ (removed, expectedRemoved) << "sample " << i;
        }
    }
}

// The single crossovers give the expected output and the pair must match it, for the audio as well
// as for the removed signal.
TEST (Crossover, TwoChannelsAtOnceGiveEachChannelsOwnOutputBitForBit)
{
    // Pieces of every length, some over the pair's inner part, taking turns with single calls so
    // the state passes between the two ways whole.
    const int lengths[] = {48, 1, 130, 17, 64, 65, 3};
    std::vector<float> left (2000), right (2000);
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    // The channels get different noise at different levels, so a mix-up of left and right, or
    // state leaking between them, cannot go unnoticed.
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = noise (rng), right[i] = 0.5f * noise (rng);

    Crossover singleLeft, singleRight, pairLeft, pairRight;
    for (auto* c : {&singleLeft, &singleRight, &pairLeft, &pairRight})
        c->prepare (48000.0);
    auto expectedLeft = left, expectedRight = right, outLeft = left, outRight = right;
    std::vector<float> expectedRemovedLeft (left.size()), expectedRemovedRight (left.size()), removedLeft (left.size()),
        removedRight (left.size());
    size_t pos = 0;
    for (int piece = 0; pos < left.size(); ++piece)
    {
        // The last piece is cut to what is left: the seven lengths add up to 328, six rounds make
        // 1968, and the final piece takes 32 of its 48 samples.
        const auto n = (int)std::min ((size_t)lengths[piece % 7], left.size() - pos);
        // The retune falls at piece 20, sample 981, so the pieces after it run while the cutoff
        // glides and the glide too must pass between pair and single calls.
        const auto hiHz = piece < 20 ? 9000.0f : 7000.0f;
        const auto gain = 0.1f * (float)(piece % 10);
        for (auto* c : {&singleLeft, &singleRight, &pairLeft, &pairRight})
            c->setCutoffs (3000.0f, hiHz);
        singleLeft.process (expectedLeft.data() + pos, n, gain, expectedRemovedLeft.data() + pos);
        singleRight.process (expectedRight.data() + pos, n, gain, expectedRemovedRight.data() + pos);
        // Every third piece goes through the single calls, on the same two objects that the pair
        // call uses.
        if (piece % 3 == 2)
        {
            pairLeft.process (outLeft.data() + pos, n, gain, removedLeft.data() + pos);
            pairRight.process (outRight.data() + pos, n, gain, removedRight.data() + pos);
        }
        else
        {
            // On odd pieces the right removed output is null, which processPair must accept
            // without any change to the other three outputs.
            Crossover::processPair (pairLeft, pairRight, outLeft.data() + pos, outRight.data() + pos, n, gain,
                                    removedLeft.data() + pos, piece % 2 == 0 ? removedRight.data() + pos : nullptr);
            // Nothing was written for the right channel here, so the expected values fill the gap
            // and the whole vectors can still be compared at the end.
            if (piece % 2 != 0)
                std::copy_n (expectedRemovedRight.data() + pos, n, removedRight.data() + pos);
        }
        pos += (size_t)n;
    }
    EXPECT_EQ (outLeft, expectedLeft);
    EXPECT_EQ (outRight, expectedRight);
    EXPECT_EQ (removedLeft, expectedRemovedLeft);
    EXPECT_EQ (removedRight, expectedRemovedRight);
}
