/*
 * Fits the header into its width: art, text and layout numbers go in, design-unit positions and
 * then pixel bounds of the keys come out. placeAcross settles the scale and a possibly narrower
 * layout, and resolve then measures everything once into a Fit and lets place try arrangements
 * from it, squeezing gaps first and dropping parts only if that is not enough. The winner is
 * stored in geometry, which layoutParts, itemArea and the mark functions read, so they need a
 * resolve behind them. Because the mark has a minimum pixel size, its design width depends on
 * scale, and a changed scale needs a new resolve. Art data is read under the store's lock.
 */
#include "art/DeviceScale.h"
#include "art/Store.h"
#include "family/Header.h"
#include "family/HeaderMeasure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace tamsic::family
{

using detail::advance;
using detail::advanceOf;
using detail::familyFont;
using detail::lineOf;
using detail::nearest;

namespace
{
    // The group of the undo and redo items, above any word group.
    constexpr int undoGroup = 1 << 20;
    // The sample version the status slot is reserved for.
    const char* const sampleMark = "Update 10.10.13";
    const char* const compactMarkText = "Update";
    // Stands in for the mark's left edge when no mark is shown, so that word keys are not cut
    // short.
    constexpr float noBound = 1.0e9f;

    // Solves the squeeze: the least t at which the gaps, each giving up to its own slack, free
    // `need` units together; never above the largest slack.
    float solve (const std::vector<float>& sortedSlacks, float need)
    {
        if (need <= 0.0f || sortedSlacks.empty())
            return 0.0f;

        // Walks the slacks from smallest to largest, so they must arrive sorted. Up to the next
        // slack, all `open` remaining gaps shrink together; past it, that gap is used up and drops
        // out. With slacks 2, 6, 6 and a need of 10, the first stretch frees 6, the second could
        // reach 14, so the answer is 2 + (10 - 6) / 2 = 4, and 2 + 4 + 4 is indeed 10.
        float freed = 0.0f, previous = 0.0f;
        for (size_t i = 0; i < sortedSlacks.size(); ++i)
        {
            const auto open = (float)(sortedSlacks.size() - i);
            const auto reach = freed + (sortedSlacks[i] - previous) * open;
            if (reach >= need)
                return previous + (need - freed) / open;
            freed = reach;
            previous = sortedSlacks[i];
        }
        // Even every slack together frees less than `need`, so the caller gets the full squeeze.
        return sortedSlacks.back();
    }
} // namespace

//==================================================================================================
std::pair<float, float> Header::wordInk (const juce::Font& font, const juce::String& text)
{
    const auto glyphs = lineOf (font, text);
    const auto half = advanceOf (glyphs) / 2.0f;
    juce::Path outline;
    glyphs.createPath (outline);
    // Text without an outline, such as a space, gets an extent of no width at the left end of its
    // advance box.
    if (outline.isEmpty())
        return {-half, -half};

    const auto ink = outline.getBounds();
    const auto left = ink.getX() - half;
    return {left, juce::jmax (left, ink.getRight() - half)};
}

float Header::xHeightOf (const juce::Font& font)
{
    juce::Path outline;
    lineOf (font, "x").createPath (outline);
    // Glyph outlines sit on a baseline at y 0 with y growing downwards, so the top of the "x" is
    // negative and its negation is the height.
    return juce::jmax (1.0f, outline.isEmpty() ? 0.0f : -outline.getBounds().getY());
}

float Header::markWidth (const juce::String& text) const
{
    const auto& l = spec.layout;
    // The text has a minimum size in screen pixels, so in design units it grows as the header
    // shrinks: a minimum of 10 px at scale 0.5 asks for 20 units. The 0.1 floor keeps a tiny or
    // zero scale from blowing up the division. The cue lengths grow with the text through `k`,
    // while the lamp's lengths stay fixed.
    const auto m = juce::jmax (l.markMinPx / juce::jmax (scale, 0.1f), l.markSize);
    const auto k = m / l.markSize;
    const auto font = familyFont (m, false);
    auto width = advance (font, text) + (l.cueA + l.cueC) * k + l.lampLead + l.lampRadius + l.lampTail;
    if (spec.markCue == 1)
        width += k * (l.cueGap + l.cueRing / 2.0f) + l.cueXHeight * xHeightOf (font);
    return width;
}

juce::String Header::shownMarkText() const
{
    // The compact word replaces only a text that exists; an empty mark stays empty instead of
    // turning into "Update".
    const auto full = geometry.compactMark && markText.isNotEmpty() ? juce::String (compactMarkText) : markText;
    // A slot of 0: not fitted yet.
    if (full.isEmpty() || geometry.slotWidth <= 0.0f || markWidth (full) <= geometry.slotWidth)
        return full;

    // Whatever the version, the mark never reaches into the word row.
    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    // Drops one character at a time from the end and returns the longest cut that fits. Trimming
    // keeps a space from standing before the ellipsis. If nothing fits, the bare ellipsis is
    // returned, even where the slot is narrower than that.
    for (auto kept = full.length() - 1; kept > 0; --kept)
        if (const auto cut = full.substring (0, kept).trimEnd() + ellipsis; markWidth (cut) <= geometry.slotWidth)
            return cut;
    return ellipsis;
}

std::pair<float, float> Header::markSpan() const
{
    const auto w = markWidth (shownMarkText());
    if (geometry.markX >= 0.0f)
        return {geometry.markX, juce::jmax (geometry.markX + w, geometry.markX)};
    return {geometry.itemsRight - w, geometry.itemsRight};
}

juce::Rectangle<int> Header::toPixels (juce::Rectangle<float> r) const
{
    return {nearest (r.getX() * scale), nearest (r.getY() * scale), juce::jmax (0, nearest (r.getWidth() * scale)),
            juce::jmax (0, nearest (r.getHeight() * scale))};
}

//==================================================================================================
void Header::placeAcross (int width, float designWidth)
{
    // `t` is the editor's own scale and `v` the one the header uses. With a design width of 1100,
    // an editor of 770 px gives t = 0.7; a minimum of 11/13 wins, and the layout becomes 770 * 13
    // / 11 = 910 units wide.
    const auto t = juce::jmax ((float)width / designWidth, 0.1f);
    const auto m = spec.minScale;
    const auto v = m > t ? m : t;
    const auto layoutWidth = m > t ? (float)width / m : baseLayout.width;

    if (layoutWidth != spec.layout.width)
    {
        // Starts from the built layout each time, so shifts do not add up over repeated resizes.
        // Only the right-hand positions move; what is measured from the left edge stays where it
        // is.
        auto narrower = baseLayout;
        const auto shift = layoutWidth - baseLayout.width;
        narrower.width = layoutWidth;
        narrower.itemsRight += shift;
        narrower.optionsX += shift;
        narrower.optionsBoxX += shift;
        spec.layout = narrower;
        // Below the minimum the scale stays the same while the layout width changes, so the scale
        // comparison further down would miss the change. Zero forces the resolve.
        resolvedScale = 0.0f;
    }

    // Both are set before resolve, which measures the mark at `scale`. A fixedScale above 0 also
    // keeps resized() from deriving another scale from the component's width.
    scale = fixedScale = v;
    if (resolvedScale != v)
    {
        resolve();
        repaint();
    }

    bool contract = false;
    {
        auto& store = art::Store::get();
        const juce::ScopedLock sl (store.lock);
        const auto* set = store.find (spec.artSet);
        contract = set != nullptr && set->hasHeader && m > t;
    }
    // Drawn larger than the deck's header band, the header moves up to stay centred on it.
    const auto offset = contract ? std::round ((t - v) * (spec.layout.rowCentre + geometry.rowTop)) : 0.0f;
    if (offset != yOffset)
    {
        yOffset = offset;
        repaint();
    }

    // With an art header band the component keeps the band's height at the editor's scale,
    // although its content is drawn at the larger one. This has to follow resolve, which sets
    // geometry.height.
    const auto height = juce::jmax (0, juce::roundToInt (geometry.height * (contract ? t : v)));
    const juce::Rectangle<int> bounds (0, 0, width, height);
    // Setting unchanged bounds would not trigger resized(), so the keys are laid out directly to
    // pick up a new geometry.
    if (getBounds() == bounds)
        layoutParts();
    else
        setBounds (bounds);
}

void Header::resolve()
{
    const auto& l = spec.layout;
    Fit fit;
    auto& base = fit.base;
    base.height = l.height;
    base.itemsRight = l.itemsRight;
    base.optionsCentre = {l.optionsX, l.optionsY};
    base.optionsBox = {l.optionsBoxX, l.optionsBoxY, l.optionsBoxW, l.optionsBoxH};
    base.nameOffset = l.nameOffset;

    {
        // The lock is held for as long as `set` is used, since it points into the store. Without a
        // header section in the art, the layout's own numbers stand.
        auto& store = art::Store::get();
        const juce::ScopedLock sl (store.lock);
        if (const auto* set = store.find (spec.artSet); set != nullptr && set->hasHeader)
        {
            base.height = set->headerH;
            if (!set->headerPits.empty())
            {
                // Pit x positions are converted from the art frame's width to the layout's width;
                // y values are used as they are. A frame without a width leaves x unscaled.
                const auto k = set->frame.x > 0 ? l.width / (float)set->frame.x : 1.0f;
                auto minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
                auto sumY = 0.0f;
                for (const auto& pit : set->headerPits)
                {
                    minX = juce::jmin (minX, pit.x * k);
                    maxX = juce::jmax (maxX, pit.x * k);
                    sumY += pit.y;
                }
                const auto meanY = sumY / (float)set->headerPits.size();
                base.rowTop = meanY - l.rowCentre;
                base.optionsCentre = {(minX + maxX) / 2.0f, meanY};
                // The key's box reaches 14 units beyond the outermost pits, and the row ends at
                // its left edge. Pits from x 1058 to 1078 give a box from 1044 that is 48 wide,
                // and itemsRight becomes 1044.
                base.optionsBox = {minX - 14.0f, meanY - 16.0f, maxX - minX + 28.0f, 32.0f};
                base.itemsRight = minX - 14.0f;
            }
            else
            {
                base.rowTop = base.height / 2.0f - l.rowCentre;
            }
        }
    }

    // Without an options key the row may run on over its place, up to 4 units before the right end
    // of the box.
    if (!spec.optionsKey)
        base.itemsRight = base.optionsBox.getRight() - 4.0f;

    const auto wordFont = familyFont (l.wordSize, false);
    for (const auto& word : spec.words)
    {
        Item item;
        item.text = word.text;
        item.group = word.group;
        item.centre = word.x;
        item.left = word.x - word.width / 2.0f;
        item.right = juce::jmax (item.left, word.x + word.width / 2.0f);
        if (word.passive)
        {
            item.inkWidth = word.width;
            item.inkLeft = item.left + word.inkInsetLeft;
            item.inkRight = item.right - word.inkInsetRight;
        }
        else
        {
            item.inkWidth = advance (wordFont, word.text);
            const auto ink = wordInk (wordFont, word.text);
            item.inkLeft = item.centre + ink.first;
            item.inkRight = item.centre + ink.second;
        }
        fit.items.push_back (item);
    }

    if (spec.undoKeys)
    {
        // Undo starts at 0 because only the distances inside a group matter; place() later shifts
        // the whole group to its final position.
        auto slot = [&] (const juce::String& text, float left)
        {
            Item item;
            item.text = text;
            item.group = undoGroup;
            item.inkWidth = advance (wordFont, text);
            item.left = left;
            item.right = left + item.inkWidth + 2.0f * l.undoPad;
            item.centre = (item.left + item.right) / 2.0f;
            const auto ink = wordInk (wordFont, text);
            item.inkLeft = item.centre + ink.first;
            item.inkRight = item.centre + ink.second;
            return item;
        };
        const auto undo = slot ("Undo", 0.0f);
        fit.items.push_back (undo);
        fit.items.push_back (slot ("Redo", undo.right + l.undoGap));
    }

    // The set yields each group once in ascending order. place() walks it backwards, so the
    // highest group number ends up furthest right, next to the status slot.
    std::set<int> groups;
    for (const auto& item : fit.items)
        groups.insert (item.group);
    fit.groups.assign (groups.begin(), groups.end());

    // Reserving room for a long sample text keeps the words from moving when the actual mark text
    // changes.
    fit.slotWidth = juce::jmax (l.slotMin, markWidth (sampleMark));
    const auto dotsLeft = base.optionsCentre.x - l.dotSpacing - l.dotRadius;
    fit.optionsGap = juce::jmax (dotsLeft - base.itemsRight, l.optionsGapMin);

    const auto brandDrawn = !(spec.brandWidth > 0.0f && spec.brandPainter);
    fit.brandBlock = spec.brandWidth > 0.0f
                         ? spec.brandWidth
                         : l.brandX + advance (familyFont (l.brandSize, true, l.brandKerning), spec.brand);
    fit.productWidth = advance (familyFont (l.productSize, false, l.productKerning), spec.product);

    // The slack of every squeezable gap: beside the options key, beside the status slot, and the
    // two half-gaps around each group's divider.
    std::vector<float> slacks;
    // These entries must mirror the gaps that place() shrinks, or solve() would miscount the room
    // a squeeze frees. Gaps already at the minimum have nothing to give and are left out. The list
    // is sorted because solve() relies on it.
    if (spec.rowMode == 1 && spec.updateSlot && !fit.groups.empty())
    {
        if (fit.optionsGap > l.gapMin)
            slacks.push_back (fit.optionsGap - l.gapMin);
        if (l.gap > l.gapMin)
        {
            slacks.push_back (l.gap - l.gapMin);
            for (size_t i = 0; i < fit.groups.size(); ++i)
                slacks.insert (slacks.end(), 2, l.gap - l.gapMin);
        }
        std::sort (slacks.begin(), slacks.end());
    }

    // Tries the layout unsqueezed, then fully squeezed to see what could be won. If squeezing can
    // bring in the product word, the least squeeze that does so is used; otherwise squeezing
    // serves only to make the seat fit. The needs are widths, so subtracting the layout width
    // leaves the shortage: a room of 90 against a minimum of 120 yields 30.
    auto choose = [&] (Levels levels)
    {
        auto natural = place (fit, 0.0f, levels);
        const auto tmax = slacks.empty() ? 0.0f : slacks.back();
        if (tmax <= 0.0f)
            return natural;

        auto full = place (fit, tmax, levels);
        if (brandDrawn && spec.product.isNotEmpty() && !natural.productShown && full.productShown)
            return place (fit, solve (slacks, natural.needB - l.width), levels);
        if (!natural.fits)
            return full.fits ? place (fit, solve (slacks, natural.needA - l.width), levels) : full;
        return natural;
    };

    auto chosen = choose ({});

    if (spec.refitOnFacts && !chosen.fits)
    {
        struct Step
        {
            Levels levels;
            int level;
        };
        const auto markFirst = spec.compactMarkFirst && markText.isNotEmpty();
        // Each step keeps the reductions of the one before and adds another. One order gives up
        // the arrow keys first, the other the reserved mark slot. The level numbers name a step
        // within its own order and do not rise in the second. The last step is kept even if it
        // does not fit either.
        const std::vector<Step> steps =
            markFirst ? std::vector<Step>{{{false, true, false}, 3}, {{false, true, true}, 4}, {{true, true, true}, 2}}
                      : std::vector<Step>{{{true, false, false}, 2}, {{true, true, false}, 3}, {{true, true, true}, 4}};
        for (const auto& step : steps)
        {
            chosen = choose (step.levels);
            chosen.level = step.level;
            if (chosen.fits)
                break;
        }
    }

    geometry = std::move (chosen);
    // Records the scale this geometry was measured at, which placeAcross and resized compare to
    // decide whether to resolve again.
    resolvedScale = scale;
}

Header::Geometry Header::place (const Fit& fit, float t, Levels levels) const
{
    const auto& l = spec.layout;
    auto g = fit.base;
    g.items = fit.items;

    // Passive words with a minimum width also give way to the squeeze, evenly about their centre:
    // 80 wide with a minimum of 50 becomes 68 at t = 12, each edge moving in by 6. Undo and redo
    // come after the words and are not reached.
    for (size_t i = 0; i < g.items.size() && i < spec.words.size(); ++i)
    {
        const auto& word = spec.words[i];
        if (!word.passive || word.minWidth <= 0.0f)
            continue;
        auto& item = g.items[i];
        const auto w = juce::jmax (word.width - t, word.minWidth);
        item.left = item.centre - w / 2.0f;
        item.right = item.centre + w / 2.0f;
        item.inkWidth = w;
        item.inkLeft = item.left + word.inkInsetLeft;
        item.inkRight = item.right - word.inkInsetRight;
    }

    g.nameOffset = levels.hideKeys ? 0.0f : l.nameOffset;
    // A gap shrinks by `t` but not below the minimum, and one already below it is left alone. With
    // a minimum of 8 and t = 5, 20 becomes 15, 10 becomes 8 and 6 stays 6.
    const auto squeezed = [&l, t] (float x) { return x <= l.gapMin ? x : juce::jmax (x - t, l.gapMin); };
    g.markGap = squeezed (fit.optionsGap);
    g.rowHasGroups = !fit.groups.empty();
    g.compactMark = levels.compact;
    g.keysHidden = levels.hideKeys;
    g.liveMarkWidth = levels.liveMark;

    auto slot = fit.slotWidth;
    if (levels.liveMark)
    {
        const auto shown = levels.compact && markText.isNotEmpty() ? juce::String (compactMarkText) : markText;
        slot = shown.isNotEmpty() ? markWidth (shown) : 0.0f;
    }
    g.slotWidth = slot;

    const auto gap = squeezed (l.gap);
    // `cursor` is where the right end of the next group goes; it moves left from the options side
    // past the mark's slot and its gaps.
    auto cursor = g.itemsRight - slot - g.markGap - gap;

    for (auto group = fit.groups.rbegin(); group != fit.groups.rend(); ++group)
    {
        auto right = std::numeric_limits<float>::lowest();
        for (const auto& item : g.items)
            if (item.group == *group)
                right = juce::jmax (right, item.right);

        const auto shift = cursor - right;
        auto left = std::numeric_limits<float>::max();
        for (auto& item : g.items)
            if (item.group == *group)
            {
                item.centre += shift;
                item.left += shift;
                item.right += shift;
                item.inkLeft += shift;
                item.inkRight += shift;
                left = juce::jmin (left, item.left);
            }

        if (spec.rowMode == 0)
        {
            cursor = left - l.groupGapPlain;
        }
        else
        {
            // The hairline stands one gap left of the group and the next group ends one gap
            // further on. The leftmost group gets one too, which separates the row from the seat.
            g.dividers.push_back (left - gap);
            cursor = left - 2.0f * gap;
        }
    }

    g.wordsLeft = fit.groups.empty() ? cursor - l.seatGap : cursor;
    g.productX = l.productFixedX > 0.0f ? l.productFixedX : detail::awayFromZero (l.productGap + fit.brandBlock);

    if (spec.presetKeys)
    {
        // Position A puts the seat right after the brand and gives up the product word; position B
        // puts it after the product word. The pivot is an upper limit for A and a lower limit for
        // B, so A is never right of B.
        const auto a = juce::jmin (detail::awayFromZero (fit.brandBlock + l.seatGap), l.seatPivot);
        const auto b = juce::jmax (detail::awayFromZero (g.productX + fit.productWidth + l.seatGap), l.seatPivot);
        const auto roomA = g.wordsLeft - (a + g.nameOffset);
        const auto roomB = g.wordsLeft - (b + g.nameOffset);
        // A squeezed layout is solved to meet its bound exactly; let rounding not undo that.
        const auto epsilon = t > 0.0f ? 0.001f : 0.0f;
        g.productShown = spec.product.isNotEmpty() && roomB >= l.roomForProduct - epsilon;
        g.seatX = g.productShown ? b : a;
        g.seatRoom = juce::jmin (g.wordsLeft - (g.nameOffset + g.seatX), l.seatRoomMax);
        g.fits = g.seatRoom >= l.roomMin - epsilon;
        // Turns the missing room into a width: the layout width plus the shortage, or less than
        // the layout width when room is left over.
        g.needA = l.width - (roomA - l.roomMin);
        g.needB = l.width - (roomB - l.roomForProduct);
    }
    else
    {
        // Nothing competes with the product word for room without a seat.
        g.productShown = spec.product.isNotEmpty();
    }

    g.squeeze = t;
    return g;
}

//==================================================================================================
void Header::layoutParts()
{
    const auto& l = spec.layout;
    const auto& g = geometry;
    const auto rowY = g.rowTop + l.capTop;

    auto bound = noBound;
    const auto mark = markSpan();
    if (markShown())
        bound = mark.first - 4.0f;

    if (spec.presetKeys)
    {
        // Hidden arrow keys are chosen only by the escalation in resolve, which runs under this
        // same option.
        if (spec.refitOnFacts)
        {
            prevKey->setVisible (!g.keysHidden);
            nextKey->setVisible (!g.keysHidden);
        }
        prevKey->setBounds (toPixels ({g.seatX - 9.0f, rowY, 17.0f, l.capHeight}));
        nextKey->setBounds (toPixels ({g.seatX + l.arrowStep - 8.0f, rowY, 17.0f, l.capHeight}));

        const auto room = presetNameRoom();
        const auto nameWidth = advance (familyFont (l.nameSize, true), presetName);
        // The plate follows the name with 7 units on each side, at least 60 wide but no wider than
        // the room allows. The lower limit gives way first, so the limits stay in order: a 30-unit
        // name gets 60 in a room of 100, but 54 in a room of 40.
        const auto width = juce::jlimit (juce::jmin (room + 14.0f, 60.0f), room + 14.0f, nameWidth + 14.0f);
        const auto x = g.keysHidden ? g.seatX - 7.0f : g.seatX + g.nameOffset - 7.0f;
        presetsKey->setBounds (toPixels ({x, rowY - 2.0f, width, l.capHeight + 4.0f}));
    }

    const auto words = spec.words.size();
    for (size_t i = 0; i < g.items.size(); ++i)
    {
        // Relies on the item order set up in resolve: the words, then undo, then redo. Passive
        // words have no key and are skipped.
        auto* key = i < words ? wordKeys[i].get() : i == words ? undoKey.get() : redoKey.get();
        if (key == nullptr)
            continue;
        const auto& item = g.items[i];
        // Stops the key short of the mark but leaves it at least 8 units to click, unless the item
        // itself is narrower. An item from 700 to 760 ends at 740 for a bound of 740, and at 708
        // for a bound of 690.
        const auto right = juce::jmin (item.right, juce::jmax (bound, item.left + 8.0f));
        key->setBounds (toPixels ({item.left, rowY, right - item.left, l.capHeight}));
    }

    if (markKey != nullptr && markShown())
    {
        const auto left = mark.first - 4.0f;
        markKey->setBounds (toPixels ({left, rowY, juce::jmax (mark.second + 4.0f, left) - left, l.capHeight}));
    }

    if (optionsKey != nullptr)
        optionsKey->setBounds (toPixels (g.optionsBox));
}

float Header::presetNameRoom() const
{
    if (!geometry.nameInkCheck)
        return geometry.seatRoom;

    const auto font = familyFont (spec.layout.nameSize, true);
    const auto width = advance (font, presetName);
    // Half the advance plus the right ink offset is where the visible ink ends. A name whose ink
    // fits but whose advance runs over gets room for the whole advance: ink ending at 99.8, an
    // advance of 101.2 and a room of 100 give 103.
    if (width / 2.0f + wordInk (font, presetName).second <= geometry.seatRoom + 0.001f)
        return juce::jmax (std::ceil (width) + 1.0f, geometry.seatRoom);
    return geometry.seatRoom;
}

juce::Rectangle<int> Header::itemArea (int index) const
{
    if (index < 0 || index >= (int)geometry.items.size())
        return {};

    const auto& l = spec.layout;
    const auto& item = geometry.items[(size_t)index];
    const auto font = familyFont (l.wordSize * scale, false);
    const auto w = advance (font, item.text);
    const auto cx = detail::awayFromZero (item.centre * scale);
    const auto cy = (geometry.rowTop + l.rowCentre) * scale;
    const auto h = font.getHeight();
    // The area must cover whichever is wider, the word or its lit bar, or switching the bar would
    // leave stale pixels at the sides.
    const auto half = juce::jmax (l.litWidth / 2.0f * scale, w / 2.0f);
    const auto left = (int)std::floor (cx - (2.0f * scale + half));
    const auto right = (int)std::ceil (cx + 2.0f * scale + half);
    const auto top = (int)std::floor (cy - h) + nearest (yOffset);
    const auto bottom =
        (int)std::ceil (juce::jmax ((geometry.rowTop + l.rowCentre + l.litDrop + l.litThickness) * scale, cy + h));
    const auto width = right - left, height = bottom - top;
    // A negative size becomes -4, which the expansion by 2 on each side brings to 0, so the result
    // is empty instead of inverted.
    return juce::Rectangle<int> (left, top, width < 0 ? -4 : width, height < 0 ? -4 : height).expanded (2);
}

void Header::resized()
{
    // Applies only while placeAcross has not fixed a scale; a width of 0 keeps the previous scale,
    // so the scale does not drop to 0.
    if (fixedScale <= 0.0f && getWidth() > 0)
        scale = (float)getWidth() / spec.layout.width;

    if (scale != resolvedScale)
        resolve();

    layoutParts();
    prepareLampAt (art::deviceScaleOf (*this));
}

} // namespace tamsic::family
