/*
 * Checks the colours, fonts, button painting and slider text boxes that the look-and-feel
 * supplies. Painting tests call the drawing methods directly on transparent off-screen images and
 * read pixels back, so no window is needed. The button tests set the look-and-feel on a parent
 * component only, and the button inherits both it and the enabled state from there. The slider
 * tests work on the label made by createSliderTextBox, whose font depends on the slider it sits
 * in.
 */
#include "toolkit/glass/BrandFont.h"
#include "toolkit/glass/GlassLookAndFeel.h"
#include "toolkit/glass/GlassPalette.h"

#include <gtest/gtest.h>

namespace
{
using brenn5::glass::GlassLookAndFeel;

// The image starts fully transparent, so alpha above zero means something was painted there. The
// explicit type selects JUCE's software image instead of the platform's native one.
juce::Image blank (int w, int h)
{
    return {juce::Image::ARGB, w, h, true, juce::SoftwareImageType()};
}

// The two false flags are JUCE's highlighted and down states, so the button is drawn at rest.
// Toggle and enabled state are not passed in; the drawing methods get them from the button.
juce::Image paintButton (GlassLookAndFeel& lnf, juce::TextButton& button, bool background = true, bool text = true)
{
    // Larger than the button, so tiny buttons paint into a real image and overdraw would show.
    auto image = blank (button.getWidth() + 10, button.getHeight() + 10);
    juce::Graphics g (image);
    if (background)
        lnf.drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId), false, false);
    if (text)
        lnf.drawButtonText (g, button, false, false);
    return image;
}

// The look-and-feel is declared first and so destroyed last, after the components that use it.
struct ButtonFixture : ::testing::Test
{
    GlassLookAndFeel lnf;
    juce::Component parent;
    juce::TextButton button{"PLAY"};

    ButtonFixture()
    {
        parent.setLookAndFeel (&lnf);
        parent.setBounds (0, 0, 200, 100);
        parent.addAndMakeVisible (button);
        button.setBounds (0, 0, 120, 32);
    }

    // JUCE expects no component to refer to a look-and-feel when that is destroyed, so the link is
    // dropped first.
    ~ButtonFixture() override { parent.setLookAndFeel (nullptr); }
};

bool isAccentRed (juce::Colour c)
{
    // The channels are promoted to int, so adding 80 cannot wrap. The default accent 0xffff4a2b
    // passes with red 255 against 74 + 80 = 154 and 43 + 80 = 123.
    return c.getRed() > c.getGreen() + 80 && c.getRed() > c.getBlue() + 80;
}
} // namespace

TEST (GlassLookAndFeel, ConstructorSetsTheGlassColourTable)
{
    using namespace brenn5::glass;
    GlassLookAndFeel lnf;
    const juce::Colour clear (0x00000000);
    const std::pair<int, juce::Colour> rows[] = {
        {juce::ResizableWindow::backgroundColourId, field},
        {juce::Label::textColourId, textMid},
        {juce::Label::textWhenEditingColourId, textHi},
        {juce::Slider::textBoxBackgroundColourId, clear},
        {juce::Slider::textBoxOutlineColourId, clear},
        {juce::Slider::textBoxTextColourId, textHi},
        {juce::TextEditor::backgroundColourId, chip},
        {juce::TextEditor::outlineColourId, clear},
        {juce::TextEditor::focusedOutlineColourId, clear},
        {juce::TextEditor::textColourId, textHi},
        {juce::ComboBox::backgroundColourId, chip},
        {juce::ComboBox::outlineColourId, clear},
        {juce::ComboBox::textColourId, textMid},
        {juce::ComboBox::arrowColourId, textDim},
        {juce::PopupMenu::backgroundColourId, chip},
        {juce::PopupMenu::textColourId, textMid},
        {juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xe6ff4a2b)},
        {juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff0b0d11)},
        {juce::TextEditor::highlightColourId, juce::Colour (0x59ff4a2b)},
        {juce::CaretComponent::caretColourId, juce::Colour (0xffff4a2b)},
    };

    // The ID is printed in hex, the form in which JUCE's headers declare colour IDs, so a failing
    // row can be looked up.
    for (const auto& [id, colour] : rows)
        EXPECT_EQ (lnf.findColour (id).getARGB(), colour.getARGB()) << std::hex << id;

    EXPECT_EQ (lnf.getAccentHi().getARGB(), 0xffff7861u);
    // Untouched IDs keep JUCE's dark scheme.
    EXPECT_EQ (lnf.findColour (juce::Slider::trackColourId),
               juce::LookAndFeel_V4().findColour (juce::Slider::trackColourId));
}

