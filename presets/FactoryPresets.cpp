/*
 * Holds the table of built-in settings and copies one chosen row into the plugin's live
 * parameters. The table is constant data in plain units, with choice parameters stored as indexes.
 * Applying a row pairs its fields with parameter ids, converts each value to the host's 0 to 1
 * scale and sends it as a complete change gesture. Only after that is the row recorded as the one
 * on show.
 */
#include "presets/FactoryPresets.h"

#include <utility>

namespace wispel::presets
{
namespace
{
    // Indexes into the choice parameters, sent on as numbers by applyFactoryPreset. Reordering the
    // choices of such a parameter would silently change what the rows mean, so these have to move
    // with it.
    constexpr int smooth = 0, split = 1, surgical = 2;
    constexpr int precise = 0, live = 1;
    constexpr int stereo = 0, sides = 2;
} // namespace

// clang-format off
const std::array<FactoryPreset, numFactoryPresets> factory { {
    { "Close Pop Lead",    "Female Vocal",      "close condenser, modern pop chain",  100, 7, 5200, 11500, surgical,   0, 50, precise, stereo, 100 },
    { "Bright Condenser",  "Female Vocal",      "airy capsule that spits at 8k",      110, 9, 4800, 12500, surgical,  10, 55, precise, stereo, 100 },
    { "Airy Ballad",       "Female Vocal",      "keeps the air, touches the esses",    85, 5, 5500, 11000, surgical, -10, 45, precise, stereo, 100 },
    { "Soprano Belt",      "Female Vocal",      "high tessitura, hot top octave",     105, 8, 6000, 13000, surgical,   5, 55, precise, stereo, 100 },
    { "Whisper Track",     "Female Vocal",      "whisper is mostly sibilance; easy",   70, 4, 5000, 12000, smooth,   -15, 40, precise, stereo, 100 },
    { "Dark Male VO",      "Male Vocal",        "low voice, esses sit low too",       100, 7, 3200,  7500, surgical,   0, 55, precise, stereo, 100 },
    { "Baritone Crooner",  "Male Vocal",        "ribbon-warm, only the edges",         90, 6, 3000,  7000, surgical, -10, 50, precise, stereo, 100 },
    { "Rock Lead",         "Male Vocal",        "driven chain sharpens every S",      105, 8, 3800,  9000, surgical,  10, 55, precise, stereo, 100 },
    { "Tenor Pop",         "Male Vocal",        "bright male lead, pop top end",      100, 7, 4200,  9500, surgical,   0, 50, precise, stereo, 100 },
    { "Fast Rap",          "Spoken & Rap",      "dense flow, quick close events",     105, 8, 4500, 10500, surgical,  20, 55, precise, stereo, 100 },
    { "Podcast Spoken",    "Spoken & Rap",      "conversational mic, mid distance",    95, 6, 4000,  9000, surgical,   0, 50, precise, stereo, 100 },
    { "Broadcast VO",      "Spoken & Rap",      "proximity chain, compressed hard",   100, 7, 3600,  8500, surgical,   5, 55, precise, stereo, 100 },
    { "Audiobook Soft",    "Spoken & Rap",      "intimate level, gentle hand",         85, 5, 4200,  9500, surgical, -10, 45, precise, stereo, 100 },
    { "BV Blend",          "Stacks",            "stacked backers, tilt not surgery",  100, 8, 5000, 12000, smooth,     0, 50, precise, stereo, 100 },
    { "Wide Stack Sides",  "Stacks",            "sizzle lives in the sides only",     100, 8, 5500, 12500, smooth,     0, 50, precise, sides,   60 },
    { "Duet Unlinked",     "Stacks",            "two voices L/R, each rides alone",   100, 7, 4500, 10500, surgical,   0, 50, precise, stereo,  20 },
    { "Hi-Hat Tamer",      "Cymbals & Strings", "per-hit bite control",               100, 9, 6500, 14000, surgical,  25, 60, precise, stereo, 100 },
    { "Cymbal Wash",       "Cymbals & Strings", "overheads, ease the wash",            90, 6, 7000, 16000, smooth,    10, 45, precise, stereo, 100 },
    { "Acoustic Sparkle",  "Cymbals & Strings", "steel-string zing, kept alive",       85, 5, 5500, 12000, smooth,     0, 45, precise, stereo, 100 },
    { "Vocal Bus Glue",    "Bus & Live",        "gentle catch-all after the blend",    90, 5, 4500, 11000, smooth,    -5, 45, precise, stereo, 100 },
    { "Full Mix De-Harsh", "Bus & Live",        "master-bus harshness, feather it",    80, 4, 5000,  9500, smooth,   -10, 40, precise, stereo, 100 },
    { "Streaming Sheen",   "Bus & Live",        "post-limiter top-end sheen",          85, 4, 6000, 12000, smooth,     0, 45, precise, stereo, 100 },
    { "Live Stage Vocal",  "Bus & Live",        "zero latency; Split runs honest",    100, 8, 4200,  9500, split,     10, 55, live,    stereo, 100 },
    { "Tracking Monitor",  "Bus & Live",        "cue-mix safety while cutting",        90, 6, 4500, 10000, smooth,     0, 50, live,    stereo, 100 },
} };
// clang-format on

void applyFactoryPreset (juce::AudioProcessorValueTreeState& state, WispelAudioProcessor::ShownPreset& record,
                         int index)
{
    // The index is signed, and a negative one would become a huge subscript in the cast below.
    // With 24 rows, 23 is the last index that passes.
    if (index < 0 || index >= numFactoryPresets)
    {
        // Stops in debug builds only; a release build returns with parameters and record
        // untouched.
        jassertfalse;
        return;
    }
    const auto& row = factory[(size_t)index];

    // Host order of the changes; the last four return the detector's fine controls to neutral.
    const std::pair<const char*, float> values[] = {
        {"amount", row.amount},
        {"range", row.range},
        {"bandLo", row.bandLo},
        {"bandHi", row.bandHi},
        {"style", (float)row.style},
        {"speed", row.speed},
        {"sensitivity", row.sensitivity},
        {"latencyMode", (float)row.latencyMode},
        {"stereoMode", (float)row.stereoMode},
        {"channelLink", row.channelLink},
        {"thresholdMode", 0.0f},
        {"thresholdOffset", 0.0f},
        {"attackTrim", 0.0f},
        {"releaseTrim", 0.0f},
    };

    // The values go out one by one, so a listener can see a mixture of old and new settings until
    // the loop ends.
    for (const auto& [id, plain] : values)
    {
        auto* parameter = state.getParameter (id);
        // An id that the state does not know is skipped before a gesture is opened, so no begin is
        // left without its end. The remaining values are still applied.
        if (parameter == nullptr)
            continue;
        // Hosts use the begin and end calls to group a change, for instance when recording
        // automation, so the pair has to enclose the new value.
        parameter->beginChangeGesture();
        // The host interface takes 0 to 1, so each plain value goes through the parameter's own
        // range. With a choice of three entries, index 2 becomes 1.0.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        parameter->endChangeGesture();
    }

    // Reached even when ids were skipped: it tells which row was asked for, not that each value
    // arrived.
    record.set (index, {});
}
} // namespace wispel::presets
