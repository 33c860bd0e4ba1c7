/*
 * Sets up the band's two typed fields and turns samples drained from a display ring into the
 * levels of the spectrum curves. Samples pass through a sliding history, a Hann window and an FFT,
 * then are gathered into logarithmically spaced display bins that rise at once and fall slowly.
 * The input and output curves can use the same routine because history, fill count and levels are
 * passed in; the FFT work buffer is shared between calls. Ending a gesture can destroy the pane,
 * so the fields' callbacks hold safe pointers to it.
 */
#include "analyzer/EssAnalyzer.h"

#include "analyzer/AnalyzerGeometry.h"
#include "analyzer/BandValueEntry.h"
#include "analyzer/Theme.h"
#include "toolkit/NumberParsing.h"
#include "toolkit/glass/GlassPalette.h"

#include <cmath>

namespace wispel::ui
{
namespace
{
    // Must agree with the frequency limits in AnalyzerGeometry, or the curves shift against
    // positions computed by xOf().
    constexpr float axisRatio = 833.333f; // 20000 / 24, the span of the axis
    constexpr float riseThresholdDb = 0.1f;
    constexpr float fallShare = 0.3f;  // a falling level closes this share of the gap per transform
    constexpr float idleFallDb = 1.1f; // per frame without audio
    constexpr float idleFallFloorDb = -89.5f;
    constexpr int entryIdleMs = 400;

    const juce::String entryTooltip{"Exact band edge in Hz or kHz; limited by the other edge. Enter commits; "
                                    "Escape cancels."};
    const juce::Colour entryFill{0xff0b1015};
} // namespace

const std::array<float, 9> EssAnalyzer::gridHz{50.0f,   100.0f,  200.0f,   500.0f,  1000.0f,
                                               2000.0f, 5000.0f, 10000.0f, 20000.0f};

EssAnalyzer::EssAnalyzer (WispelAudioProcessor& p)
    : processor (p), loParameter (*p.parameters.getParameter ("bandLo")),
      hiParameter (*p.parameters.getParameter ("bandHi")), loAttachment (
                                                               loParameter,
                                                               [this] (float)
                                                               {
                                                                   layoutEntries();
                                                                   repaint();
                                                               },
                                                               nullptr),
      hiAttachment (
          hiParameter,
          [this] (float)
          {
              layoutEntries();
              repaint();
          },
          nullptr)
{
    inBins.fill (floorDb);
    outBins.fill (floorDb);

    // Periodic Hann: the denominator is the length, not one less.
    for (int i = 0; i < fftSize; ++i)
        hann[(size_t)i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float)i / (float)fftSize);

    // Bin 0 is 24 Hz and bin 239 is 20 kHz, with about 2.9% between neighbours. The equal ratios
    // match the equal spacing of binX().
    for (int k = 0; k < numBins; ++k)
        binHz[(size_t)k] = AnalyzerGeometry::lowestHz * std::pow (axisRatio, (float)k / (float)(numBins - 1));

    setWantsKeyboardFocus (true);
    setTitle ("Ess analyzer");
    setDescription ("Input and output spectra; removed energy shaded; band pane and ride line");

    const std::array<juce::RangedAudioParameter*, 2> parameters{&loParameter, &hiParameter};
    const std::array<const char*, 2> names{"LOW EDGE", "HIGH EDGE"};
    const std::array<const char*, 2> ids{"bandLo", "bandHi"};

    for (int edge = 0; edge < 2; ++edge)
    {
        coalescers[(size_t)edge].bind (parameters[(size_t)edge]);
        coalescers[(size_t)edge].state->idleMs = entryIdleMs;

        auto field =
            std::make_unique<BandValueEntry> (*parameters[(size_t)edge], names[(size_t)edge], entryTooltip, nullptr);
        field->setComponentID (ids[(size_t)edge]);
        field->setColours (entryFill, brenn5::glass::textHi, theme::light);
        field->setValueTextFunctions ([] (float v) { return juce::String ((double)v, 0) + " Hz"; },
                                      [safe = juce::Component::SafePointer<EssAnalyzer> (this),
                                       edge] (const juce::String& text) -> std::optional<float>
                                      {
                                          if (safe == nullptr)
                                              return std::nullopt;
                                          return safe->parseEdge (edge, text);
                                      });
        field->onBeforeGesture = [safe = juce::Component::SafePointer<EssAnalyzer> (this), edge]
        {
            if (safe == nullptr)
                return;
            // Ending a gesture notifies the host, which may close the editor, so the pointer is
            // checked again before use. Then 1 - edge picks the other field, leaving one draft
            // open at a time.
            safe->endWheelGesturesNow();
            if (safe != nullptr)
                safe->closeDraft (1 - edge);
        };
        addChildComponent (*field);
        entries[(size_t)edge] = std::move (field);
    }

    // Comes after the fields are built, since both callbacks lay them out.
    loAttachment.sendInitialUpdate();
    hiAttachment.sendInitialUpdate();
}

EssAnalyzer::~EssAnalyzer()
{
    // Done here, while the coalescers and fields still exist, so that no host gesture is left
    // open.
    endInteraction();
}

float EssAnalyzer::bandLoHz() const
{
    return loParameter.convertFrom0to1 (loParameter.getValue());
}

float EssAnalyzer::bandHiHz() const
{
    return hiParameter.convertFrom0to1 (hiParameter.getValue());
}

