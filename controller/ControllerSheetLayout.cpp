// Where the controller sheet puts its children, for the current editor size.
#include "controller/ControllerSheet.h"

#include <cmath>
#include <numeric>

namespace tamsic::midi
{
namespace
{
    // The Px minimums are plain pixels that do not follow the scale. They hold up a proportional
    // size, and the scaled limit around them still wins where it is smaller.
    constexpr int minMarginPx = 8;
    constexpr int minPadPx = 10;
    constexpr int minHeaderPx = 30;
    constexpr int minScrollBarPx = 4;
    constexpr int listStepPx = 20;
    // This is the sum of what layoutEdit places: 36 for the caption, 30 for the name line, three
    // field rows of 32, the bits row of 32 and 32 for the help. Change both together, or
    // layoutWide gives the device list the wrong height.
    constexpr int editBaseHeight = 226; // the Mapping section's fixed height, design units
    constexpr int editButtonRowHeight = 32;
    constexpr float disabledFieldAlpha = 0.35f;
    constexpr juce::uint8 fieldHighlightAlpha = 0x73;

} // namespace

// The order counts: the scale first, then the scroll bar thickness and row height, then the
// sections that measure with them. The device words come last because their width depends on the
// viewport that layoutInput has just sized.
void ControllerSheet::resized()
{
    const auto base = editorSize.baseSize();
    // The tighter direction sets the scale. For a base of 800 x 500, an editor of 1200 x 600 gives
    // 1.5 and 1.2, so 1.2 is used, within the theme's limits.
    const auto scale = juce::jmin ((float)editor.getWidth() / (float)juce::jmax (base.x, 1),
                                   (float)editor.getHeight() / (float)juce::jmax (base.y, 1));
    look.scale = juce::jlimit (look.theme.minScale, look.theme.maxScale, scale);

    cancelLearnWord.setVisible (false);
    cancelLearnWord.setBounds ({});

    // The panel, centred, with margins that grow with the sheet up to a limit.
    const auto width = getWidth();
    const auto height = getHeight();
    // With units (32) at 32 pixels, a width of 1600 gives 100 and is cut to 32, 320 gives 20, and
    // 100 gives 6, raised to 8.
    const auto mx = juce::jmin (juce::jmax (width / 16, minMarginPx), units (32));
    const auto my = juce::jmin (juce::jmax (height / 16, minMarginPx), units (32));
    const auto panelW = juce::jmin (juce::jmax (width - 2 * mx, 1), units (880));
    const auto panelH = juce::jmin (juce::jmax (height - 2 * my, 1), units (560));
    layout.panelArea = {(width - panelW) / 2, (height - panelH) / 2, panelW, panelH};
    const auto& panel = layout.panelArea;

    const auto padX = juce::jmin (juce::jmax (panelW / 20, minPadPx), units (24));
    const auto innerW = juce::jmax (panelW - 2 * padX, 0);
    const auto x0 = panel.getX() + padX;
    // The last limit keeps the header within a very low panel, so bodyH below cannot be negative.
    const auto headerH = juce::jmin (juce::jmax (panelH / 8, minHeaderPx), units (52), juce::jmax (panelH, 0));

    const auto closeW = juce::jmin (closeWord.idealWidth() + units (8), innerW);
    closeWord.setBounds (x0 + innerW - closeW, panel.getY(), closeW, headerH);
    layout.titleArea = {x0, panel.getY(), innerW - closeW, headerH};

    const auto bodyH = panelH - headerH;
    outerViewport.setBounds (x0, panel.getY() + headerH, innerW, bodyH - juce::jmin (units (8), bodyH));

    // Set before the sections are laid out, since the compact body and the device words subtract
    // the thickness.
    setScrollBarThickness (juce::jmax (units (6), minScrollBarPx));

    // The list is rebuilt only when the height really changes. layoutCompact and layoutTable read
    // the new height afterwards.
    if (const auto rowHeight = units (32); rowHeight != listBox.getRowHeight())
    {
        listBox.setRowHeight (juce::jmax (rowHeight, 1));
        listBox.getViewport()->setSingleStepSizes (listStepPx, listBox.getRowHeight());
        listBox.updateContent();
    }

    styleFields();

    const auto w = innerW;
    const auto h = outerViewport.getHeight();
    layout.wideLayout = w >= units (640) && h >= units (400);
    if (layout.wideLayout)
    {
        layoutWide (w, h);
    }
    else
    {
        // Minus one stands for no divider; only the wide layout has one.
        layout.dividerX = -1;
        auto bodyW = w;
        auto contentH = layoutCompact (w);
        // The second pass is needed because a narrower body can wrap the size words and grow
        // taller. With a gap and a bar of 6 pixels each, a width of 500 becomes 488.
        if (contentH > h)
        {
            // Room for the scroll bar the taller body brings.
            bodyW = juce::jmax (w - (units (6) + outerViewport.getScrollBarThickness()), 1);
            contentH = layoutCompact (bodyW);
        }
        // At least as high as the viewport, so short content still fills it.
        body.setSize (bodyW, juce::jmax (contentH, h));
    }

    // Room for the scroll bar is left whether or not it shows, so the words keep their width when
    // devices come and go.
    const auto wordW = juce::jmax (deviceViewport.getWidth() - (units (4) + deviceViewport.getScrollBarThickness()), 1);
    auto y = 0;
    for (auto& word : deviceWords)
    {
        word->setBounds (0, y, wordW, units (28));
        y += units (28);
    }
    deviceList.setSize (wordW, juce::jmax (y, 1));

    for (auto* field : {&ccField, &channelField, &fromField, &toField})
        field->setAlpha (field->isEnabled() ? 1.0f : disabledFieldAlpha);

    body.repaint();
    repaint();
}

void ControllerSheet::styleFields()
{
    const auto& theme = look.theme;
    for (auto* field : {&searchField, &ccField, &channelField, &fromField, &toField})
    {
        field->setColour (juce::TextEditor::textColourId, theme.textHi);
        field->setColour (juce::TextEditor::backgroundColourId, theme.field);
        field->setColour (juce::TextEditor::outlineColourId, theme.lineSoft);
        field->setColour (juce::TextEditor::focusedOutlineColourId, theme.textDim);
        field->setColour (juce::TextEditor::highlightColourId, theme.textFaint.withAlpha (fieldHighlightAlpha));
        field->setColour (juce::TextEditor::highlightedTextColourId, theme.textHi);
        field->setColour (juce::CaretComponent::caretColourId, theme.textHi);
        field->setBorder (juce::BorderSize<int> (1));
        field->setIndents (units (field == &searchField ? 12.0f : 8.0f), 0);
    }

    // Fonts only when the scale moved or the theme changed: re-applying them re-lays the text.
    const auto themeChanged = !fontsValid;
    if (themeChanged || std::abs (fontScale - look.scale) > 1.0e-4f)
    {
        for (auto* field : {&searchField, &ccField, &channelField, &fromField, &toField})
            field->applyFontToAllText (look.font (field == &searchField ? Role::body : Role::field));
        fontScale = look.scale;
        fontsValid = true;
    }

    // On every layout: the first one of an opening comes before the parameters are counted.
    const auto prompt = "Search " + juce::String ((int)parameters.size()) + " controls";
    // Set again on a theme change even if the text is the same, because the colour is passed along
    // with it.
    if (themeChanged || searchField.getTextToShowWhenEmpty() != prompt)
        searchField.setTextToShowWhenEmpty (prompt, theme.textDim);
}

void ControllerSheet::layoutWide (int w, int h)
{
    body.setSize (w, h);
    searchField.setVisible (true);

    const auto rightW = juce::jmin (units (232), w);
    const auto rightX = w - rightW;
    const auto gap = juce::jmin (units (24), rightX);
    // At scale 1 and a width of 832 the right column starts at 600 and the divider sits at 575,
    // one pixel left of the 24 pixel gap.
    layout.dividerX = rightX - gap - 1;

    const auto tableY = juce::jmin (units (20), h);
    // The extra 1 is the divider's own pixel. In the same example the table is 551 wide, which
    // leaves 24 pixels up to the divider.
    const auto tableW = rightX - gap - juce::jmin (units (24) + 1, rightX - gap);
    layoutTable ({0, tableY, tableW, h - tableY}, true, true);

    const auto n = (int)sizeWords.size();
    const auto idealSum = std::accumulate (sizeWords.begin(), sizeWords.end(), 0,
                                           [] (int sum, const auto& word) { return sum + word.second->idealWidth(); });
    // The same sum decides the line break in layoutSizes. If the two differ, the height reserved
    // here no longer matches the lines placed there. The jmax keeps the number of gaps from going
    // negative without words.
    const auto total = idealSum + units (18) + units (8) * (juce::jmax (n, 1) - 1);
    const auto sizesH = units (28) * (n >= 2 && total > rightW ? 2 : 1);
    const auto sizeStatusH = sizeStatus.isNotEmpty() ? units (20) : 0;
    // The same condition makes layoutEdit add its toggle row.
    const auto editBase =
        toggleWord.isEnabled() || toggleWord.getToggleState() ? editBaseHeight + editButtonRowHeight : editBaseHeight;

    // The device list gets what the fixed parts of the three sections leave.
    const auto fixed = 2 * (units (22) + units (36)) + units (20) + sizesH + sizeStatusH + units ((float)editBase);
    // At scale 1 with a height of 500, one line of sizes and no status, the fixed parts take 390;
    // 110 / 28 leaves 3 rows. The toggle row raises them to 422, and 2 rows remain. The lower
    // limit of 2 holds even when less is left.
    const auto inputRows = juce::jlimit (2, 6, (h - fixed) / juce::jmax (units (28), 1));

    auto y = layoutInput (rightX, units (20), rightW, inputRows) + units (22);
    y = layoutSizes (rightX, y, rightW) + units (22);
    layoutEdit (rightX, y, rightW);
}

// Returns the height the content needs at this width, so resized() can call it again with a
// narrower one.
int ControllerSheet::layoutCompact (int width)
{
    auto sizesW = units (18);
    for (const auto& word : sizeWords)
        sizesW += word.second->idealWidth() + units (12);

    int bottom = 0;
    // Sizes and inputs stand side by side only if the inputs keep at least 150 units; otherwise
    // the sizes go on top.
    if (units (150) + sizesW + units (24) > width)
    {
        bottom = layoutSizes (0, units (12), width);
        bottom = layoutInput (0, bottom + units (14), width, 3);
    }
    else
    {
        const auto sizesBottom = layoutSizes (0, units (12), sizesW);
        const auto inputX = sizesW + units (24);
        bottom = juce::jmax (sizesBottom, layoutInput (inputX, units (12), width - inputX, 3));
    }

    const auto y = bottom + units (14);
    const auto showSearch = parameters.size() > 8;
    searchField.setVisible (showSearch);
    // 110 is the search field, its gap, the header and the footer (32 + 14 + 24 + 40), and 64 is
    // the header and footer alone. Each row gets its full height, so the list need not scroll
    // inside the scrolling body. An empty list keeps room for one row.
    const auto tableH = (showSearch ? units (110) : units (64)) +
                        juce::jmax ((int)rows.size(), 1) * juce::jmax (listBox.getRowHeight(), 1);
    layoutTable ({0, y, width, tableH}, false, showSearch);

    // footerArea is set by layoutTable, so the edit block can only be placed after it.
    return layoutEdit (0, layout.footerArea.getBottom() + units (12), width) + units (12);
}

void ControllerSheet::layoutTable (juce::Rectangle<int> area, bool inset, bool showSearch)
{
    // The inset narrows the search field, header and footer, while the list keeps the full width.
    const auto insetPx = inset ? units (12) : 0;
    auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto innerW = juce::jmax (w - insetPx, 0);

    if (showSearch)
    {
        // Each part takes no more than the height still left, so h never goes below zero in a low
        // area.
        const auto sh = juce::jmin (units (32), h);
        searchField.setBounds (x, y, innerW, sh);
        y += sh;
        h -= sh;
        const auto g = juce::jmin (units (14), h);
        y += g;
        h -= g;
    }
    else
    {
        // The hidden field still gets its width, because the columns below are measured from it.
        searchField.setBounds (x, y, innerW, 0);
    }

    const auto hh = juce::jmin (units (24), h);
    layout.headerArea = {x, y, innerW, hh};
    y += hh;
    h -= hh;

    const auto fh = juce::jmin (units (40), h);
    layout.footerArea = {x, y + h - fh, innerW, fh};
    h -= fh;

    const auto rowHeight = juce::jmax (listBox.getRowHeight(), 1);
    // Whole rows only: 250 pixels with rows of 32 give a list of 224.
    listBox.setBounds (x, y, w, juce::jmax (0, h / rowHeight * rowHeight));

    // Columns from the right; a narrow table drops Range first, then narrows Learn and Remove.
    auto& c = layout;
    const auto columnsRight = searchField.getWidth() - units (12);
    c.learnW = c.removeW = units (64);
    c.learnX = columnsRight - c.learnW - c.removeW;
    const auto fixed = units (44) + units (14) + units (60) + units (10);
    const auto minNameW = units (120);
    // At scale 1 a search width of 539 puts learnX at 399; less the fixed 128 and a Range of 92,
    // the name has 179, so Range stays. At 300, learnX is 160 and the name would be short even
    // without Range, so Range goes to 0 and the buttons to 56, which moves learnX to 176.
    c.rangeW = c.learnX - fixed - units (92) < minNameW ? 0 : units (92);
    if (c.learnX - fixed - c.rangeW < minNameW)
    {
        c.learnW = c.removeW = units (56);
        c.learnX = columnsRight - 2 * units (56);
    }
    c.rangeX = c.learnX - c.rangeW;
    c.chX = c.rangeX - units (44);
    c.ccX = c.chX - units (60);
    c.nameX = units (14);
    c.nameW = juce::jmax (units (40), c.ccX - (units (14) + units (10)));

    // New columns do not change a row's own bounds, so the rows are told to lay out again. Rows
    // without a component at present return null.
    for (int r = 0; r < (int)rows.size(); ++r)
        if (auto* row = listBox.getComponentForRowNumber (r))
            row->resized();

    // Footer words from the right edge; the status line takes what is left.
    const auto& footer = layout.footerArea;
    const auto fy = footer.getY() + 1;
    const auto fh2 = juce::jmax (footer.getHeight() - 1, 0);
    auto fw = juce::jmax (footer.getWidth() - units (12), 0);

    // The clear word is placed first and keeps the right edge. Each word and the gap after it take
    // no more than fw still holds, so the status width cannot turn negative.
    clearDefaultWord.setVisible (hasDefault);
    if (hasDefault)
    {
        const auto cw = juce::jmin (clearDefaultWord.idealWidth() + units (2), fw);
        clearDefaultWord.setBounds (footer.getX() + fw - cw, fy, cw, fh2);
        fw -= cw;
        fw -= juce::jmin (units (20), fw);
    }

    // With nothing mapped there is nothing to save; the word is disabled and gives its room to the
    // status line.
    saveDefaultWord.setEnabled (!mappingCache.empty());
    if (saveDefaultWord.isEnabled())
    {
        const auto sw = juce::jmin (saveDefaultWord.idealWidth() + units (2), fw);
        saveDefaultWord.setBounds (footer.getX() + fw - sw, fy, sw, fh2);
        fw -= sw;
        fw -= juce::jmin (units (16), fw);
    }
    else
    {
        saveDefaultWord.setBounds ({});
    }

    layout.statusArea = {footer.getX(), fy, fw, fh2};
}

int ControllerSheet::layoutInput (int x, int y, int width, int maxRows)
{
    layout.inputCaption = {x, y, width, units (36)};
    const auto rescanW = juce::jmin (rescanWord.idealWidth() + units (2), width);
    rescanWord.setBounds (x + width - rescanW, y, rescanW, juce::jmax (units (18), 0));

    // A short list shrinks the viewport, down to one row, and a longer one scrolls inside maxRows.
    const auto shownRows = juce::jmin (maxRows, juce::jmax ((int)deviceWords.size(), 1));
    deviceViewport.setBounds (x, y + units (36), width, units (28) * shownRows);
    layout.inputNote = {x, deviceViewport.getBottom(), width, deviceCache.isEmpty() ? units (24) : 0};
    return layout.inputNote.getBottom();
}

int ControllerSheet::layoutSizes (int x, int y, int width)
{
    layout.sizesCaption = {x, y, width, units (36)};
    const auto top = y + units (36);
    const auto rowH = units (28);

    const auto n = (int)sizeWords.size();
    auto idealSum = 0;
    for (const auto& word : sizeWords)
        idealSum += word.second->idealWidth();
    const auto twoLines = n > 1 && width < units (18) + idealSum + (n - 1) * units (8);
    // Rounded up, so the first line takes the odd word: five words split into three and two.
    const auto perLine = twoLines ? (n + 1) / 2 : n;
    const auto lines = twoLines ? 2 : 1;

    layout.percentMark = {};
    for (int line = 0; line < lines; ++line)
    {
        const auto first = line * perLine;
        const auto last = juce::jmin (n, first + perLine);
        const auto count = last - first;
        auto lineW = 0;
        for (int i = first; i < last; ++i)
            lineW += sizeWords[(size_t)i].second->idealWidth();

        auto gap = 0;
        // Spare width is shared between the words within 6 to 16 units. Three words of 20 in a
        // width of 232 could have gaps of 77 and get 16. A single word has no gap, which also
        // avoids dividing by zero.
        if (count > 1)
            gap = juce::jmax (units (6), juce::jmin (units (16), (width - (lineW + units (18))) / (count - 1)));

        auto wx = x;
        for (int i = first; i < last; ++i)
        {
            auto& word = *sizeWords[(size_t)i].second;
            word.setBounds (wx, top + line * rowH, word.idealWidth(), rowH);
            wx = word.getRight() + gap;
        }

        // One percent mark serves all the words, since they show bare numbers. It follows the last
        // word of the first line and stays empty without words.
        if (line == 0 && count > 0)
            layout.percentMark = {sizeWords[(size_t)(last - 1)].second->getRight() + units (6), top, units (16), rowH};
    }

    layout.sizeStatusArea = {x, top + rowH * lines, width, sizeStatus.isNotEmpty() ? units (20) : 0};
    return layout.sizeStatusArea.getBottom();
}

int ControllerSheet::layoutEdit (int x, int y, int width)
{
    // Without an editable mapping, or while armedId is set, the block collapses: empty bounds take
    // the controls off the sheet and returning y uses no height.
    if (!applyWord.isEnabled() || armedId.isNotEmpty())
    {
        for (juce::Component* c :
             std::initializer_list<juce::Component*>{&ccField, &channelField, &fromField, &toField, &fourteenBitWord,
                                                     &sevenBitWord, &followWord, &toggleWord, &applyWord})
            c->setBounds ({});
        layout.editCaption = layout.editNameLine = layout.editRows = layout.bitsLabel = layout.buttonLabel =
            layout.fineNote = {};
        layout.helpArea = {x, y, width, 0};
        return y;
    }

    layout.editCaption = {x, y, width, units (36)};
    layout.editNameLine = {x, y + units (36), width, units (28)};

    const auto top = y + units (36) + units (30);
    const auto p = units (32);
    const auto labelW = units (76);
    const auto fieldW = units (56);
    const auto fieldH = units (26);
    // Centres a field in its row: with rows of 32 and fields of 26, row 1 starts 35 below top.
    const auto fieldY = [&] (int row) { return top + row * p + (p - fieldH) / 2; };

    layout.editRows = {x, top, width, 3 * p};
    ccField.setBounds (x + labelW, fieldY (0), fieldW, fieldH);
    channelField.setBounds (x + labelW, fieldY (1), fieldW, fieldH);
    fromField.setBounds (x + labelW, fieldY (2), fieldW, fieldH);
    toField.setBounds (x + labelW + fieldW + units (20), fieldY (2), fieldW, fieldH);
    // Measured from the CC field, so that field must have its bounds first.
    layout.fineNote = noteBeside (ccField.getBounds(), 10.0f, 100.0f);

    // Before the words are placed, so both halves of each pair agree in state when they are drawn.
    syncChoicePairs();

    auto rowY = top + 3 * p;
    layout.bitsLabel = {x, rowY, labelW, p};
    sevenBitWord.setBounds (x + labelW, rowY, sevenBitWord.idealWidth(), p);
    fourteenBitWord.setBounds (sevenBitWord.getRight() + units (16), rowY, fourteenBitWord.idealWidth(), p);

    // A toggle that is on keeps its row even while its word is disabled, so the current choice
    // stays visible.
    if (toggleWord.isEnabled() || toggleWord.getToggleState())
    {
        rowY += p;
        layout.buttonLabel = {x, rowY, labelW, p};
        followWord.setBounds (x + labelW, rowY, followWord.idealWidth(), p);
        toggleWord.setBounds (followWord.getRight() + units (16), rowY, toggleWord.idealWidth(), p);
    }
    else
    {
        layout.buttonLabel = {};
        followWord.setBounds ({});
        toggleWord.setBounds ({});
    }

    const auto applyW = applyWord.idealWidth() + units (2);
    // Apply shares the last option row: the toggle row if there is one, else the bits row.
    applyWord.setBounds (x + width - applyW, rowY, applyW, p);

    layout.helpArea = {x, rowY + p, width, mappingHelpText().isNotEmpty() ? units (32) : 0};
    return layout.helpArea.getBottom();
}

// Moves the view only as far as needed and leaves it alone if the area already shows. A view from
// 100 to 300 moves to 120 for an area from 280 to 320.
void ControllerSheet::scrollIntoView (juce::Viewport& viewport, juce::Rectangle<int> area)
{
    const auto view = viewport.getViewArea();
    if (area.getY() < view.getY())
        viewport.setViewPosition (view.getX(), area.getY());
    else if (area.getBottom() > view.getBottom())
        viewport.setViewPosition (view.getX(), area.getBottom() - view.getHeight());
}

void ControllerSheet::revealControl (juce::Component& control)
{
    if (!body.isParentOf (&control))
        return;

    // The inner list scrolls first, because that changes where the control lies in the body, which
    // is measured next for the outer scroll.
    if (deviceList.isParentOf (&control))
        scrollIntoView (deviceViewport, deviceList.getLocalArea (&control, control.getLocalBounds()));

    auto area = body.getLocalArea (&control, control.getLocalBounds());
    const auto isSizeWord = std::any_of (sizeWords.begin(), sizeWords.end(),
                                         [&] (const auto& word) { return word.second.get() == &control; });
    // The size status stays readable next to the focused size.
    if (isSizeWord && !layout.sizeStatusArea.isEmpty())
        area = area.getUnion (layout.sizeStatusArea);
    scrollIntoView (outerViewport, area);
}

void ControllerSheet::Row::resized()
{
    // The rows share the columns that layoutTable has worked out. Cancel takes the place of
    // Remove, so it needs no column of its own.
    const auto& c = sheet.layout;
    learnWord.setBounds (c.learnX, 0, c.learnW, getHeight());
    removeWord.setBounds (c.learnX + c.learnW, 0, c.removeW, getHeight());
    cancelWord.setBounds (removeWord.getBounds());
}
} // namespace tamsic::midi
