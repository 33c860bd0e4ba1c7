/*
 * Tests the plugin's editor against a real processor: its layout at several widths, its remembered
 * size, its colours and painting, and the way its controls and the processor keep each other up to
 * date. Most tests share a fixture that opens an editor at the design size of 1100 by 680. Tests
 * that need several editors or a different stored size create their own. Changes that come from
 * the host's side are recorded in the processor and appear at the next refreshFace, which the
 * tests call by hand as the editor's tick. Editor size and the tooltip switch live in settings
 * shared beyond one editor, so tests that change them put them back.
 */
#include "editor/PluginEditor.h"

#include "analyzer/Theme.h"
#include "editor/KnobRow.h"
#include "presets/FactoryPresets.h"
#include "tests/support/GestureRecorder.h"
#include "tests/support/MouseEvents.h"

#include <gtest/gtest.h>

using wispel::ui::EditorLayout;

namespace
{
// Writes to the settings that new editors read their size from. ASSERT_TRUE needs a function
// returning void, and a failure leaves this helper only; the caller carries on.
void rememberSize (juce::Point<int> size)
{
    ASSERT_TRUE (brenn5::ui::Settings().setEditorSize ("Wispel", size));
}

// An editor of a fresh processor, opened after the remembered size was put back to the design size
// (an editor saves the sizes it is given).
struct EditorFixture : ::testing::Test
{
    EditorFixture()
    {
        rememberSize ({1100, 680});
        editor = std::make_unique<WispelAudioProcessorEditor> (processor);
    }

    ~EditorFixture() override
    {
        // The editor goes first, so it cannot save a size after the design size has been put back
        // for the next test.
        editor.reset();
        rememberSize ({1100, 680});
    }

    // Declared before the editor that refers to it, so the processor is also destroyed after it.
    WispelAudioProcessor processor;
    std::unique_ptr<WispelAudioProcessorEditor> editor;
};

using Editor = EditorFixture;
} // namespace

TEST (EditorLayout, PartsOnTheDesignGridAtThreeWidths)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> analyzer, strip, drawer, card, hairline;
    };
    // Positions scale with width / 1100, which is 0.8 and 1.6 here, and are then rounded. The
    // drawer at 1760 is 500 x 1.35 = 675 wide rather than 800. The inspect card widens to 446 but
    // stays 200 high, and the hairline stays one pixel wide.
    const Case cases[] = {
        // The cards keep their design size below 1100 and grow at most by 1.35.
        {880, {18, 55, 845, 298}, {18, 353, 845, 46}, {321, 169, 500, 172}, {34, 137, 330, 200}, {784, 438, 1, 74}},
        {1100, {22, 69, 1056, 372}, {22, 441, 1056, 58}, {536, 257, 500, 172}, {38, 225, 330, 200}, {980, 548, 1, 92}},
        {1760,
         {35, 110, 1690, 596},
         {35, 706, 1690, 93},
         {987, 462, 675, 232},
         {51, 490, 446, 200},
         {1568, 877, 1, 147}},
    };

    for (const auto& c : cases)
    {
        const auto l = EditorLayout::of (c.width);
        EXPECT_EQ (l.analyzer, c.analyzer) << c.width;
        EXPECT_EQ (l.strip, c.strip) << c.width;
        // The analyzer must meet the strip without a gap or an overlap. At 1760 its own height
        // would scale to 595.2, but it is 596 because it runs from 110 to the strip's rounded top
        // at 706.
        EXPECT_EQ (l.analyzer.getBottom(), l.strip.getY()) << c.width;
        EXPECT_EQ (l.drawer, c.drawer) << c.width;
        EXPECT_EQ (l.inspectCard, c.card) << c.width;
        EXPECT_EQ (l.hairline, c.hairline) << c.width;
    }

    // Captions: 300 units wide, centred on their design x, two font heights tall around y 532.
    const auto l = EditorLayout::of (1100);
    EXPECT_EQ (l.captionBox (400.0f, 13.0f), juce::Rectangle<int> (250, 519, 300, 26));
    // The centre and the width scale by 1.6: 743 becomes 1188.8, less half of 480 gives 948.8,
    // rounded to 949. The font height is passed in already scaled, so the top is 851.2 - 20.8 =
    // 830.4 and the height 41.6, rounded to 830 and 42.
    EXPECT_EQ (EditorLayout::of (1760).captionBox (743.0f, 20.8f), juce::Rectangle<int> (949, 830, 480, 42));
}

