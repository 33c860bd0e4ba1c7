/*
 * Installs a look that records its calls, and checks that the panel takes its size, place, layout
 * and painting from it. Installing dresses the parts once and places the card, a snapshot of the
 * open notice paints scrim and card, and a resize lets the look change the bounds before the last
 * layout. Removing the look must bring back the plain bounds.
 */
#include "tests/updates/NoticeTestSupport.h"

#include <algorithm>

using tamsic::updates::UpdateFacts;
using tamsic::updates::UpdateNotice;
using tamsic::updates::UpdatePanelLook;
using tamsic::updates::UpdatePanelParts;
using namespace testing_support;

namespace
{
// Answers with sizes the plain panel does not use, so that the bounds seen in the test can only
// come from here.
struct RecordingLook : UpdatePanelLook
{
    juce::LookAndFeel& lookAndFeel() override { return laf; }
    void dressParts (UpdatePanelParts& parts) override
    {
        calls.add ("dress");
        parts.close.setButtonText ("Done");
    }
    int cardHeight (const UpdateFacts& facts) const override { return facts.show ? 222 : 111; }
    juce::Rectangle<int> cardBounds (juce::Rectangle<int> area, const UpdateFacts&) const override
    {
        // In 1100 x 680 this gives x = (1100 - 300) / 2 = 400 and y = (680 - 200) / 2 = 240.
        return juce::Rectangle<int> (300, 200).withCentre (area.getCentre());
    }
    juce::Rectangle<int> refitCard (juce::Rectangle<int>, juce::Rectangle<int> current,
                                    const UpdateFacts&) const override
    {
        return refitTo.isEmpty() ? current : refitTo;
    }
    void layoutCard (juce::Rectangle<int> area, UpdatePanelParts& parts, const UpdateFacts& facts) override
    {
        calls.add ("layout " + area.toString() + (facts.show ? " offer" : ""));
        parts.download.setBounds (area.removeFromBottom (40));
    }
    void paintCard (juce::Graphics&, juce::Rectangle<int> area, const UpdateFacts& facts) override
    {
        calls.add ("card " + area.toString() + " " + facts.latest + " " + facts.current);
    }
    void paintScrim (juce::Graphics&, juce::Rectangle<int> area) override { calls.add ("scrim " + area.toString()); }

    juce::LookAndFeel_V4 laf;
    juce::StringArray calls;
    juce::Rectangle<int> refitTo;
};
} // namespace

TEST_F (CheckerFixture, AnInstalledLookDressesPlacesAndPaintsThePanelAndTheScrim)
{
    cacheAnswer ("1.1");
    UpdateNotice notice ("Wspl", testAccent, server.address());
    notice.setBounds (0, 0, 1100, 680);
    auto& panel = notice.getPanel();
    // The test keeps its own share, as it still reads the look after the notice has been told to
    // drop it.
    auto look = std::make_shared<RecordingLook>();

    notice.setLook (look);
    EXPECT_EQ (std::count (look->calls.begin(), look->calls.end(), juce::String ("dress")), 1);
    EXPECT_EQ (&panel.getLookAndFeel(), &look->laf);
    EXPECT_EQ (panel.closeButton().getButtonText(), "Done");
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (400, 240, 300, 200));
    // The area is in the panel's own coordinates, so it starts at 0 0; taking 40 from the bottom
    // of 200 puts the download button at y = 160.
    EXPECT_EQ (look->calls.strings.getLast(), "layout 0 0 300 200 offer");
    EXPECT_EQ (panel.downloadButton().getBounds(), juce::Rectangle<int> (0, 160, 300, 40));
    EXPECT_EQ (panel.preferredHeight(), 222);

    look->calls.clear();
    notice.openPanel();
    notice.createComponentSnapshot (notice.getLocalBounds());
    EXPECT_TRUE (look->calls.contains ("scrim 0 0 1100 680"));
    EXPECT_TRUE (look->calls.contains ("card 0 0 300 200 1.1 1.0.4"));

    // A look that wants another size gets it, and lays out the card at that size.
    look->calls.clear();
    look->refitTo = {380, 220, 340, 240};
    panel.resized();
    EXPECT_EQ (panel.getBounds(), look->refitTo);
    EXPECT_EQ (look->calls.strings.getLast(), "layout 0 0 340 240 offer");

    notice.setLook (nullptr);
    EXPECT_NE (&panel.getLookAndFeel(), &look->laf);
    // 478 is the height with an offer, which must survive the change of look.
    EXPECT_EQ (panel.getBounds(), UpdateNotice::plainPanelBounds (1100, 680, 478));
}
