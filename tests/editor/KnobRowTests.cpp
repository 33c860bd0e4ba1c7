/*
 * Checks the editor's row of four knobs, from the table that describes them to the pixels they
 * paint. The fixture turns each entry of knobRow() into a real knob bound to a test processor's
 * state, with a plain component as parent in place of the plugin's editor. Tests then act on the
 * knobs through key presses, drags, typed text and context menus, and read the result back from
 * the processor or from the parent. Row order matters throughout, because the knobs and the
 * entries of knobRow() are matched by index. The number formatting behind the value texts is
 * tested by itself, without the fixture.
 */
#include "editor/KnobRow.h"
#include "tests/art/ArtTestSupport.h"
#include "tests/support/GestureRecorder.h"
#include "tests/support/LayoutProcessor.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/SavePng.h"
#include "toolkit/ControllerContext.h"

#include <gtest/gtest.h>

using tamsic::family::Knob;
using wispel::ui::knobRow;
using wispel::ui::knobShown;

namespace
{
// The true minus sign, U+2212. Shown values use it for negative numbers, while typed values are
// accepted with it or with the keyboard hyphen, so the tables below need both forms.
const juce::String minus = juce::String::charToString (juce::juce_wchar (0x2212));

// Serves the knobs both as parent component and as the context that receives learn requests. Ids
// are kept in the order they arrive, so a test can check the sequence as well as the contents.
struct Editor : juce::Component, brenn5::ui::ControllerContext
{
    void learnController (const juce::String& id) override { learned.add (id); }
    juce::StringArray learned;
};

struct RowFixture : ::testing::Test
{
    testing_support::LayoutProcessor processor;
    Editor editor;
    // Declared after the processor and the editor they are built from, so the knobs are destroyed
    // first.
    std::vector<std::unique_ptr<Knob>> knobs;

    RowFixture()
    {
        editor.setBounds (0, 0, 1100, 680);
        for (const auto& entry : knobRow())
            knobs.push_back (wispel::ui::makeKnob (editor, processor.state, tamsic::family::Theme(), entry.parameterId,
                                                   entry.px, entry.caption, entry.tooltip, entry.feel));
    }

    // Looks a knob up by parameter id. An unknown id throws, which ends the test with the id as
    // its message instead of returning a reference to nothing.
    Knob& knob (const char* id)
    {
        for (auto& k : knobs)
            if (k->parameter.getParameterID() == id)
                return *k;
        throw std::runtime_error (id);
    }

    // Call this after beginEdit, as type() does. The cast is dereferenced directly, so the value
    // text's first child must already be a TextEditor.
    juce::TextEditor& editorOf (Knob& k)
    {
        return *dynamic_cast<juce::TextEditor*> (k.valueText.getChildComponent (0));
    }

    // Enters text the way a user would: open the edit, replace its contents, commit. The result is
    // that of commitEdit, true when the value was accepted. The test that uses it calls cancelEdit
    // between entries, so each one starts from a closed edit.
    bool type (const char* id, const juce::String& text)
    {
        auto& box = knob (id).valueText;
        box.beginEdit();
        editorOf (knob (id)).setText (text, true);
        return box.commitEdit();
    }
};
} // namespace

