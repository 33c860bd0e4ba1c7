/*
 * Assembles the plugin window and connects its controls to the processor. The constructor builds
 * the children and their callbacks first and sizes the window last, because sizing runs resized,
 * which places them. resized stores the layout that paint reads, and the panes draw their backdrop
 * through that same paint. A slow timer picks up preset and compare changes made outside the
 * editor. Steps that can reach the host may destroy the editor, so they are followed by a
 * SafePointer check before members are touched again.
 */
#include "editor/PluginEditor.h"

#include "analyzer/Theme.h"
#include "art/DeviceScale.h"
#include "art/Store.h"
#include "editor/KnobRow.h"
#include "family/TooltipStyle.h"
#include "presets/FactoryPresets.h"
#include "toolkit/RendererPolicy.h"

#include <TamsicFamilyArt_wispel.h>

#include <cmath>

namespace
{
using wispel::ui::EditorLayout;

// The adapter keeps pointers to the processor and its shown preset, so the processor has to
// outlive whatever uses the adapter.
tamsic::presets::Adapter presetAdapter (WispelAudioProcessor& p)
{
    tamsic::presets::Adapter adapter;
    adapter.processor = &p;
    adapter.productCode = "Wspl";
    adapter.productName = "Wispel De-Esser";
    adapter.excludedIds = {"bypass", "listen", "output"};
    adapter.shownPreset = &p.shownPreset;
    return adapter;
}

// The id must name an existing parameter: the assertion checks this in debug builds only, and the
// pointer is dereferenced either way.
juce::RangedAudioParameter& parameterOf (WispelAudioProcessor& p, const char* id)
{
    auto* parameter = p.parameters.getParameter (id);
    jassert (parameter != nullptr);
    return *parameter;
}

const auto styleTip = juce::String::fromUTF8 ("STYLE \xe2\x80\x94 Smooth tilt, Split band or Surgical per-ess "
                                              "reduction; in Live mode Surgical runs as Split");
const auto listenTip = juce::String::fromUTF8 ("LISTEN \xe2\x80\x94 Band solos the pane, Voice everything outside it, "
                                               "Removed plays the delta. Click latches, hold is momentary");
const auto learnTip = juce::String::fromUTF8 (wispel::ui::Learn::readyTip);
const auto drawerTip =
    juce::String::fromUTF8 ("DRAWER \xe2\x80\x94 threshold mode, latency, stereo, trims, sensitivity");
const auto presetsTip = juce::String::fromUTF8 (
    "PRESETS \xe2\x80\x94 24 factory starting points, named for the source they were tuned on, plus your own saved "
    "presets; save, rename and delete yours from this menu. Your settings also live in the DAW session");
// The literal is split before 0.1 because a hex escape takes every hex digit that follows it, and
// the 0 would become part of the byte.
const auto bypassTip = juce::String::fromUTF8 ("BYPASS \xe2\x80\x94 gain-matched, click-free; honest to \xc2\xb1"
                                               "0.1 dB");

// The accent's bright partner: each of red, green and blue moved 7/27 of the way to white.
juce::Colour lightAccentOf (juce::Colour c)
{
    // A channel of 120 lies 135 below white; 20/27 of that is 100, so it becomes 155. White stays
    // 255, and alpha is passed through unchanged.
    const auto raise = [] (juce::uint8 v) { return (juce::uint8)std::floor (255.0 - (255.0 - v) * 20.0 / 27.0); };
    return juce::Colour (raise (c.getRed()), raise (c.getGreen()), raise (c.getBlue()), c.getAlpha());
}

// The header as this product shows it: the compare words A, B and Copy, and the tooltips switch.
tamsic::family::Header::Spec headerSpec()
{
    tamsic::family::Header::Spec spec;
    spec.brand = "WISPEL";
    spec.product = "DE-ESSER";
    spec.artSet = wispel::ui::deckSet;
    const auto tipsWidth =
        std::ceil (tamsic::family::art::Store::get().font (13.0f, false, 0.0f).getStringWidthFloat ("Tips")) + 14.0f;
    // The order is relied on elsewhere: setLitWord takes 0 for A and 1 for B, and index 3 is the
    // tooltips switch in both wordKeys and the lit flags.
    spec.words = {{"A", "A\nThe first of two settings to compare.", 796.0f, 28.0f, 0},
                  {"B", "B\nThe second of two settings to compare.", 824.0f, 28.0f, 0},
                  {"Copy", "Copy\nCopy the lit setting to the other.", 866.0f, 48.0f, 0},
                  {"Tips", "Tooltips", 0.0f, tipsWidth, 1}};
    return spec;
}

// Asks without creating a message manager, so the question has no side effect. With no manager the
// answer is false.
bool onMessageThread()
{
    const auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}
} // namespace

