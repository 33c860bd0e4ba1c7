// How the controller sheet draws itself: the panel, the body's texts and the list rows. Every
// text goes through the sheet's look, in the areas the last layout computed.
#include "controller/ControllerSheet.h"

#include "controller/MappingText.h"
#include "controller/StatusLine.h"

#include <algorithm>
#include <cmath>

namespace tamsic::midi
{
namespace
{
    // The floor for the status dots' diameter. At scale 0.75 their 6 units give 4.5 px, rounded to
    // 4, so it takes over only below that.
    constexpr int minDotPx = 4;
    constexpr float hoverAlpha = 0.55f;
    constexpr float restingNameMix = 0.55f; // toward textDim
    // Both the line limit for a single help text and the number of equal strips the help area is
    // cut into for several lines.
    constexpr int helpLines = 2;

    const juce::Justification left = juce::Justification::centredLeft;

    // Fills with whatever colour g holds, so the caller sets it first. The rule is the last pixel
    // row inside area, not the one beneath it.
    void ruleBelow (juce::Graphics& g, juce::Rectangle<int> area)
    {
        g.fillRect (area.getX(), area.getBottom() - 1, area.getWidth(), 1);
    }
} // namespace

void ControllerSheet::paint (juce::Graphics& g)
{
    const auto& theme = look.theme;
    g.fillAll (theme.backdrop);

    const auto& panel = layout.panelArea;
    const auto r = theme.radius * look.scale;
    g.setColour (theme.panel);
    g.fillRoundedRectangle (panel.toFloat(), r);
    g.setColour (theme.line);
    // A 1 px stroke is centred on its path, so the half pixel inset puts it on whole pixels. A
    // panel 100 wide at x 10 gets a path from 10.5 to 109.5, which covers exactly 10 to 110.
    g.drawRoundedRectangle ((float)panel.getX() + 0.5f, (float)panel.getY() + 0.5f,
                            (float)juce::jmax (panel.getWidth() - 1, 0), (float)juce::jmax (panel.getHeight() - 1, 0),
                            r, 1.0f);

    look.draw (g, "Controller", layout.titleArea, Role::title, theme.title, left);
    g.setColour (theme.lineSoft);
    // One pixel is left free on both sides so that the rule doesn't paint over the panel's
    // outline.
    g.fillRect (panel.getX() + 1, layout.titleArea.getBottom(), panel.getWidth() - 2, 1);
}

// The text takes the top 18 units of the area and the rule sits 25 units below its top, however
// tall the area is. An area without width or height draws nothing.
void ControllerSheet::paintCaption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& caption)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;
    look.draw (g, caption, area.withHeight (juce::jmax (units (18), 0)), Role::caption, look.theme.textDim, left);
    g.setColour (look.theme.lineSoft);
    g.fillRect (area.getX(), area.getY() + units (25), area.getWidth(), 1);
}