TEST_F (Editor, ChildrenFollowTheLayoutAtEveryWidth)
{
    for (const auto width : {880, 1100, 1760})
    {
        // The height follows the design proportions: 544 at 880 and 1088 at 1760.
        editor->setSize (width, juce::roundToInt (width * 680.0 / 1100.0));
        const auto l = EditorLayout::of (width);
        EXPECT_EQ (editor->analyzer.getBounds(), l.analyzer) << width;
        EXPECT_EQ (editor->strip.getBounds(), l.strip) << width;
        EXPECT_EQ (editor->drawer.getBounds(), l.drawer) << width;
        EXPECT_EQ (editor->inspectCard.getBounds(), l.inspectCard) << width;
        // One component covers the glyphs from the first to the third. Its bounds are rounded
        // outwards, so no glyph loses an edge to a fraction of a pixel.
        EXPECT_EQ (editor->styleGlyphs->getBounds(), (wispel::ui::StyleGlyphs::designArea (0) * l.s)
                                                         .getUnion (wispel::ui::StyleGlyphs::designArea (2) * l.s)
                                                         .getSmallestIntegerContainer())
            << width;
        // The deck-drawn controls sit on their regions of the deck, scaled with it.
        const juce::Component* parts[] = {editor->styleKey.get(), editor->listenBay.get(), editor->utilityBay.get()};
        for (auto* part : parts)
        {
            EXPECT_FALSE (part->getBounds().isEmpty()) << width;
            EXPECT_TRUE (editor->getLocalBounds().contains (part->getBounds())) << width;
        }

        const tamsic::family::Knob* knobs[] = {editor->amountKnob.get(), editor->rangeKnob.get(),
                                               editor->speedKnob.get(), editor->outputKnob.get()};
        // The array above is in the order of knobRow(), which lets one index serve both.
        for (size_t i = 0; i < 4; ++i)
        {
            const auto& entry = wispel::ui::knobRow()[i];
            const juce::Point<float> design (entry.centreX, wispel::ui::knobRowY);
            ASSERT_TRUE (knobs[i]->centre.has_value());
            // The knob keeps its centre in window pixels, already scaled. boundsFor below takes
            // the design centre and the scale separately, so passing it the stored centre would
            // scale twice.
            EXPECT_EQ (*knobs[i]->centre, design * l.s) << entry.parameterId << " " << width;
            EXPECT_FLOAT_EQ (knobs[i]->scale, l.s) << entry.parameterId;
            EXPECT_EQ (knobs[i]->getBounds(),
                       tamsic::family::Knob::boundsFor (knobs[i]->spec, knobs[i]->theme, design, l.s))
                << entry.parameterId << " " << width;
        }
    }
}

TEST_F (Editor, WindowLimitsAndProportions)
{
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1100, 680));
    EXPECT_TRUE (editor->isResizable());
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The limits are 0.8 and 1.6 times the design size, so each pair keeps the 1100 to 680
    // proportions by itself.
    EXPECT_EQ (constrainer->getMinimumWidth(), 880);
    EXPECT_EQ (constrainer->getMinimumHeight(), 544);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1760);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1088);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1100.0 / 680.0);

    // Limits first, then the proportions with the width kept.
    EXPECT_EQ (editor->editorSize.clamped ({2000, 1000}), juce::Point<int> (1760, 1088));
    EXPECT_EQ (editor->editorSize.clamped ({100, 100}), juce::Point<int> (880, 544));

    EXPECT_EQ (editor->getTitle(), "Wispel De-Esser");
    EXPECT_EQ (editor->getDescription(), "Surgical, level-tracked de-esser");
    EXPECT_TRUE (editor->getWantsKeyboardFocus());
}

