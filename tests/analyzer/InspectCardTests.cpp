/*
 * Checks the inspect card from its layout and bin-range arithmetic up to its painted picture. Most
 * tests build a synthetic capture with captured(), hand it to show() together with whether the
 * capture is still available, then read back linked, note and showsSpectra(). The painting tests
 * put the card inside a parent component and compare or save its image. One test fills the card
 * from a real processor, so it has to play audio through before it reads the telemetry.
 */
#include "analyzer/InspectCard.h"
#include "core/WispelAudioProcessor.h"
#include "editor/EditorLayout.h"
#include "tests/support/BufferedLook.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/PlayThrough.h"
#include "tests/support/SavePng.h"
#include "tests/support/ShownImage.h"
#include "tests/support/VoiceSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using wispel::engine::PublishedEvent;
using wispel::engine::SpectrumKind;
using wispel::ui::InspectCard;

// The flat curves lie 6 dB apart, in step with the 6 dB peak reduction. Epoch and index are not
// zero, so a test can see whether show() keeps them. Tests change single fields of the returned
// copy to make their special cases.
PublishedEvent captured (SpectrumKind kind, bool spectra)
{
    PublishedEvent e;
    e.epoch = 3;
    e.index = 7;
    e.event.start = 1.25;
    e.event.peakReductionDb = 6.0f;
    e.event.peakConfidence = 0.8f;
    e.event.centroidHz = 6400.0f;
    e.spectrumKind = (int)kind;
    e.hasSpectra = spectra;
    // 187.5 Hz is 48000 / 256, which makes bins 2 to 106 the plotted ones.
    e.binHz = 187.5f;
    e.inputDb.fill (-40.0f);
    e.outputDb.fill (-46.0f);
    return e;
}
} // namespace

TEST (InspectCard, RowsAtTheEditorsSizeAndWhenTooShortForAPlot)
{
    // Margins of 12 px on both sides leave 306 of the 330 px. Going down, the title ends at 18,
    // the figures run from 20 to 44, and the plot from 60 to 188, which leaves 12 px below it.
    const auto at200 = InspectCard::Layout::of (330, 200);
    EXPECT_EQ (at200.title, juce::Rectangle<int> (12, 4, 306, 14));
    EXPECT_EQ (at200.figures, juce::Rectangle<int> (12, 20, 306, 24));
    EXPECT_EQ (at200.plot, juce::Rectangle<int> (12, 60, 306, 128));

    // The plot would begin at y = 60, exactly where this card ends, so it has to be empty. The
    // figures end at 44 and keep their full height.
    const auto short60 = InspectCard::Layout::of (330, 60);
    EXPECT_TRUE (short60.plot.isEmpty());
    EXPECT_EQ (short60.figures.getHeight(), 24);

    // The two side margins need 24 px and the card has 10, so widths must stop at zero instead of
    // turning negative. Heights shrink the same way.
    const auto tiny = InspectCard::Layout::of (10, 10);
    EXPECT_EQ (tiny.title.getHeight(), 2);
    EXPECT_EQ (tiny.figures.getHeight(), 0);
    EXPECT_EQ (tiny.plot.getWidth(), 0);
}

TEST (InspectCard, PlotsTheBinsFrom375HzTo20kHz)
{
    struct Row
    {
        float binHz;
        int lo, hi;
    };
    // The low end rounds up and the high end rounds down, so no bin outside the band is drawn. At
    // 44100 / 256 = 172.27 Hz, 375 Hz is bin 2.18, giving 3, and 20 kHz is bin 116.1, giving 116.
    // At 30 Hz the upper end would be bin 666 and is held at 128. A width that is zero, negative
    // or not a number gives 0 to -1, a range that a loop from lo to hi runs through zero times.
    const Row rows[] = {{187.5f, 2, 106},
                        {44100.0f / 256.0f, 3, 116},
                        {96000.0f / 256.0f, 1, 53},
                        {30.0f, 13, 128}, // the top is the capture's last bin
                        {0.0f, 0, -1},
                        {-5.0f, 0, -1},
                        {std::numeric_limits<float>::quiet_NaN(), 0, -1}};
    for (const auto& row : rows)
    {
        const auto r = InspectCard::BinRange::of (row.binHz);
        EXPECT_EQ (r.lo, row.lo) << row.binHz;
        EXPECT_EQ (r.hi, row.hi) << row.binHz;
    }
}