WispelAudioProcessorEditor::WispelAudioProcessorEditor (WispelAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), bypassAttachment (
                                                         parameterOf (p, "bypass"), [] (float) {}, nullptr),
      styleAttachment (
          parameterOf (p, "style"), [this] (float) { syncStyleWord(); }, nullptr),
      latencyAttachment (
          parameterOf (p, "latencyMode"), [this] (float) { syncStyleWord(); }, nullptr),
      presetMenu (presetAdapter (p))
{
    presetMenu.owner = this;
    presetMenu.adoptShown();

    // Every paint covers the editor with its deck. Opaque, its own window also takes the screen's
    // format rather than one with alpha, which a compositing X server redirects and copies whole on
    // every resize.
    setOpaque (true);

    tamsic::family::art::Store::get().registerSet (
        wispel::ui::deckSet, TamsicFamilyArt_wispel::namedResourceList, TamsicFamilyArt_wispel::originalFilenames,
        TamsicFamilyArt_wispel::namedResourceListSize, TamsicFamilyArt_wispel::getNamedResource);

    // Children without a look of their own inherit this one from the editor. The destructor
    // detaches it again.
    setLookAndFeel (&glassLook);
    glassLook.setAccent (wispel::theme::light);
    glassLook.setAccentHi (lightAccentOf (wispel::theme::light));

    addAndMakeVisible (analyzer);
    addAndMakeVisible (strip);
    analyzer.backdrop.hold (analyzer, [this] (juce::Graphics& g) { return paintHeldBackdrop (g); });
    strip.backdrop.hold (strip, [this] (juce::Graphics& g) { return paintHeldBackdrop (g); });
    strip.fontFor = paneFont;
    strip.repaint();
    analyzer.feed = [this] (const float* samples, int count) { display.feedAnalyzerAudio (samples, count); };
    strip.onClick = [this] (wispel::engine::PublishedEvent event, bool available)
    { display.showEssInInspectCard (event, available); };

    // Slots and table entries are paired by index. Adding or reordering a knob means changing this
    // array, the one in resized and the table together.
    std::unique_ptr<tamsic::family::Knob>* const knobSlots[] = {&amountKnob, &rangeKnob, &speedKnob, &outputKnob};
    for (size_t i = 0; i < wispel::ui::knobRow().size(); ++i)
    {
        const auto& entry = wispel::ui::knobRow()[i];
        *knobSlots[i] = wispel::ui::makeKnob (*this, processor.parameters, theme, entry.parameterId, entry.px,
                                              entry.caption, entry.tooltip, entry.feel);
    }

    styleKey = std::make_unique<tamsic::family::SlideKey> (theme, wispel::ui::deckSet, "style",
                                                           juce::StringArray{"Smooth", "Split", "Surgical"});
    styleKey->setTooltip (styleTip);
    for (auto* cap : styleKey->caps)
    {
        cap->setTooltip (styleTip);
        cap->setDescription ("Select " + cap->getButtonText() + " reduction style");
    }
    styleBinding = std::make_unique<tamsic::family::ChoiceBinding> (processor.parameters, "style", *styleKey, 0);
    addAndMakeVisible (*styleKey);

    styleGlyphs =
        std::make_unique<wispel::ui::StyleGlyphs> (parameterOf (p, "style"), parameterOf (p, "latencyMode"), nullptr);
    addAndMakeVisible (*styleGlyphs);

    listenBay = std::make_unique<tamsic::family::KeyBay> (theme, wispel::ui::deckSet, "listen",
                                                          juce::StringArray{"Band", "Voice", "Removed"},
                                                          tamsic::family::KeyBay::atMostOneLit);
    for (auto* cap : listenBay->caps)
    {
        cap->setTitle ("Listen " + cap->getButtonText());
        cap->setDescription ("Audition " + cap->getButtonText());
        cap->setTooltip (listenTip);
    }
    listenBinding = std::make_unique<wispel::ui::ListenBinding> (parameterOf (p, "listen"), *listenBay);
    addAndMakeVisible (*listenBay);

    utilityBay = std::make_unique<tamsic::family::KeyBay> (theme, wispel::ui::deckSet, "util",
                                                           juce::StringArray{"Learn", "Drawer", "Bypass"},
                                                           tamsic::family::KeyBay::independent);
    auto& learnKey = *utilityBay->caps[0];
    // Learn is an action rather than a state, so a click must not latch the key, unlike its two
    // neighbours in the bay.
    learnKey.setToggleable (false);
    learnKey.setClickingTogglesState (false);
    learnKey.setTooltip (learnTip);
    learnKey.setDescription (learnTip);
    utilityBay->caps[1]->setTooltip (drawerTip);
    utilityBay->caps[2]->setTooltip (bypassTip);
    utilityBay->onKey = [this] (int key, bool state) { onUtilityKey (key, state); };
    // The attachment ties this key directly to the parameter, which is why onUtilityKey has no
    // branch for key 2.
    bypassKeyAttachment =
        std::make_unique<brenn5::ui::PacedButtonAttachment> (parameterOf (p, "bypass"), *utilityBay->caps[2]);
    addAndMakeVisible (*utilityBay);

    header = std::make_unique<tamsic::family::Header> (theme, headerSpec());
    header->onStep = [this] (int delta) { stepFactoryPreset (delta); };
    header->onPresets = [this] { showPresetMenu(); };
    header->onWord = [this] (int word) { onCompareWord (word); };
    // The notice is created further down in this constructor, after the header, so the callback
    // checks that it exists.
    header->onMark = [this]
    {
        if (updateNotice != nullptr)
            updateNotice->openPanel();
    };
    header->onOptions = [this] { showOptionsMenu(); };
    header->presetsKey->setTooltip (presetsTip);
    addAndMakeVisible (*header);

    tooltipHost.getWindow().setStyle (tamsic::family::tooltipStyle());
    tooltipHost.bindSwitch (*header->wordKeys[3], [this] (bool on) { onTipsSwitch (on); });
    tooltipHost.syncSwitch();
    tooltipHost.getWindow().extraAvoids = [this] { return tooltipAvoidZones(); };

    presetMenu.onNameShown = [this] (const juce::String& name) { onPresetNameShown (name); };
    presetMenu.onChanged = [this] { recordShownPreset(); };
    showRecordedPreset();

    // Added without being made visible: the drawer and the card start hidden and are shown on
    // request.
    addChildComponent (drawer);
    addChildComponent (inspectCard);
    inspectCard.onClose = [this] { closeInspectCard(); };

    updateNotice = std::make_unique<tamsic::updates::UpdateNotice> ("Wspl", wispel::theme::light);
    cardLook = std::make_shared<tamsic::family::UpdateCardLook> (theme);
    sheetLook = std::make_shared<tamsic::family::ShortcutSheetLook> (theme);
    updateNotice->setLook (cardLook);
    addAndMakeVisible (*updateNotice);
    header->setUpdateSource ([this] { return updateNotice->markFacts(); });
    // Word 0 is lit while abLive is true and word 1 otherwise. refreshFace repeats this on the
    // timer, as the flag can change without the editor being told.
    header->setLitWord (processor.abLive.load() ? 0 : 1);
    buildShortcuts();

    // Sets the third style word for the current parameters, now that the key exists. Later changes
    // arrive through the style and latency attachments.
    syncStyleWord();

    setWantsKeyboardFocus (true);
    setTitle ("Wispel De-Esser");
    setDescription ("Surgical, level-tracked de-esser");

    // The sizing calls stay below the creation of the children: a size change runs resized, which
    // uses the header, style key, glyphs, bays and update notice without null checks.
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setSize (EditorLayout::designWidth, EditorLayout::designHeight);
    // The layout is computed from the width alone, so the fixed ratio is what keeps the height in
    // step with it.
    getConstrainer()->setFixedAspectRatio (double (EditorLayout::designWidth) / double (EditorLayout::designHeight));

    // Three ticks a second, so a change made outside the editor can take about a third of a second
    // to appear on its face.
    startTimerHz (3);

    // Off the message thread nothing is read and the keeper stays inactive at the design size.
    if (onMessageThread())
        editorSize.restore();

    rebake.prepare (wispel::ui::deckSet, getLocalBounds());
}