TEST (GlassLookAndFeel, SetAccentRecoloursHighlightSelectionAndCaret)
{
    GlassLookAndFeel lnf;
    const juce::Colour accent (0xff7ed4e6);
    lnf.setAccent (accent);

    EXPECT_EQ (lnf.getAccent(), accent);
    // Colour::brighter divides each channel's distance from 255 by 1.35. For the default accent's
    // green, 74, that gives 255 - 181 / 1.35 = 120, the 0x78 in the 0xffff7861 expected by the
    // colour table test.
    EXPECT_EQ (lnf.getAccentHi(), accent.brighter (0.35f));
    // Alpha 0xe6 is 230 of 255, about 90 %; the 0x59 used for selected text is about 35 %. The
    // cast is needed because a plain int is ambiguous between the 8-bit and the float overload of
    // withAlpha.
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedBackgroundColourId), accent.withAlpha ((juce::uint8)0xe6));
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedTextColourId), brenn5::glass::textOnLight);
    EXPECT_EQ (lnf.findColour (juce::TextEditor::highlightColourId), accent.withAlpha ((juce::uint8)0x59));
    EXPECT_EQ (lnf.findColour (juce::CaretComponent::caretColourId), accent);
}

TEST_F (ButtonFixture, ToggledButtonIsTheAccentPillAndButtonColoursChangeNothing)
{
    // Pixel (20, 16) lies halfway down the 32 pixel high button and well inside its left edge, so
    // it samples the body and not the rim.
    const auto off = paintButton (lnf, button);
    EXPECT_FALSE (isAccentRed (off.getPixelAt (20, 16)));
    EXPECT_LT (off.getPixelAt (20, 16).getBrightness(), 0.25f);

    // Both overrides stay in place for the rest of the test: green must not show on the button
    // when off, nor blue in place of the accent when on.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::green);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::blue);
    EXPECT_EQ (paintButton (lnf, button).getPixelAt (20, 16), off.getPixelAt (20, 16));

    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (isAccentRed (paintButton (lnf, button).getPixelAt (20, 16)));
}

TEST_F (ButtonFixture, ToggledButtonTextHasADarkAccentShadowBelowIt)
{
    // Only the text is painted, because the red background of a toggled button would otherwise be
    // counted as shadow.
    const auto textPixels = [this]
    {
        auto image = blank (button.getWidth(), button.getHeight());
        juce::Graphics g (image);
        lnf.drawButtonText (g, button, false, false);
        return image;
    };
    const auto countReddish = [] (const juce::Image& image)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // The alpha limit skips faint antialiased edges, and the red margin leaves out
                // neutral text colours.
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 0x20 && c.getRed() > c.getBlue() + 40)
                    ++n;
            }
        return n;
    };

    EXPECT_EQ (countReddish (textPixels()), 0);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_GT (countReddish (textPixels()), 5);
}

TEST_F (ButtonFixture, ButtonInsideADisabledParentIsDrawnAtThirtyEightPercent)
{
    button.setToggleState (true, juce::dontSendNotification);

    // Background and text each go through their own layer, so compare them one at a time.
    for (const bool background : {true, false})
    {
        parent.setEnabled (true);
        const auto enabled = paintButton (lnf, button, background, !background);
        // Only the parent is disabled. The button's own flag stays set, so the drawing has to use
        // isEnabled, which takes the parents into account.
        parent.setEnabled (false);
        const auto disabled = paintButton (lnf, button, background, !background);

        int compared = 0;
        for (int y = 0; y < enabled.getHeight(); ++y)
            for (int x = 0; x < enabled.getWidth(); ++x)
            {
                // Faint pixels are skipped, because the 2 unit tolerance would hide a wrong factor
                // there. An opaque pixel of 255 should become 96.9, so 95 to 98 pass.
                if (const auto a = enabled.getPixelAt (x, y).getAlpha(); a > 0x80)
                {
                    ASSERT_NEAR (disabled.getPixelAt (x, y).getAlpha(), 0.38f * (float)a, 2.0f) << x << "," << y;
                    ++compared;
                }
            }
        // Guards against a pass with nothing compared. The body covers up to 120 x 32 = 3840
        // pixels, while the thin letters offer far fewer, hence the two limits.
        EXPECT_GT (compared, background ? 1000 : 20);
    }
}