TEST (InspectCard, SaysWhySpectraAreMissingForEachCapture)
{
    struct Row
    {
        SpectrumKind kind;
        bool spectra, available, linked;
        const char* note;
    };
    // Expiry outranks the other reasons: the second row has shared-mask spectra and the last is a
    // live capture, yet both get the expiry note. The first row is plotted and still carries the
    // general note, so a filled note alone does not mean that the spectra are missing.
    const Row rows[] = {
        {SpectrumKind::sharedMask, true, true, true, "Spectrum unavailable for this event"},
        {SpectrumKind::sharedMask, true, false, false, "This event has expired from the capture history"},
        {SpectrumKind::live, false, true, false, "Live spectrum was not measured"},
        {SpectrumKind::perChannelMask, false, true, false, "Unlinked channel spectra were not measured"},
        {SpectrumKind::none, false, true, false, "Spectrum unavailable for this event"},
        {SpectrumKind::live, false, false, false, "This event has expired from the capture history"},
    };

    for (const auto& row : rows)
    {
        InspectCard card;
        card.show (captured (row.kind, row.spectra), row.available);
        EXPECT_EQ (card.linked, row.linked) << row.note;
        EXPECT_EQ (card.showsSpectra(), row.linked) << row.note;
        EXPECT_EQ (card.note, row.note);
        EXPECT_TRUE (card.isVisible());
        // The ring position is not the card's.
        EXPECT_EQ (card.event.epoch, 0u);
        // The figures are kept for expired captures too; only the spectra depend on availability.
        EXPECT_FLOAT_EQ (card.event.event.peakReductionDb, 6.0f);
    }
}

TEST (InspectCard, ACaptureThatCannotBePlottedShowsTheNoteInstead)
{
    auto noWidth = captured (SpectrumKind::sharedMask, true);
    // A zero bin width gives an empty bin range, although the capture claims to have spectra.
    noWidth.binHz = 0.0f;
    auto notNumbers = captured (SpectrumKind::sharedMask, true);
    // Bins 40 and 3 both fall within the plotted 2 to 106, so the bad values would reach the
    // curves.
    notNumbers.inputDb[40] = std::numeric_limits<float>::quiet_NaN();
    notNumbers.outputDb[3] = -std::numeric_limits<float>::infinity();

    for (const auto& event : {noWidth, notNumbers})
    {
        InspectCard card;
        card.setSize (330, 200);
        card.show (event, true);
        EXPECT_FALSE (card.showsSpectra());

        juce::Image image (juce::Image::ARGB, 330, 200, true);
        juce::Graphics g (image);
        card.paint (g);
        // The plot's middle stays its plain fill: no curve was drawn through it.
        EXPECT_EQ (image.getPixelAt (100, 100), juce::Colour (0xff080a0d));
    }
}

TEST (InspectCard, AnyClickCloses)
{
    InspectCard card;
    card.setSize (330, 200);
    testing_support::MouseEvents mouse{card};
    // This press comes before onClose is set, so the card has to cope with an empty callback.
    card.mouseDown (mouse.press ({5.0f, 5.0f}));

    int closed = 0;
    card.onClose = [&closed] { ++closed; };
    for (const int mods : {(int)juce::ModifierKeys::leftButtonModifier, (int)juce::ModifierKeys::rightButtonModifier,
                           juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier})
        card.mouseDown (mouse.press ({100.0f, 150.0f}, juce::ModifierKeys (mods)));
    // Three and not four, because the first press had no callback to count it.
    EXPECT_EQ (closed, 3);
}

