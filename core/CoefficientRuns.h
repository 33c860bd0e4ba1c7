#pragma once

#include "core/CutoffGlide.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace wispel::engine
{
// The coefficients of a few filters over a run of at most maxRun samples, which they read side by
// side, sample by sample: one set each for the whole run while they all hold still, otherwise one
// set each for every sample. Allocates nothing.
template <typename Coefficients, std::size_t numFilters, int maxRun>
class CoefficientRuns
{
public:
    using Sets = std::array<Coefficients, numFilters>;

    // One set each for every sample of the run.
    void hold (const Sets& sets) noexcept
    {
        still = true;
        held = sets;
    }
    // Filter k's sets, one for each sample, for the caller to write.
    Coefficients* perSample (std::size_t k) noexcept
    {
        still = false;
        return runs[k].data();
    }

    bool isStill() const noexcept { return still; }
    // While still: every sample's sets.
    const Sets& heldSets() const noexcept { return held; }
    // While not still: filter k's set for sample i.
    const Coefficients& moving (std::size_t k, int i) const noexcept { return runs[k][(std::size_t)i]; }

    // Calls play (at) once, where at (i) gives every filter's coefficients for sample i. While they
    // hold still it gives one value throughout, which play's loop keeps in registers.
    template <typename Play>
    void play (Play&& play) const noexcept
    {
        if (still)
        {
            play ([sets = held] (int) { return sets; });
            return;
        }
        // A view, not a copy: sets assembled anew for every sample cost more than the filters.
        play ([this] (int i) { return SampleSets{*this, i}; });
    }

private:
    using Runs = std::array<std::array<Coefficients, (std::size_t)maxRun>, numFilters>;

    struct SampleSets
    {
        const CoefficientRuns& runs;
        int i;
        const Coefficients& operator[] (std::size_t k) const noexcept { return runs.moving (k, i); }
    };

    Sets held{};
    Runs runs;
    bool still = true;
};

template <std::size_t numEdges, int maxRun>
using EdgeRuns = CoefficientRuns<CutoffGlide::Edge, numEdges, maxRun>;

// Moves each band edge's glide on by count samples, at most maxRun: while every one holds still,
// the run holds exactly the coefficients of the still filters.
template <std::size_t numEdges, int maxRun>
void startEdgeRuns (EdgeRuns<numEdges, maxRun>& runs, const std::array<CutoffGlide*, numEdges>& glides,
                    int count) noexcept
{
    if (std::all_of (glides.begin(), glides.end(), [] (const CutoffGlide* g) { return g->isStill(); }))
    {
        typename EdgeRuns<numEdges, maxRun>::Sets sets;
        for (std::size_t k = 0; k < numEdges; ++k)
            sets[k] = glides[k]->next();
        runs.hold (sets);
        return;
    }
    for (std::size_t k = 0; k < numEdges; ++k)
        glides[k]->fill (runs.perSample (k), count);
}
} // namespace wispel::engine
