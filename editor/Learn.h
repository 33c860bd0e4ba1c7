#pragma once

#include "core/CaptureRing.h"
#include "core/DetectorChain.h"
#include "editor/ActionContext.h"
#include "family/KeyBay.h"

#include <functional>
#include <optional>
#include <vector>

namespace wispel::ui
{

// What Learn sets: the detection band, the reference calibration of the relative threshold and a
// suggested amount, in the parameters' own units.
struct LearnResult
{
    float bandLo = 0.0f;
    float bandHi = 0.0f;
    float refCalDb = 0.0f;
    float amount = 0.0f;
};

// The audio Learn analyses: the ring's newest samples at the end of a ring-sized buffer, silence
// before them when fewer were captured.
struct LearnInput
{
    std::vector<float> samples;
    double sampleRate = 0.0;
};

namespace learn
{
    constexpr float minConfidence = 0.6f;
    constexpr size_t minFrames = 40;
    constexpr double minSampleRate = 1000.0;
    constexpr int blockSize = 1024;

    // The element that would stand at floor(min(n - 1, p (n - 1))) if values were sorted; values
    // must not be empty.
    float percentile (std::vector<float> values, float p);

    // The statistics over a run's detector frames: the band around the confident frames'
    // frequencies, the calibration from their level over threshold and the amount from their
    // excess over the voice. Nothing with fewer than 40 confident frames.
    std::optional<LearnResult> fromFrames (const std::vector<engine::DetectorFrame>& frames);

    // The capture since the processor was last prepared. Nothing when the ring cannot be read
    // consistently, its rate is not above 1000 Hz or less than two seconds were published.
    std::optional<LearnInput> readCapture (const CaptureRing& ring);

    // Runs a detector of its own over the input and takes the statistics of its frames.
    std::optional<LearnResult> analyse (const LearnInput& input);
} // namespace learn

// The Learn key's action: listens back over the processor's captured input, places the band,
// calibrates the ride and suggests the amount, each parameter as one host gesture. The outcome
// shows only on the Learn key: "Learn" when it worked, "Learn?" with a hint when it did not, in
// which case nothing changed. Runs synchronously on the message thread.
class Learn
{
public:
    static constexpr const char* readyTip =
        "LEARN \xe2\x80\x94 analyses the last seconds of audio; places the band, calibrates the ride, suggests Amount";
    static constexpr const char* failedTip =
        "LEARN \xe2\x80\x94 needs a few seconds of audio with audible esses; play the track into it first";

    // utilityBay gives the key bay whose key 0 is the Learn key; it may give none.
    Learn (ActionContext, std::function<tamsic::family::KeyBay*()> utilityBay);

    // True when the run placed the band.
    bool run();

    // Shows a run's outcome on key 0 of the bay.
    static void showOutcome (tamsic::family::KeyBay& bay, bool succeeded);

private:
    ActionContext context;
    std::function<tamsic::family::KeyBay*()> utilityBay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Learn)
};

} // namespace wispel::ui