// Works without the fixture, whose constructor would replace the stored size.
TEST (EditorSizeRestore, OpensAtTheRememberedSizeBroughtInsideTheLimits)
{
    struct Case
    {
        juce::Point<int> stored, opened;
    };
    const Case cases[] = {
        {{1100, 680}, {1100, 680}}, {{2000, 1000}, {1760, 1088}}, {{1320, 816}, {1320, 816}}, {{300, 200}, {880, 544}}};

    for (const auto& c : cases)
    {
        // Stored again for each case, because the editor opened in the previous one may have saved
        // its own size.
        rememberSize (c.stored);
        WispelAudioProcessor processor;
        {
            WispelAudioProcessorEditor editor (processor);
            // Off screen there is no display to fit to, so no notice.
            EXPECT_EQ (juce::Point<int> (editor.getWidth(), editor.getHeight()), c.opened) << c.stored.toString();
            EXPECT_TRUE (editor.editorSize.notice().isEmpty());
        }
    }
    rememberSize ({1100, 680});
}

TEST_F (Editor, LooksInTheProductAccent)
{
    auto* look = dynamic_cast<brenn5::glass::GlassLookAndFeel*> (&editor->getLookAndFeel());
    ASSERT_NE (look, nullptr);
    EXPECT_EQ (look->getAccent(), wispel::theme::light);
    // 7/27 of the way to white: 0x7e, 0xd4, 0xe6 become 0x9f, 0xdf, 0xec.
    EXPECT_EQ (look->getAccentHi().getARGB(), 0xff9fdfecu);
    // The menu and the text highlight use the accent 7ed4e6 itself and differ in opacity: e6 is
    // about 90 percent and 59 about 35.
    EXPECT_EQ (look->findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xe67ed4e6u);
    EXPECT_EQ (look->findColour (juce::PopupMenu::highlightedTextColourId), brenn5::glass::textOnLight);
    EXPECT_EQ (look->findColour (juce::TextEditor::highlightColourId).getARGB(), 0x597ed4e6u);
    EXPECT_EQ (look->findColour (juce::CaretComponent::caretColourId), wispel::theme::light);
}

TEST (EditorArt, TwoEditorsRegisterTheProductSetOnceAndEachHoldsTheStore)
{
    auto& store = tamsic::family::art::Store::get();
    // Counts are compared with this starting value, so the test does not depend on being the first
    // to open an editor.
    const auto holds = tamsic::family::art::Store::editorCount().load();
    WispelAudioProcessor one, two;
    auto first = std::make_unique<WispelAudioProcessorEditor> (one);
    const auto* set = store.find ("wispel");
    ASSERT_NE (set, nullptr);
    EXPECT_EQ (set->count, 53);
    {
        WispelAudioProcessorEditor second (two);
        // The same pointer as before means that the second editor found the registered set and did
        // not replace it.
        EXPECT_EQ (store.find ("wispel"), set);
        EXPECT_EQ (tamsic::family::art::Store::editorCount().load(), holds + 2);
    }
    // The second editor gives up its hold when its scope ends, while the first still keeps the
    // store in use.
    EXPECT_EQ (tamsic::family::art::Store::editorCount().load(), holds + 1);
    first.reset();
    EXPECT_EQ (tamsic::family::art::Store::editorCount().load(), holds);
}

