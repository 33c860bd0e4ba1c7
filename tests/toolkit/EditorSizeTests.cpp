/*
 * Checks how EditorSize restores, requests and saves an editor's size, with a real message loop
 * and a temporary settings home. HostWindow plays the plug-in host: a size change of the editor
 * reaches it as a child bounds change, and its answer decides the size both end up with. Tests let
 * time pass with runFor or hand pollRequest a later time, then read back what was stored. The save
 * tests rest on real delays, so their waits must stay on the right side of the timer intervals.
 */
#include "toolkit/EditorSize.h"

#include "tests/support/ScopedSettingsHome.h"
#include "tests/support/StubEditor.h"
#include "toolkit/PreferencesLock.h"

#include <gtest/gtest.h>

using brenn5::ui::EditorSize;
using brenn5::ui::Settings;
namespace sizeNotice = brenn5::ui::sizeNotice;

namespace
{
const juce::Point<int> designSize{1100, 680};

// A host window around the editor: it follows the editor's size, gives it another one, or
// keeps its own.
struct HostWindow : juce::Component
{
    // Left empty, the host does not react and the editor keeps whatever size it was given.
    std::function<juce::Point<int> (juce::Point<int> wanted)> answer;

    void childBoundsChanged (juce::Component* child) override
    {
        if (answer == nullptr || answering)
            return;

        // Resizing the child below calls this method again; without the guard the host would
        // answer its own answer.
        const juce::ScopedValueSetter<bool> guard (answering, true);
        const auto size = answer ({child->getWidth(), child->getHeight()});
        setSize (size.x, size.y);
        child->setSize (size.x, size.y);
    }

    bool answering = false;
};

struct EditorSizeFixture : ::testing::Test
{
    // Reads through a new Settings after a refresh, so the result shows what was stored, not a
    // value the keeper holds in memory. A missing width counts as nothing stored.
    std::optional<juce::Point<int>> remembered()
    {
        Settings reader;
        reader.file().refresh();
        auto* props = reader.file().getUserSettings();
        const auto w = props->getIntValue ("editor.Wispel.width", -1);
        const auto h = props->getIntValue ("editor.Wispel.height", -1);
        return w < 0 ? std::nullopt : std::optional<juce::Point<int>> ({w, h});
    }

    void remember (juce::Point<int> size) { ASSERT_TRUE (Settings().setEditorSize ("Wispel", size)); }

    void hostEditor()
    {
        host.setSize (designSize.x, designSize.y);
        host.addAndMakeVisible (editor);
    }