WispelAudioProcessorEditor::~WispelAudioProcessorEditor()
{
    // The timer and the header's source go first, since both reach back into this object and its
    // update notice while members are being destroyed.
    stopTimer();
    header->setUpdateSource ({});

    // A menu of this editor still open would outlive the look it paints with.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* c = juce::Desktop::getInstance().getComponent (i); c != nullptr && &c->getLookAndFeel() == &glassLook)
        {
            // Dismissing closes every open menu at once, so the first match is enough and the loop
            // ends there.
            juce::PopupMenu::dismissAllActiveMenus();
            break;
        }

    // JUCE requires that no component still uses a look when it is destroyed, so the editor lets
    // go of it here.
    setLookAndFeel (nullptr);
}

//==================================================================================================
void WispelAudioProcessorEditor::visibilityChanged()
{
    applyRendererPolicy();
}

void WispelAudioProcessorEditor::parentHierarchyChanged()
{
    applyRendererPolicy();
}

// Runs on visibility and on hierarchy changes, because the native window may not exist at the
// first of them. The flag is set only once there is a peer, so the policy is applied again until
// that point and then left alone.
void WispelAudioProcessorEditor::applyRendererPolicy()
{
    if (rendererApplied)
        return;

    brenn5::applyRendererPolicy (*this);
    rendererApplied = getPeer() != nullptr;
}