TEST_F (ButtonFixture, ButtonsFourPixelsHighOrLessGetAnEmptyChip)
{
    for (const int h : {0, 1, 4})
    {
        button.setBounds (0, 0, 40, h);
        // Only the background is painted, as a caption would add alpha of its own. The image has
        // at least ten rows even at height 0, so there are pixels to check.
        const auto image = paintButton (lnf, button, true, false);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << "height " << h;
    }
}

TEST (GlassLookAndFeel, FontsPerControl)
{
    GlassLookAndFeel lnf;
    juce::TextButton button;
    juce::ComboBox box;
    juce::Slider slider;
    juce::Label outside{{}, "x"};
    outside.setFont (juce::Font (21.0f));
    auto* valueBox = lnf.createSliderTextBox (slider);
    // The box has to sit inside the slider, because its font follows the slider: the property set
    // on the slider further down changes the label's height.
    slider.addChildComponent (valueBox);

    struct Row
    {
        const char* control;
        juce::Font font;
        // JUCE takes kerning as a fraction of the font height, so 0.08 at 10.5 adds 0.84 pixels
        // per letter.
        float height, kerning;
        bool bold;
    };
    const Row rows[] = {
        {"text button", lnf.getTextButtonFont (button, 80), 10.5f, 0.08f, true},
        {"combo box", lnf.getComboBoxFont (box), 10.5f, 0.06f, true},
        {"popup menu", lnf.getPopupMenuFont(), 13.0f, 0.0f, false},
        {"slider value", lnf.getLabelFont (*valueBox), 13.5f, 0.0f, true},
        {"other label", lnf.getLabelFont (outside), 21.0f, 0.0f, false},
    };
    for (const auto& row : rows)
    {
        EXPECT_FLOAT_EQ (row.font.getHeight(), row.height) << row.control;
        EXPECT_FLOAT_EQ (row.font.getExtraKerningFactor(), row.kerning) << row.control;
        EXPECT_EQ (row.font.isBold(), row.bold) << row.control;
    }

    slider.getProperties().set ("b5TightValue", true);
    EXPECT_FLOAT_EQ (lnf.getLabelFont (*valueBox).getHeight(), 10.5f);
    EXPECT_FLOAT_EQ (GlassLookAndFeel::valueTypeFor (slider), 10.5f);
    // The property's value counts, not its presence: set to false, it gives the normal 13.5 again.
    slider.getProperties().set ("b5TightValue", false);
    EXPECT_FLOAT_EQ (GlassLookAndFeel::valueTypeFor (slider), 13.5f);
    // The test owns the box, since a parent component does not delete its children. Its destructor
    // also removes it from the slider.
    delete valueBox;
}

TEST (GlassLookAndFeel, SliderTextBoxIsCentredAndOutlinedInTheAccentWhileEditing)
{
    GlassLookAndFeel lnf;
    juce::Slider slider;
    std::unique_ptr<juce::Label> label (lnf.createSliderTextBox (slider));

    EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), brenn5::glass::textHi);
    EXPECT_EQ (label->findColour (juce::Label::backgroundColourId).getARGB(), 0u);
    EXPECT_EQ (label->findColour (juce::Label::outlineColourId).getARGB(), 0u);
    EXPECT_EQ (label->findColour (juce::Label::backgroundWhenEditingColourId), brenn5::glass::chip);
    // Alpha 0x99 is 153 of 255, the accent at 60 %.
    EXPECT_EQ (label->findColour (juce::Label::outlineWhenEditingColourId).getARGB(), 0x99ff4a2bu);
}

TEST (GlassLookAndFeel, SliderValueTextIsNotDrawnWhileItsEditorIsOpen)
{
    GlassLookAndFeel lnf;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    slider.setLookAndFeel (&lnf);
    slider.setBounds (0, 0, 100, 120);
    slider.setValue (5.0);
    // Fetched after setLookAndFeel, because the slider rebuilds its text box when the
    // look-and-feel changes and an earlier pointer would dangle.
    auto* label = dynamic_cast<juce::Label*> (slider.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    label->setEditable (true);

    const auto drawnPixels = [&]
    {
        auto image = blank (label->getWidth(), label->getHeight());
        juce::Graphics g (image);
        // Calling drawLabel directly leaves out the editor, which is a child component, so the
        // count covers only what the label itself draws.
        lnf.drawLabel (g, *label);
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    };

    EXPECT_GT (drawnPixels(), 0);
    label->showEditor();
    // Without an open editor the zero expected next would say nothing about editing, so the test
    // stops here if it failed to open.
    ASSERT_TRUE (label->isBeingEdited());
    EXPECT_EQ (drawnPixels(), 0);
    label->hideEditor (true);
    slider.setLookAndFeel (nullptr);
}