TEST_F (RowFixture, FourKnobsWithTheirSizesCaptionsAndTooltips)
{
    struct Case
    {
        const char* id;
        int px;
        const char* caption;
        const char* tipStart;
        float centreX;
    };
    // Listed in the order of knobRow(), since one index picks the case, the knob and the table
    // entry.
    const Case cases[] = {
        {"amount", 84, "Amount", "AMOUNT", 96.0f},
        {"range", 60, "Range", "RANGE", 216.0f},
        {"speed", 60, "Speed", "SPEED", 572.0f},
        {"output", 60, "Output", "OUTPUT", 916.0f},
    };
    // Fatal on purpose: the loop below indexes four knobs without looking at the size again.
    ASSERT_EQ (knobs.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& c = cases[i];
        auto& k = *knobs[i];
        EXPECT_EQ (k.parameter.getParameterID(), c.id);
        EXPECT_EQ (k.spec.px, c.px) << c.id;
        EXPECT_EQ (k.slider.getName(), c.caption) << c.id;
        EXPECT_EQ (knobRow()[i].centreX, c.centreX) << c.id;
        // The value text has one size on all four knobs, although the first is 84 wide and the
        // others 60.
        EXPECT_FLOAT_EQ (k.spec.valueSize, 15.3f) << c.id;
        EXPECT_EQ (k.getParentComponent(), &editor) << c.id;
        EXPECT_TRUE (k.isVisible()) << c.id;

        // Tips have the form "AMOUNT — text. Shift = fine, double-click resets". The dash is
        // spelled as UTF-8 bytes and decoded with fromUTF8.
        const auto tip = k.slider.getTooltip();
        EXPECT_TRUE (tip.startsWith (juce::String (c.tipStart) + " " + juce::String::fromUTF8 ("\xe2\x80\x94") + " "))
            << c.id;
        EXPECT_TRUE (tip.endsWith (". Shift = fine, double-click resets")) << c.id;
    }
    // The literal is split after the escape because a hex escape takes in as many hex digits as
    // follow it. Joined, \x93 and 150 would be read as one oversized character code. The two
    // checks below are split for the same reason.
    EXPECT_TRUE (knob ("amount").slider.getTooltip().contains (juce::String::fromUTF8 ("0\xe2\x80\x93"
                                                                                       "150%")));
    EXPECT_TRUE (knob ("speed").slider.getTooltip().contains (juce::String::fromUTF8 ("\xc2\xb1"
                                                                                      "50%")));
    EXPECT_TRUE (knob ("output").slider.getTooltip().contains (juce::String::fromUTF8 ("\xc2\xb1"
                                                                                       "12 dB")));
}

TEST_F (RowFixture, SteppingFeels)
{
    struct Case
    {
        const char* id;
        double coarse, fine, snap, detentRadius, reset;
    };
    // The two percentage knobs step by 5 or 1 without snapping or detent. The two decibel knobs
    // step by 0.5 or 0.1, snap at whole decibels and have a detent of radius 0.35 around 0.
    const Case cases[] = {
        {"amount", 5.0, 1.0, 0.0, 0.0, 100.0},
        {"range", 0.5, 0.1, 1.0, 0.35, 6.0},
        {"speed", 5.0, 1.0, 0.0, 0.0, 0.0},
        {"output", 0.5, 0.1, 1.0, 0.35, 0.0},
    };
    for (const auto& c : cases)
    {
        const auto& feel = knob (c.id).slider.feel;
        EXPECT_EQ (feel.kind, 1) << c.id;
        EXPECT_EQ (feel.coarseStep, c.coarse) << c.id;
        EXPECT_EQ (feel.fineStep, c.fine) << c.id;
        EXPECT_EQ (feel.origin, 0.0) << c.id;
        EXPECT_EQ (feel.fineDragFactor, 0.1) << c.id;
        EXPECT_EQ (feel.snapInterval, c.snap) << c.id;
        EXPECT_EQ (feel.snapTolerance, 0.15) << c.id;
        EXPECT_EQ (feel.detentValue, 0.0) << c.id;
        EXPECT_EQ (feel.detentRadius, c.detentRadius) << c.id;
        EXPECT_TRUE (feel.resetEnabled) << c.id;
        EXPECT_EQ (feel.resetValue, c.reset) << c.id;
        auto& p = knob (c.id).parameter;
        // getDefaultValue is normalised to 0..1, so it is converted to plain units first. For
        // range that must give 6.0, the same number the reset uses.
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getDefaultValue()), (float)c.reset) << c.id << " resets to its default";
    }

    // Up on the range knob moves half a decibel from the default.
    auto& range = knob ("range");
    range.slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    // Ends the interaction the key press started before the value is read: 6.0 plus one coarse
    // step of 0.5 is 6.5.
    range.endInteraction();
    EXPECT_FLOAT_EQ (processor.plainValue ("range"), 6.5f);
}