void ControllerSheet::paintBody (juce::Graphics& g)
{
    const auto& theme = look.theme;
    const auto& c = layout;
    // Column positions count from the list's left edge. Rows use them as they stand, while
    // everything drawn here in body coordinates has to add listX to line up with them.
    const auto listX = listBox.getX();

    // Column captions; the mapping columns only once there is something to show in them.
    const auto& header = c.headerArea;
    const auto caption = [&] (const char* text, int x, int w) {
        look.draw (g, text, {listX + x, header.getY(), w, header.getHeight()}, Role::caption, theme.textDim, left);
    };
    caption ("Control", c.nameX, c.nameW);
    if (!mappingCache.empty() || armedId.isNotEmpty())
    {
        // The width runs to the start of the next column, so moving chX or rangeX in the layout
        // also resizes the caption before it.
        caption ("CC", c.ccX, c.chX - c.ccX);
        caption ("Ch", c.chX, c.rangeX - c.chX);
        if (c.rangeW > 0)
            caption ("Range", c.rangeX, c.rangeW);
    }
    // look.draw leaves its own text colour set in g, so the colour is set again before a rule is
    // filled.
    g.setColour (theme.lineSoft);
    ruleBelow (g, header);

    // The message takes the place of the first row. The search text decides between a list that is
    // empty by itself and a search without a match.
    if (rows.empty())
    {
        const auto text = searchField.getText().isEmpty() ? "No controls." : "No control has that name.";
        look.draw (
            g, text,
            {listX + c.nameX, listBox.getY(), juce::jmax (listBox.getWidth() - c.nameX, 0), listBox.getRowHeight()},
            Role::body, theme.textDim, left);
    }

    g.setColour (theme.lineSoft);
    g.fillRect (c.footerArea.getX(), c.footerArea.getY(), c.footerArea.getWidth(), 1);
    paintStatusLine (g);

    // A negative dividerX means no divider. The line starts 20 units down and ends 12 above the
    // bottom, hence the 32 taken off the height.
    if (c.dividerX >= 0)
    {
        g.setColour (theme.lineSoft);
        g.fillRect (c.dividerX, units (20), 1, juce::jmax (body.getHeight() - units (32), 0));
    }

    paintCaption (g, c.inputCaption, "Input");
    paintCaption (g, c.sizesCaption, "Window size");
    // For these optional texts an empty rectangle in the layout is the signal to leave them out.
    if (!c.inputNote.isEmpty())
        look.draw (g, "No MIDI device connected.", c.inputNote, Role::note, theme.textDim, left);
    if (!sizeWords.empty())
        look.draw (g, "%", c.percentMark, Role::note, theme.textDim, left);
    if (!c.sizeStatusArea.isEmpty())
        look.draw (g, sizeStatus, c.sizeStatusArea, Role::note, theme.textDim, left);

    // Everything below belongs to the mapping editor and is skipped when its caption has no area.
    // Drawing that must appear without the editor goes above this return.
    if (c.editCaption.getWidth() <= 0 || c.editCaption.getHeight() <= 0)
        return;

    paintCaption (g, c.editCaption, "Mapping");
    const auto selected =
        std::find_if (rows.begin(), rows.end(), [this] (const ParameterRow& r) { return r.id == selectedId; });
    // selectedId may match no entry in rows. The name line then stays blank instead of reading
    // past the end.
    look.draw (g, selected != rows.end() ? selected->name : juce::String(), c.editNameLine, Role::body, theme.textHi,
               left);

    const auto toggleOn = toggleWord.getToggleState();
    // Whole pixels for three rows: a height of 100 gives 33 each and leaves one pixel at the
    // bottom.
    const auto rowH = c.editRows.getHeight() / 3;
    const char* labels[] = {"CC", "Channel", "Range"};
    // With Toggle on, only the Range label fades, together with the dash and percent sign further
    // down. CC and Channel keep their colour.
    for (int i = 0; i < 3; ++i)
        look.draw (g, labels[i], {c.editRows.getX(), c.editRows.getY() + i * rowH, units (76), rowH}, Role::caption,
                   i == 2 && toggleOn ? theme.textFaint : theme.textDim, left);

    if (!c.bitsLabel.isEmpty())
        look.draw (g, "Bits", c.bitsLabel, Role::caption, theme.textDim, left);
    if (!c.buttonLabel.isEmpty())
        look.draw (g, "Button", c.buttonLabel, Role::caption, theme.textDim, left);

    const auto note = [&] (const juce::String& text, juce::Rectangle<int> area, juce::Colour colour)
    { look.draw (g, text, area, Role::note, colour, left); };
    const auto ccText = ccField.getText();
    // The fine controller is the one 32 above, as in ccText: 7 gives "fine: CC 39". The empty
    // check is needed because containsOnly is true for an empty text.
    if (fourteenBitWord.getToggleState() && ccText.isNotEmpty() && ccText.containsOnly ("0123456789"))
        note ("fine: CC " + juce::String (ccText.getIntValue() + 32), c.fineNote, theme.textDim);
    note ("0 = any", noteBeside (channelField.getBounds(), 10.0f, 80.0f), theme.textDim);

    const auto rangeColour = toggleOn ? theme.textFaint : theme.textDim;
    const auto from = fromField.getBounds();
    // The dash is centred in the gap between the two fields, which is worked out from their
    // bounds, so it follows when they move.
    look.draw (g, juce::String::fromUTF8 (u8"–"),
               {from.getRight(), from.getY(), toField.getX() - from.getRight(), from.getHeight()}, Role::field,
               rangeColour, juce::Justification::centred);
    note ("%", noteBeside (toField.getBounds(), 6.0f, 16.0f), rangeColour);

    if (!c.helpArea.isEmpty())
    {
        g.setFont (look.font (Role::note));
        // The confirmation is recognised by its exact wording. If that text changes where it is
        // set, this comparison has to change with it, or the confirmation loses its dimmer colour.
        g.setColour (editMessage == "Mapping updated." ? theme.textDim : theme.textMid);
        // JUCE wraps text with line breaks without a line limit, so each kept line is fitted alone.
        const auto lines = juce::StringArray::fromLines (mappingHelpText());
        // A single line may wrap over the whole area, up to helpLines lines.
        if (lines.size() == 1)
        {
            g.drawFittedText (lines[0], c.helpArea, left, helpLines);
        }
        else
        {
            // Several lines get one strip each and lines past helpLines are dropped. An area 31 px
            // high gives strips of 15.
            auto area = c.helpArea;
            const auto lineH = area.getHeight() / helpLines;
            for (int i = 0; i < juce::jmin (lines.size(), helpLines); ++i)
                g.drawFittedText (lines[i], area.removeFromTop (lineH), left, 1);
        }
    }
}

