#pragma once

#include <vector>

namespace tamsic::family::art
{
// Lanczos-3 weights of one axis of a resample: for each of `count` output pixels starting at
// `start`, the source-space index of its first tap and `taps` weights that sum to 1. When
// shrinking the kernel widens by 1/scale so every source pixel contributes.
struct Taps
{
    Taps (int start, int outputs, double scale);

    int count = 0;              // taps per output pixel
    std::vector<int> first;     // per output pixel, source-space index of tap 0
    std::vector<float> weights; // `count` per output pixel, pixel after pixel
};
} // namespace tamsic::family::art
