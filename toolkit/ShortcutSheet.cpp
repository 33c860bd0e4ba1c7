/*
 * Shows a dimmed overlay over its parent with a centred card that lists the shortcut rows. show()
 * creates or reuses the sheet, gives it the rows, lays it out and then makes it visible and
 * focused. With a look set, layout and painting are handed to that look, and the placed items
 * carry its positions to the list. Without one, layOutBuiltIn() sizes the card and the list paints
 * itself by walking the rows again, so both walks must use the same heights and word widths.
 * Closing hides the sheet and keeps it for the next show().
 */
#include "toolkit/ShortcutSheet.h"

#include "toolkit/PixelAlignedImage.h"
#include "toolkit/glass/BrandFont.h"
#include "toolkit/glass/GlassPalette.h"

#include <cmath>

namespace brenn5::ui
{
namespace
{
    constexpr int rowHeight = 25;
    constexpr int firstHeaderHeight = 24;
    // A later header carries 10 px of spacing above it.
    constexpr int headerSpacing = 10;
    // The list's top and bottom insets (40 + 32) plus the 4 px added to the list's height. A card
    // of natural height therefore fits its list exactly, without scrolling.
    constexpr int cardChrome = 76;
    // Less the insets of 72 this leaves 25 px, one row.
    constexpr int minCardHeight = 97;
    constexpr int cardSideMargin = 60;
    constexpr int listInsetX = 22;
    constexpr int listInsetTop = 40;
    constexpr int listInsetBottom = 32;
    constexpr int builtInScrollBarThickness = 8;
    constexpr int wordGap = 4;
    constexpr int descriptionGap = 14;

    juce::Font plainFont()
    {
        return brenn5::brandFont (11.5f, false);
    }
    juce::Font capFont()
    {
        return brenn5::brandFont (9.5f, true).withExtraKerningFactor (0.08f);
    }

    bool isPlainWord (const juce::String& word)
    {
        // "Click" and "+" are drawn as plain text, "CTRL" and "1" as key caps: one lower-case
        // letter is enough to make a word plain.
        return word.isEmpty() || word == "+" || word.containsAnyOf ("abcdefghijklmnopqrstuvwxyz");
    }

    juce::StringArray wordsOf (const juce::String& keysLabel)
    {
        return juce::StringArray::fromTokens (keysLabel, " ", {});
    }

    float wordWidth (const juce::String& word)
    {
        // A cap has 6 px of padding on each side of its text. The list's paint() repeats both
        // sums, and the keys column is only wide enough while they agree.
        return isPlainWord (word) ? plainFont().getStringWidthFloat (word) + 2.0f
                                  : capFont().getStringWidthFloat (word) + 12.0f;
    }