// Only places and colours the line: statusLine picks the words and whether there is a dot, from
// the sheet's state gathered here.
void ControllerSheet::paintStatusLine (juce::Graphics& g)
{
    StatusInputs in;
    in.notice = notice;
    in.status = statusText;
    in.deviceId = deviceId;
    in.devicesListed = !deviceCache.isEmpty();
    in.armed = armedId.isNotEmpty();
    in.mapped = !mappingCache.empty();
    const auto line = statusLine (in);
    if (line.text.isEmpty())
        return;

    const auto& theme = look.theme;
    const auto& area = layout.statusArea;
    // The text starts at nameX with or without a dot, so it doesn't shift sideways when the dot
    // comes or goes.
    const juce::Rectangle<int> textArea (area.getX() + layout.nameX, area.getY(),
                                         juce::jmax (area.getWidth() - layout.nameX, 0), area.getHeight());
    if (!line.dot)
    {
        look.draw (g, line.text, textArea, Role::note, theme.textDim, left);
        return;
    }

    const auto d = juce::jmax (units (6), minDotPx);
    g.setColour (line.live ? theme.live : theme.textFaint);
    // Centred on the middle of the area: with a height of 20 and a dot of 6, the top is at 10 - 3
    // = 7.
    g.fillEllipse ((float)(area.getX() + units (2)), (float)(area.getY() + area.getHeight() / 2 - d / 2), (float)d,
                   (float)d);
    look.draw (g, line.text, textArea, Role::note, line.live ? theme.textMid : theme.textDim, left);
}

//==============================================================================
void ControllerSheet::Row::paint (juce::Graphics& g)
{
    const auto& look = sheet.look;
    const auto& theme = look.theme;
    const auto& c = sheet.layout;
    // The fills and the closing rule stop at the search field's width when the row is wider: 300
    // against 280 gives 280.
    const auto w = juce::jmax (1, juce::jmin (getWidth(), sheet.searchField.getWidth()));
    const auto h = getHeight();
    // The argument counts child components too, so the row stays highlighted while the pointer is
    // over one of them.
    const auto hovered = isMouseOver (true);

    if (selected)
    {
        g.setColour (theme.field);
        g.fillRect (0, 0, w, h);
        g.setColour (theme.accent);
        // The accent bar leaves 7 units free above and below: at scale 1 a row of 28 px gets a bar
        // 14 high. The lower bounds keep it visible at small sizes.
        g.fillRect (0, look.units (7), juce::jmax (2, look.units (2)), juce::jmax (1, h - 2 * look.units (7)));
    }
    else if (hovered)
    {
        g.setColour (theme.field.withMultipliedAlpha (hoverAlpha));
        g.fillRect (0, 0, w, h);
    }

    // Selected, mapped and armed names are brightest, and hovering makes no difference to them.
    // The others rest 55% of the way from textMid to textDim and go to textMid under the pointer.
    const auto nameColour = selected || entry.mapped || armed ? theme.textHi
                            : hovered                         ? theme.textMid
                                      : theme.textMid.interpolatedWith (theme.textDim, restingNameMix);
    look.draw (g, entry.name, {c.nameX, 0, c.nameW, h}, Role::body, nameColour, left);

    // Arming comes first: an armed row shows its hint in place of the CC, channel and range, even
    // when it is already mapped.
    if (armed)
    {
        const auto d = juce::jmax (look.units (6), minDotPx);
        g.setColour (waiting ? theme.textFaint : theme.live);
        g.fillEllipse ((float)c.ccX, (float)(h / 2 - d / 2), (float)d, (float)d);

        const auto x = c.ccX + d + look.units (10);
        // What is left between the dot and the cancel word, less a gap of 8 units. With x at 216
        // and the word at 400, scale 1 leaves 176.
        const auto available = cancelWord.getX() - (look.units (8) + x);
        juce::String hint = waiting ? "Choose a device first" : "Move a control on your device";
        // The shorter wording is tried before look.draw has to cut the hint with an ellipsis.
        if (look.width (Role::note, hint) > (float)available)
            hint = waiting ? "Choose a device" : "Move a control";
        look.draw (g, hint, {x, 0, available, h}, Role::note, waiting ? theme.textDim : theme.textMid, left);
    }
    else if (entry.mapped)
    {
        const auto colour = selected ? theme.textHi : theme.textMid;
        const auto& m = entry.mapping;
        // Each of these two columns ends 6 units before the next begins, so a long text is
        // shortened instead of touching its neighbour.
        look.draw (g, ccText (m), {c.ccX, 0, c.chX - (look.units (6) + c.ccX), h}, Role::field, colour, left);
        look.draw (g, channelText (m), {c.chX, 0, c.rangeX - (look.units (6) + c.chX), h}, Role::field, colour, left);
        if (c.rangeW >= 1)
        {
            const auto range = rangeText (m);
            look.draw (g, range, {c.rangeX, 0, c.rangeW, h}, Role::field, colour, left);
            if (!m.toggle)
            {
                // The percent sign has its own font and colour, so it is placed by measuring the
                // range text. One sign serves both ends, and "Toggle" gets none.
                const auto x = c.rangeX + (int)std::ceil (look.width (Role::field, range)) + look.units (4);
                look.draw (g, "%", {x, 0, look.units (14), h}, Role::note, theme.textDim, left);
            }
        }
    }

    // Under the last mapped row: the mapped group ends here.
    if (lastMapped)
    {
        // Drawn last so that the selection or hover fill doesn't cover it.
        g.setColour (theme.line);
        g.fillRect (0, h - 1, w, 1);
    }
}
} // namespace tamsic::midi
