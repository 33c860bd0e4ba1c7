// What a listener hears: esses come down by about the range in every style and latency mode while
// the voice between them is left alone, and parameter moves make no zipper noise or clicks.
#include "core/WispelAudioProcessor.h"
#include "tests/support/SignalChecks.h"
#include "tests/support/VoiceSignal.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
constexpr double fs = 48000.0;
constexpr int latency = WispelAudioProcessor::preciseLatency;

void setParameter (WispelAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Mono material in both channels, in host blocks of blockSize; beforeBlock (position) runs first.
template <typename BeforeBlock>
std::vector<float> process (WispelAudioProcessor& p, const std::vector<float>& in, BeforeBlock&& beforeBlock,
                            size_t blockSize = 64)
{
    std::vector<float> left = in, right = in;
    juce::MidiBuffer midi;
    for (size_t pos = 0; pos < in.size(); pos += blockSize)
    {
        beforeBlock (pos);
        const auto n = (int)std::min (blockSize, in.size() - pos);
        float* channels[] = {left.data() + pos, right.data() + pos};
        juce::AudioBuffer<float> buffer (channels, 2, n);
        p.processBlock (buffer, midi);
    }
    return left;
}

std::unique_ptr<WispelAudioProcessor> prepared (float latencyMode, float style)
{
    auto p = std::make_unique<WispelAudioProcessor>();
    setParameter (*p, "latencyMode", latencyMode);
    setParameter (*p, "style", style);
    p->prepareToPlay (fs, 64);
    return p;
}

double db (double ratio)
{
    return 10.0 * std::log10 (ratio);
}

double energy (const std::vector<float>& x, size_t from, size_t to)
{
    double e = 0.0;
    for (auto i = from; i < to && i < x.size(); ++i)
        e += (double)x[i] * x[i];
    return e;
}
} // namespace

