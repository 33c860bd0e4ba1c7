#include "core/ControllerTree.h"
#include "tests/editor/ActionsFixture.h"

#include <gtest/gtest.h>

using testing_support::ActionsFixture;
using wispel::ui::CompareAction;

namespace
{
// The parameter values of the live state, without the controller child.
juce::String valuesOf (WispelAudioProcessor& processor)
{
    auto state = processor.parameters.copyState();
    state.removeChild (state.getChildWithName ("Controller"), nullptr);
    return state.toXmlString();
}

tamsic::midi::Mapping mappingOf (const char* parameter, int cc)
{
    tamsic::midi::Mapping mapping;
    mapping.parameter = parameter;
    mapping.cc = cc;
    return mapping;
}

std::vector<juce::String> mappedParameters (WispelAudioProcessor& processor)
{
    std::vector<juce::String> ids;
    for (const auto& mapping : processor.midiLearn.mappings())
        ids.push_back (mapping.parameter);
    return ids;
}
} // namespace

TEST_F (ActionsFixture, SwitchingSlotsKeepsEachSlotsValuesExactly)
{
    setPlain ("amount", 50.0f);
    setPlain ("bandLo", 3210.0f);
    const auto slotA = valuesOf (processor);

    // The first switch to B starts B as a copy of A.
    editor->compare.onWord (CompareAction::wordB);
    EXPECT_EQ (valuesOf (processor), slotA);
    EXPECT_FALSE (processor.abLive);
    EXPECT_EQ (editor->litWords, std::vector<int> ({1}));

    setPlain ("amount", 120.0f);
    setPlain ("style", 0.0f);
    const auto slotB = valuesOf (processor);

    for (int round = 0; round < 2; ++round)
    {
        editor->compare.onWord (CompareAction::wordA);
        EXPECT_EQ (valuesOf (processor), slotA) << round;
        EXPECT_FLOAT_EQ (plain ("amount"), 50.0f);
        EXPECT_TRUE (processor.abLive);

        editor->compare.onWord (CompareAction::wordB);
        EXPECT_EQ (valuesOf (processor), slotB) << round;
        EXPECT_FLOAT_EQ (plain ("amount"), 120.0f);
    }
    EXPECT_EQ (editor->litWords, std::vector<int> ({1, 0, 1, 0, 1}));
    EXPECT_EQ (editor->gestureEnds, 5);
}

TEST_F (ActionsFixture, TheLiveSlotsWordChangesNothingButLightsItAgain)
{
    setPlain ("amount", 50.0f);
    const auto before = valuesOf (processor);

    editor->compare.onWord (CompareAction::wordA);
    EXPECT_EQ (valuesOf (processor), before);
    EXPECT_FALSE (processor.otherSlot.isValid());
    EXPECT_TRUE (processor.abLive);
    EXPECT_EQ (editor->litWords, std::vector<int> ({0}));
    EXPECT_EQ (editor->gestureEnds, 1);

    editor->compare.onWord (CompareAction::wordTips);
    EXPECT_EQ (editor->litWords, std::vector<int> ({0}));
    EXPECT_EQ (editor->gestureEnds, 1);
}

TEST_F (ActionsFixture, CopyStoresTheLiveValuesAsTheOtherSlotWithoutEndingGestures)
{
    setPlain ("amount", 60.0f);
    editor->compare.onWord (CompareAction::wordCopy);
    EXPECT_EQ (editor->gestureEnds, 0);
    EXPECT_TRUE (editor->litWords.empty());
    EXPECT_TRUE (processor.abLive);

    // The slot shares nothing with the live tree: later changes stay out of it.
    setPlain ("amount", 140.0f);
    editor->compare.onWord (CompareAction::wordB);
    EXPECT_FLOAT_EQ (plain ("amount"), 60.0f);
    editor->compare.onWord (CompareAction::wordA);
    EXPECT_FLOAT_EQ (plain ("amount"), 140.0f);
}

TEST_F (ActionsFixture, ControllerMappingsStayWithTheLiveStateAndNeverComeBackFromASlot)
{
    ASSERT_TRUE (processor.midiLearn.setMapping (mappingOf ("amount", 20)));

    editor->compare.onWord (CompareAction::wordB);
    EXPECT_EQ (mappedParameters (processor), std::vector<juce::String> ({"amount"}));

    // Learned while B is live: still there in A.
    ASSERT_TRUE (processor.midiLearn.setMapping (mappingOf ("range", 21)));
    editor->compare.onWord (CompareAction::wordA);
    EXPECT_EQ (mappedParameters (processor), std::vector<juce::String> ({"amount", "range"}));
    editor->compare.onWord (CompareAction::wordB);
    EXPECT_EQ (mappedParameters (processor), std::vector<juce::String> ({"amount", "range"}));

    // Removed while B is live: the copy slot A still holds does not bring them back.
    {
        const std::scoped_lock hold (processor.stateLock);
        processor.midiLearn.replaceController (tamsic::midi::serialise ({}), true);
    }
    editor->compare.onWord (CompareAction::wordA);
    EXPECT_TRUE (mappedParameters (processor).empty());

    // The engine follows the installed tree after the swap.
    processor.midiLearn.synchronise();
    EXPECT_TRUE (processor.midiLearn.active.empty());
}

TEST_F (ActionsFixture, ASlotRestoredWithoutItsPresetLeavesTheShownPresetAsItIs)
{
    // As a state saved before slots kept their presets restores: the other slot, but no record.
    processor.otherSlot = processor.parameters.copyState();
    processor.otherShown.reset();
    processor.shownPreset.set (5, {});

    editor->compare.onWord (CompareAction::wordB);
    ASSERT_EQ (editor->shownRecords.size(), 1u);
    EXPECT_EQ (editor->shownRecords[0].factoryIndex, 5);
    ASSERT_TRUE (processor.otherShown.has_value());
    EXPECT_EQ (processor.otherShown->factoryIndex, 5);

    // The live slot's word changes nothing and shows nothing anew.
    editor->compare.onWord (CompareAction::wordB);
    EXPECT_EQ (editor->shownRecords.size(), 1u);
}
