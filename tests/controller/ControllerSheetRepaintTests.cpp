#include "tests/controller/SheetFixture.h"
#include "tests/support/ShownImage.h"

#include <functional>

using namespace controller_test;

namespace
{
void pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

// Typed into a field as the keyboard types once the field has the focus, which selects its text.
void type (juce::TextEditor& field, const juce::String& text)
{
    field.selectAll();
    for (int i = 0; i < text.length(); ++i)
        field.keyPressed (juce::KeyPress (text[i], {}, text[i]));
}

void openWith (Sheet& s, const Mapping& m)
{
    ASSERT_TRUE (s.learn.setMapping (m));
    s.sheet.open();
    s.sheet.selectParameter (m.parameter);
}
} // namespace

// The sheet paints from an image of its own, redrawn only where something asked for a repaint: what
// it shows after each change is what it paints afresh.
TEST (ControllerSheetRepaint, TheSheetOnScreenFollowsTheCcFieldThe14BitWordAndTheNotice)
{
    struct Case
    {
        const char* name;
        std::function<void (Sheet&)> setUp, change;
    };
    const Case cases[] = {
        {"typed-cc", [] (Sheet& s) { openWith (s, mapping ("range", 1, 0, 0.0f, 1.0f, true)); },
         [] (Sheet& s) { type (s.sheet.getField (Field::cc), "25"); }},
        {"cleared-cc", [] (Sheet& s) { openWith (s, mapping ("range", 1, 0, 0.0f, 1.0f, true)); },
         [] (Sheet& s)
         {
             auto& field = s.sheet.getField (Field::cc);
             field.selectAll();
             field.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
         }},
        {"fourteen-bit-on", [] (Sheet& s) { openWith (s, mapping ("range", 1)); },
         [] (Sheet& s) { click (s.sheet.getWord (Word::fourteenBit)); }},
        {"fourteen-bit-off", [] (Sheet& s) { openWith (s, mapping ("range", 1, 0, 0.0f, 1.0f, true)); },
         [] (Sheet& s) { click (s.sheet.getWord (Word::fourteenBit)); }},
        {"seven-bit-on", [] (Sheet& s) { openWith (s, mapping ("range", 1, 0, 0.0f, 1.0f, true)); },
         [] (Sheet& s) { click (s.sheet.getWord (Word::sevenBit)); }},
        // The notice gives way to the status line, though neither the device nor the status changed.
        {"device-chosen-again",
         [] (Sheet& s)
         {
             openWith (s, mapping ("range", 1));
             s.sheet.saveDefault();
             s.sheet.refresh (false);
         },
         [] (Sheet& s) { click (*s.sheet.getDeviceWords().front()); }},
    };

    for (const auto& c : cases)
    {
        Sheet s;
        c.setUp (s);
        pump();
        const auto before = testing_support::shownImage (s.sheet);

        c.change (s);
        pump();
        testing_support::expectShowsTheChange (s.sheet, before, juce::String ("controller-sheet-shown-") + c.name);
    }
}
