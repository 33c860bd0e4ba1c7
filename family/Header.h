#pragma once

#include "family/Cap.h"
#include "family/HeaderLayout.h"
#include "family/Theme.h"
#include "updates/UpdateFacts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tamsic::family
{

// The bar across the top of the editor: the maker mark with the brand and product words, the preset
// seat (the shown preset's name between a previous and a next key, itself the key of the preset
// menu), a row of words, optional undo and redo keys, the update mark with its lamp and the options
// key. The product describes it in a Spec and a Theme; the header builds its own keys, fits them
// into its width on a fixed design width, paints itself from the art store without ever waiting for
// art, and reports clicks through the callbacks the product installs. Message thread only.
class Header : public juce::Component
{
public:
    struct Spec
    {
        juce::String brand;
        juce::String product;
        std::vector<HeaderWord> words;
        // The product art set, whose header section places the row and holds the options pits.
        juce::String artSet;
        bool presetKeys = true;
        bool updateSlot = true;
        bool optionsKey = true;
        HeaderLayout layout;
        // 1: the update mark ends in a small chevron after its text.
        int markCue = 1;
        // 1: word groups keep their spacing, are placed right to left and split by hairlines.
        int rowMode = 1;
        bool undoKeys = false;
        // Above 0: the brand block is this wide and `brandPainter` draws it.
        float brandWidth = 0.0f;
        std::function<void (juce::Graphics&, float scale)> brandPainter;
        // The smallest scale the editor draws the header at; the header itself never reads it.
        float minScale = 11.0f / 13.0f;
        // New update facts re-run fitting (with its escalation) instead of only placing the keys.
        bool refitOnFacts = false;
        bool compactMarkFirst = false;
        // Reserved for layouts this family does not draw yet; 0 keeps their paths off.
        float reserve1 = 0.0f;
        float reserve2 = 0.0f;
        bool reserve3 = false;
    };

    // One fitted item of the word row, in design units.
    struct Item
    {
        juce::String text;
        int group = 0;
        float centre = 0.0f;
        // The measured advance width; a passive word's slot width.
        float inkWidth = 0.0f;
        float left = 0.0f, right = 0.0f;
        float inkLeft = 0.0f, inkRight = 0.0f;
    };

    // Where everything goes, in design units.
    struct Geometry
    {
        float height = 48.0f;
        float rowTop = 0.0f;
        float itemsRight = 1046.0f;
        // Negative: the update mark is right-aligned at `itemsRight`.
        float markX = -1.0f;
        // The gap left of the update mark, where a divider is drawn.
        float markGap = 0.0f;
        // The width the update mark may take; a longer mark is shortened to it. 0 until fitted.
        float slotWidth = 0.0f;
        bool rowHasGroups = false;
        float extraDivider = -1.0f;
        bool nameInkCheck = false;
        juce::Point<float> optionsCentre{1068.0f, 24.0f};
        juce::Rectangle<float> optionsBox{1046.0f, 8.0f, 44.0f, 32.0f};
        // One per word, then undo, then redo.
        std::vector<Item> items;
        std::vector<float> dividers;
        float productX = 0.0f;
        // x of the previous key; the seat is measured from here.
        float seatX = 0.0f;
        float seatRoom = 0.0f;
        // The seat must end before the word row's left end.
        float wordsLeft = 0.0f;
        bool productShown = false;
        bool fits = true;
        // The width the header would need for the seat in position A or B.
        float needA = 0.0f, needB = 0.0f;
        float squeeze = 0.0f;
        float nameOffset = 36.0f;
        bool keysHidden = false, liveMarkWidth = false, compactMark = false;
        int level = 0;
    };

    // The glow recipe and pixel size of the update mark's lamp sprite.
    struct LampAsk
    {
        juce::Colour colour;
        float strength = 1.0f;
        float white = 0.0f;
        float keep = 1.0f;
        int sizePx = 0;
    };

    Header (Theme, Spec);
    ~Header() override;

    //==============================================================================================
    // Driven by the product

    // Shows a preset name in the seat; the same name again changes nothing.
    void setPresetName (const juce::String&);
    // Lights word `index` and unlights the other words of its group; an index outside the word
    // row does nothing.
    void setLitWord (int index);
    // Sets each word's lit state from one flag per word; words past the end of a shorter list keep
    // theirs.
    void syncLit (const std::vector<bool>& flags);
    // Keeps the source of the update facts and applies its facts at once.
    void setUpdateSource (std::function<updates::UpdateFacts()>);
    // Pulls the facts from the source (when set) and applies them.
    void refreshUpdateMark();

    //==============================================================================================
    // Fitting

    // Recomputes `geometry` from the header's description, the art set, the texts and the current
    // scale.
    void resolve();
    // Scales and sizes the header across the top of an editor `width` pixels wide whose layout is
    // designed at `designWidth`. Below its smallest scale the header keeps that scale on a
    // narrower layout and moves up to stay centred on the deck's header band.
    void placeAcross (int width, float designWidth);
    // Sets the pixel bounds of every key from `geometry`.
    void layoutParts();
    // The pixels to repaint for item `index` (its word and lit bar); empty for no such item.
    juce::Rectangle<int> itemArea (int index) const;
    // Room for the preset name in design units.
    float presetNameRoom() const;
    // The ink extent of a text relative to the centre of its advance box: (left, right).
    static std::pair<float, float> wordInk (const juce::Font&, const juce::String&);
    // The height of "x" above the baseline, at least 1.
    static float xHeightOf (const juce::Font&);

    //==============================================================================================
    // Painting

    void paint (juce::Graphics&) override;
    void resized() override;
    // The plate behind a hovered preset name; `area` in design units.
    void paintSeat (juce::Graphics&, juce::Rectangle<float> area) const;
    // Makes the lamp sprite for this device scale ahead of painting when it is missing or stale.
    void prepareLampAt (float deviceScale);
    LampAsk lampAsk (float deviceScale) const;
    // The cache key of a lamp: art set, size and glow.
    juce::String lampKey (const LampAsk&) const;

    //==============================================================================================
    // Callbacks; an empty one is not called.
    std::function<void (int)> onStep;
    std::function<void()> onPresets;
    std::function<void()> onMark;
    std::function<void()> onOptions;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
    std::function<void (int)> onWord;
    std::function<void()> onRefit;

    Theme theme;
    Spec spec;

    Geometry geometry;
    // placeAcross sets scale, fixedScale (above 0 freezes scale) and yOffset (pixels that
    // everything is painted lower by) on every resize.
    float scale = 1.0f;
    float fixedScale = 0.0f;
    float resolvedScale = 0.0f;
    float yOffset = 0.0f;
    // The layout as built, never changed; placeAcross derives narrower layouts from it.
    const HeaderLayout baseLayout;

    juce::String presetName;
    std::vector<bool> lit;
    bool undoEnabled = false, redoEnabled = false;

    // The update facts last applied and what they show.
    bool hasFacts = false;
    updates::UpdateFacts facts;
    juce::String markText;
    juce::Image lampSprite;
    juce::String lampSpriteKey;
    std::function<updates::UpdateFacts()> updateSource;

    std::unique_ptr<detail::Cap> prevKey, nextKey, presetsKey, undoKey, redoKey, markKey, optionsKey;
    // One per word; empty for a passive word.
    std::vector<std::unique_ptr<detail::Cap>> wordKeys;

private:
    // Escalation levels of fitting, which add up.
    struct Levels
    {
        bool hideKeys = false, liveMark = false, compact = false;
    };

    // What fitting works from, measured once per resolve.
    struct Fit
    {
        Geometry base;
        std::vector<Item> items;
        std::vector<int> groups;
        float slotWidth = 0.0f;
        float optionsGap = 0.0f;
        float brandBlock = 0.0f;
        float productWidth = 0.0f;
    };

    std::unique_ptr<detail::Cap> makeKey (const juce::String& text, const juce::String& tooltip,
                                          std::function<void()> click);
    void applyFacts (const updates::UpdateFacts&);
    Geometry place (const Fit&, float t, Levels) const;
    // The mark's width in design units by the rule painting follows.
    float markWidth (const juce::String& text) const;
    // The mark text as drawn: the compact form when fitting chose it, shortened with an ellipsis
    // where it would not fit the status slot.
    juce::String shownMarkText() const;
    // The update mark's left and right edges in design units.
    std::pair<float, float> markSpan() const;
    bool markShown() const;
    juce::Rectangle<int> seatArea() const;
    juce::Rectangle<int> toPixels (juce::Rectangle<float> design) const;
    void paintMark (juce::Graphics&, float ps);
    void paintOptions (juce::Graphics&, float ps) const;
    void paintLogo (juce::Graphics&, float ps) const;
    // The deck of the art set under the header, as a patch with these lifts; drawn in line with the
    // deck behind the header.
    void paintDeckLifts (juce::Graphics&, float ps, const std::vector<juce::Rectangle<float>>& rects, float corner,
                         float gain, float feather) const;
    void paintSoftPlate (juce::Graphics&, float ps, juce::Rectangle<float> area) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};

} // namespace tamsic::family
