/*
 * Drives the update notice through a cached answer and reads the result back from its panel, its
 * chip, its mark facts and the settings on disk. A test that needs an answer stores it before it
 * builds the notice, and the bounds expected depend on the editor size set afterwards. Two notices
 * in one process share what was put off, but the second learns it at its own tick, so that test
 * has to run the message loop.
 */
#include "tests/support/MouseEvents.h"
#include "tests/updates/NoticeTestSupport.h"

using tamsic::updates::UpdateNotice;
using namespace testing_support;

namespace
{
// At this width the chip's default place is x = 1100 - 118 - 12 = 970, so another size here
// changes the bounds expected below.
juce::Rectangle<int> editorArea()
{
    return {0, 0, 1100, 680};
}
} // namespace

TEST_F (CheckerFixture, ACachedNewerVersionIsOfferedByTheChipThePanelAndTheMarkFacts)
{
    struct Case
    {
        const char* what;
        const char* latest;
        const char* dismissed;
        bool offered;
        bool available;
    };
    const Case cases[] = {
        {"nothing cached", "", "", false, false},
        {"the running version", "1.0.4", "", false, false},
        {"a newer version", "1.1", "", true, true},
        {"a newer version put off", "1.1", "1.1", false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Declared before the notice, so it outlives it. The answer is cached in between, because
        // the notice is expected to offer it straight after construction, with no message loop
        // run.
        ScopedSettingsHome scratch;
        cacheAnswer (c.latest, "https://tamsic.audio/wispel", c.dismissed);
        UpdateNotice notice ("Wspl", testAccent, server.address());
        notice.setBounds (editorArea());

        auto& panel = notice.getPanel();
        EXPECT_FALSE (panel.isVisible());
        EXPECT_EQ (panel.isOffering(), c.offered);
        // isVisible() reads the component's own flag and not its parents', so the buttons can be
        // checked while the panel itself is still hidden.
        EXPECT_EQ (panel.downloadButton().isVisible(), c.offered);
        EXPECT_EQ (panel.laterButton().isVisible(), c.offered);
        EXPECT_TRUE (panel.closeButton().isVisible());
        EXPECT_EQ (notice.getChip().getText(), c.offered ? "UPDATE 1.1" : "NO UPDATE");
        EXPECT_EQ (notice.getChip().getBounds(), juce::Rectangle<int> (970, 12, 118, 24));

        const auto mark = notice.markFacts();
        EXPECT_EQ (mark.available, c.available);
        // Version 1.1 put off counts as dismissed; the running version 1.0.4 is not offered
        // either, but there is nothing to dismiss.
        EXPECT_EQ (mark.dismissed, c.available && !c.offered);
        EXPECT_EQ (mark.show, c.offered);
        EXPECT_EQ (mark.latest, c.available ? c.latest : "");
        if (c.offered)
        {
            EXPECT_EQ (panel.downloadButton().getButtonText(), "Download 1.1");
            EXPECT_EQ (tamsic::updates::UpdatePanel::sentence (panel.facts()),
                       "Version 1.1 is available. You have 1.0.4.");
        }
    }
}

TEST_F (CheckerFixture, LaterPutsTheOfferOffInEveryEditorUntilANewerVersionArrives)
{
    // A day old, so that the check below is due.
    cacheAnswer ("1.1", "https://tamsic.audio/wispel", {}, tamsic::updates::Checker::checkIntervalMs);
    UpdateNotice notice ("Wspl", testAccent, server.address());
    UpdateNotice other ("Wspl", testAccent, server.address());
    notice.setBounds (editorArea());
    notice.openPanel();
    ASSERT_TRUE (other.markFacts().show);

    // Later stores the version put off, not a plain flag, which is why 1.2 can be offered again
    // further down.
    clickAndWait (notice.getPanel().laterButton());
    EXPECT_EQ (settingsOnDisk()["updates.Wspl.dismissed"], "1.1");
    EXPECT_TRUE (notice.isOpen());
    EXPECT_TRUE (notice.getPanel().isVisible());
    EXPECT_FALSE (notice.getPanel().isOffering());
    EXPECT_FALSE (notice.getPanel().downloadButton().isVisible());
    EXPECT_FALSE (notice.getPanel().laterButton().isVisible());
    EXPECT_FALSE (notice.markFacts().show);
    EXPECT_TRUE (notice.markFacts().dismissed);

    // The other editor of this process follows at its next tick.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000 / UpdateNotice::tickHz + 100);
    EXPECT_FALSE (other.getPanel().isOffering());
    EXPECT_EQ (other.getChip().getText(), "NO UPDATE");

    serve ({200, R"({"latest":"1.2","page":"https://tamsic.audio/wispel/1.2"})"});
    // SharedResourcePointer hands out one object per process, so a single check reaches both
    // notices.
    ASSERT_TRUE (checkNow (*juce::SharedResourcePointer<tamsic::updates::Checker>()));
    for (auto* n : {&notice, &other})
    {
        EXPECT_TRUE (n->getPanel().isOffering());
        EXPECT_EQ (n->getPanel().downloadButton().getButtonText(), "Download 1.2");
        EXPECT_EQ (n->getChip().getText(), "UPDATE 1.2");
        EXPECT_TRUE (n->markFacts().show);
    }
}

TEST_F (CheckerFixture, CloseAndAClickOutsideThePanelCloseItAClickInsideDoesNot)
{
    cacheAnswer ("1.1");
    UpdateNotice notice ("Wspl", testAccent, server.address());
    notice.setBounds (editorArea());
    MouseEvents mouse (notice);

    // The start values are the opposite of what is expected, so a call that left them alone would
    // fail.
    bool interceptsSelf = true, interceptsChildren = false;
    notice.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_FALSE (interceptsSelf);
    EXPECT_TRUE (interceptsChildren);

    notice.getChip().onClick();
    ASSERT_TRUE (notice.isOpen());
    ASSERT_TRUE (notice.getPanel().isVisible());
    notice.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    // While open, the notice takes clicks itself, so that a press beside the panel can close it;
    // closed, it must let them through to the editor beneath.
    EXPECT_TRUE (interceptsSelf);

    const auto panel = notice.getPanel().getBounds().toFloat();
    notice.mouseDown (mouse.press (panel.getCentre()));
    EXPECT_TRUE (notice.isOpen());
    // The panel of an offer sits at (320, 101) here, so this press lands at (315, 96), just
    // outside.
    notice.mouseDown (mouse.press (panel.getTopLeft() - juce::Point<float> (5.0f, 5.0f)));
    EXPECT_FALSE (notice.isOpen());
    EXPECT_FALSE (notice.getPanel().isVisible());
    notice.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_FALSE (interceptsSelf);

    notice.openPanel();
    clickAndWait (notice.getPanel().closeButton());
    EXPECT_FALSE (notice.isOpen());

    // Download leaves the panel open.
    OpenerRecorder opener;
    opener.attach (notice.getPanel());
    notice.openPanel();
    clickAndWait (notice.getPanel().downloadButton());
    EXPECT_TRUE (notice.isOpen());
    EXPECT_EQ (opener.started.size(), 1);
}

TEST_F (CheckerFixture, TheScrimIsPaintedOnlyWhileThePanelIsOpen)
{
    UpdateNotice notice ("Wspl", testAccent, server.address());
    notice.setBounds (editorArea());
    // Pixel (2, 2) is clear of both the chip and the panel, so it shows the scrim or nothing.
    const auto corner = [&notice]
    { return notice.createComponentSnapshot (notice.getLocalBounds()).getPixelAt (2, 2); };

    EXPECT_EQ (corner().getAlpha(), 0);
    notice.openPanel();
    // Black at alpha 0x8c, 140 of 255, or about 55 percent.
    EXPECT_EQ (corner().getARGB(), 0x8c000000u);
    notice.closePanel();
    EXPECT_EQ (corner().getAlpha(), 0);
}

TEST_F (CheckerFixture, TheChipMayBeParkedWhereTheEditorWants)
{
    UpdateNotice notice ("Wspl", testAccent, server.address());
    notice.setBounds (editorArea());
    // Far outside the editor on purpose: the bounds must be taken as given, not moved back inside.
    notice.setChipBounds ({-1000, -1000, 96, 22});
    notice.resized();
    EXPECT_EQ (notice.getChip().getBounds(), juce::Rectangle<int> (-1000, -1000, 96, 22));
    notice.setChipBounds ({10, 10, 0, 22}); // an empty override is no override
    notice.resized();
    EXPECT_EQ (notice.getChip().getBounds(), juce::Rectangle<int> (970, 12, 118, 24));
}