// The card paints from an image of its own: shown again with another ess, open or closed in
// between, it shows that ess's figures and plot.
TEST (InspectCard, ShownAgainItShowsTheNewEss)
{
    // The start, reduction, centroid and output curve all differ from the first capture, so an
    // image left over from it would show.
    auto later = captured (SpectrumKind::sharedMask, true);
    later.event.start = 2.5;
    later.event.peakReductionDb = 9.5f;
    later.event.centroidHz = 7100.0f;
    later.outputDb.fill (-52.0f);

    const struct
    {
        const char* name;
        PublishedEvent next;
        // The expired case reuses the first capture, so its figures stay the same and the change
        // comes from losing the spectra.
        bool available, closedBetween;
    } cases[] = {
        {"open", later, true, false},
        {"closed-between", later, true, true},
        {"expired", captured (SpectrumKind::sharedMask, true), false, false},
    };
    for (const auto& c : cases)
    {
        juce::Component editor;
        editor.setSize (400, 260);
        InspectCard card;
        editor.addChildComponent (card);
        card.setBounds (20, 20, 330, 200);
        card.show (captured (SpectrumKind::sharedMask, true), true);
        // Taking this picture makes the card paint once, so the second show() has an older image
        // to replace.
        const auto before = testing_support::shownImage (card);
        if (c.closedBetween)
            card.setVisible (false);

        card.show (c.next, c.available);
        testing_support::expectShowsTheChange (card, before, juce::String ("inspect-card-shown-") + c.name);
    }
}

// The card filled from the first ess a voice with esses gives the processor, written to
// inspect-card.png.
TEST (InspectCard, APictureOfARealEss)
{
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    const auto length = (int)(1.0 * rate);
    auto voice = wispel::test::makeVoice (rate, length);
    wispel::test::addBursts (voice, rate, wispel::test::regularBursts (1.0, 0.4, 0.2, 0.1));

    WispelAudioProcessor processor;
    processor.prepareToPlay (rate, block);
    testing_support::playThrough (processor, voice, block);

    wispel::engine::EventTelemetry::Header header;
    ASSERT_TRUE (processor.engine.telemetry.readHeader (header));
    // Event 0 can be read only once something has been published, and the read takes the epoch
    // from the header just fetched.
    ASSERT_GE (header.head, 1u);
    PublishedEvent event;
    ASSERT_TRUE (processor.engine.telemetry.read (header.epoch, 0, event));
    ASSERT_TRUE (event.hasSpectra) << "Precise keeps the spectra of each ess";

    juce::Component editor;
    editor.setSize (1100, 680);
    InspectCard card;
    editor.addChildComponent (card);
    card.setBounds (38, 225, 330, 200);
    card.show (event, true);
    ASSERT_TRUE (card.showsSpectra());

    // A scale of 2 turns the 330 by 200 card into a 660 by 400 picture.
    const auto image = card.createComponentSnapshot (card.getLocalBounds(), true, 2.0f);
    EXPECT_TRUE (testing_support::savePng (image, "inspect-card.png").existsAsFile());
}

TEST (InspectCard, LooksAsPaintedDirectlyAtEveryScale)
{
    // Slopes and a peak, whose edges show any resampling.
    auto event = captured (SpectrumKind::sharedMask, true);
    for (size_t i = 0; i < event.inputDb.size(); ++i)
    {
        // x runs from 0 to just under 1. The output dips 8 dB below the input at x = 0.3, and a
        // twelfth of the width to either side the dip has shrunk to 8 / e, about 2.9 dB.
        const auto x = (float)i / (float)event.inputDb.size();
        event.inputDb[i] = -50.0f + 30.0f * std::sin (9.0f * x) * x;
        event.outputDb[i] = event.inputDb[i] - 8.0f * std::exp (-std::pow ((x - 0.3f) * 12.0f, 2.0f));
    }

    juce::Component editor;
    editor.setSize (1100, 680);
    InspectCard card;
    editor.addChildComponent (card);
    card.setBounds (wispel::ui::EditorLayout::of (1100).inspectCard);
    card.show (event, true);
    ASSERT_TRUE (card.showsSpectra());

    testing_support::expectBufferedLooksDirect (editor, card, "inspect-card-scaled");
}
