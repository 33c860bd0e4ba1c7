/*
 * Applies the renderer policy to a real window on the X display, first with no variables set and
 * then with the native engine asked for, and checks that the window stays on the software renderer
 * both times.
 */
#include "tests/support/XvfbDisplay.h"
#include "toolkit/RendererPolicy.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
struct WindowFixture : ::testing::Test
{
    juce::Component window;

    WindowFixture()
    {
        wispel::test::ignoreXErrors();
        window.setBounds (0, 0, 200, 120);
        window.addToDesktop (0);
    }

    // The variables belong to the whole process, so they are cleared even after a failed check and
    // cannot reach the next test.
    ~WindowFixture() override
    {
        unsetenv ("BRENN5_ENABLE_NATIVE_RENDERER");
        unsetenv ("BRENN5_FORCE_SOFTWARE_RENDERER");
    }
};
} // namespace

TEST_F (WindowFixture, AWindowDrawsWithTheSoftwareRendererByDefault)
{
    ASSERT_NE (window.getPeer(), nullptr);
    const auto report = brenn5::applyRendererPolicy (window);
    EXPECT_EQ (report.available, "Software Renderer");
    EXPECT_EQ (report.current, "Software Renderer");
    EXPECT_EQ (report.currentIndex, 0);
    EXPECT_FALSE (report.nativeRequested);
    EXPECT_FALSE (report.nativeApplied);
}

TEST_F (WindowFixture, AskingForANativeEngineThatTheWindowLacksKeepsItsEngine)
{
    setenv ("BRENN5_ENABLE_NATIVE_RENDERER", "1", 1);
    const auto report = brenn5::applyRendererPolicy (window);
    EXPECT_TRUE (report.nativeRequested);
    EXPECT_FALSE (report.nativeApplied);
    EXPECT_EQ (report.current, "Software Renderer");
}
