/*
 * Checks that a ChoiceBinding keeps a parameter and a SlideKey in step in both directions. Host
 * changes go in through hostSets and must move the selection without a gesture; picks go in
 * through the slide key and must come out as parameter events in the recorder. The last test ends
 * the binding and the slide key in either order.
 */
#include "family/ChoiceBinding.h"
#include "tests/family/DeckFixture.h"
#include "tests/family/FamilyProcessor.h"
#include "tests/support/DeadObjectWatch.h"
#include "tests/support/GestureRecorder.h"

#include <gtest/gtest.h>

using tamsic::family::ChoiceBinding;
using tamsic::family::SlideKey;
using tamsic::family::Theme;

namespace
{
// The recorder is built on the processor, so the processor has to be declared before it.
struct BindingFixture : ::testing::Test
{
    testing_support::FamilyProcessor processor;
    testing_support::GestureRecorder recorder{processor};
    testing_support::DeckParent deck;
    std::unique_ptr<SlideKey> slide =
        std::make_unique<SlideKey> (Theme(), "wispel", "style", juce::StringArray{"Smooth", "Split", "Surgical"});

    BindingFixture() { deck.place (*slide); }

    void hostSets (const char* id, float plain)
    {
        // setValue alone tells no listener, so the second call is what reaches the binding. The
        // plain value is normalised first: 1 on the three-way "shape" becomes 0.5.
        auto& p = processor.parameter (id);
        p.setValue (p.convertTo0to1 (plain));
        p.sendValueChangedMessageToListeners (p.convertTo0to1 (plain));
    }

    float value (const char* id)
    {
        auto& p = processor.parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }
};
} // namespace

TEST_F (BindingFixture, TheSlideKeyFollowsTheParameterSilently)
{
    const ChoiceBinding binding (processor.state, "shape", *slide, 0);
    EXPECT_EQ (slide->getSelected(), 2) << "Surgical, the default, when the editor opens";

    hostSets ("shape", 1.0f);
    EXPECT_EQ (slide->getSelected(), 1);
    EXPECT_EQ (recorder.count ("begin shape"), 0);
    EXPECT_EQ (slide->caps[1]->getToggleState(), true);
}

TEST_F (BindingFixture, APickIsOneCompleteGesture)
{
    const ChoiceBinding binding (processor.state, "shape", *slide, 0);
    slide->pick (0);
    EXPECT_EQ (value ("shape"), 0.0f);
    // Comparing the whole list fixes the order and the number of events: one set, between one
    // begin and one end.
    EXPECT_EQ (recorder.events, (std::vector<std::string>{"begin shape", "set shape", "end shape"}));

    slide->pick (0);
    EXPECT_EQ (recorder.events.size(), 3u) << "the same pick again sends nothing";
}

TEST_F (BindingFixture, OffsetsAndValuesBeyondTheSeats)
{
    // "steps" runs 1 to 6: index 0 is the value 1, and values past three seats select the last.
    const ChoiceBinding binding (processor.state, "steps", *slide, 1);
    EXPECT_EQ (slide->getSelected(), 0);
    // With an offset of 1 the value 5 is index 4, which is held to the last seat, 2. The other
    // way, picking seat 1 writes 1 + 1 = 2.
    hostSets ("steps", 5.0f);
    EXPECT_EQ (slide->getSelected(), 2);
    slide->pick (1);
    EXPECT_EQ (value ("steps"), 2.0f);

    std::vector<int> applied;
    const ChoiceBinding general (processor.state, "steps", 1, [&] (int index) { applied.push_back (index); });
    hostSets ("steps", 6.0f);
    // The callback form has no seats to limit it. It is called once on construction, with 2 - 1 =
    // 1 from the pick above, and then with 6 - 1 = 5.
    EXPECT_EQ (applied, (std::vector<int>{1, 5}));
}

TEST_F (BindingFixture, EitherSideMayGoFirst)
{
    {
        const ChoiceBinding binding (processor.state, "shape", *slide, 0);
        ASSERT_TRUE (slide->onPick != nullptr);
    }
    EXPECT_TRUE (slide->onPick == nullptr) << "the binding takes its hook with it";

    testing_support::DeadObjectWatch<SlideKey> doomed;
    auto& gone = doomed.emplace (Theme(), "wispel", "style", juce::StringArray{"Smooth", "Split", "Surgical"});
    deck.place (gone);
    {
        // Here the slide key is destroyed inside the binding's scope, so the parameter change and
        // the binding's destructor both run after it is gone.
        const ChoiceBinding binding (processor.state, "shape", gone, 0);
        doomed.destroy();
        hostSets ("shape", 0.0f);
    }
    EXPECT_TRUE (doomed.untouched()) << "a parameter change or the binding's end wrote into the gone slide key";
}
