/*
 * Compares ListenFilters with JUCE's Linkwitz-Riley filters, sample by sample, on seeded noise.
 * Each mode goes through three phases of about 4000 samples: edges at rest, edges moved, and the
 * moved edges after a reset. The first and last must match exactly, while the middle one must
 * differ somewhere. For each run the cutoffs are set first, then startRun announces the length,
 * then both channels are processed.
 */
#include "core/ListenFilters.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <random>

using wispel::engine::ListenFilters;

TEST (ListenFilters, GiveJuceFiltersOutputBitForBitWhileTheEdgesHoldStillAndGlideWhenMoved)
{
    // Both modes, both channels, in runs of every length up to the longest; a moved edge glides,
    // so the outputs part until a reset takes the new cutoffs at once.
    constexpr double rate = 44100.0;
    constexpr int runs[] = {48, 1, 17, ListenFilters::maxRun, 5};
    using Filter = juce::dsp::LinkwitzRileyFilter<float>;
    using Type = juce::dsp::LinkwitzRileyFilterType;
    for (const auto voice : {false, true})
    {
        SCOPED_TRACE (voice ? "voice" : "band");
        ListenFilters filters;
        filters.prepare (rate);
        // Per channel: low-pass and high-pass at the low edge, then at the high edge.
        std::array<Filter, 8> reference;
        // Channel c owns filters 4c to 4c + 3: low-pass and high-pass at the low edge, then the
        // same two at the high edge. Filter 6, for example, is channel 1's low-pass at the high
        // edge.
        for (size_t i = 0; i < reference.size(); ++i)
        {
            reference[i].setType (i % 2 == 0 ? Type::lowpass : Type::highpass);
            reference[i].prepare ({rate, 64, 1});
        }
        std::mt19937 rng (9);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        const std::array<float, 64> fade = []
        {
            std::array<float, 64> f{};
            // The fade climbs in steps of 1/128, from 0.5 to 0.9921875. Float holds these values
            // exactly, so the gains add no rounding of their own.
            for (size_t i = 0; i < f.size(); ++i)
                f[i] = 0.5f + 0.0078125f * (float)i;
            return f;
        }();

        int parted = 0;
        for (int pos = 0, piece = 0; pos < 12000; pos += runs[piece % 5], ++piece)
        {
            const auto n = runs[piece % 5];
            const auto moved = pos >= 4000;
            // True only for the first run that starts at or after 8000: index (piece + 4) % 5 is
            // the previous run's length, so the subtraction gives the previous start.
            if (pos >= 8000 && pos - runs[(piece + 4) % 5] < 8000)
            {
                filters.reset();
                for (auto& f : reference)
                    f.reset();
            }
            const auto lo = moved ? 3000.0f : 4500.0f, hi = moved ? 12000.0f : 10000.0f;
            filters.setCutoffs (lo, hi);
            for (size_t i = 0; i < reference.size(); ++i)
                reference[i].setCutoffFrequency (i % 4 < 2 ? lo : hi);

            filters.startRun (n);
            for (int c = 0; c < 2; ++c)
            {
                std::array<float, 64> dry{}, out{};
                for (int i = 0; i < n; ++i)
                    dry[(size_t)i] = noise (rng);
                (filters.*(voice ? &ListenFilters::voice : &ListenFilters::band)) (c, dry.data(), fade.data(),
                                                                                   out.data());
                auto* f = reference.data() + 4 * c;
                for (int i = 0; i < n; ++i)
                {
                    const auto x = dry[(size_t)i];
                    // Voice adds what lies below the low edge to what lies above the high edge.
                    // Band chains the high-pass at the low edge into the low-pass at the high
                    // edge.
                    const auto expected =
                        fade[(size_t)i] * (voice ? f[0].processSample (0, x) + f[3].processSample (0, x)
                                                 : f[2].processSample (0, f[1].processSample (0, x)));
                    if (moved && pos < 8000)
                        parted += out[(size_t)i] != expected;
                    else
                        ASSERT_EQ (out[(size_t)i], expected) << pos + i;
                }
            }
        }
        // Had no output parted, the edges would have jumped instead of gliding, and the match
        // after the reset would prove nothing.
        EXPECT_GT (parted, 0);
    }
}