    // Heights of the group headers, walking the rows in order.
    int headersHeight (const std::vector<ShortcutSet::Row>& rows)
    {
        int total = 0;
        juce::String group;

        for (const auto& row : rows)
        {
            if (row.group != group)
            {
                // Groups A, A, B give 24 + 34 = 58. When the first row has no group, the first
                // header comes further down and takes the spacing too, just as paint() does once y
                // is past 0.
                total += total == 0 && &row == &rows.front() ? firstHeaderHeight : firstHeaderHeight + headerSpacing;
                group = row.group;
            }
        }

        return total;
    }
} // namespace

ShortcutSheet::ShortcutSheet()
{
    setTitle ("Keyboard shortcuts");
    setDescription ("The plugin's shortcut and gesture guide");
    setWantsKeyboardFocus (true);
    brenn5::ui::PixelAlignedImage::attachTo (*this);
    setTooltip (juce::String (
        juce::CharPointer_UTF8 ("KEYBOARD SHORTCUTS \xe2\x80\x94 gesture and key guide; Esc or click outside closes")));

    addAndMakeVisible (viewport);
    // The list is a member, so the viewport must not delete it.
    viewport.setViewedComponent (&list, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (builtInScrollBarThickness);

    auto& bar = viewport.getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::thumbColourId, brenn5::glass::textFaint);
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
}

void ShortcutSheet::show (juce::Component& parent, std::unique_ptr<ShortcutSheet>& holder, const ShortcutSet& set,
                          std::shared_ptr<ShortcutSheetLook> newLook)
{
    if (holder == nullptr)
    {
        holder = std::make_unique<ShortcutSheet>();
        // Added hidden, so that it is not seen before it has rows and a layout. The parent is
        // taken here only, so later calls with this holder must pass the same one.
        parent.addChildComponent (*holder);
    }

    auto& sheet = *holder;

    // A null look keeps the current one.
    if (newLook != nullptr && newLook != sheet.look)
    {
        sheet.look = std::move (newLook);
        // The list gets a bare pointer while the sheet holds the share, so the two must change
        // together.
        sheet.list.look = sheet.look.get();
        sheet.look->dressScrollBar (sheet.viewport.getVerticalScrollBar());
        const auto width = sheet.look->scrollBarWidth();
        // A look that gives no positive width gets the default thickness of the JUCE look and
        // feel.
        sheet.viewport.setScrollBarThickness (width > 0 ? width : sheet.getLookAndFeel().getDefaultScrollbarWidth());

        if (!sheet.getBounds().isEmpty())
            sheet.resized();
    }

    sheet.setBounds (0, 0, parent.getWidth(), parent.getHeight());
    sheet.list.rows = set.rows;

    // setBounds() lays out only when the size changes, and it ran before the new rows were in
    // place. Reopening at the same size would otherwise keep the old rows' layout.
    if (sheet.getWidth() > 0)
        sheet.resized();

    // A sheet already showing keeps its image: new rows and a new look are drawn only if asked
    // for, even where no size changed.
    sheet.repaint();

    // Visible before the focus is asked for: a component that is not showing cannot take the
    // keyboard.
    sheet.setVisible (true);
    sheet.toFront (true);
    sheet.grabKeyboardFocus();
}

void ShortcutSheet::resized()
{
    if (look == nullptr)
    {
        layOutBuiltIn();
        return;
    }

    const auto layout = look->layout (getLocalBounds(), list.rows);
    card = layout.card;
    // The placed items refer to rows by index, so a change of rows calls for a new layout.
    list.placed = layout.placed;
    viewport.setBounds (layout.list);
    list.setSize (layout.contentWidth, layout.contentHeight);
}

void ShortcutSheet::layOutBuiltIn()
{
    const auto& rows = list.rows;
    const auto headers = headersHeight (rows);
    const auto rowsHeight = rowHeight * (int)rows.size();
    const auto natural = cardChrome + headers + rowsHeight;

    // A parent 1000 px wide gives a card of 680 - 60 = 620; one of 300 px gives 340 - 60 = 280.
    const auto cardWidth = juce::jlimit (340, 680, getWidth()) - cardSideMargin;
    // Ten rows in one group need 76 + 24 + 250 = 350 px. A parent 500 px high allows 400, so the
    // card takes 350; one of 400 px allows 320, and the list scrolls. The minimum is applied last
    // and wins over the 80 percent.
    const auto cardHeight = juce::jmax (minCardHeight, juce::jmin ((int)(getHeight() * 0.8), natural));
    card = {(getWidth() - cardWidth) / 2, (getHeight() - cardHeight) / 2, cardWidth, cardHeight};

    // Placed before the list is sized, since the list's width is taken from the viewport.
    viewport.setBounds (card.getX() + listInsetX, card.getY() + listInsetTop, card.getWidth() - 2 * listInsetX,
                        card.getHeight() - listInsetTop - listInsetBottom);

    float widest = 0.0f;

    for (const auto& row : rows)
    {
        float total = 0.0f;

        for (const auto& word : wordsOf (row.keysLabel))
            total += wordWidth (word) + (float)wordGap;

        widest = juce::jmax (widest, total);
    }

    // Rounded up so that the widest label is not cut by a fraction of a pixel; the sum includes
    // the gap after its last word.
    list.keysColumnWidth = juce::jlimit (110, 240, (int)std::ceil (widest));
    // Room for the scroll bar is set aside whether or not it shows, so the width does not depend
    // on the number of rows. A 620 px card with the 8 px bar gives 576 - 8 - 2 = 566.
    list.setSize (juce::jmax (52, viewport.getWidth() - viewport.getScrollBarThickness()) - 2,
                  4 + headers + rowsHeight);
}

void ShortcutSheet::paint (juce::Graphics& g)
{
    if (look != nullptr)
    {
        look->paintSheet (g, getLocalBounds(), card);
        return;
    }

    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8)0x8c));

    const auto c = card.toFloat();
    juce::Path outline;
    outline.addRoundedRectangle (c, 10.0f);
    // Drawn before the card's fill, which then covers the part of the shadow beneath it.
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8)0x80), 22, {0, 8}).drawForPath (g, outline);

    g.setGradientFill ({brenn5::glass::bar.brighter (0.05f).withAlpha ((juce::uint8)0xfb), c.getCentreX(), c.getY(),
                        brenn5::glass::glassBg.withAlpha ((juce::uint8)0xfb), c.getCentreX(), c.getBottom(), false});
    g.fillPath (outline);

    g.setColour (brenn5::glass::textHi.withAlpha ((juce::uint8)0x0e));
    // Starts 6 px in, where the 10 px corner curve is still about 0.8 px below the card's top
    // edge, so the highlight meets the curve without crossing it.
    g.fillRect (juce::Rectangle<float> (c.getX() + 6.0f, c.getY() + 0.8f, c.getWidth() - 12.0f, 1.0f));

    g.setColour (brenn5::glass::line);
    g.strokePath (outline, juce::PathStrokeType (1.0f));

    const auto textWidth = juce::jmax (0, card.getWidth() - 2 * listInsetX);
    g.setColour (brenn5::glass::textDim);
    g.setFont (brenn5::brandFont (11.0f, true).withExtraKerningFactor (0.22f));
    // The title runs from 14 to 40 px below the card's top and so ends where the list begins.
    g.drawText ("KEYBOARD SHORTCUTS",
                juce::Rectangle<int> (card.getX() + listInsetX, card.getY() + 14, textWidth,
                                      juce::jmin (40, juce::jmax (14, card.getHeight())) - 14),
                juce::Justification::centredLeft, true);

    // The bottom 32 px match the list's bottom inset: 18 px for the text, then 14 px of margin.
    const auto b = juce::jmin (32, card.getHeight());
    g.setColour (brenn5::glass::textFaint);
    g.setFont (brenn5::brandFont (9.5f, true).withExtraKerningFactor (0.1f));
    g.drawText (
        "ESC OR CLICK OUTSIDE TO CLOSE",
        juce::Rectangle<int> (card.getX() + listInsetX, card.getBottom() - b, textWidth, juce::jmax (0, b - 14)),
        juce::Justification::centredLeft, true);
}

