/*
 * Lays out real headers at many widths and with altered specs, then checks where the row ended up.
 * A test usually changes the product's spec, lets fitted place the header, and compares
 * header.geometry with the limits in spec.layout. Geometry is in layout units while key bounds and
 * item areas are in pixels, with header.scale between them. The sweeps also count their outcomes,
 * so that a test cannot pass without having met each case it describes.
 */
#include "tests/family/HeaderFixture.h"

#include <gtest/gtest.h>

using tamsic::family::Header;
using tamsic::family::Theme;
using testing_support::offer;
using testing_support::placeInEditor;
using testing_support::productHeaderSpec;

namespace
{
float advance (float size, bool bold, float kerning, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (tamsic::family::art::Store::get().font (size, bold, kerning), text, 0.0f, 0.0f);
    // The range 0, -1 takes in every glyph, and true counts white space as well, so this is the
    // width the text occupies rather than its ink.
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

// The two seats: A right after the brand block, B right after the product word, with the pivot
// between them.
float seatA (const Header& header)
{
    const auto& l = header.spec.layout;
    const auto brandBlock = l.brandX + advance (l.brandSize, true, l.brandKerning, header.spec.brand);
    // Rounded to a whole unit, and held at the pivot if the brand block is very wide.
    return juce::jmin (std::round (brandBlock + l.seatGap), l.seatPivot);
}

std::vector<const juce::Component*> visibleKeys (const Header& header)
{
    // Keys come in child order, back to front. The overlap check below depends on that: it grants
    // the wider pad only when the mark key comes before the options key.
    std::vector<const juce::Component*> keys;
    for (auto* child : header.getChildren())
        if (child->isVisible())
            keys.push_back (child);
    return keys;
}

std::unique_ptr<Header> fitted (Header::Spec spec, int width = 1100)
{
    auto header = std::make_unique<Header> (Theme(), std::move (spec));
    placeInEditor (*header, width);
    return header;
}
} // namespace

TEST (HeaderFitting, AtEveryEditorWidthTheKeysKeepTheirOrderAndNeverOverlap)
{
    // Widths such as 931 and 1337 give uneven scales, where rounding to pixels is most likely to
    // make neighbours collide.
    for (int width : {880, 931, 1000, 1100, 1337, 1500, 1760})
    {
        SCOPED_TRACE (width);
        Header header (Theme(), productHeaderSpec());
        header.setUpdateSource ([] { return offer ("10.10.13"); });
        // A name this long drives the presets key to its full width, the hardest case for the
        // words beside it.
        header.setPresetName ("A preset name far too long for the seat of the header bar, however wide it is");
        placeInEditor (header, width);

        // Keys are placed by rounding each position and size, so neighbours whose slots touch may
        // share a pixel column; the mark key's 4-unit pad may run under the options key, which
        // lies above it.
        const auto keys = visibleKeys (header);
        // Three seat keys, four words, and the mark with the options key.
        ASSERT_EQ (keys.size(), 3u + 4u + 2u);
        for (size_t i = 0; i < keys.size(); ++i)
        {
            const auto r = keys[i]->getBounds();
            EXPECT_FALSE (r.isEmpty()) << keys[i]->getName();
            // The height is raised to 1000 so that only the left, right and top edges are tested;
            // a key may reach below the header.
            EXPECT_TRUE (header.getLocalBounds().withHeight (1000).contains (r)) << keys[i]->getName();
            for (size_t j = i + 1; j < keys.size(); ++j)
            {
                // At a scale of 1 this pair may share ceil (4) + 1 = 5 pixels; other pairs may
                // share 1.
                const auto pad = keys[i] == header.markKey.get() && keys[j] == header.optionsKey.get()
                                     ? (int)std::ceil (4.0f * header.scale) + 1
                                     : 1;
                EXPECT_LE (r.getIntersection (keys[j]->getBounds()).getWidth(), pad)
                    << keys[i]->getName() << " / " << keys[j]->getName();
            }
        }

        // Left to right: seat keys, the words in their order, the mark, the options key.
        const auto& g = header.geometry;
        EXPECT_LT (header.nextKey->getRight(), header.presetsKey->getRight());
        EXPECT_LE (header.presetsKey->getRight(), header.wordKeys[0]->getX());
        for (size_t i = 0; i + 1 < g.items.size(); ++i)
            EXPECT_LE (g.items[i].right, g.items[i + 1].left + 0.001f);
        EXPECT_LE (header.wordKeys.back()->getRight(), header.markKey->getX());
        EXPECT_LE (g.itemsRight, g.optionsBox.getX() + 0.001f) << "the mark's ink ends before the options key";

        // The seat sits after the product word, which keeps its room at every editor width.
        EXPECT_TRUE (g.productShown);
        EXPECT_TRUE (g.fits);
        EXPECT_EQ (g.seatX, header.spec.layout.seatPivot);
        EXPECT_GE (g.seatRoom, header.spec.layout.roomForProduct);
        // The room is counted from where the name starts, nameOffset to the right of the seat, so
        // the three together give the right end of the name.
        EXPECT_LE (g.seatX + g.nameOffset + g.seatRoom, g.wordsLeft + 0.001f);
    }
}

TEST (HeaderFitting, TheProductWordStaysOnlyWhileTheSeatKeepsItsRoom)
{
    // Pushing the product word right eats the seat's room one unit at a time: first the seat
    // keeps the word outright, then by squeezing the gaps exactly as far as needed, then the word
    // goes and the seat moves back to A.
    int outright = 0, squeezed = 0, hidden = 0;
    // Whole numbers of this size are exact in a float, so the sweep does reach 520.
    for (float x = 250.0f; x <= 520.0f; x += 1.0f)
    {
        SCOPED_TRACE (x);
        auto spec = productHeaderSpec();
        spec.layout.productFixedX = x;
        const auto header = fitted (spec);
        const auto& g = header->geometry;
        const auto& l = header->spec.layout;

        if (g.productShown)
        {
            EXPECT_GE (g.seatX, l.seatPivot);
            EXPECT_GE (g.seatRoom, l.roomForProduct - 0.01f);
            if (g.squeeze > 0.0f)
            {
                ++squeezed;
                // Squeezing may only win back what is missing, so the room must land on the limit
                // itself and not above it.
                EXPECT_NEAR (g.seatRoom, l.roomForProduct, 0.01f) << "no more squeeze than needed";
            }
            else
            {
                ++outright;
            }
        }
        else
        {
            ++hidden;
            EXPECT_EQ (g.seatX, seatA (*header));
            EXPECT_EQ (g.squeeze, 0.0f) << "the seat at A fits without squeezing";
        }
    }
    EXPECT_GT (outright, 0);
    // More than five steps of one unit, so the squeeze has to act over a stretch and not just at a
    // single position.
    EXPECT_GT (squeezed, 5);
    EXPECT_GT (hidden, 0);
}

TEST (HeaderFitting, ASeatShortOfRoomSqueezesTheGapsJustEnoughOrAsFarAsTheyGo)
{
    int natural = 0, squeezed = 0, crowded = 0;
    auto previousSqueeze = 0.0f;
    for (float copyWidth = 48.0f; copyWidth <= 800.0f; copyWidth += 4.0f)
    {
        SCOPED_TRACE (copyWidth);
        auto spec = productHeaderSpec();
        // Without a product word the seat is at A throughout, which leaves the width of the row as
        // the only thing that changes.
        spec.product = {};
        // Index 2 is Copy. The sweep starts at its usual width of 48 and widens it until even the
        // smallest gaps no longer help.
        spec.words[2].width = copyWidth;
        const auto header = fitted (spec);
        const auto& g = header->geometry;
        const auto& l = header->spec.layout;

        EXPECT_FALSE (g.productShown);
        EXPECT_EQ (g.seatX, seatA (*header));
        // Holds only because the sweep goes upwards, with each row wider than the one before.
        EXPECT_GE (g.squeeze, previousSqueeze) << "a wider row never squeezes less";
        previousSqueeze = g.squeeze;

        if (g.squeeze == 0.0f)
        {
            ++natural;
            EXPECT_TRUE (g.fits);
        }
        else if (g.fits)
        {
            ++squeezed;
            // As with the product word, a partial squeeze stops right at the limit, here the
            // smaller roomMin.
            EXPECT_NEAR (g.seatRoom, l.roomMin, 0.01f);
        }
        else
        {
            ++crowded;
            // Every gap is down to its smallest.
            EXPECT_NEAR (g.markGap, l.gapMin, 0.001f);
            // Not fitting means that the room is still short after the gaps have given all they
            // can.
            EXPECT_LT (g.seatRoom, l.roomMin);
        }

        // Each group's divider stays the smallest gap away from it.
        for (const auto& item : g.items)
        {
            // Dividers are listed from the right: group 1, with Tips at the right end, has
            // dividers[0], and group 0 to its left has dividers[1].
            const auto divider = item.group == 0 ? g.dividers[1] : g.dividers[0];
            EXPECT_LE (divider, item.left - l.gapMin + 0.001f);
        }
    }
    EXPECT_GT (natural, 0);
    EXPECT_GT (squeezed, 0);
    EXPECT_GT (crowded, 0);
}

TEST (HeaderFitting, EachWordGroupHasOneDividerOnItsLeft)
{
    struct Case
    {
        std::vector<int> groups;
        size_t dividers;
    };
    // One divider is expected for each distinct group: {0, 0, 0, 1} has two groups and so two
    // dividers.
    const Case cases[] = {{{0, 0, 0, 0}, 1}, {{0, 0, 0, 1}, 2}, {{0, 1, 2, 3}, 4}};
    for (const auto& c : cases)
    {
        auto spec = productHeaderSpec();
        // The shared spec leaves Tips at x = 0. The first case puts it in the same group as Copy,
        // which starts at 866, so it needs a place of its own to the right of that.
        spec.words[3].x = 920.0f;
        for (size_t i = 0; i < c.groups.size(); ++i)
            spec.words[i].group = c.groups[i];
        const auto header = fitted (spec);
        const auto& g = header->geometry;
        ASSERT_EQ (g.dividers.size(), c.dividers);

        // Every word lies right of its group's divider and left of the next group's.
        for (const auto& item : g.items)
        {
            // Counts instead of indexing, so the check does not depend on the order of the
            // dividers.
            const auto below =
                std::count_if (g.dividers.begin(), g.dividers.end(), [&] (float d) { return d < item.left; });
            EXPECT_GE (below, 1);
            for (auto d : g.dividers)
                EXPECT_FALSE (d > item.left && d < item.right) << item.text;
        }
    }
}

TEST (HeaderFitting, TheHeaderSectionOfTheArtPlacesTheRow)
{
    struct Case
    {
        const char* set;
        float height, rowTop, itemsRight;
        juce::Rectangle<float> optionsBox;
    };
    // The product's header section (48 high, pits at 1060, 1068 and 1076 on a frame 1100 wide)
    // lands where the family defaults are.
    const Case cases[] = {{"wispel", 48.0f, 0.0f, 1046.0f, {1046.0f, 8.0f, 44.0f, 32.0f}},
                          {"no such set", 48.0f, 0.0f, 1046.0f, {1046.0f, 8.0f, 44.0f, 32.0f}}};
    for (const auto& c : cases)
    {
        // An art set that does not exist must lead to the same numbers, so both cases share their
        // expected values.
        auto spec = productHeaderSpec();
        spec.artSet = c.set;
        const auto header = fitted (spec);
        const auto& g = header->geometry;
        EXPECT_EQ (g.height, c.height) << c.set;
        EXPECT_EQ (g.rowTop, c.rowTop) << c.set;
        EXPECT_FLOAT_EQ (g.itemsRight, c.itemsRight) << c.set;
        EXPECT_EQ (g.optionsBox, c.optionsBox) << c.set;
        // The centre of the options box: 1046 + 44 / 2 = 1068 and 8 + 32 / 2 = 24, which is also
        // the middle pit.
        EXPECT_EQ (g.optionsCentre, juce::Point<float> (1068.0f, 24.0f)) << c.set;
    }

    // On a narrower layout the pits are scaled to it and the row ends before them.
    const auto narrow = fitted (productHeaderSpec(), 880);
    // Only the pit scales with the layout; the margin of 14 units before it does not. At full
    // width, where k is 1, this gives 1060 - 14 = 1046, as in the cases above.
    const auto k = narrow->spec.layout.width / 1100.0f;
    EXPECT_NEAR (narrow->geometry.optionsCentre.x, 1068.0f * k, 0.001f);
    EXPECT_NEAR (narrow->geometry.itemsRight, 1060.0f * k - 14.0f, 0.001f);
}

TEST (HeaderFitting, ThePresetsKeyFollowsTheNameWithinTheRoom)
{
    const auto header = fitted (productHeaderSpec());
    const auto room = header->presetNameRoom();
    // jlimit below needs its lower bound, 60, to be no greater than its upper bound, room + 14.
    ASSERT_GT (room + 14.0f, 60.0f);

    struct Case
    {
        const char* name;
        float least, most;
    };
    const Case cases[] = {
        {"", 60.0f, 60.0f},
        {"Air", 60.0f, 60.0f},
        {"Broadcast Voice Soft", 60.0f, room + 14.0f},
        {"A name long enough to run past every bit of room the seat could give", room + 14.0f, room + 14.0f}};
    for (const auto& c : cases)
    {
        header->setPresetName (c.name);
        const auto width = (float)header->presetsKey->getWidth();
        // The key is the name plus 14 units, held between 60 and room + 14. The empty name wants
        // just 14 and so gets 60.
        const auto wanted = advance (header->spec.layout.nameSize, true, 0.0f, c.name) + 14.0f;
        EXPECT_NEAR (width, juce::jlimit (c.least, c.most, wanted), 1.0f) << c.name;
        EXPECT_GE (width, c.least - 0.5f) << c.name;
        EXPECT_LE (width, c.most + 0.5f) << c.name;
    }
}

TEST (HeaderFitting, BelowTheSmallestMarkFontTheStatusSlotWidensAndTheRowMovesLeft)
{
    // Scales set directly, without the editor's narrower layout, so that only the mark font acts.
    std::vector<float> tipsRight;
    // At 11 / 13 a font of 13 units is exactly 11 pixels. Below that the mark stops shrinking with
    // the rest, so it takes up more units: 11 pixels at a scale of 0.6 are about 18.3 units.
    for (float s : {1.0f, 11.0f / 13.0f, 0.6f, 0.4f, 0.3f})
    {
        Header header (Theme(), productHeaderSpec());
        // Both scales must be set before setBounds, because the row is laid out in the resize it
        // triggers.
        header.scale = header.fixedScale = s;
        header.setBounds (0, 0, juce::roundToInt (1100 * s), 48);
        // Item 3 is Tips, the last word before the mark, so its right end shows how far the row
        // was pushed.
        tipsRight.push_back (header.geometry.items[3].right);
    }
    EXPECT_EQ (tipsRight[0], tipsRight[1]) << "the mark font is 11 pixels or more";
    // Equal neighbours are allowed, since the slot only widens once the mark has outgrown it; the
    // strict check after the loop makes sure that it did.
    for (size_t i = 2; i < tipsRight.size(); ++i)
        EXPECT_LE (tipsRight[i], tipsRight[i - 1]);
    EXPECT_LT (tipsRight.back(), tipsRight[0]) << "the sample mark outgrew the least slot";
}

TEST (HeaderFitting, AWordsRepaintAreaHoldsTheWordAndItsLitBar)
{
    for (int width : {880, 1100, 1760})
    {
        SCOPED_TRACE (width);
        const auto header = fitted (productHeaderSpec(), width);
        const auto& l = header->spec.layout;
        const auto s = header->scale;
        for (int i = 0; i < 4; ++i)
        {
            const auto area = header->itemArea (i);
            const auto& item = header->geometry.items[(size_t)i];
            const auto cx = item.centre * s;
            // The vertical position is summed in units and then scaled, while yOffset is added
            // afterwards because it is already in pixels.
            const auto barTop = (header->geometry.rowTop + l.rowCentre + l.litDrop) * s + header->yOffset;
            EXPECT_LE ((float)area.getX(), cx - item.inkWidth * s / 2.0f) << item.text;
            EXPECT_GE ((float)area.getRight(), cx + item.inkWidth * s / 2.0f) << item.text;
            // The lit bar is centred on the word and may be wider than its ink, so the area has to
            // cover both.
            EXPECT_LE ((float)area.getX(), cx - l.litWidth / 2.0f * s) << item.text;
            EXPECT_GE ((float)area.getBottom(), barTop + l.litThickness * s) << item.text;
        }
        // The four words have indices 0 to 3; one past either end yields an empty area.
        EXPECT_TRUE (header->itemArea (4).isEmpty());
        EXPECT_TRUE (header->itemArea (-1).isEmpty());
    }
}