//==================================================================================================
void WispelAudioProcessorEditor::resized()
{
    // Kept as a member because paint reads the scale, caption boxes and hairline from it later.
    layout = EditorLayout::of (getWidth());
    const auto s = layout.s;

    layOutHeader (getWidth());

    strip.setBounds (layout.strip);
    analyzer.setBounds (layout.analyzer);

    tamsic::family::Knob* const knobs[] = {amountKnob.get(), rangeKnob.get(), speedKnob.get(), outputKnob.get()};
    for (size_t i = 0; i < wispel::ui::knobRow().size(); ++i)
    {
        auto* knob = knobs[i];
        if (knob == nullptr)
            continue;

        const juce::Point<float> designCentre (wispel::ui::knobRow()[i].centreX, wispel::ui::knobRowY);
        // Scale and centre are set before the bounds so that the knob's own resized sees the new
        // values. At width 550 the amount knob's design centre 96, 594 becomes 48, 297.
        knob->scale = s;
        knob->centre = designCentre * s;
        const auto bounds = tamsic::family::Knob::boundsFor (knob->spec, knob->theme, designCentre, s);
        // JUCE does not call resized when the bounds stay the same, yet scale or centre may have
        // changed, so that case is called by hand.
        if (bounds == knob->getBounds())
            knob->resized();
        else
            knob->setBounds (bounds);
        knob->prepare();
    }

    // setBounds runs resized only when the size changes. The explicit resized and repaint cover a
    // key that merely moved or kept its bounds; the bays below are treated the same way.
    styleKey->setBounds (styleKey->placeOn (getLocalBounds()));
    styleKey->resized();
    styleKey->repaint();

    styleGlyphs->place (s);

    for (auto* bay : {listenBay.get(), utilityBay.get()})
    {
        bay->setBounds (bay->placeOn (getLocalBounds()));
        bay->resized();
        bay->repaint();
    }

    drawer.setBounds (layout.drawer);
    inspectCard.setBounds (layout.inspectCard);

    updateNotice->setBounds (getLocalBounds());
    // This product shows an offer in the header's update mark, never as a chip.
    updateNotice->setChipBounds ({-1000, -1000, 96, 22});
    updateNotice->resized();

    rebake.prepare (wispel::ui::deckSet, getLocalBounds());
}

void WispelAudioProcessorEditor::paintOverChildren (juce::Graphics&)
{
    // The last thing a paint of this window does.
    display.framePainted();
}

void WispelAudioProcessorEditor::layOutHeader (int width)
{
    auto& h = *header;
    h.placeAcross (width, (float)EditorLayout::designWidth);
    // The device scale is read from the header after it has been placed.
    h.prepareLampAt (tamsic::family::art::deviceScaleOf (h));
}