// The tooltips promise "Shift = fine": a tenth of the same plain drag, slow or fast, in the velocity
// dragging the knobs run.
TEST_F (RowFixture, AShiftDragMovesATenthOfAPlainOneAtEverySpeed)
{
    // A ratio between 0.08 and 0.12 passes. The expected 0.1 is the fineDragFactor that
    // SteppingFeels checks on the same knobs.
    for (auto& k : knobs)
        for (const auto speed : testing_support::dragSpeeds)
            EXPECT_NEAR (testing_support::fineToPlain (k->slider, speed, juce::ModifierKeys::shiftModifier), 0.1, 0.02)
                << k->parameter.getParameterID() << ", " << speed.pixels << " px per event";
}

TEST (KnobShown, ProductNumberForms)
{
    struct Case
    {
        const char* id;
        float value;
        juce::String number;
        const char* unit;
    };
    // Percentages round to whole numbers with ties going to the even one, so 99.5 shows 100 but
    // 98.5 shows 98. The sign is chosen after rounding: speed at -0.4 shows a bare 0, and output
    // at -0.04 shows 0.0. In this table speed alone puts a plus before positive values.
    const Case cases[] = {
        {"amount", 100.0f, "100", "%"},
        {"amount", 99.5f, "100", "%"},
        {"amount", 98.5f, "98", "%"},
        {"amount", 100.2f, "100", "%"},
        {"amount", 0.0f, "0", "%"},
        {"speed", 0.4f, "0", "%"},
        {"speed", -0.4f, "0", "%"},
        {"speed", 0.6f, "+1", "%"},
        {"speed", -0.6f, minus + "1", "%"},
        {"speed", 12.0f, "+12", "%"},
        {"speed", -50.0f, minus + "50", "%"},
        {"output", -0.04f, "0.0", "dB"},
        {"output", -0.05f, minus + "0.1", "dB"},
        {"output", 0.05f, "0.1", "dB"},
        {"output", -3.5f, minus + "3.5", "dB"},
        {"output", 12.0f, "12.0", "dB"},
        {"range", 6.0f, "6.0", "dB"},
        {"range", 23.96f, "24.0", "dB"},
    };
    for (const auto& c : cases)
    {
        const auto shown = knobShown (c.id, c.value);
        EXPECT_EQ (shown.number, c.number) << c.id << " " << c.value;
        EXPECT_EQ (shown.unit, c.unit) << c.id << " " << c.value;
    }
}

TEST_F (RowFixture, TypedValuesAndTheRangeMessage)
{
    struct Case
    {
        const char* id;
        juce::String text;
        // The plain value the parameter must hold afterwards, or nullopt when the entry must be
        // refused.
        std::optional<float> sets;
    };
    // Output refuses 20 because its limits are 12 either way. For amount, 0.5 would be in range,
    // so refusing "0.5k" shows that the k is not simply dropped.
    const Case cases[] = {
        {"output", minus + "3", -3.0f},   {"output", "-3", -3.0f}, {"output", "-3.5 dB", -3.5f},
        {"output", "20", std::nullopt},   {"amount", "80", 80.0f}, {"amount", "80 %", 80.0f},
        {"amount", "0.5k", std::nullopt}, {"speed", "+12", 12.0f}, {"speed", minus + "20 %", -20.0f},
        {"range", "30 dB", std::nullopt},
    };
    for (const auto& c : cases)
    {
        const auto accepted = type (c.id, c.text);
        EXPECT_EQ (accepted, c.sets.has_value()) << c.id << " '" << c.text << "'";
        if (c.sets)
        {
            EXPECT_FLOAT_EQ (processor.plainValue (c.id), *c.sets) << c.id << " '" << c.text << "'";
        }
        // Closes an edit that a refused entry may have left open, so the next case does not
        // inherit its text.
        knob (c.id).valueText.cancelEdit();
    }

    EXPECT_FALSE (type ("output", "20"));
    // The message gives the limits in the form the knob shows its values, with one decimal, the
    // unit and the true minus sign.
    EXPECT_EQ (knob ("output").valueText.getDescription(), "Invalid value. Enter " + minus + "12.0 dB to 12.0 dB");
    knob ("output").valueText.beginEdit();
}

