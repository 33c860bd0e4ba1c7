#pragma once

#include "core/DetectorChain.h"

#include <array>
#include <cstdint>

namespace wispel::engine
{
// What kind of spectra an event carries.
enum class SpectrumKind : int
{
    none = 0,
    sharedMask = 1,     // Precise, both channels under one mask: the spectra are valid
    live = 2,           // Live path: no spectra
    perChannelMask = 3, // Precise with per-channel masks: no single spectrum to show
};

// The spectra captured at the peak reduction of an ess, before and after the mask.
struct EventCapture
{
    float binHz = 0.0f;
    int spectrumKind = (int)SpectrumKind::none;
    bool hasSpectra = false;
    std::array<float, DetectorChain::numBins> inputDb{};  // dB, floor -120
    std::array<float, DetectorChain::numBins> outputDb{}; // dB, floor -120

    void clear() noexcept { *this = {}; }
};

// One detected ess as the editor receives it, read by (epoch, index) from the event telemetry.
struct PublishedEvent
{
    std::uint64_t epoch = 0;
    std::uint64_t index = 0; // event number within the epoch, from 0
    DetectorEvent event;
    std::uint64_t number = 0; // same as index
    float binHz = 0.0f;
    int spectrumKind = (int)SpectrumKind::none;
    bool hasSpectra = false;
    std::array<float, DetectorChain::numBins> inputDb{};
    std::array<float, DetectorChain::numBins> outputDb{};
};
} // namespace wispel::engine