    static void runFor (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    // The order matters: the home exists before anything else and goes last, and the editor goes
    // before the host it sits in and the processor it refers to.
    testing_support::ScopedSettingsHome home;
    testing_support::StubProcessor processor;
    HostWindow host;
    testing_support::StubEditor editor{processor};
};

juce::Point<int> sizeOf (const juce::Component& c)
{
    return {c.getWidth(), c.getHeight()};
}
} // namespace

TEST_F (EditorSizeFixture, RestoresTheRememberedSizeClampedAndSavesNothingOfItsOwn)
{
    struct Case
    {
        std::optional<juce::Point<int>> stored;
        juce::Point<int> opened;
    };

    // 100 x 5000 opens at 550 x 1360, the nearest size within the limits, yet the stored value
    // must stay 100 x 5000.
    const Case cases[] = {
        {std::nullopt, designSize},
        {juce::Point<int> (1320, 816), {1320, 816}},
        {juce::Point<int> (100, 5000), {550, 1360}},
    };

    for (const auto& c : cases)
    {
        Settings().file().getUserSettings()->clear();

        if (c.stored)
            remember (*c.stored);

        {
            EditorSize keeper (editor, "Wispel", designSize);
            keeper.restore();
            EXPECT_EQ (sizeOf (editor), c.opened);
            EXPECT_TRUE (keeper.notice().isEmpty());
        }

        EXPECT_EQ (remembered(), c.stored);
        // The keeper is gone by now, so putting the shared editor back for the next case is not
        // taken for a user's resize.
        editor.setSize (designSize.x, designSize.y);
    }
}

TEST_F (EditorSizeFixture, FollowsWhatTheHostDoesWithARequest)
{
    hostEditor();
    const juce::Point<int> asked{1320, 816}, adjusted{1210, 750};

    struct Case
    {
        const char* host;
        std::function<juce::Point<int> (juce::Point<int>)> answer;
        juce::Point<int> settled;
        const char* notice;
        std::optional<juce::Point<int>> saved;
    };

    // What gets saved is the size the host settled on: its own 1210 x 750 in place of 1320 x 816,
    // and nothing when the editor ends up back at the design size.
    const Case cases[] = {
        {"follows", [] (juce::Point<int> s) { return s; }, asked, "", asked},
        {"adjusts", [&] (juce::Point<int>) { return adjusted; }, adjusted, sizeNotice::hostAdjusted, adjusted},
        {"refuses", [] (juce::Point<int>) { return designSize; }, designSize, sizeNotice::hostKept, std::nullopt},
        {"ignores", nullptr, designSize, sizeNotice::hostKept, std::nullopt},
    };

    for (const auto& c : cases)
    {
        Settings().file().getUserSettings()->clear();
        // The last case's answer is taken away first, or the host would react to the reset sizes
        // below.
        host.answer = nullptr;
        host.setSize (designSize.x, designSize.y);
        editor.setSize (designSize.x, designSize.y);
        host.answer = c.answer;

        EditorSize keeper (editor, "Wispel", designSize);
        keeper.restore();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        ASSERT_TRUE (keeper.requestSize (asked, true));

        // An ignoring host keeps the editor at the asked size until the deadline.
        EXPECT_TRUE (keeper.pollRequest (start + 500));
        EXPECT_EQ (sizeOf (editor), c.answer == nullptr ? asked : c.settled) << c.host;

        // The time is passed in, so the deadline is crossed without waiting for it.
        EXPECT_TRUE (keeper.pollRequest (start + EditorSize::hostDeadlineMs + 1));
        EXPECT_EQ (sizeOf (editor), c.settled) << c.host;
        EXPECT_EQ (keeper.notice(), c.notice) << c.host;
        EXPECT_EQ (remembered(), c.saved) << c.host;
    }
}

TEST_F (EditorSizeFixture, AUserResizeIsSavedOnce300msAfterTheLastMove)
{
    EditorSize keeper (editor, "Wispel", designSize);
    keeper.restore();

    // Each pause is shorter than the 300 ms interval, so each move restarts the wait; 450 ms after
    // the first move nothing may be stored yet.
    for (const auto width : {1150, 1200, 1250})
    {
        editor.setSize (width, 700);
        EXPECT_EQ (keeper.getTimerInterval(), 300);
        runFor (150);
    }

    EXPECT_FALSE (remembered().has_value());
    runFor (600);
    EXPECT_EQ (remembered(), juce::Point<int> (1250, 700));

    // Nothing more is written while the size stays.
    remember ({999, 999});
    // The odd size is a marker: another write by the keeper would replace it with 1250 x 700.
    runFor (700);
    EXPECT_EQ (remembered(), juce::Point<int> (999, 999));

    // A size the constrainer would not keep is not written.
    editor.setSize (3000, 3000);
    runFor (600);
    EXPECT_EQ (remembered(), juce::Point<int> (999, 999));
}

TEST_F (EditorSizeFixture, AFailedSaveIsTriedAgainAfterASecondAndOnceMoreOnDestruction)
{
    auto keeper = std::make_unique<EditorSize> (editor, "Wispel", designSize);
    keeper->restore();

    brenn5::ui::detail::PreferencesLock elsewhere (
        brenn5::ui::detail::SharedSettingsFile::getSettingsFile().getFullPathName() + ".lock");
    ASSERT_TRUE (elsewhere.enter());

    editor.setSize (1200, 700);
    // The first try at 300 ms waits 150 ms for the lock and fails; the next comes a second later.
    runFor (800);
    EXPECT_EQ (keeper->getTimerInterval(), 1000);
    elsewhere.exit();
    // This ends about 1100 ms after the resize, while the retry is due near 1450 (300 + 150 +
    // 1000); the next wait runs to about 2100.
    runFor (300);
    EXPECT_FALSE (remembered().has_value());
    runFor (1000);
    EXPECT_EQ (remembered(), juce::Point<int> (1200, 700));

    // A size still waiting when the editor closes is written at once.
    editor.setSize (1300, 740);
    keeper.reset();
    EXPECT_EQ (remembered(), juce::Point<int> (1300, 740));
}

TEST_F (EditorSizeFixture, StaysInactiveWhenRestoredOffTheMessageThread)
{
    EditorSize keeper (editor, "Wispel", designSize);
    std::thread other ([&] { keeper.restore(); });
    other.join();

    editor.setSize (1200, 700);
    EXPECT_FALSE (keeper.isTimerRunning());
    keeper.saveNow();
    EXPECT_FALSE (remembered().has_value());
}

TEST_F (EditorSizeFixture, ReportsItsOwnDestructionDuringAResize)
{
    hostEditor();
    auto keeper = std::make_unique<EditorSize> (editor, "Wispel", designSize);
    keeper->restore();

    // Deletes the keeper from inside its own requestSize call, which must then return false
    // without touching its members.
    host.answer = [&] (juce::Point<int> s)
    {
        keeper.reset();
        return s;
    };

    EXPECT_FALSE (keeper->requestSize ({1320, 816}, true));
    EXPECT_EQ (keeper, nullptr);
}