TEST_F (RowFixture, EveryKnobOffersToLearnAControllerForItsParameter)
{
    for (auto& k : knobs)
    {
        juce::PopupMenu menu;
        ASSERT_TRUE (k->slider.fillContextMenu (menu));
        juce::PopupMenu::MenuItemIterator items (menu);
        ASSERT_TRUE (items.next());
        EXPECT_EQ (items.getItem().text, "Learn controller");
        // No menu is opened here, so the item's action is called directly. It must reach
        // learnController of the parent component with the knob's own id.
        items.getItem().action();
    }
    EXPECT_EQ (editor.learned, juce::StringArray ({"amount", "range", "speed", "output"}));
}

// The knob row over the product's backdrop, at rest, hovered and dragged, one strip each.
TEST_F (RowFixture, PaintsTheRowAtRestHoveredAndDragged)
{
    auto& store = tamsic::family::art::Store::get();
    registerProductSet (store);
    const auto deck = store.deck ("wispel", 1100, 680);
    ASSERT_TRUE (deck.isValid());

    // setValueNotifyingHost takes a normalised value, hence the conversion from plain units.
    processor.parameter ("amount").setValueNotifyingHost (processor.parameter ("amount").convertTo0to1 (72.0f));
    processor.parameter ("speed").setValueNotifyingHost (processor.parameter ("speed").convertTo0to1 (-18.0f));
    processor.parameter ("output").setValueNotifyingHost (processor.parameter ("output").convertTo0to1 (2.5f));

    // Each strip shows deck rows 505 to 679, the bottom 175 of its 680 rows. Three of them make a
    // picture 525 pixels high.
    constexpr int top = 505, stripHeight = 175;
    juce::Image picture (juce::Image::RGB, 1100, 3 * stripHeight, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    for (int state = 0; state < 3; ++state)
    {
        juce::Graphics::ScopedSaveState saved (g);
        // Moves deck row 505 to the top of the strip. For the second strip the offset is 175 - 505
        // = -330. The clip region set next is in deck coordinates, so it has to come after this.
        g.setOrigin (0, state * stripHeight - top);
        g.reduceClipRegion (0, top, 1100, stripHeight);
        g.drawImageAt (deck, 0, 0);

        for (size_t i = 0; i < knobs.size(); ++i)
        {
            auto& k = *knobs[i];
            k.slider.getProperties().set ("b5ForceState", state);
            const juce::Point<float> centre (knobRow()[i].centreX, wispel::ui::knobRowY);
            k.centre = centre;
            k.setBounds (Knob::boundsFor (k.spec, k.theme, centre, 1.0f));
            // setBounds calls resized only when the size changes, so the knob is laid out
            // explicitly after its centre has been set.
            k.resized();

            juce::Graphics::ScopedSaveState inKnob (g);
            // Origins add up: the knob's position is applied on top of the strip's offset. The
            // saved state undoes it before the next knob is drawn.
            g.setOrigin (k.getPosition());
            k.paintEntireComponent (g, true);
        }
    }

    const auto file = testing_support::savePng (picture, "knobs.png");
    EXPECT_TRUE (file.existsAsFile());

    // Every knob's middle is drawn from its art, not the plain backdrop.
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        // The sample is taken from the first strip, the knobs at rest, where a deck row y is found
        // at y - top.
        const auto x = juce::roundToInt (knobRow()[i].centreX);
        EXPECT_NE (picture.getPixelAt (x, juce::roundToInt (wispel::ui::knobRowY) - top),
                   deck.getPixelAt (x, juce::roundToInt (wispel::ui::knobRowY)))
            << knobs[i]->parameter.getParameterID();
    }
}