TEST_F (Editor, ShowsTheRecordedPresetAndFollowsAHostRestore)
{
    EXPECT_EQ (editor->presetName, "Default");

    struct Case
    {
        int index;
        const char* user;
        const char* shown;
    };
    // Indices count from 0, so 23 is the last of the 24 factory presets. Both -1 and 24 are
    // outside and show "Default". A user preset's name wins over the index recorded with it.
    const Case cases[] = {{5, "", "Dark Male VO"},
                          {23, "", "Tracking Monitor"},
                          {-1, "", "Default"},
                          {24, "", "Default"},
                          {3, "Mine", "Mine"}};

    for (const auto& c : cases)
    {
        const auto before = editor->presetName;
        // Recording a preset does not move the generation by itself, so the editor has nothing new
        // to follow yet.
        processor.shownPreset.set (c.index, c.user);
        // Nothing shows until the record's generation moves, as a host restore moves it.
        editor->refreshFace();
        EXPECT_EQ (editor->presetName, before);
        processor.shownPreset.generation.fetch_add (1);
        editor->refreshFace();
        EXPECT_EQ (editor->presetName, c.shown) << c.index;
        EXPECT_EQ (editor->presetMenu.current, c.user) << c.index;
        // The editor notes the generation it has shown, so it can tell the next restore from one
        // already handled.
        EXPECT_EQ (editor->seenPresetGeneration, processor.shownPreset.generation.load());
    }

    // A real restore of a saved state, within one tick.
    WispelAudioProcessor other;
    other.shownPreset.set (7, {});
    juce::MemoryBlock state;
    other.getStateInformation (state);
    // Unlike the cases above, nothing moves the generation by hand here: restoring the state has
    // to do it.
    processor.setStateInformation (state.getData(), (int)state.getSize());
    editor->refreshFace();
    EXPECT_EQ (editor->presetName, "Rock Lead");
}

TEST_F (Editor, AMenuChangeRecordsTheCurrentUserPresetOnly)
{
    processor.shownPreset.set (4, {});
    // Read after the record is set up, to show that menu changes leave the generation where it is.
    const auto generation = processor.shownPreset.generation.load();

    editor->presetMenu.current = {};
    // Without a user preset the name becomes "Default", even though factory index 4 is still on
    // record.
    editor->presetMenu.onChanged();
    EXPECT_EQ (editor->presetName, "Default");
    EXPECT_TRUE (processor.shownPreset.get().userName.isEmpty());

    editor->presetMenu.current = "Night Take";
    editor->presetMenu.onChanged();
    EXPECT_EQ (editor->presetName, "Night Take");
    const auto shown = processor.shownPreset.get();
    EXPECT_EQ (shown.userName, "Night Take");
    EXPECT_EQ (shown.factoryIndex, 4);
    // The change came from this editor, so it must not look like a host restore that refreshFace
    // would have to follow.
    EXPECT_EQ (processor.shownPreset.generation.load(), generation);

    // The host state saved afterwards carries the name.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    WispelAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int)state.getSize());
    EXPECT_EQ (restored.shownPreset.get().userName, "Night Take");

    // This callback changes the name on display, here without any change to the menu's current
    // preset.
    editor->presetMenu.onNameShown ("Loaded");
    EXPECT_EQ (editor->presetName, "Loaded");
}

TEST_F (Editor, TipCardsAvoidTheStripAndTheBandAboveIt)
{
    for (const auto width : {1100, 1760})
    {
        editor->setSize (width, juce::roundToInt (width * 680.0 / 1100.0));
        const auto s = float (width) / 1100.0f;
        const auto strip = EditorLayout::of (width).strip.toFloat();
        const auto zones = editor->tooltipAvoidZones();
        // Three zones are expected: the top 22 units of the strip with weight 2, the whole strip
        // with weight 1 and the 20 units above it with 1.5. The first lies inside the second. At
        // 1760 the two narrow bands are 35.2 and 32 pixels high.
        ASSERT_EQ (zones.size(), 3u);
        EXPECT_EQ (zones[0].rect, strip.withHeight (22.0f * s));
        EXPECT_FLOAT_EQ (zones[0].weight, 2.0f);
        EXPECT_EQ (zones[1].rect, strip);
        EXPECT_FLOAT_EQ (zones[1].weight, 1.0f);
        EXPECT_EQ (zones[2].rect,
                   juce::Rectangle<float> (strip.getX(), strip.getY() - 20.0f * s, strip.getWidth(), 20.0f * s));
        EXPECT_FLOAT_EQ (zones[2].weight, 1.5f);
    }
    // The tooltip window asks for the zones through this callback, so it has to be connected and
    // give the same number as the editor.
    ASSERT_TRUE (editor->tooltipHost.getWindow().extraAvoids != nullptr);
    EXPECT_EQ (editor->tooltipHost.getWindow().extraAvoids().size(), 3u);
}