TEST (ProcessorListening, EssesComeDownByAboutTheRangeWhileTheVoiceStays)
{
    constexpr double seconds = 2.4;
    const auto bursts = wispel::test::regularBursts (seconds);
    auto in = wispel::test::makeVoice (fs, (int)(seconds * fs));
    wispel::test::addBursts (in, fs, bursts);

    // The default range of 6 dB. Smooth takes the whole cut only an octave above the band's low
    // edge; Surgical a share of it. Live's crossover bands overlap their neighbours, so its band
    // keeps a little under half the cut in dB.
    struct Case
    {
        const char* name;
        float live, style;
        double loHz, hiHz, minCutDb, maxCutDb;
    };
    const Case cases[] = {{"Precise Smooth", 0.0f, 0.0f, 9000.0, 11000.0, 5.0, 7.0},
                          {"Precise Split", 0.0f, 1.0f, 4700.0, 9800.0, 5.0, 7.0},
                          {"Precise Surgical", 0.0f, 2.0f, 4700.0, 9800.0, 1.5, 6.0},
                          {"Live Smooth", 1.0f, 0.0f, 9000.0, 11000.0, 5.0, 7.0},
                          {"Live Split", 1.0f, 1.0f, 4700.0, 9800.0, 3.0, 6.0},
                          {"Live Surgical", 1.0f, 2.0f, 4700.0, 9800.0, 3.0, 6.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto processor = prepared (c.live, c.style);
        auto& p = *processor;
        const auto out = process (p, in, [] (size_t) {});
        const auto delay = c.live > 0.5f ? 0 : latency;

        for (size_t i = 1; i < bursts.size(); ++i)
        {
            SCOPED_TRACE (i);
            const auto core = (size_t)((bursts[i].startSeconds + 0.018) * fs);
            const auto cut = -db (wispel::test::bandEnergy (out, core + (size_t)delay, fs, c.loHz, c.hiHz) /
                                  wispel::test::bandEnergy (in, core, fs, c.loHz, c.hiHz));
            EXPECT_GT (cut, c.minCutDb);
            EXPECT_LT (cut, c.maxCutDb);

            const auto from = (size_t)((bursts[i - 1].startSeconds + bursts[i - 1].lengthSeconds + 0.1) * fs);
            const auto to = (size_t)(bursts[i].startSeconds * fs);
            EXPECT_NEAR (db (energy (out, from + (size_t)delay, to + (size_t)delay) / energy (in, from, to)), 0.0,
                         0.05);
        }
    }
}

TEST (ProcessorListening, StereoModeSwitchesWhilePlayingAreSeamless)
{
    // The voice alone passes untouched in every mode (Smooth's Live shelf is the identity at rest),
    // so apart from the 5 ms fades the output is the input, and nothing steps further than it does.
    // Right differs from left, so a channel played from the wrong history shows.
    const auto n = (int)(1.6 * fs);
    const auto left = wispel::test::makeVoice (fs, n);
    std::vector<float> right ((size_t)n, 0.0f);
    for (int i = 7; i < n; ++i)
        right[(size_t)i] = 0.6f * left[(size_t)(i - 7)];

    const int modes[] = {1, 2, 0, 2, 1, 0};
    constexpr size_t every = 12032; // a multiple of the block
    for (const auto live : {0.0f, 1.0f})
    {
        SCOPED_TRACE (live > 0.5f ? "Live" : "Precise");
        WispelAudioProcessor p;
        setParameter (p, "latencyMode", live);
        setParameter (p, "style", 0.0f);
        p.prepareToPlay (fs, 64);

        auto l = left, r = right;
        juce::MidiBuffer midi;
        for (size_t pos = 0; pos < l.size(); pos += 64)
        {
            if (pos > 0 && pos % every == 0 && pos / every <= std::size (modes))
                setParameter (p, "stereoMode", (float)modes[pos / every - 1]);
            float* channels[] = {l.data() + pos, r.data() + pos};
            juce::AudioBuffer<float> buffer (channels, 2, 64);
            p.processBlock (buffer, midi);
        }
        EXPECT_EQ (p.engine.settings.stereoMode, 0); // every switch has been played through

        const auto delay = live > 0.5f ? 0 : latency;
        for (const auto& [out, in] :
             {std::pair<const std::vector<float>*, const std::vector<float>*>{&l, &left}, {&r, &right}})
        {
            const auto aligned = wispel::test::delayed (*in, delay);
            EXPECT_LE (wispel::test::largestStep (*out, (size_t)delay + 1),
                       1.02f * wispel::test::largestStep (aligned, (size_t)delay + 1));
            for (size_t k = 1; k <= std::size (modes); ++k)
            {
                // Out for 5 ms, in for 5 ms after the transforms have filled again.
                const auto settled = k * every + (size_t)(0.011 * fs) + (size_t)latency;
                const auto next = (k + 1) * every;
                for (auto i = settled; i < std::min (next, out->size()); ++i)
                    ASSERT_NEAR ((*out)[i], aligned[i], 1.0e-4f) << "after switch " << k << " at " << i;
            }
        }
    }
}

TEST (ProcessorListening, ParameterMovesAddNoZipperNoise)
{
    // The voice has nothing above 3 kHz, so whatever lands above 13 kHz is made by the moves.
    const auto in = wispel::test::makeVoice (fs, (int)(1.0 * fs));
    struct Case
    {
        const char* name;
        float live, style;
        const char* id;
        double worstDb;
    };
    const Case cases[] = {{"Precise trim", 0.0f, 1.0f, "output", -100.0},
                          {"Live trim", 1.0f, 1.0f, "output", -100.0},
                          {"Precise band", 0.0f, 1.0f, "bandLo", -120.0},
                          {"Live band sweep", 1.0f, 1.0f, "bandHi", -120.0}, // the crossover's edges glide
                          {"Live shelf band sweep", 1.0f, 0.0f, "bandLo", -120.0},
                          {"Precise range", 0.0f, 2.0f, "range", -120.0},
                          {"Live bypass", 1.0f, 1.0f, "bypass", -100.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto processor = prepared (c.live, c.style);
        auto& p = *processor;
        auto* parameter = p.parameters.getParameter (c.id);
        // Sweeps up and down as a drawn automation line does, one value per host block.
        const auto out = process (p, in,
                                  [&] (size_t pos)
                                  {
                                      const auto phase = std::fmod ((double)pos / (0.25 * fs), 2.0);
                                      parameter->setValueNotifyingHost ((float)(phase < 1.0 ? phase : 2.0 - phase));
                                  });
        double worst = -300.0;
        for (size_t w = 4800; w + 2048 < out.size(); w += 512)
            worst = std::max (worst, db (wispel::test::bandEnergy (out, w, fs, 13000.0, 24000.0) /
                                         wispel::test::bandEnergy (out, w, fs, 50.0, 24000.0)));
        EXPECT_LT (worst, c.worstDb);
    }
}

TEST (ProcessorListening, LatencySwitchesAreClickFreeWhenTheDryPathIsHeard)
{
    // Bypassed or listening, the output carries the dry path, whose delay changes with the mode;
    // processed, it carries the transforms, which start empty after the switch to Precise.
    const auto in = wispel::test::makeVoice (fs, (int)(1.0 * fs));
    const auto settled = (size_t)(0.1 * fs); // past the onset ringing in the listen filters
    const auto ownStep = wispel::test::largestStep (in, settled);
    const std::pair<const char*, float> cases[] = {
        {"listen", 0.0f}, {"bypass", 1.0f}, {"listen", 1.0f}, {"listen", 2.0f}, {"listen", 3.0f}};
    for (const auto& [id, value] : cases)
    {
        SCOPED_TRACE (testing::Message() << id << " " << value);
        WispelAudioProcessor p;
        setParameter (p, id, value);
        p.prepareToPlay (fs, 64);
        const auto out = process (p, in,
                                  [&] (size_t pos)
                                  {
                                      if (pos == 16000 || pos == 32000)
                                          setParameter (p, "latencyMode", pos == 16000 ? 1.0f : 0.0f);
                                  });
        EXPECT_LE (wispel::test::largestStep (out, settled), 1.05f * ownStep);
    }
}

TEST (ProcessorListening, ListenSwitchesWhilePlayingAreClickFree)
{
    // Each listen mode plays another signal; switching between them fades out and back in.
    const auto in = wispel::test::makeVoice (fs, (int)(1.0 * fs));
    const auto settled = (size_t)(0.1 * fs);
    const auto ownStep = wispel::test::largestStep (in, settled);
    const float sequence[] = {1.0f, 2.0f, 3.0f, 0.0f, 3.0f, 1.0f, 0.0f};
    for (const auto live : {0.0f, 1.0f})
    {
        SCOPED_TRACE (live > 0.5f ? "Live" : "Precise");
        WispelAudioProcessor p;
        setParameter (p, "latencyMode", live);
        p.prepareToPlay (fs, 64);
        size_t next = 0;
        const auto out = process (p, in,
                                  [&] (size_t pos)
                                  {
                                      if (pos > 0 && pos % 6400 == 0 && next < std::size (sequence))
                                          setParameter (p, "listen", sequence[next++]);
                                  });
        EXPECT_EQ (next, std::size (sequence));
        EXPECT_LE (wispel::test::largestStep (out, settled), 1.05f * ownStep);
    }
}

TEST (ProcessorListening, BandEdgeMovesGlideWithoutClicks)
{
    // A 3 kHz sine at -6 dBFS, which nothing cuts, while the band's low edge crosses it: jumping
    // between 4500 and 2500 Hz every 100 ms, as stepped automation or a quick drag does, and swept
    // between them in 10 ms steps. The edges' filters change the sine's phase and level only; what
    // a notch at 3 kHz (Q 3, run forwards and backwards) leaves is what the moves added.
    constexpr double seconds = 1.3, sineHz = 3000.0, notchQ = 3.0;
    constexpr size_t window = (size_t)(0.001 * fs);
    constexpr float loHz = 2500.0f, hiHz = 4500.0f;
    std::vector<float> in ((size_t)(seconds * fs));
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.5f * (float)std::sin (juce::MathConstants<double>::twoPi * sineHz * (double)i / fs);

    const auto notched = [] (std::vector<float> x)
    {
        const auto w0 = juce::MathConstants<double>::twoPi * sineHz / fs;
        const auto alpha = std::sin (w0) / (2.0 * notchQ), a0 = 1.0 + alpha;
        const double b[] = {1.0 / a0, -2.0 * std::cos (w0) / a0, 1.0 / a0};
        const double a[] = {-2.0 * std::cos (w0) / a0, (1.0 - alpha) / a0};
        for (int pass = 0; pass < 2; ++pass)
        {
            double z1 = 0.0, z2 = 0.0;
            for (auto& v : x)
            {
                const auto y = b[0] * v + z1;
                z1 = b[1] * v - a[0] * y + z2;
                z2 = b[2] * v - a[1] * y;
                v = (float)y;
            }
            std::reverse (x.begin(), x.end());
        }
        return x;
    };

    // Each edge position for the block starting at pos.
    struct Moves
    {
        const char* name;
        float (*loHzAt) (size_t pos);
        double worstDb;
    };
    const Moves moves[] = {
        {"jumps", [] (size_t pos) { return (pos / (size_t)(0.1 * fs)) % 2 == 0 ? hiHz : loHz; }, -45.0},
        {"10 ms steps",
         [] (size_t pos)
         {
             // Ten steps down, ten back up.
             const auto step = (int)(pos / (size_t)(0.01 * fs)) % 20;
             return hiHz - (hiHz - loHz) / 10.0f * (float)(step < 10 ? step : 20 - step);
         },
         -55.0}};
    struct Path
    {
        const char* name;
        float live, style, listen;
    };
    const Path paths[] = {{"Live Split", 1.0f, 1.0f, 0.0f},   {"Live Surgical", 1.0f, 2.0f, 0.0f},
                          {"Listen Band", 0.0f, 2.0f, 1.0f},  {"Listen Band Live", 1.0f, 2.0f, 1.0f},
                          {"Listen Voice", 0.0f, 2.0f, 2.0f}, {"Listen Voice Live", 1.0f, 2.0f, 2.0f}};
    for (const auto& path : paths)
        for (const auto& move : moves)
        {
            SCOPED_TRACE (testing::Message() << path.name << ", " << move.name);
            const auto processor = prepared (path.live, path.style);
            auto& p = *processor;
            setParameter (p, "listen", path.listen);
            const auto out = process (p, in, [&] (size_t pos) { setParameter (p, "bandLo", move.loHzAt (pos)); });
            const auto residue = notched (out);
            auto sine = out;
            for (size_t i = 0; i < sine.size(); ++i)
                sine[i] -= residue[i];

            // Past the sine's onset, and short of the notch's backward start; relative to the sine
            // in the same window, as the listen filters change its level.
            double worst = -300.0;
            for (auto w = (size_t)(0.1 * fs); w + window < residue.size() - (size_t)(0.05 * fs); w += window)
                worst = std::max (worst, db (energy (residue, w, w + window) / energy (sine, w, w + window)));
            RecordProperty (std::string (path.name) + ", " + move.name + " (dB)",
                            juce::String (worst, 1).toStdString());
            EXPECT_LT (worst, move.worstDb);
        }
}

TEST (ProcessorListening, LiveSmoothShelfCornerGlidesUnderRandomAutomation)
{
    // Esses over a voice, with nothing above 16 kHz, while a host's automation gives both band edges
    // random values: in Live Smooth the low edge is the shelf's corner. What the output has above
    // 16 kHz is what the edges' moves added; its worst millisecond is far below the esses.
    constexpr double seconds = 1.5;
    constexpr size_t window = (size_t)(0.001 * fs);
    auto in = wispel::test::makeVoice (fs, (int)(seconds * fs));
    auto bursts = wispel::test::regularBursts (seconds, 0.25, 0.1, 0.12);
    for (auto& b : bursts)
        b.gain = 0.5f; // about -20 dBFS, which the default threshold finds
    wispel::test::addBursts (in, fs, bursts);

    // Steep Butterworth filters run forwards and backwards.
    const auto zeroPhase = [] (std::vector<float> x, bool highPass, double hz)
    {
        using Design = juce::dsp::FilterDesign<double>;
        constexpr int order = 20;
        const auto sections = highPass ? Design::designIIRHighpassHighOrderButterworthMethod (hz, fs, order)
                                       : Design::designIIRLowpassHighOrderButterworthMethod (hz, fs, order);
        for (int pass = 0; pass < 2; ++pass)
        {
            for (auto* coefficients : sections)
            {
                juce::dsp::IIR::Filter<double> filter (coefficients);
                for (auto& v : x)
                    v = (float)filter.processSample ((double)v);
            }
            std::reverse (x.begin(), x.end());
        }
        return x;
    };
    const auto peakOf = [] (const std::vector<float>& x)
    {
        float peak = 0.0f;
        for (const auto v : x)
            peak = std::max (peak, std::abs (v));
        return peak;
    };
    in = zeroPhase (in, false, 12000.0);
    const auto peak = peakOf (in);
    const auto worstAbove16k = [&] (const std::vector<float>& x)
    {
        const auto above = zeroPhase (x, true, 16500.0);
        double worst = -300.0;
        // Past the filters' start at either end.
        for (auto w = (size_t)(0.05 * fs); w + window < above.size() - (size_t)(0.05 * fs); w += window)
            worst = std::max (worst, db (energy (above, w, w + window) / (double)window));
        return worst;
    };
    ASSERT_LT (worstAbove16k (in), -100.0);

    struct Automation
    {
        const char* name;
        size_t period, blockSize; // samples between new values (0: none), host block
    };
    const Automation automations[] = {{"edges still", 0, 64},
                                      {"every 10 ms", (size_t)(0.010 * fs), 64},
                                      {"every block", 64, 64},
                                      {"every sample", 1, 1}};
    // The shelf only cuts, so no output sample stands above the input's peak (where it cuts nothing
    // it passes the input within rounding); the crossover's phase may raise one a little.
    struct Path
    {
        const char* name;
        float style;
        bool belowInputPeak;
    };
    const Path paths[] = {{"Live Smooth", 0.0f, true}, {"Live Split", 1.0f, false}};
    for (const auto& path : paths)
        for (const auto& automation : automations)
        {
            SCOPED_TRACE (testing::Message() << path.name << ", " << automation.name);
            const auto processor = prepared (1.0f, path.style);
            auto& p = *processor;
            std::minstd_rand random (7);
            std::uniform_real_distribution<float> anywhere (0.0f, 1.0f);
            const auto out = process (
                p, in,
                [&] (size_t pos)
                {
                    // The first block on or after each multiple of the period: a host moves values
                    // only between blocks, and 10 ms is not a whole number of them.
                    if (automation.period > 0 && pos % automation.period < automation.blockSize)
                        for (const auto* id : {"bandLo", "bandHi"})
                            p.parameters.getParameter (id)->setValueNotifyingHost (anywhere (random));
                },
                automation.blockSize);
            EXPECT_GT (p.engine.detector.eventCount, 3); // the esses were cut

            const auto worst = worstAbove16k (out);
            const auto outPeak = peakOf (out);
            RecordProperty (std::string (path.name) + ", " + automation.name + " (dBFS above 16 kHz)",
                            juce::String (worst, 1).toStdString());
            RecordProperty (std::string (path.name) + ", " + automation.name + " (peak over the input's, dB)",
                            juce::String (20.0 * std::log10 (outPeak / peak), 1).toStdString());
            EXPECT_LE (worst, -65.0);
            if (path.belowInputPeak)
            {
                EXPECT_LE (outPeak, peak * (1.0f + 1.0e-6f));
            }
        }
}
