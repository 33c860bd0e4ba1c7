/*
 * Runs preset, compare and learn actions against a real processor to pin down when each ends a
 * held gesture and what happens if the editor is destroyed midway. One table of actions drives the
 * first two tests: one checks that the gesture ends ahead of other recorded events, the other
 * closes the editor from the gesture hook and expects unchanged state. The last test closes it
 * later, from a parameter notification during a factory preset's writes.
 */
#include "presets/FactoryPresets.h"
#include "tests/editor/ActionsFixture.h"
#include "tests/support/GestureRecorder.h"

#include <gtest/gtest.h>

using testing_support::ActionsEditor;
using testing_support::ActionsFixture;
using wispel::ui::CompareAction;
using wispel::ui::PresetActions;

namespace
{
struct Action
{
    const char* name;
    std::function<void (ActionsEditor&)> run;
    // The first test turns this into an exact count of hook calls, 1 or 0; the second skips rows
    // where it is false, as their hook would never run to close the editor.
    bool endsGestures;
};

const std::vector<Action>& actions()
{
    static const std::vector<Action> all = {
        {"previous preset", [] (ActionsEditor& e) { e.presets.step (-1); }, true},
        {"next preset", [] (ActionsEditor& e) { e.presets.step (+1); }, true},
        {"factory row", [] (ActionsEditor& e) { e.presets.pick (3); }, true},
        {"user preset", [] (ActionsEditor& e) { e.presets.pick (PresetActions::loadBase); }, true},
        {"preset folder", [] (ActionsEditor& e) { e.presets.pick (PresetActions::folderItem); }, true},
        {"disabled placeholder", [] (ActionsEditor& e) { e.presets.pick (PresetActions::noUserPresetsItem); }, true},
        {"dismissed menu", [] (ActionsEditor& e) { e.presets.pick (0); }, false},
        {"unknown item", [] (ActionsEditor& e) { e.presets.pick (50); }, false},
        {"A", [] (ActionsEditor& e) { e.compare.onWord (CompareAction::wordA); }, true},
        {"B", [] (ActionsEditor& e) { e.compare.onWord (CompareAction::wordB); }, true},
        {"Copy", [] (ActionsEditor& e) { e.compare.onWord (CompareAction::wordCopy); }, false},
        {"Tips", [] (ActionsEditor& e) { e.compare.onWord (CompareAction::wordTips); }, false},
        {"Learn", [] (ActionsEditor& e) { e.learn.run(); }, true},
    };
    return all;
}

juce::String stateText (WispelAudioProcessor& processor)
{
    const std::scoped_lock hold (processor.stateLock);
    const auto shown = processor.shownPreset.get();
    // The other slot counts only as present or absent, so a change to its contents alone would not
    // show here.
    return processor.parameters.copyState().toXmlString() + juce::String (shown.factoryIndex) + shown.userName +
           (processor.abLive ? "A" : "B") + (processor.otherSlot.isValid() ? "slot" : "none") +
           juce::String (processor.refCalDb.load());
}

// Closes the editor as a host might when it hears of a parameter change.
struct CloseOnFirstChange : juce::AudioProcessorListener
{
    // Refers to the owning pointer, not the editor, so the test sees it become null; resetting it
    // again on later changes does nothing.
    CloseOnFirstChange (juce::AudioProcessor& p, std::unique_ptr<ActionsEditor>& e) : processor (p), editor (e)
    {
        processor.addListener (this);
    }
    ~CloseOnFirstChange() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { editor.reset(); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    std::unique_ptr<ActionsEditor>& editor;
};
} // namespace

TEST_F (ActionsFixture, EveryActionButCopyAndTipsEndsRunningGesturesBeforeItWrites)
{
    writePreset ("Mine", {{"amount", 10.0f}});

    for (const auto& action : actions())
    {
        // A fresh editor for each action starts gestureEnds at 0.
        editor = std::make_unique<ActionsEditor> (processor, std::vector<std::string>{presetFolder.text()});
        editor->presets.buildMenu ("Default");
        auto& held = param ("range");
        editor->endGestures = [&held]
        {
            held.endChangeGesture();
            return true;
        };

        held.beginChangeGesture();
        // Attached after the gesture begins, so the begin is not recorded and the first event must
        // come from the action.
        testing_support::GestureRecorder recorder (processor);
        action.run (*editor);

        EXPECT_EQ (editor->gestureEnds, action.endsGestures ? 1 : 0) << action.name;
        if (action.endsGestures)
        {
            ASSERT_FALSE (recorder.events.empty()) << action.name;
            EXPECT_EQ (recorder.events.front(), "end range") << action.name;
        }
        else
        {
            EXPECT_TRUE (recorder.events.empty()) << action.name;
            // The action left the gesture open; close it so the next pass can begin one on the
            // same parameter.
            held.endChangeGesture();
        }
    }
}

TEST_F (ActionsFixture, AnActionWhoseEditorClosesWhileGesturesEndChangesNothing)
{
    writePreset ("Mine", {{"amount", 10.0f}});

    for (const auto& action : actions())
    {
        if (!action.endsGestures)
            continue;
        editor = std::make_unique<ActionsEditor> (processor, std::vector<std::string>{presetFolder.text()});
        editor->presets.buildMenu ("Default");
        // Destroys the editor while its action is still on the call stack; false tells the action
        // that it is gone.
        editor->endGestures = [this]
        {
            editor.reset();
            return false;
        };

        const auto before = stateText (processor);
        // Dangles once the action has run, so the checks below use only the fixture's members.
        auto* e = editor.get();
        action.run (*e);

        EXPECT_EQ (stateText (processor), before) << action.name;
        EXPECT_EQ (editor, nullptr) << action.name;
    }
}

TEST_F (ActionsFixture, AFactoryRowWhoseFirstWriteClosesTheEditorStillWritesTheRowAndStops)
{
    CloseOnFirstChange closer (processor, editor);
    auto* e = editor.get();
    // Menu items for factory rows count from 1, as 0 is a dismissed menu: item 10 loads
    // factory[9].
    e->presets.pick (9 + 1);

    EXPECT_EQ (editor, nullptr);
    EXPECT_FLOAT_EQ (plain ("bandLo"), wispel::presets::factory[9].bandLo);
    EXPECT_EQ (processor.shownPreset.get().factoryIndex, 9);
}