TEST_F (Editor, HidingTheDrawerEndsADragOfOneOfItsKnobsFirst)
{
    testing_support::GestureRecorder recorder (processor);
    editor->setDrawerVisible (true);
    ASSERT_TRUE (editor->drawer.isVisible());

    auto& slider = editor->drawer.senseKnob.getSlider();
    testing_support::MouseEvents mouse (slider);
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    // Presses in the middle and drags 30 pixels up, which opens a gesture. No mouse release is
    // ever sent, so the end counted below can come only from hiding the drawer.
    slider.mouseDown (mouse.press (centre));
    slider.mouseDrag (mouse.drag (centre.translated (0.0f, -30.0f)));
    ASSERT_EQ (recorder.count ("begin sensitivity"), 1);
    ASSERT_EQ (recorder.count ("end sensitivity"), 0);

    editor->setDrawerVisible (false);
    EXPECT_FALSE (editor->drawer.isVisible());
    EXPECT_EQ (recorder.count ("end sensitivity"), 1);
}

TEST_F (Editor, EndingControlGesturesLetsGoOfEveryKnob)
{
    testing_support::GestureRecorder recorder (processor);
    for (auto* knob : {editor->amountKnob.get(), editor->outputKnob.get()})
        knob->slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    editor->drawer.offsetKnob.getSlider().keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    // A key step opens a gesture and leaves it open for the moment, which gives endControlGestures
    // something to close.
    ASSERT_EQ (recorder.count ("begin amount") + recorder.count ("begin output"), 2);

    EXPECT_TRUE (editor->endControlGestures());
    EXPECT_EQ (recorder.count ("end amount"), 1);
    EXPECT_EQ (recorder.count ("end output"), 1);
    // For the knob in the drawer it is enough that begins and ends balance.
    EXPECT_EQ (recorder.count ("begin thresholdOffset"), recorder.count ("end thresholdOffset"));
}

TEST_F (Editor, PaintsTheDeckWithCaptionsAndTheHairline)
{
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    const auto* set = tamsic::family::art::Store::get().find ("wispel");
    // The pixel checked next is at x 5, left of the analyzer, which starts at 22, so the editor's
    // own background shows there. The set's mean colour is the fill used until the deck is ready.
    ASSERT_NE (set, nullptr);
    // The deck, not the fill used while it renders, lies behind the face.
    EXPECT_NE (image.getPixelAt (5, 300), set->mean);
    // The hairline is one pixel brighter than its neighbours.
    const auto hair = image.getPixelAt (980, 600).getBrightness();
    // The hairline is at x 980 from y 548 to 639, so row 600 crosses it.
    EXPECT_GT (hair, image.getPixelAt (979, 600).getBrightness());
    EXPECT_GT (hair, image.getPixelAt (981, 600).getBrightness());

    // A separate image for the editor's own painting, without its child components, so it can be
    // compared with the bare deck pixel by pixel.
    juce::Image pane (juce::Image::RGB, 1100, 680, true);
    juce::Graphics g (pane);
    EXPECT_TRUE (editor->paintHeldBackdrop (g)) << "without a window the deck is rendered at once";

    // The editor's own painting is the deck with the two captions and the hairline, nothing else.
    const auto deck = tamsic::family::art::Store::get().deck ("wispel", 1100, 680);
    ASSERT_TRUE (deck.isValid());
    const auto& layout = editor->currentLayout();
    const auto fontHeight = tamsic::family::art::Store::get().font (EditorLayout::captionSize, false, 0.0f).getHeight();
    const juce::Rectangle<int> captions[] = {layout.captionBox (EditorLayout::styleCaptionX, fontHeight),
                                             layout.captionBox (EditorLayout::listenCaptionX, fontHeight)};
    // Pixels that differ from the deck are counted by where they fall. Those in the hairline are
    // left out, and any other difference counts as elsewhere, which must stay at zero.
    int inCaption[2] = {}, elsewhere = 0;
    for (int y = 0; y < 680; ++y)
        for (int x = 0; x < 1100; ++x)
        {
            if (pane.getPixelAt (x, y) == deck.getPixelAt (x, y))
                continue;
            if (captions[0].contains (x, y))
                ++inCaption[0];
            else if (captions[1].contains (x, y))
                ++inCaption[1];
            else if (!layout.hairline.contains (x, y))
                ++elsewhere;
        }
    // More than 40 changed pixels per box show that a caption was really drawn there. An empty box
    // would pass the check on elsewhere.
    EXPECT_GT (inCaption[0], 40) << "Style";
    EXPECT_GT (inCaption[1], 40) << "Listen";
    EXPECT_EQ (elsewhere, 0);
}

