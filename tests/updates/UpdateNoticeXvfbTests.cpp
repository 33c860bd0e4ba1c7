#include "tests/support/XvfbDisplay.h"
#include "tests/updates/NoticeTestSupport.h"

using tamsic::updates::Checker;
using tamsic::updates::UpdateNotice;
using namespace testing_support;

namespace
{
void runFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The notice asks from its timer, so the message loop runs while the test waits.
bool requestsArrive (const LocalHttpServer& server, size_t count)
{
    for (int i = 0; i < 150 && server.requests().size() < count; ++i)
        runFor (20);
    return server.requests().size() >= count;
}
} // namespace

TEST_F (CheckerFixture, TheNoticeAsksOnlyWhileItsEditorIsShowing)
{
    wispel::test::ignoreXErrors();
    serve ({500, ""});
    juce::Component editor;
    editor.setBounds (0, 0, 1100, 680);
    UpdateNotice notice ("Wspl", testAccent, server.address());
    notice.setBounds (editor.getLocalBounds());
    editor.addAndMakeVisible (notice);

    // Built but not on screen: never a request.
    runFor (1000);
    EXPECT_EQ (server.requests().size(), 0u);

    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_TRUE (notice.isShowing());
    ASSERT_TRUE (requestsArrive (server, 1));
    juce::SharedResourcePointer<Checker> checker;
    for (int i = 0; i < 100 && checker->isChecking(); ++i)
        runFor (20);

    // Hidden, with the check due again (the failure's back-off forgotten): still no request.
    editor.setVisible (false);
    checker->noteResult (true);
    runFor (1000);
    EXPECT_EQ (server.requests().size(), 1u);

    editor.setVisible (true);
    EXPECT_TRUE (requestsArrive (server, 2));
    for (int i = 0; i < 100 && checker->isChecking(); ++i)
        runFor (20);
    editor.removeFromDesktop();
}
