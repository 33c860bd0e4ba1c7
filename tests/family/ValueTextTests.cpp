/*
 * Drives a value box as a user would: open the editor, put text in, commit. The fixture ties the
 * box to the depth parameter of a test processor, and a recorder on that processor notes the
 * gestures sent. Tests then look at the parameter, the recorded events, the error state or the
 * painted pixels.
 */
#include "family/ValueText.h"
#include "tests/family/FamilyProcessor.h"
#include "tests/support/GestureRecorder.h"

#include <gtest/gtest.h>

using tamsic::family::Shown;
using tamsic::family::ValueText;

namespace
{
struct BoxFixture : ::testing::Test
{
    // Declared first because the recorder, the parameter reference and the box depend on it;
    // members are destroyed in reverse order. Each test gets a new fixture, with depth at 6.0 dB.
    testing_support::FamilyProcessor processor;
    testing_support::GestureRecorder recorder{processor};
    juce::RangedAudioParameter& depth = processor.parameter ("depth");
    ValueText box{depth, "Depth", "Depth\nClick or press Return to type an exact value.", nullptr};

    BoxFixture()
    {
        box.setBounds (0, 0, 104, 24);
        box.anchor = {52.0f, 12.0f};
    }

    // Expects the editor to be the box's first child, so call beginEdit() before it.
    juce::TextEditor& editor() { return *dynamic_cast<juce::TextEditor*> (box.getChildComponent (0)); }

    bool type (const juce::String& text)
    {
        box.beginEdit();
        editor().setText (text, true);
        return box.commitEdit();
    }

    float depthValue() { return depth.convertFrom0to1 (depth.getValue()); }
};

// The highest alpha of any pixel: how opaque the strongest ink of the box is.
int strongestInk (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        // Passing false keeps the component's own alpha in the result, so dimming done that way is
        // measured too.
        c.paintEntireComponent (g, false);
    }
    int strongest = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            strongest = juce::jmax (strongest, (int)image.getPixelAt (x, y).getAlpha());
    return strongest;
}
} // namespace

TEST_F (BoxFixture, TypedTextIsTheNumberABlankAndTheUnit)
{
    box.beginEdit();
    EXPECT_EQ (editor().getText(), "6.0 dB");

    // The replacement formatter turns 6.0 into "60" and "ds", and editing has to start from that
    // text.
    box.setShown ([] (float v) { return Shown{juce::String (juce::roundToInt (v * 10.0f)), "ds"}; }, {});
    box.beginEdit();
    EXPECT_EQ (editor().getText(), "60 ds");
}

TEST_F (BoxFixture, AnAcceptedValueIsSnappedAndSentAsOneGesture)
{
    EXPECT_TRUE (type ("6.06"));
    EXPECT_FLOAT_EQ (depthValue(), 6.1f);
    // Exactly one begin and one end, so a host sees the typed value as a single change.
    EXPECT_EQ (recorder.count ("begin depth"), 1);
    EXPECT_EQ (recorder.count ("end depth"), 1);
    EXPECT_FALSE (box.isEditing());
}

TEST_F (BoxFixture, AValueBeyondTheRangeIsRefusedWithTheRangeMessage)
{
    // Two numbers beyond the range and two unreadable texts: the box answers both kinds with the
    // same message.
    for (const auto* text : {"30", "-3", "6 Hz", "abc"})
    {
        EXPECT_FALSE (type (text)) << text;
        EXPECT_TRUE (box.isErrorShown()) << text;
        EXPECT_EQ (box.getDescription(), "Invalid value. Enter 0.0 dB to 24.0 dB") << text;
        box.cancelEdit();
    }
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_FLOAT_EQ (depthValue(), 6.0f);
}

TEST_F (BoxFixture, AParseGivenByTheOwnerReplacesTheDefault)
{
    box.setShown ({},
                  [] (const juce::String& text) -> std::optional<float>
                  { return text == "max" ? std::optional<float> (24.0f) : std::nullopt; });
    EXPECT_TRUE (type ("max"));
    EXPECT_FLOAT_EQ (depthValue(), 24.0f);
    // 12 is within the range, but the owner's parser doesn't know it and the default isn't tried
    // as a fallback.
    EXPECT_FALSE (type ("12"));
}

TEST_F (BoxFixture, ADisabledBoxDrawsItsTextAtFortyPercent)
{
    // The enabled box sets the reference: fully opaque ink, of which 40 percent is 102.
    EXPECT_EQ (strongestInk (box), 255);
    box.setEnabled (false);
    EXPECT_NEAR (strongestInk (box), 0.4 * 255, 2);
}
