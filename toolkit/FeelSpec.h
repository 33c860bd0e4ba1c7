#pragma once

#include <functional>

namespace brenn5::ui
{
// How a control's value moves in steps, drags and snaps. A plain value record that every control
// copies and never changes itself.
struct FeelSpec
{
    // 0: a fraction of the normalised range; 1: linear steps in real units from origin; 2: ratio
    // steps (origin times a power of the step); anything else leaves values where they are.
    int kind = 0;
    double coarseStep = 0.05;
    double fineStep = 0.01;
    // Kind 1: where the grid starts; kind 2: the ratio's reference (not positive counts as 1).
    double origin = 0.0;
    // Scales mouse movement while the fine modifier is held during a drag.
    double fineDragFactor = 0.1;
    // 0 or less: no snapping and no detent.
    double snapInterval = 0.0;
    double snapTolerance = 0.15;
    double detentValue = 0.0;
    // 0 or less: no detent. Only works while snapInterval is positive.
    double detentRadius = 0.0;
    bool resetEnabled = true;
    // In real units; the control's owner fills it in.
    double resetValue = 0.0;

    double stepFor (bool fine) const noexcept { return fine ? fineStep : coarseStep; }
};

// The grid index a value at grid position t moves to: on the grid (within 0.001) it moves by
// direction points; between points the first step lands on the neighbour on that side.
double nextGridIndex (double t, int direction) noexcept;

// The next value on spec's grid in the given direction, clamped to [min (a, b), max (a, b)].
double stepOnGrid (double value, int direction, const FeelSpec& spec, bool fine, double a, double b);

// Moves value by whole steps. Kind 0 steps along the control's own normalised scale (given by the
// two conversions, so a skewed range steps evenly along its skew); other kinds use stepOnGrid
// within [a, b].
double stepAlongFeel (double value, int steps, const FeelSpec& spec, bool fine, double a, double b,
                      const std::function<double (double)>& toProportion,
                      const std::function<double (double)>& fromProportion);
} // namespace brenn5::ui
