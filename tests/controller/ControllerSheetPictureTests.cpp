/*
 * Renders the open controller sheet to PNG files for a person to look at. setUp gives a Sheet its
 * theme, devices and mappings, picture paints the editor with the sheet over a drawn face, and
 * write stores the image in the build folder. The first two tests check the sheet's state and that
 * the file could be written, not the pixels. The last one passes the live editor and sheet to a
 * shared helper instead of writing a picture here.
 */
#include "analyzer/Theme.h"
#include "tests/controller/SheetFixture.h"
#include "tests/support/BufferedLook.h"

using namespace controller_test;

namespace
{
// The build folder the test binary runs in (build/tests/controller_tests), where CI keeps pictures.
juce::File buildFolder()
{
    // The first parent is build/tests and the second is build, so a binary placed one level deeper
    // would move the pictures as well.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
}

// The editor as a dim face with a few shapes, so that the sheet's backdrop shows over something.
juce::Image face (juce::Point<int> size)
{
    juce::Image image (juce::Image::RGB, size.x, size.y, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a3140), 0.0f, 0.0f, juce::Colour (0xff11141a), 0.0f,
                                             (float)size.y, false));
    g.fillAll();
    g.setColour (juce::Colour (0xffff7d57));
    for (int i = 0; i < 4; ++i)
        g.drawEllipse (140.0f + (float)i * 240.0f, (float)size.y - 190.0f, 120.0f, 120.0f, 6.0f);
    g.setColour (juce::Colour (0xff86d4f2));
    g.drawLine (0.0f, 260.0f, (float)size.x, 120.0f, 3.0f);
    return image;
}

juce::Image picture (Sheet& s)
{
    auto image = face ({s.editor.getWidth(), s.editor.getHeight()});
    juce::Graphics g (image);
    // The face must already be in the image, because the editor and its children are painted on
    // top of it.
    s.editor.paintEntireComponent (g, false);
    return image;
}

void write (const juce::Image& image, const juce::String& name)
{
    const auto file = buildFolder().getChildFile (name);
    // FileOutputStream appends to an existing file, so without this a second run would add its PNG
    // behind the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // A failed ASSERT leaves only this helper; the test is marked as failed but carries on.
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

// A sheet as the editor opens it, with the product accent, two inputs (one chosen) and four kinds
// of mapping.
void setUp (Sheet& s)
{
    tamsic::midi::SheetTheme theme;
    theme.accent = wispel::theme::light;
    theme.live = wispel::theme::light;
    theme.underline = 2.0f;
    s.sheet.setTheme (theme);

    s.plug ("keys");
    s.plug ("pads");
    // In order: a plain controller on channel 1, a 14-bit one on any channel, a toggle, and an
    // inverted range that runs from 0.8 down to 0.2.
    for (const auto& m :
         {mapping ("amount", 7, 1), mapping ("range", 1, 0, 0.0f, 1.0f, true),
          mapping ("bypass", 64, 0, 0.0f, 1.0f, false, true), mapping ("attackTrim", 21, 2, 0.8f, 0.2f)})
        ASSERT_TRUE (s.learn.setMapping (m));
    s.sheet.open();
    s.sheet.chooseDevice ("keys");
    s.sheet.refresh (false);
}
} // namespace

TEST (ControllerSheetPicture, TheOpenSheetWithMappingsASelectedRowAndAnArmedOne)
{
    Sheet s;
    setUp (s);
    s.sheet.learnParameter ("bandLo");
    // Learning also selects its row, so this has to come second to leave one row armed and a
    // different one selected.
    s.sheet.selectParameter ("range");
    ASSERT_EQ (s.sheet.getArmedId(), "bandLo");
    ASSERT_EQ (s.sheet.getSelectedId(), "range");
    write (picture (s), "controller-sheet.png");
}

TEST (ControllerSheetPicture, TheMappingSectionOfASelectedToggleAndTheCompactSheet)
{
    Sheet s;
    setUp (s);
    s.sheet.selectParameter ("bypass");
    s.sheet.saveDefault();
    write (picture (s), "controller-sheet-mapping.png");

    s.sheet.selectParameter ("range");
    s.sheet.getField (Field::cc).setText ("40", false);
    s.sheet.applyEdit();
    s.editor.setSize (500, 700);
    write (picture (s), "controller-sheet-compact.png");
}

TEST (ControllerSheetPicture, LooksAsPaintedDirectlyAtEveryScale)
{
    Sheet s;
    setUp (s);
    s.sheet.selectParameter ("range");
    testing_support::expectBufferedLooksDirect (s.editor, s.sheet, "controller-sheet-scaled");
}