void WispelAudioProcessorEditor::paint (juce::Graphics& g)
{
    rebake.drawDeck (g, wispel::ui::deckSet, getLocalBounds());

    // The font is created at its scaled size, so its height is already in pixels, as captionBox
    // expects.
    const auto font = tamsic::family::art::Store::get().font (EditorLayout::captionSize * layout.s, false, 0.0f);
    g.setFont (font);
    g.setColour (theme.captionColour);
    g.drawText ("Style", layout.captionBox (EditorLayout::styleCaptionX, font.getHeight()),
                juce::Justification::centred, false);
    g.drawText ("Listen", layout.captionBox (EditorLayout::listenCaptionX, font.getHeight()),
                juce::Justification::centred, false);

    g.setColour (theme.hairlineColour);
    g.fillRect (layout.hairline);
}

// Draws with the editor's own paint, so a pane's backdrop shows the same deck, captions and
// hairline as the window around it. The result is true only when rebake has nothing pending and
// its timer is stopped, which tells the caller whether this picture is settled.
bool WispelAudioProcessorEditor::paintHeldBackdrop (juce::Graphics& g)
{
    paint (g);
    return rebake.pending.isOrigin() && !rebake.isTimerRunning();
}

juce::Font WispelAudioProcessorEditor::paneFont (float height, bool bold)
{
    return tamsic::family::art::Store::get().font (height, bold, 0.0f);
}

// Shows or hides the drawer and lights its key to match, whoever asked. The key's state is written
// here rather than left to the click, so other callers keep the two in step as well.
void WispelAudioProcessorEditor::setDrawerVisible (bool show)
{
    const juce::Component::SafePointer<WispelAudioProcessorEditor> self (this);

    if (!show)
    {
        // A drag in progress is ended before the drawer is hidden, so that its gesture does not
        // stay open. That can reach the host and close the editor, hence the check after it.
        drawer.endInteraction();
        if (self == nullptr)
            return;
    }

    drawer.setVisible (show);
    if (self == nullptr)
        return;

    constexpr juce::uint32 drawerKey = 1u << 1;
    // One bit per key: three keys give 0b111. The branch for 32 or more avoids a shift by the full
    // width of the type, which is undefined in C++.
    const auto keys = utilityBay->caps.size() >= 32 ? ~0u : (1u << utilityBay->caps.size()) - 1u;
    // Changes the drawer's bit and leaves the others: with bypass lit (4), showing gives 6 and
    // hiding gives 4 again. The final mask drops bits that have no key.
    utilityBay->litMask = (show ? utilityBay->litMask | drawerKey : utilityBay->litMask & ~drawerKey) & keys;
    utilityBay->syncKeys();
    utilityBay->repaint();

    // Raised above its siblings without taking the keyboard focus.
    if (show)
        drawer.toFront (false);
}

//==================================================================================================
void WispelAudioProcessorEditor::timerCallback()
{
    refreshFace();
}

void WispelAudioProcessorEditor::refreshFace()
{
    header->refreshUpdateMark();
    header->setLitWord (processor.abLive.load() ? 0 : 1);
    // The counter is cheap to compare on each tick; the preset and its name are read only when it
    // has moved.
    if (processor.shownPreset.generation.load() != seenPresetGeneration)
        showRecordedPreset();
}

void WispelAudioProcessorEditor::setPresetName (const juce::String& name)
{
    presetName = name;
    header->setPresetName (name);
}

void WispelAudioProcessorEditor::onTipsSwitch (bool on)
{
    // Works on a copy of the header's flags so that the other words keep theirs. The list is
    // padded to four entries first, since index 3 may not exist yet.
    auto flags = header->lit;
    if (flags.size() < 4)
        flags.resize (4, false);
    flags[3] = on;
    header->syncLit (flags);
}

