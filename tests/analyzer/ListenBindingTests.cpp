/*
 * Drives the listen binding with timed presses and releases, then checks the parameter's mode, the
 * lit keys and the number of gestures begun and ended. A quick release keeps the pressed mode, or
 * turns listening off if that mode was already on; a long hold ends in Off; a cancelled press
 * brings back the mode before it. setMode() clears the recorded events, so the counts cover what
 * happened after the last call to it.
 */
#include "tests/analyzer/ListenTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct Listen : ::testing::Test, testing_support::ListenFixture
{
    int begins() const { return recorder.count ("begin listen"); }
    int ends() const { return recorder.count ("end listen"); }
};

// Key n picks mode n + 1, since Off has no key; its lit bit is 1 << n.
constexpr int off = 0, band = 1, voice = 2, removed = 3;
} // namespace

TEST_F (Listen, AQuickClickLatchesAndASecondOneTurnsOff)
{
    struct Step
    {
        int key, heldMs;
        int mode;
        juce::uint32 lit;
    };
    // The steps build on each other: each starts in the mode the last one left. A 300 ms press
    // still counts as quick, and the last step goes from Voice to Removed without passing through
    // Off.
    const Step steps[] = {
        {0, 300, band, 1}, {0, 120, off, 0}, {0, 10, band, 1}, {1, 10, voice, 2}, {2, 200, removed, 4},
    };
    for (const auto& s : steps)
    {
        recorder.events.clear();
        click (s.key, s.heldMs);
        EXPECT_EQ (mode(), s.mode) << "key " << s.key;
        EXPECT_EQ (lit(), s.lit) << "key " << s.key;
        EXPECT_EQ (begins(), 1) << "key " << s.key;
        EXPECT_EQ (ends(), 1) << "key " << s.key;
    }
}

TEST_F (Listen, AHoldIsMomentary)
{
    for (const auto before : {off, band})
    {
        setMode (before);
        press (1);
        EXPECT_EQ (mode(), voice) << "sounds while held";
        // Held for exactly the threshold, which already counts as a hold.
        release (1, (int)wispel::ui::ListenBinding::momentaryAfterMs);
        // A hold ends in Off even when Band was on before it, unlike a cancelled press, which
        // restores Band.
        EXPECT_EQ (mode(), off) << "from " << before;
        EXPECT_EQ (lit(), 0u);
        EXPECT_EQ (begins(), 1);
        EXPECT_EQ (ends(), 1);
    }
}

// Every mode, Off included, comes back exactly: the choice index goes through the parameter's
// range, not straight into setValueNotifyingHost.
TEST_F (Listen, ACancelledPressPutsBackExactlyTheModeBeforeIt)
{
    for (const auto before : {off, band, voice, removed})
    {
        setMode (before);
        // Voice is tested with key 0 and the other modes with key 1, so the press really changes
        // the mode and there is something to put back.
        press (before == voice ? 0 : 1);
        // x = -3 lies just left of the key.
        release (before == voice ? 0 : 1, 40, {-3.0f, 10.0f});
        EXPECT_EQ (mode(), before) << "released outside";

        for (const auto held : {juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::ctrlModifier})
        {
            const auto* what =
                held == juce::ModifierKeys::ctrlModifier ? "released with Ctrl" : "released with the right button";
            setMode (before);
            press (2);
            // The press was a plain left one; the extra flag is there only at the release, and
            // that is enough to cancel.
            release (2, 40, {10.0f, 10.0f}, left().withFlags (held));
            EXPECT_EQ (mode(), before) << what;
            EXPECT_EQ (lit(), before == off ? 0u : 1u << (before - 1)) << what;
            EXPECT_EQ (begins(), 1) << what;
            EXPECT_EQ (ends(), 1) << what;
        }
    }

    setMode (band);
    press (2);
    binding->endInteraction();
    EXPECT_EQ (mode(), band) << "the editor made the controls let go";
    release (2, 40);
    EXPECT_EQ (mode(), band) << "the release of an ended press does nothing";
    EXPECT_EQ (lit(), 1u);
}

// Off macOS the key clicks on a Ctrl press as on a plain one; the binding overrules it.
TEST_F (Listen, PressesThatDoNothing)
{
    for (const auto mods : {right(), left().withFlags (juce::ModifierKeys::ctrlModifier)})
        for (const auto before : {off, band})
        {
            const auto* what = mods.isCtrlDown() ? "Ctrl" : "right button";
            // The key is one whose mode is not on, so a press let through by mistake would change
            // the mode.
            const auto key = before == off ? 0 : 1;
            setMode (before);
            press (key, mods);
            release (key, 40, {10.0f, 10.0f}, mods);
            EXPECT_EQ (mode(), before) << what;
            EXPECT_EQ (lit(), before == off ? 0u : 1u) << what;
            // Not even an empty gesture may reach the host.
            EXPECT_TRUE (recorder.events.empty()) << what;
        }

    setMode (band);
    press (0);
    press (1);
    release (1, 40);
    EXPECT_EQ (mode(), band) << "a second key while the first is held";
    // The first key has now been down for 40 + 40 = 80 ms, still a quick click, and Band was
    // already on, so it turns off.
    release (0, 40);
    EXPECT_EQ (mode(), off);

    setMode (band);
    bay->setEnabled (false);
    press (2);
    release (2, 40);
    EXPECT_EQ (mode(), band) << "disabled";
    EXPECT_TRUE (recorder.events.empty());
}

