/*
 * Exercises the header's keys and the state behind them without painting or a window. The fixture
 * turns every callback into a line of text in one list, so a test can check which call came, in
 * what order and how often. Clicks are queued messages, so the message loop has to be pumped
 * before their effect can be seen. Lit words are kept twice, as flags in the header and as toggle
 * states of the keys, and the tests compare the two.
 */
#include "tests/family/HeaderFixture.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

using tamsic::family::Header;
using tamsic::family::Theme;
using testing_support::offer;
using testing_support::productHeaderSpec;

namespace
{
struct HeaderFixture : ::testing::Test
{
    Header header{Theme(), productHeaderSpec()};
    std::vector<juce::String> calls;

    HeaderFixture()
    {
        header.setBounds (0, 0, 1100, 48);
        // Arguments go into the text, so a step back is recorded as "step -1" and can be compared
        // as a plain string.
        header.onStep = [this] (int step) { calls.push_back ("step " + juce::String (step)); };
        header.onPresets = [this] { calls.push_back ("presets"); };
        header.onWord = [this] (int i) { calls.push_back ("word " + juce::String (i)); };
        header.onOptions = [this] { calls.push_back ("options"); };
        header.onMark = [this] { calls.push_back ("mark"); };
    }

    std::vector<bool> litFlags() const { return header.lit; }

    std::vector<bool> toggles() const
    {
        std::vector<bool> states;
        // A passive word has a null key, which counts as not toggled and keeps the list in step
        // with the words.
        for (const auto& key : header.wordKeys)
            states.push_back (key != nullptr && key->getToggleState());
        return states;
    }

    // Returns as soon as a callback has recorded something, or gives up at the limit, so a key
    // that stays silent fails in the caller's assertions instead of hanging.
    void click (juce::Button& key)
    {
        const auto before = calls.size();
        key.triggerClick();
        testing_support::pumpUntil ([&] { return calls.size() > before; }, 500);
    }
};
} // namespace

TEST_F (HeaderFixture, EveryKeyReportsItsClickThroughItsCallback)
{
    header.setUpdateSource ([] { return offer ("1.2.0"); });

    struct Case
    {
        juce::Button* key;
        const char* call;
    };
    const Case cases[] = {
        {header.prevKey.get(), "step -1"},    {header.nextKey.get(), "step 1"},
        {header.presetsKey.get(), "presets"}, {header.wordKeys[0].get(), "word 0"},
        {header.wordKeys[2].get(), "word 2"}, {header.wordKeys[3].get(), "word 3"},
        {header.optionsKey.get(), "options"}, {header.markKey.get(), "mark"},
    };
    for (const auto& c : cases)
    {
        ASSERT_NE (c.key, nullptr) << c.call;
        click (*c.key);
        ASSERT_FALSE (calls.empty());
        EXPECT_EQ (calls.back(), c.call);
    }
    // One call for each click in total, so a key that reported twice would be caught here.
    EXPECT_EQ (calls.size(), std::size (cases));

    // Without callbacks a click does nothing at all.
    header.onStep = nullptr;
    header.onWord = nullptr;
    header.prevKey->triggerClick();
    header.wordKeys[1]->triggerClick();
    // The condition never holds, so this simply runs the message loop for a while and gives the
    // queued clicks time to arrive.
    testing_support::pumpUntil ([] { return false; }, 50);
    EXPECT_EQ (calls.size(), std::size (cases));
}

