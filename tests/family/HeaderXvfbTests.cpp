/*
 * Shows the header in a real window to check how painting and rendering of the lamp interleave.
 * The lamp is first made ahead of painting, then dropped from the header and the store, and the
 * next paints are recorded until it returns. The message loop must run for any of this to happen.
 */
#include "art/DeviceScale.h"
#include "tests/art/FakeArtSet.h"
#include "tests/family/HeaderFixture.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

using tamsic::family::Header;
using tamsic::family::Theme;

namespace
{
struct CountingHeader : Header
{
    using Header::Header;

    void paint (juce::Graphics& g) override
    {
        Header::paint (g);
        ++paints;
        // Recorded after the base class has painted, so a lamp made during that paint would count
        // as present.
        lampWhenPainted.push_back (lampSprite.isValid());
    }

    int paints = 0;
    // Whether each paint found the lamp.
    std::vector<bool> lampWhenPainted;
};
} // namespace

TEST (HeaderOnScreen, PaintsWithoutTheLampUntilItIsRenderedAndThenRepaintsWithIt)
{
    wispel::test::ignoreXErrors();
    auto& store = freshStore();
    CountingHeader header (Theme(), testing_support::productHeaderSpec());
    header.setBounds (0, 0, 1100, 48);
    header.addToDesktop (0);
    header.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return header.isShowing() && header.paints > 0; }));

    header.setUpdateSource ([] { return testing_support::offer ("1.2.0"); });
    ASSERT_TRUE (header.lampSprite.isValid()) << "new facts make the lamp ahead of painting";

    // Forget the lamp everywhere, as after the store's caches were emptied.
    header.lampSprite = {};
    header.lampSpriteKey = {};
    store.trim();
    // Both records grow by one per paint, so this count is also the index of the first entry after
    // the lamp was dropped.
    const auto before = (size_t)header.paints;
    header.repaint();
    ASSERT_TRUE (pumpUntil ([&] { return header.lampSprite.isValid(); }));

    const std::vector<bool> after (header.lampWhenPainted.begin() + (long)before, header.lampWhenPainted.end());
    ASSERT_GE (after.size(), 2u);
    EXPECT_FALSE (after.front()) << "the paint asked for the lamp instead of making it";
    EXPECT_TRUE (after.back()) << "the store repainted the header once the lamp was ready";
    EXPECT_EQ (header.lampSpriteKey, header.lampKey (header.lampAsk (tamsic::family::art::deviceScaleOf (header))));
}