bool EssAnalyzer::drainAndTransform (WispelAudioProcessor::DisplayTap& ring, std::vector<float>& history, int& filled,
                                     Levels& bins, const Feed* feedToCall)
{
    if (history.size() != (size_t)fftSize)
        history.assign ((size_t)fftSize, 0.0f);

    bool drained = false;
    float chunk[drainChunk];

    for (;;)
    {
        const auto n = ring.drain (chunk, drainChunk);
        if (n <= 0)
            break;

        // A single NaN would spread through the FFT into all the bins. Zeroing comes before the
        // feed, so it gets the cleaned samples too.
        for (int i = 0; i < n; ++i)
            if (!std::isfinite (chunk[i]))
                chunk[i] = 0.0f;

        if (feedToCall != nullptr && *feedToCall)
            (*feedToCall) (chunk, n);

        // Drops the n oldest samples and appends the new ones. This needs n to be at most fftSize,
        // which holds as drainChunk is half of it; two full chunks fill the history.
        std::move (history.begin() + n, history.end(), history.begin());
        std::copy (chunk, chunk + n, history.end() - n);
        filled = std::min (filled + n, fftSize);
        drained = true;
    }

    // From 0 dB the fall takes 82 frames and stops at -90.2, which is drawn as the floor. After
    // that the result is false and repainting can rest.
    if (!drained)
    {
        bool lowered = false;
        for (auto& b : bins)
            if (b > idleFallFloorDb)
            {
                b -= idleFallDb;
                lowered = true;
            }
        return lowered;
    }

    // Until the history is full the levels stay as they are, neither raised nor lowered.
    if (filled < fftSize)
        return false;

    // Twice the length, because the transform works in place and writes pairs of real and
    // imaginary parts.
    if (fftWork.size() != (size_t)(2 * fftSize))
        fftWork.assign ((size_t)(2 * fftSize), 0.0f);

    for (size_t i = 0; i < (size_t)fftSize; ++i)
        fftWork[i] = history[i] * hann[i];
    std::fill (fftWork.begin() + fftSize, fftWork.end(), 0.0f);
    fft.performRealOnlyForwardTransform (fftWork.data(), false);

    const auto rate = (float)processor.displaySampleRate.load (std::memory_order_relaxed);
    // An unknown or implausible rate keeps the 48 kHz axis.
    const auto binsPerHz = (float)fftSize / (rate > 1000.0f ? rate : 48000.0f);
    // At 48 kHz, 24 Hz falls in FFT bin 2 and 20 kHz in bin 1706. The limits leave out bin 0, the
    // constant part, and keep the index below half the length.
    const auto fftBinOf = [binsPerHz] (float hz) { return juce::jlimit (1, fftSize / 2 - 1, (int)(hz * binsPerHz)); };

    bool changed = false;
    for (int k = 0; k < numBins; ++k)
    {
        const auto lo = fftBinOf (binHz[(size_t)k]);
        // Low display bins may share one FFT bin, while high ones span dozens. The strongest in
        // the span is taken, so a narrow tone is not averaged away.
        const auto hi = std::max (lo, fftBinOf (binHz[(size_t)std::min (k + 1, numBins - 1)]));

        float power = 0.0f;
        for (int j = lo; j <= hi; ++j)
        {
            const auto re = fftWork[(size_t)(2 * j)], im = fftWork[(size_t)(2 * j + 1)];
            power = std::max (power, re * re + im * im);
        }

        const auto amplitude = 2.0f * std::sqrt (power) / (float)fftSize;
        auto level = floorDb;
        if (amplitude > 0.0f)
        {
            const auto db = 20.0f * std::log10 (amplitude);
            level = std::isfinite (db) ? std::max (db, floorDb) : floorDb;
        }

        const auto old = std::isfinite (bins[(size_t)k]) ? bins[(size_t)k] : floorDb;
        // A rise is taken at once. A fall from -20 towards -60 goes to -32 first, then covers 30%
        // of what remains.
        const auto next = level > old ? level : old + fallShare * (level - old);
        bins[(size_t)k] = next;
        changed = changed || std::abs (next - old) > riseThresholdDb;
    }

    // The neighbour smoothing calms noise by filling its dips, but never takes a bin below its own
    // level: averaged in dB against the empty floor beside it, a lone tone would lose about half its
    // level and read 20 to 40 dB low.
    const auto before = bins;
    // Reads from the copy, so a bin just raised does not lift the next one. With -40 on both
    // sides, a bin at -60 rises to -50. The two end bins lack a neighbour and keep their level.
    for (int k = 1; k < numBins - 1; ++k)
        bins[(size_t)k] = std::max (before[(size_t)k], 0.25f * before[(size_t)k - 1] + 0.5f * before[(size_t)k] +
                                                           0.25f * before[(size_t)k + 1]);

    return changed;
}

juce::String EssAnalyzer::getTooltip()
{
    if (hoverZone == 2)
        return juce::String::fromUTF8 ("DETECTION BAND — drag to move both edges, width kept; wheel widens or narrows "
                                       "it around its centre; Shift = fine; double-click resets");
    if (hoverZone == 0 || hoverZone == 1)
        return juce::String::fromUTF8 (
            "BAND EDGE — drag to move this edge of the detection band; Shift = fine, double-click resets");
    // With no zone under the pointer the text is empty and no tooltip appears.
    return {};
}

void EssAnalyzer::visibilityChanged()
{
    if (!isVisible())
        endInteraction();
}
} // namespace wispel::ui
