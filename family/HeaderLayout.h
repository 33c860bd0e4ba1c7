#pragma once

#include <juce_core/juce_core.h>

namespace tamsic::family
{

// One word of the header's word row as the product gives it. Positions are design units; only the
// spacing between the words of one group matters, since fitting moves each group as a block.
struct HeaderWord
{
    juce::String text;
    // A title line, a newline and a sentence.
    juce::String tooltip;
    float x = 0.0f;
    float width = 0.0f;
    // Words of one group are laid out together and light exclusively.
    int group = 0;
    // A passive word gets no key and is never clicked.
    bool passive = false;
    // Passive words only: the width fitting may shrink the slot to (0: never), and the distance of
    // the ink from the slot's edges, since a passive word is not measured.
    float minWidth = 0.0f;
    float inkInsetLeft = 0.0f;
    float inkInsetRight = 0.0f;
};

// The measures of the header in design units: it is laid out on `width` units and scaled to its
// component width. The defaults are the family's.
struct HeaderLayout
{
    float width = 1100.0f;
    // Height without a header section in the art set's contract.
    float height = 48.0f;
    // The word row's centre line below the row top.
    float rowCentre = 24.0f;
    // The box the maker mark is fitted into (y below the row top).
    float markX = 16.0f, markY = 12.0f, markW = 110.0f, markH = 24.0f;
    // x of the hairline between the maker mark and the brand word.
    float brandRule = 128.0f;
    // Every hairline divider: top below the row top, and height.
    float ruleTop = 14.0f, ruleHeight = 20.0f;
    // The box of the brand, product and preset texts.
    float textTop = 12.0f, textHeight = 24.0f;
    // x of the brand word, also the brand block's base width in fitting.
    float brandX = 144.0f;
    float brandSize = 12.0f, brandKerning = 0.16f;
    // Above 0: a fixed x for the product word.
    float productFixedX = 0.0f;
    float productGap = 9.5f;
    float productSize = 11.0f, productKerning = 0.14f;
    // Seat x bound: the seat sits left of it when the product word is hidden, else right of it.
    float seatPivot = 322.0f;
    // Gap before the seat; also the trailing gap of an empty word row.
    float seatGap = 24.0f;
    float arrowSize = 3.5f, arrowStroke = 1.2f;
    float nameSize = 14.0f;
    float seatRoomMax = 300.0f;
    // The plate behind a hovered preset name.
    float seatPadX = 8.0f, seatPadY = 5.0f, seatInset = 3.0f;
    // Name room needed to keep the product word, and the least that counts as fitting.
    float roomForProduct = 160.0f;
    float roomMin = 64.0f;
    float wordSize = 13.0f;
    // The key row below the row top, and the key height.
    float capTop = 10.0f, capHeight = 28.0f;
    // The lit bar under a word; its width is also a word's smallest repaint width.
    float litDrop = 11.0f, litWidth = 20.0f, litThickness = 2.0f;
    float groupGapPlain = 30.0f;
    // The natural and the smallest squeezable gap.
    float gap = 12.0f, gapMin = 10.0f;
    float packGap = 14.0f, packA = 32.0f, packB = 7.0f;
    float undoPad = 9.0f, undoGap = 4.0f;
    // Right limit of the item row.
    float itemsRight = 1046.0f;
    // Least width reserved for the status slot.
    float slotMin = 148.0f;
    // Least gap between the item row and the options key's leftmost dot.
    float optionsGapMin = 8.0f;
    // The update mark's lamp: from its centre to the text, its radius, and its margin from the
    // mark's left edge.
    float lampLead = 12.0f, lampRadius = 3.6f, lampTail = 1.5f;
    float markSize = 13.0f;
    // The update triangle's width, height and the gap after it, per unit of mark font growth.
    float cueA = 6.0f, cueB = 5.0f, cueC = 3.0f;
    float dotGap = 5.0f, dotSize = 2.0f;
    // The smallest on-screen mark font, in pixels.
    float markMinPx = 11.0f;
    // The closing chevron: gap per unit of font growth, width as a share of the x-height, stroke.
    float cueGap = 4.0f, cueXHeight = 0.5f, cueRing = 1.25f;
    float smallSize = 12.0f, smallA = 13.6f, smallB = 8.5f, smallC = 9.0f;
    float smallD = 3.0f, smallE = 0.55f;
    // Centre of the options key's middle dot.
    float optionsX = 1068.0f, optionsY = 24.0f;
    float dotSpacing = 8.0f, dotRadius = 1.7f;
    // The options key: x, y, width, height.
    float optionsBoxX = 1046.0f, optionsBoxY = 8.0f, optionsBoxW = 44.0f, optionsBoxH = 32.0f;
    // From the previous to the next key, and from the seat x to the preset name.
    float arrowStep = 16.0f;
    float nameOffset = 36.0f;
    float optionsMargin = 16.0f;
};

static_assert (sizeof (HeaderLayout) == 77 * sizeof (float), "the header layout is 77 measures");

} // namespace tamsic::family