TEST_F (HeaderFixture, ALitWordUnlightsOnlyTheOtherWordsOfItsGroup)
{
    // Word 3 is lit first to show that lighting 0, and then 1, leaves it alone, while 1 replaces
    // 0.
    header.setLitWord (3);
    header.setLitWord (0);
    EXPECT_EQ (litFlags(), (std::vector<bool>{true, false, false, true}));

    header.setLitWord (1);
    EXPECT_EQ (litFlags(), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ (toggles(), litFlags()) << "the keys read as the words are lit";
}

TEST_F (HeaderFixture, AWordIndexOutsideTheRowChangesNothing)
{
    header.setLitWord (1);
    // With four words, 4 is the first index past the end.
    for (int index : {-1, 4, 1000})
    {
        header.setLitWord (index);
        EXPECT_EQ (litFlags(), (std::vector<bool>{false, true, false, false})) << index;
    }
}

TEST_F (HeaderFixture, SyncingFewerFlagsThanWordsLeavesTheRestAsTheyWere)
{
    header.syncLit ({true, false, true, true});
    header.syncLit ({false, true});
    EXPECT_EQ (litFlags(), (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ (toggles(), litFlags());

    // Words 0 and 1 end up lit together although setLitWord would allow only one of them: syncLit
    // takes the flags as given and does not apply the groups.
    header.syncLit ({true, true, false, false, true, true});
    EXPECT_EQ (litFlags(), (std::vector<bool>{true, true, false, false})) << "flags past the last word are ignored";
}

TEST_F (HeaderFixture, ALitWordsKeyStaysCheckedAfterAClickToggledIt)
{
    // Stands in for a product that answers a click by lighting the clicked word.
    header.onWord = [this] (int i) { header.setLitWord (i); };
    header.setLitWord (0);

    // The click toggles the key off by itself; the product lights the same word again.
    header.wordKeys[0]->triggerClick();
    // The key also reads as not down before the queued click arrives, so this wait may end early;
    // the fixed one after it covers that case.
    testing_support::pumpUntil ([this] { return !header.wordKeys[0]->isDown(); }, 200);
    testing_support::pumpUntil ([] { return false; }, 50);
    EXPECT_TRUE (header.lit[0]);
    EXPECT_TRUE (header.wordKeys[0]->getToggleState());
}

TEST_F (HeaderFixture, TheUpdateMarkShowsExactlyWhileAnUpdateIsOffered)
{
    auto dismissed = offer ("1.2.0");
    dismissed.dismissed = true;
    dismissed.show = false;
    auto unnamed = offer ("");
    tamsic::updates::UpdateFacts none;

    struct Case
    {
        tamsic::updates::UpdateFacts facts;
        bool shown;
    };
    // Each hidden case is followed by a shown one, so the mark must come back as well as go. The
    // list ends on a shown offer, which the check after the loop builds on.
    const Case cases[] = {{offer ("1.2.0"), true}, {dismissed, false}, {offer ("1.3.0"), true},
                          {unnamed, false},        {none, false},      {offer ("1.3.0"), true}};

    tamsic::updates::UpdateFacts current;
    // The source reads current by reference, so changing it takes effect at the next
    // refreshUpdateMark.
    header.setUpdateSource ([&current] { return current; });
    for (const auto& c : cases)
    {
        current = c.facts;
        header.refreshUpdateMark();
        EXPECT_EQ (header.markKey->isVisible(), c.shown) << c.facts.latest;
        EXPECT_EQ (header.markText, c.shown ? "Update " + c.facts.latest : juce::String());
        if (c.shown)
        {
            EXPECT_EQ (header.markKey->getDescription(), "Update " + c.facts.latest);
            EXPECT_TRUE (header.markKey->getTooltip().startsWith ("Update\nVersion " + c.facts.latest + " is out."));
        }
    }

    // The same facts again are not applied a second time.
    header.markKey->setDescription ("kept");
    // Had the facts been applied again, the description would be back to "Update 1.3.0".
    header.refreshUpdateMark();
    EXPECT_EQ (header.markKey->getDescription(), "kept");
}

TEST_F (HeaderFixture, ThePresetNameReachesTheSeatKey)
{
    header.setPresetName ("Gentle Vocal");
    EXPECT_EQ (header.presetName, "Gentle Vocal");
    EXPECT_EQ (header.presetsKey->getDescription(), "Gentle Vocal");
}

TEST (HeaderModel, WithoutPresetKeysThereIsNoSeatAndTheNameIsOnlyKept)
{
    auto spec = productHeaderSpec();
    // The flag has to be cleared before construction, where the header decides which keys to make.
    spec.presetKeys = false;
    Header header (Theme(), spec);
    header.setBounds (0, 0, 1100, 48);
    header.setPresetName ("Gentle Vocal");

    EXPECT_EQ (header.presetName, "Gentle Vocal");
    EXPECT_EQ (header.prevKey, nullptr);
    EXPECT_EQ (header.nextKey, nullptr);
    EXPECT_EQ (header.presetsKey, nullptr);
}

TEST (HeaderModel, APassiveWordGetsNoKey)
{
    auto spec = productHeaderSpec();
    spec.words[1].passive = true;
    Header header (Theme(), spec);

    // The passive word keeps its place as a null entry, so an index into wordKeys is still the
    // index of the word.
    ASSERT_EQ (header.wordKeys.size(), 4u);
    EXPECT_EQ (header.wordKeys[1], nullptr);
    EXPECT_NE (header.wordKeys[0], nullptr);
    EXPECT_EQ (header.getNumChildComponents(), 3 + 3 + 1 + 1) << "seat keys, three word keys, mark and options";

    // Lighting it still works on the model without a key to toggle.
    header.setLitWord (1);
    EXPECT_TRUE (header.lit[1]);
}