void ShortcutSheet::paintOverChildren (juce::Graphics& g)
{
    // Runs after the children are painted, so the look can draw on top of the list. The area is in
    // the sheet's coordinates and has the list's width; the scroll position and full height tell
    // the look how much lies out of view.
    if (look != nullptr)
        look->paintOverList (g, card,
                             {viewport.getX(), viewport.getY(), juce::jmax (0, list.getWidth()), viewport.getHeight()},
                             viewport.getViewPositionY(), list.getHeight());
}

void ShortcutSheet::ListComponent::paint (juce::Graphics& g)
{
    if (look != nullptr)
    {
        for (const auto& item : placed)
        {
            // Items outside the area being redrawn are skipped, which keeps scrolling cheap.
            if (item.bounds.isEmpty() || !g.clipRegionIntersects (item.bounds))
                continue;

            // A negative row marks a section heading. The upper bound covers items placed for an
            // earlier, longer set of rows.
            if (item.row < 0)
                look->paintSection (g, item.bounds.toFloat(), item.title, item.first);
            else if (item.row < (int)rows.size())
                look->paintRow (g, item.bounds, item.keysWidth, rows[(size_t)item.row]);
        }

        return;
    }

    int y = 0;
    juce::String group;
    const auto width = getWidth();

    for (const auto& row : rows)
    {
        if (row.group != group)
        {
            // Only a header at the very top goes without the spacing, as in headersHeight().
            const auto y0 = y < 1 ? y : y + headerSpacing;
            const auto font = brenn5::brandFont (9.5f, true).withExtraKerningFactor (0.18f);
            const auto heading = row.group.toUpperCase();
            const auto headingWidth = juce::jmin (font.getStringWidthFloat (heading) + 2.0f, (float)width);

            g.setColour (brenn5::glass::textDim);
            g.setFont (font);
            g.drawText (heading, juce::Rectangle<float> (0.0f, (float)y0, headingWidth, (float)firstHeaderHeight),
                        juce::Justification::centredLeft, true);

            const auto rest = (float)width - headingWidth;
            const auto gap = juce::jmin (rest, 8.0f);

            // The rule fills what the heading leaves. At a width of 566, a 60 px heading leaves
            // 506, and after the 8 px gap the rule is 498 px long; a remainder of 1 px or less is
            // not drawn.
            if (rest - gap > 1.0f)
            {
                g.setColour (brenn5::glass::lineSoft);
                g.fillRect (juce::Rectangle<float> (headingWidth + gap, (float)y0 + 11.5f, rest - gap, 1.0f));
            }

            y = y0 + firstHeaderHeight;
            group = row.group;
        }

        float x = 0.0f;
        const auto top = (float)y;

        for (const auto& word : wordsOf (row.keysLabel))
        {
            if (isPlainWord (word))
            {
                const auto w = plainFont().getStringWidthFloat (word) + 2.0f;
                g.setColour (brenn5::glass::textDim);
                g.setFont (plainFont());
                g.drawText (word, juce::Rectangle<float> (x, top, w, (float)rowHeight),
                            juce::Justification::centredLeft, true);
                x += w + (float)wordGap;
                continue;
            }

            const auto w = capFont().getStringWidthFloat (word) + 12.0f;
            g.setColour (brenn5::glass::chip);
            g.fillRoundedRectangle (x, top + 3.5f, w, 17.0f, 4.0f);
            g.setColour (brenn5::glass::line);
            // Inset by half a pixel, so the 1 px stroke stays within the filled cap.
            g.drawRoundedRectangle (x + 0.5f, top + 4.0f, juce::jmax (0.0f, w - 1.0f), 16.0f, 4.0f, 1.0f);
            g.setColour (brenn5::glass::textMid);
            g.setFont (capFont());
            g.drawText (word, juce::Rectangle<float> (x, top + 3.5f, w, 17.0f), juce::Justification::centred, true);
            x += w + (float)wordGap;
        }

        g.setColour (brenn5::glass::textMid);
        g.setFont (brenn5::brandFont (13.0f, false));
        // Starts at the shared column edge rather than after the row's own words, so the
        // descriptions line up.
        g.drawText (row.description,
                    juce::Rectangle<int> (keysColumnWidth + descriptionGap, y,
                                          juce::jmax (0, width - keysColumnWidth - descriptionGap), rowHeight),
                    juce::Justification::centredLeft, true);
        y += rowHeight;
    }
}

void ShortcutSheet::mouseDown (const juce::MouseEvent& e)
{
    // The card and the click are both in the sheet's coordinates. A click on the card's title or
    // margins leaves the sheet open.
    if (!card.contains (e.getPosition()))
        close();
}

bool ShortcutSheet::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes the key on to the parent components, so Shift+Esc does not close the
    // sheet.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    close();
    return true;
}

void ShortcutSheet::parentSizeChanged()
{
    // Keeps the overlay covering its parent; a changed size leads to resized() and a new layout.
    if (auto* parent = getParentComponent())
        setBounds (0, 0, parent->getWidth(), parent->getHeight());
}

void ShortcutSheet::close()
{
    // Hidden before the callback runs, so onClose finds the sheet already gone from view.
    setVisible (false);

    if (onClose != nullptr)
        onClose();
}
} // namespace brenn5::ui