TEST_F (Listen, HostAutomationDuringAHoldWins)
{
    press (0);
    ASSERT_EQ (mode(), band);
    processor.parameter ("listen").setValueNotifyingHost (processor.parameter ("listen").convertTo0to1 (3.0f));
    // After 600 ms the release would normally switch to Off, but the parameter no longer holds
    // what the press wrote, so it is left alone.
    release (0, 600);
    EXPECT_EQ (mode(), removed);
    EXPECT_EQ (lit(), 4u) << "the lit key follows the automation";
    EXPECT_EQ (recorder.count ("set listen"), 2) << "the press and the automation only";
}

TEST_F (Listen, HidingOrDisablingDuringAHoldPutsBack)
{
    struct Case
    {
        const char* what;
        // Each case undoes its change, because the next one uses the same bay and key.
        std::function<void (Listen&)> interrupt, undo;
    };
    const Case cases[] = {
        {"bay hidden", [] (Listen& t) { t.bay->setVisible (false); }, [] (Listen& t) { t.bay->setVisible (true); }},
        {"key hidden", [] (Listen& t) { t.bay->caps[2]->setVisible (false); },
         [] (Listen& t) { t.bay->caps[2]->setVisible (true); }},
        {"bay disabled", [] (Listen& t) { t.bay->setEnabled (false); }, [] (Listen& t) { t.bay->setEnabled (true); }},
        {"key disabled", [] (Listen& t) { t.bay->caps[2]->setEnabled (false); },
         [] (Listen& t) { t.bay->caps[2]->setEnabled (true); }},
    };
    for (const auto& c : cases)
    {
        setMode (voice);
        press (2);
        ASSERT_EQ (mode(), removed) << c.what;
        c.interrupt (*this);
        EXPECT_EQ (mode(), voice) << c.what;
        // The gesture closes at the interruption, without waiting for the release.
        EXPECT_EQ (ends(), 1) << c.what;
        c.undo (*this);
        release (2, 600);
        EXPECT_EQ (mode(), voice) << c.what;
    }
}

TEST_F (Listen, AShortcutDuringAHoldClosesItThenLatches)
{
    setMode (off);
    press (0);
    binding->latch (voice);
    EXPECT_EQ (mode(), voice);
    // The press and the latch are separate gestures: the open one is closed before the second
    // begins, so they never nest.
    EXPECT_EQ (begins(), 2);
    EXPECT_EQ (ends(), 2);
    release (0, 40);
    EXPECT_EQ (mode(), voice) << "the later release only relights";
    EXPECT_EQ (lit(), 2u);

    binding->latch (voice);
    EXPECT_EQ (mode(), off) << "latching the mode that is on turns it off";
}

TEST_F (Listen, KeyboardPicksOnTheBayLatch)
{
    EXPECT_TRUE (bay->keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (mode(), band);
    EXPECT_TRUE (bay->keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (mode(), voice);
    EXPECT_EQ (begins(), 2);

    bay->caps[1]->triggerClick();
    // triggerClick() only posts a message, so the loop has to run before the mode changes.
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return mode() == off; }));
    EXPECT_EQ (lit(), 0u);
}

TEST_F (Listen, TheBindingMayGoDuringAHoldOrBeforeItsKeys)
{
    setMode (band);
    press (2);
    // The bay outlives the binding here, so the binding must take its callback off the bay as it
    // goes.
    binding.reset();
    EXPECT_EQ (mode(), band) << "a held mode is put back";
    EXPECT_EQ (bay->onPick, nullptr);
    release (2, 40);
    EXPECT_EQ (mode(), band);

    binding = std::make_unique<wispel::ui::ListenBinding> (processor.parameter ("listen"), *bay);
    press (1);
    // Now the keys go first, while the binding still refers to them. Its own destruction
    // afterwards must not touch them.
    bay.reset();
    EXPECT_EQ (mode(), band) << "the keys going away put the mode back";
    binding.reset();
}

// A host that reacts to the press's write by destroying the binding.
TEST_F (Listen, AHostThatDestroysTheBindingDuringAWriteIsSurvived)
{
    struct Destroyer : juce::AudioProcessorListener
    {
        // A reference to the fixture's own pointer, so the reset destroys the binding under test
        // while its write is still in progress.
        std::unique_ptr<wispel::ui::ListenBinding>& binding;
        explicit Destroyer (std::unique_ptr<wispel::ui::ListenBinding>& b) : binding (b) {}
        // unique_ptr::reset() stores null before it deletes, so a further callback during the
        // destruction finds nothing left to delete.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { binding.reset(); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } destroyer (binding);

    processor.addListener (&destroyer);
    press (0);
    // The listener is a local and goes before the processor does, so it has to be taken off first.
    processor.removeListener (&destroyer);
    EXPECT_EQ (binding, nullptr);
    EXPECT_EQ (begins(), ends()) << "the open gesture was closed";
}
