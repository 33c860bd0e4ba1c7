#pragma once

#include "analyzer/DrawerPanel.h"
#include "analyzer/EssAnalyzer.h"
#include "analyzer/EssStrip.h"
#include "analyzer/InspectCard.h"
#include "analyzer/ListenBinding.h"
#include "analyzer/StyleGlyphs.h"
#include "art/EditorScope.h"
#include "art/Rebake.h"
#include "controller/ControllerSheet.h"
#include "core/WispelAudioProcessor.h"
#include "editor/CompareAction.h"
#include "editor/DisplayUpdate.h"
#include "editor/EditorLayout.h"
#include "editor/Learn.h"
#include "editor/PresetActions.h"
#include "family/ChoiceBinding.h"
#include "family/Header.h"
#include "family/KeyBay.h"
#include "family/Knob.h"
#include "family/ShortcutSheetLook.h"
#include "family/Theme.h"
#include "family/UpdateCardLook.h"
#include "presets/UserPresetMenu.h"
#include "toolkit/ControllerContext.h"
#include "toolkit/EditorSize.h"
#include "toolkit/PacedAttachment.h"
#include "toolkit/ShortcutSet.h"
#include "toolkit/ShortcutSheet.h"
#include "toolkit/TooltipHost.h"
#include "toolkit/glass/GlassLookAndFeel.h"
#include "updates/UpdateNotice.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// The plug-in's editor window: owns every part of the face, wires them to each other and to the
// processor, lays them out on the 1100 x 680 design grid over the product's backdrop deck and keeps
// the header in step with state that changes behind its back. Lives as long as the host keeps the
// window open; the processor outlives it. Message thread only.
class WispelAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public brenn5::ui::ControllerContext,
                                   private juce::Timer
{
public:
    static constexpr int minWidth = 880, minHeight = 544;
    static constexpr int maxWidth = 1760, maxHeight = 1088;
    static constexpr int tooltipDelayMs = 850;

    explicit WispelAudioProcessorEditor (WispelAudioProcessor&);
    ~WispelAudioProcessorEditor() override;

    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void learnController (const juce::String& parameterId) override;

    void setDrawerVisible (bool show);
    void refreshFace();
    void setPresetName (const juce::String& name);
    void showRecordedPreset();
    void syncStyleWord();
    bool endControlGestures();
    void openControllerSheet();
    void showShortcutSheet();
    // The options key's menu, built anew each time, and its showing.
    juce::PopupMenu buildOptionsMenu();
    void showOptionsMenu();
    void stepFactoryPreset (int delta) { presetActions.step (delta); }
    void showPresetMenu() { presetActions.showMenu (header->presetsKey.get(), presetName); }
    void pickPresetResult (int id) { presetActions.pick (id); }
    void onCompareWord (int word) { compare.onWord (word); }
    void runLearn() { learn.run(); }

    // The editor's own painting lent to a pane's held backdrop; true once the deck is final.
    bool paintHeldBackdrop (juce::Graphics&);
    // The font the ess strip draws with.
    static juce::Font paneFont (float height, bool bold);
    // Parts of the face that tip cards should keep clear of.
    std::vector<brenn5::ui::detail::Avoid> tooltipAvoidZones() const;

    // The geometry resized last applied.
    const wispel::ui::EditorLayout& currentLayout() const noexcept { return layout; }

    WispelAudioProcessor& processor;

private:
    tamsic::family::art::EditorScope artScope;
    tamsic::family::art::Rebake rebake{*this};

public:
    const tamsic::family::Theme theme;
    brenn5::ui::EditorSize editorSize{
        *this, "Wispel", {wispel::ui::EditorLayout::designWidth, wispel::ui::EditorLayout::designHeight}};
    std::unique_ptr<tamsic::midi::ControllerSheet> controllerSheet;

private:
    brenn5::glass::GlassLookAndFeel glassLook;
    bool rendererApplied = false;

public:
    brenn5::ui::TooltipHost tooltipHost{*this, tooltipDelayMs};
    wispel::ui::EssAnalyzer analyzer{processor};
    wispel::ui::EssStrip strip{processor};
    std::unique_ptr<tamsic::family::Header> header;
    std::unique_ptr<tamsic::family::Knob> amountKnob, rangeKnob, speedKnob, outputKnob;
    std::unique_ptr<tamsic::family::SlideKey> styleKey;

private:
    std::unique_ptr<tamsic::family::ChoiceBinding> styleBinding;

public:
    std::unique_ptr<wispel::ui::StyleGlyphs> styleGlyphs;
    std::unique_ptr<tamsic::family::KeyBay> listenBay;
    std::unique_ptr<wispel::ui::ListenBinding> listenBinding;
    std::unique_ptr<tamsic::family::KeyBay> utilityBay;

private:
    std::unique_ptr<brenn5::ui::PacedButtonAttachment> bypassKeyAttachment;

public:
    brenn5::ui::PacedAttachment bypassAttachment;

private:
    brenn5::ui::PacedAttachment styleAttachment, latencyAttachment;

public:
    tamsic::presets::UserPresetMenu presetMenu;
    int seenPresetGeneration = 0;
    juce::String presetName{"Default"};
    wispel::ui::PresetActions presetActions{actionContext(), presetMenu,
                                            [this] (const auto& name) { setPresetName (name); }};
    wispel::ui::CompareAction compare{actionContext(), [this] (int word) { header->setLitWord (word); },
                                      [this] { showRecordedPreset(); }};
    wispel::ui::Learn learn{actionContext(), [this] { return utilityBay.get(); }};
    wispel::ui::DrawerPanel drawer{processor.parameters};
    wispel::ui::InspectCard inspectCard;
    std::unique_ptr<tamsic::updates::UpdateNotice> updateNotice;
    std::shared_ptr<tamsic::family::UpdateCardLook> cardLook;
    std::shared_ptr<tamsic::family::ShortcutSheetLook> sheetLook;
    wispel::ui::DisplayUpdate display{processor, *this, analyzer, strip, inspectCard};
    brenn5::ui::ShortcutSet shortcuts;
    std::unique_ptr<brenn5::ui::ShortcutSheet> shortcutSheet;

private:
    wispel::ui::ActionContext actionContext()
    {
        return {processor, *this, [this] { return endControlGestures(); }};
    }
    void timerCallback() override;
    void applyRendererPolicy();
    void onUtilityKey (int key, bool state);
    // Fills `shortcuts` with the rows and their actions.
    void buildShortcuts();
    void onPresetNameShown (const juce::String& name);
    void recordShownPreset();
    void onTipsSwitch (bool on);
    // Sizes the header as resized needs it at this editor width.
    void layOutHeader (int width);
    void closeInspectCard();

    wispel::ui::EditorLayout layout = wispel::ui::EditorLayout::of (wispel::ui::EditorLayout::designWidth);
    juce::VBlankAttachment vblank{this, [this] { display.onVBlank(); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WispelAudioProcessorEditor)
};
