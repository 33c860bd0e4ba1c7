/*
 * Checks the plain panel's arithmetic, the heights it asks for and the address it hands to the
 * browser. The geometry functions are static and need no panel; the other tests build one and feed
 * it through showFacts, which settles whether it offers, how high it wants to be and what download
 * opens.
 */
#include "tests/updates/NoticeTestSupport.h"

using tamsic::updates::Info;
using tamsic::updates::UpdateNotice;
using tamsic::updates::UpdatePanel;
using namespace testing_support;

TEST (UpdatePanelGeometry, WithoutALookThePanelIsCentredAtItsWidthForTheOverlay)
{
    struct Case
    {
        int width, height, preferred;
        juce::Rectangle<int> bounds;
    };
    // The width is the editor's less 80, held between 320 and 460: 401 gives 321. The height is
    // cut to the editor's less 24, so 400 leaves 376. Editor and panel are halved separately: 680
    // / 2 - 477 / 2 = 340 - 238 = 102, where half the difference would give 101.
    const Case cases[] = {
        {380, 680, 478, {30, 101, 320, 478}},   {399, 680, 400, {39, 140, 320, 400}},
        {400, 680, 400, {40, 140, 320, 400}},   {401, 680, 400, {40, 140, 321, 400}},
        {500, 680, 478, {40, 101, 420, 478}},   {900, 680, 478, {220, 101, 460, 478}},
        {1100, 680, 478, {320, 101, 460, 478}}, {1100, 400, 478, {320, 12, 460, 376}},
        {900, 300, 478, {220, -10, 460, 320}}, // lower than 345 counts as 344: overhangs by 10
        {901, 680, 477, {220, 102, 460, 477}}, // halves rounded towards zero
    };
    for (const auto& c : cases)
        EXPECT_EQ (UpdateNotice::plainPanelBounds (c.width, c.height, c.preferred), c.bounds)
            << c.width << " x " << c.height;
}

TEST (UpdatePanelGeometry, ThePlainCardPlacesItsRowsAndButtonsInsideItsInset)
{
    // The inset of 26 leaves 460 - 52 = 408. Download takes half of that less a gap of 10, (408 -
    // 10) / 2 = 199, and Later at most 110.
    const auto offered = UpdatePanel::plainLayout (460, 478, true);
    EXPECT_EQ (offered.kicker, juce::Rectangle<int> (26, 26, 408, 16));
    EXPECT_EQ (offered.title, juce::Rectangle<int> (26, 48, 408, 30));
    EXPECT_EQ (offered.subtitle, juce::Rectangle<int> (26, 78, 408, 24));
    EXPECT_EQ (offered.offerKicker, juce::Rectangle<int> (26, 102, 408, 14));
    EXPECT_EQ (offered.sentence, juce::Rectangle<int> (26, 116, 408, 18));
    EXPECT_EQ (offered.download, juce::Rectangle<int> (26, 140, 199, 30));
    EXPECT_EQ (offered.later, juce::Rectangle<int> (235, 140, 110, 30));
    EXPECT_EQ (offered.close, juce::Rectangle<int> (350, 22, 84, 26));

    // The row is now 148 wide, so both buttons get (148 - 10) / 2 = 69 and Later stays under its
    // 110.
    const auto narrow = UpdatePanel::plainLayout (200, 478, true);
    EXPECT_EQ (narrow.download, juce::Rectangle<int> (26, 140, 69, 30));
    EXPECT_EQ (narrow.later, juce::Rectangle<int> (105, 140, 69, 30));

    // Too low for the rows: they shrink to what is left, never below nothing.
    const auto low = UpdatePanel::plainLayout (460, 100, true);
    // The inset ends at 100 - 26 = 74 and the title starts at 48, which leaves 26 of its 30.
    EXPECT_EQ (low.title.getHeight(), 26);
    EXPECT_EQ (low.subtitle.getHeight(), 0);
    EXPECT_TRUE (low.download.isEmpty());
    EXPECT_GE (low.download.getHeight(), 0);

    const auto plain = UpdatePanel::plainLayout (460, 400, false);
    EXPECT_TRUE (plain.download.isEmpty());
    EXPECT_TRUE (plain.later.isEmpty());
}

TEST (UpdatePanelGeometry, ThePanelWantsMoreHeightWhileItOffers)
{
    UpdatePanel panel (testAccent);
    EXPECT_EQ (panel.preferredHeight(), 400);
    Info info;
    info.latest = "1.1";
    info.current = "1.0.4";
    panel.showFacts (info, true);
    EXPECT_EQ (panel.preferredHeight(), 478);
    info.latest = {};
    panel.showFacts (info, true); // nothing to offer without a version
    EXPECT_FALSE (panel.isOffering());
}

TEST (UpdatePanelDownload, OnlyASafeReleasePageReachesTheBrowserElseTheDownloadsPage)
{
    struct Case
    {
        juce::String page;
        juce::String opened;
    };
    const juce::String downloads = "https://tamsic.audio/downloads";
    const Case cases[] = {
        {"https://tamsic.audio/wispel/1.1", "https://tamsic.audio/wispel/1.1"},
        {"", downloads},
        {"http://tamsic.audio/wispel", downloads},
        {"https://tamsic.audio/w\" --new-window file:///etc", downloads},
        {"https://tamsic.audio/w x", downloads},
        {"--help", downloads},
        {"file:///etc/passwd", downloads},
    };
    UpdatePanel panel (testAccent);
    OpenerRecorder opener;
    opener.attach (panel);
    for (const auto& c : cases)
    {
        Info info;
        info.latest = "1.1";
        info.page = c.page;
        panel.showFacts (info, true);
        panel.download();
    }
    // One launch is due per case, refused page or not; with one missing, the indexes below would
    // pair launches with the wrong cases.
    ASSERT_EQ (opener.started.size(), (int)std::size (cases));
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (opener.started[(int)i], juce::String ("xdg-open|") + cases[i].opened) << cases[i].page;
}