namespace
{
void setPlain (WispelAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    // The host interface works in normalised values, so the plain value is converted with the
    // parameter's own range.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A click as the keyboard or an accessibility client delivers it: counted as the user's.
void click (juce::Button& key)
{
    // triggerClick only posts a message. The loop then runs for 20 ms so that the click is handled
    // before this returns; without it the caller would check the state from before the click.
    key.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
} // namespace

TEST_F (Editor, TheThirdStyleWordSaysWhenSurgicalRunsAsSplit)
{
    struct Case
    {
        float style, latency;
        const char* word;
    };
    // Style 2 shows the other word only together with latency mode 1. The last case repeats the
    // first, so the word must also change back after the plain "Surgical" cases.
    const Case cases[] = {
        {2, 1, "Split*"}, {2, 0, "Surgical"}, {1, 1, "Surgical"}, {0, 1, "Surgical"}, {2, 1, "Split*"}};

    for (const auto& c : cases)
    {
        setPlain (processor, "style", c.style);
        setPlain (processor, "latencyMode", c.latency);
        EXPECT_EQ (editor->styleKey->caps[2]->getButtonText(), c.word) << c.style << " " << c.latency;
        // Only the word changes. The selection stays on the style the user chose, also while the
        // key reads "Split*".
        EXPECT_EQ (editor->styleKey->getSelected(), (int)c.style);
    }
}

TEST_F (Editor, KeysCarryTheirTipsAndNames)
{
    const auto dash = juce::String::fromUTF8 (" \xe2\x80\x94 ");
    EXPECT_TRUE (editor->styleKey->getTooltip().startsWith ("STYLE" + dash));
    for (auto* cap : editor->styleKey->caps)
    {
        EXPECT_EQ (cap->getTooltip(), editor->styleKey->getTooltip());
        // Built from the words on the caps. These are at their defaults here, so the third one is
        // described as it reads then.
        EXPECT_EQ (cap->getDescription(), "Select " + cap->getButtonText() + " reduction style");
    }
    const char* listen[] = {"Band", "Voice", "Removed"};
    for (int i = 0; i < 3; ++i)
    {
        auto* cap = editor->listenBay->caps[i];
        EXPECT_EQ (cap->getTitle(), juce::String ("Listen ") + listen[i]);
        EXPECT_EQ (cap->getDescription(), juce::String ("Audition ") + listen[i]);
        EXPECT_TRUE (cap->getTooltip().startsWith ("LISTEN" + dash));
    }
    const char* utility[] = {"LEARN", "DRAWER", "BYPASS"};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (editor->utilityBay->caps[i]->getTooltip().startsWith (utility[i] + dash)) << i;
    // The learn key describes itself with its tooltip, so the outcome written there after a run
    // can also be read by an accessibility client.
    EXPECT_EQ (editor->utilityBay->caps[0]->getDescription(), editor->utilityBay->caps[0]->getTooltip());
    // Learning is a single action, so a click must not leave the key latched as it does for the
    // other two.
    EXPECT_FALSE (editor->utilityBay->caps[0]->getClickingTogglesState());
}

TEST_F (Editor, UtilityKeysOpenTheDrawerAndBypass)
{
    auto& drawerKey = *editor->utilityBay->caps[1];
    click (drawerKey);
    EXPECT_TRUE (editor->drawer.isVisible());
    EXPECT_TRUE (drawerKey.getToggleState());
    click (drawerKey);
    EXPECT_FALSE (editor->drawer.isVisible());
    EXPECT_FALSE (drawerKey.getToggleState());

    // Shown from elsewhere, the key lights with it and the other keys keep their states.
    click (*editor->utilityBay->caps[2]);
    // A switch parameter is read as a float, so on and off are told apart at 0.5.
    EXPECT_GT (processor.parameters.getRawParameterValue ("bypass")->load(), 0.5f);
    editor->setDrawerVisible (true);
    EXPECT_TRUE (drawerKey.getToggleState());
    EXPECT_TRUE (editor->utilityBay->caps[2]->getToggleState());
    // Bit 0 is Learn, bit 1 Drawer and bit 2 Bypass. Showing the drawer has to add its bit and
    // keep the one for Bypass.
    EXPECT_EQ (editor->utilityBay->litMask, 0b110u);

    click (*editor->utilityBay->caps[2]);
    EXPECT_LT (processor.parameters.getRawParameterValue ("bypass")->load(), 0.5f);
}

TEST_F (Editor, TheHeaderKeepsItsSmallestScaleOnNarrowWindows)
{
    struct Case
    {
        int width;
        float scale, layoutWidth;
        bool raised;
    };
    // At 880 the window scale is 0.8, but the header stays at 11/13, about 0.846. Its layout then
    // has 880 x 13 / 11 = 1040 units of width instead of 1100, which fill the window exactly once
    // scaled.
    const Case cases[] = {
        {880, 11.0f / 13.0f, 880.0f * 13.0f / 11.0f, true}, {1100, 1.0f, 1100.0f, false}, {1760, 1.6f, 1100.0f, false}};

    for (const auto& c : cases)
    {
        editor->setSize (c.width, juce::roundToInt (c.width * 680.0 / 1100.0));
        const auto& h = *editor->header;
        const auto t = (float)c.width / 1100.0f;
        EXPECT_FLOAT_EQ (h.scale, c.scale) << c.width;
        EXPECT_FLOAT_EQ (h.fixedScale, c.scale) << c.width;
        EXPECT_FLOAT_EQ (h.spec.layout.width, c.layoutWidth) << c.width;
        // Items placed from the right follow the narrower layout: at 880 they move 60 units to the
        // left, since 1040 - 1100 = -60.
        EXPECT_FLOAT_EQ (h.spec.layout.itemsRight - h.baseLayout.itemsRight, c.layoutWidth - 1100.0f) << c.width;
        // The component's height uses the window scale and not the header's own, so it still
        // matches the band on the deck.
        EXPECT_EQ (h.getBounds(), juce::Rectangle<int> (0, 0, c.width, juce::roundToInt (h.geometry.height * t)))
            << c.width;
        // Drawn larger than the deck's band, the header moves up to stay centred on it.
        EXPECT_EQ (h.yOffset < 0.0f, c.raised) << c.width;
    }
}

TEST_F (Editor, TheHeaderShowsThePresetTheLiveSlotAndTheTooltipSwitch)
{
    const auto& h = *editor->header;
    EXPECT_EQ (h.presetName, "Default");
    EXPECT_TRUE (h.presetsKey->getTooltip().startsWith (juce::String::fromUTF8 ("PRESETS \xe2\x80\x94 24 factory")));
    // Entries 0 and 1 are the compare slots A and B, entry 2 is the copy word and entry 3 is
    // "Tips". Slot A is live and tips are on at the start.
    EXPECT_EQ (h.lit, (std::vector<bool>{true, false, false, true}));

    // Menu results count from 1, so result 6 picks the factory preset at index 5.
    editor->pickPresetResult (6);
    EXPECT_EQ (h.presetName, wispel::presets::factory[5].name);

    editor->onCompareWord (1);
    EXPECT_EQ (h.lit, (std::vector<bool>{false, true, false, true}));
    // A host restore flips the slot behind the editor's back; the next tick shows it.
    processor.abLive = true;
    editor->refreshFace();
    EXPECT_EQ (h.lit, (std::vector<bool>{true, false, false, true}));

    // The "Tips" word is the tooltip switch and follows the shared setting.
    EXPECT_EQ (h.wordKeys[3]->getTitle(), "Tooltips");
    brenn5::ui::Settings().setTooltipsEnabled (false);
    // Read without a refreshFace in between: the header and the tooltip window must react to the
    // setting itself.
    EXPECT_FALSE (h.lit[3]);
    EXPECT_FALSE (editor->tooltipHost.getWindow().areTipsEnabled());
    // Switched back on to check the way back, and because the setting is shared with editors
    // opened later.
    brenn5::ui::Settings().setTooltipsEnabled (true);
    EXPECT_TRUE (h.lit[3]);
}

TEST_F (Editor, EachCompareSlotShowsItsOwnPresetAlsoAfterAHostRestore)
{
    // Finds the menu result for a factory preset by name, so the test does not depend on the order
    // of the presets. An unknown name records a failure and returns 1, since a lambda that returns
    // a value cannot use the fatal checks.
    const auto rowOf = [] (const char* name)
    {
        for (size_t i = 0; i < wispel::presets::factory.size(); ++i)
            if (juce::String (wispel::presets::factory[i].name) == name)
                return int (i) + 1;
        ADD_FAILURE() << name;
        return 1;
    };
    const auto& h = *editor->header;

    editor->pickPresetResult (rowOf ("Close Pop Lead"));
    editor->onCompareWord (1);
    EXPECT_EQ (h.presetName, "Close Pop Lead") << "B starts as a copy of A";
    editor->pickPresetResult (rowOf ("Fast Rap"));
    // Slot B's amount after "Fast Rap" was loaded, kept to compare with the restored state at the
    // end.
    const auto slotB = processor.parameters.getRawParameterValue ("amount")->load();

    // The second round shows that switching back and forth does not wear a slot's name away or mix
    // the two up.
    for (int round = 0; round < 2; ++round)
    {
        editor->onCompareWord (0);
        EXPECT_EQ (h.presetName, "Close Pop Lead") << round;
        EXPECT_EQ (editor->presetName, "Close Pop Lead") << round;
        editor->onCompareWord (1);
        EXPECT_EQ (h.presetName, "Fast Rap") << round;
    }

    // The other slot's name is saved with the host state and comes back with it.
    editor->onCompareWord (0);
    // Slot A is live when the state is saved, so B's name and values have to be stored as the slot
    // that is not showing.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    editor.reset();
    WispelAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int)state.getSize());
    WispelAudioProcessorEditor other (restored);
    EXPECT_EQ (other.header->presetName, "Close Pop Lead");
    other.onCompareWord (1);
    EXPECT_EQ (other.header->presetName, "Fast Rap");
    // The values must come back with the name: B's amount is the one noted before the state was
    // saved.
    EXPECT_EQ (restored.parameters.getRawParameterValue ("amount")->load(), slotB);

    // Copy gives the other slot the live slot's values and name.
    other.onCompareWord (2);
    // B is live when the copy is made, so A now has to show "Fast Rap" instead of its earlier
    // preset.
    other.onCompareWord (0);
    EXPECT_EQ (other.header->presetName, "Fast Rap");
}