void WispelAudioProcessorEditor::showRecordedPreset()
{
    // Read before the preset itself, so a change that raises the counter after this line still
    // differs at the next tick and is shown then.
    seenPresetGeneration = processor.shownPreset.generation.load();
    presetMenu.adoptShown();

    const auto shown = processor.shownPreset.get();
    // A user name wins over a factory index. The unsigned casts below turn -1 into a huge number,
    // so a single comparison rejects negative and too large indices, and both end at Default.
    if (shown.userName.isNotEmpty())
        setPresetName (shown.userName);
    else if ((unsigned)shown.factoryIndex < (unsigned)wispel::presets::numFactoryPresets)
        setPresetName (wispel::presets::factory[(size_t)shown.factoryIndex].name);
    else
        setPresetName ("Default");
}

void WispelAudioProcessorEditor::syncStyleWord()
{
    // The attachments can call this from the moment they exist, and the key is made later, so a
    // missing key is simply ignored.
    if (styleKey == nullptr || styleKey->caps.size() < 3)
        return;

    // From the parameters themselves: their raw values are updated by a listener that JUCE calls
    // after the attachments that run this.
    const auto plain = [this] (const char* id)
    {
        auto& parameter = parameterOf (processor, id);
        return parameter.convertFrom0to1 (parameter.getValue());
    };
    const auto style = plain ("style");
    const auto latency = plain ("latencyMode");
    // Surgical runs as Split in Live latency, and the third word says so.
    const juce::String text = std::nearbyint (style) == 2.0f && latency > 0.5f ? "Split*" : "Surgical";

    auto& word = *styleKey->caps[2];
    // Most style and latency changes leave the word as it is, so the repaints are skipped for
    // them.
    if (word.getButtonText() == text)
        return;

    word.setButtonText (text);
    word.repaint();
    styleKey->repaint();
}

// Ends whatever the user is still dragging, so that a following parameter write does not land
// inside an open gesture. Each step may call the host, and the host may delete the editor, so the
// pointer is checked after each one. False means the editor is gone and the caller must not touch
// it; Learn::run stops there.
bool WispelAudioProcessorEditor::endControlGestures()
{
    const juce::Component::SafePointer<WispelAudioProcessorEditor> self (this);

    listenBinding->endInteraction();
    if (self == nullptr)
        return false;

    for (auto* knob : {amountKnob.get(), rangeKnob.get(), speedKnob.get(), outputKnob.get()})
    {
        knob->endInteraction();
        if (self == nullptr)
            return false;
    }

    drawer.endInteraction();
    if (self == nullptr)
        return false;

    analyzer.endInteraction();
    return self != nullptr;
}

void WispelAudioProcessorEditor::onUtilityKey (int key, bool state)
{
    // Learn ignores the key's state, being a plain action, while the drawer follows it.
    if (key == 0)
        runLearn();
    else if (key == 1)
        setDrawerVisible (state);
}

void WispelAudioProcessorEditor::onPresetNameShown (const juce::String& name)
{
    setPresetName (name);
}

void WispelAudioProcessorEditor::recordShownPreset()
{
    // An empty name leaves the header and the recorded preset as they were.
    const auto name = presetMenu.current;
    if (name.isEmpty())
        return;

    setPresetName (name);
    // A waiting thread spins on this lock, so it is taken after the header work and held for a
    // single assignment.
    const juce::SpinLock::ScopedLockType hold (processor.shownPreset.lock);
    processor.shownPreset.userName = name;
}

std::vector<brenn5::ui::detail::Avoid> WispelAudioProcessorEditor::tooltipAvoidZones() const
{
    // Gives three zones around the strip, the first lying inside the second. At width 1100 they
    // span y 441 to 463 for the strip's top band, 441 to 499 for the whole strip and 421 to 441
    // for the space just above it, paired with 2, 1 and 1.5.
    const auto area = strip.getBounds().toFloat();
    const auto s = float (getWidth()) / float (EditorLayout::designWidth);
    return {{area.withHeight (juce::jmax (22.0f * s, 0.0f)), 2.0f},
            {area, 1.0f},
            {area.withY (area.getY() - 20.0f * s).withHeight (juce::jmax (20.0f * s, 0.0f)), 1.5f}};
}

void WispelAudioProcessorEditor::closeInspectCard()
{
    inspectCard.setVisible (false);
}

//==================================================================================================
juce::AudioProcessorEditor* WispelAudioProcessor::createEditor()
{
    // Ownership passes to the caller, as JUCE expects of createEditor. The editor keeps a
    // reference to this processor and must be deleted before it.
    return new WispelAudioProcessorEditor (*this);
}
