/*
 * Pins down the text helpers and the slab painter in cards. The text tests hand one helper and a
 * table of inputs and expected outputs to expectTable, which decodes both through utf8 and
 * compares them row by row. Tests whose results hang on letters above 127 run on CardsInUtf8,
 * which swaps the process-wide LC_CTYPE locale for the length of one test. The slab test paints
 * into an image and reads single pixels back.
 */
#include "family/Cards.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace cards = tamsic::family::cards;

namespace
{
// juce::String's constructor from a const char* expects plain ASCII, so literals with bytes above
// 127 have to be decoded explicitly.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Letters above 127 are classified by the C library's wide-character functions, which know them
// only in a UTF-8 locale; hosts run in one, the test binary starts in "C".
struct CardsInUtf8 : ::testing::Test
{
    void SetUp() override
    {
        // A null locale only asks for the current one. The next setlocale call may overwrite the
        // returned text, so it is copied before the line below changes the locale.
        previous = std::setlocale (LC_CTYPE, nullptr);
        // setlocale returns null if the system lacks this locale. The fatal assertion then skips
        // the test body, but TearDown still runs, which is why previous is filled first.
        ASSERT_NE (std::setlocale (LC_CTYPE, "C.UTF-8"), nullptr);
    }
    // The locale belongs to the whole process: left in UTF-8, it would change the result of the C
    // locale test further down.
    void TearDown() override { std::setlocale (LC_CTYPE, previous.c_str()); }

    std::string previous;
};

struct TextCase
{
    const char* in;
    const char* out;
};

void expectTable (juce::String (*function) (const juce::String&), std::initializer_list<TextCase> cases)
{
    // A failed EXPECT lets the remaining rows run. The input is printed because a failure in any
    // row reports this same source line.
    for (const auto& c : cases)
        EXPECT_EQ (function (utf8 (c.in)), utf8 (c.out)) << "for \"" << c.in << "\"";
}
} // namespace

TEST (Cards, KeyWordNamesOnlyTheExactUpperCaseKeys)
{
    // An empty result means "not a key". The match is exact, so a trailing blank as in "CMD " is
    // enough to miss, and callers have to cut a text into bare words first.
    expectTable (cards::keyWord, {{"CMD", "Cmd"},
                                  {"ALT", "Option"},
                                  {"CTRL", "Ctrl"},
                                  {"SHIFT", "Shift"},
                                  {"ESC", "Esc"},
                                  {"ENTER", "Enter"},
                                  {"RETURN", "Return"},
                                  {"TAB", "Tab"},
                                  {"SPACE", "Space"},
                                  {"DELETE", "Delete"},
                                  {"BACKSPACE", "Backspace"},
                                  {"ARROWS", "Arrows"},
                                  {"LEFT", "Left"},
                                  {"RIGHT", "Right"},
                                  {"UP", "Up"},
                                  {"DOWN", "Down"},
                                  {"cmd", ""},
                                  {"Cmd", ""},
                                  {"CMD ", ""},
                                  {"", ""},
                                  {"F1", ""}});
}

TEST_F (CardsInUtf8, SentenceLowersTextsWrittenAllInCapitals)
{
    // A single letter from a to z leaves the text as it is: "wISPEL" stays because of its w.
    // "MODE:" has none, so its first letter is kept and the rest lowered.
    expectTable (cards::sentence, {{"CONTROLS", "Controls"},
                                   {"MODE:", "Mode:"},
                                   {"1", "1"},
                                   {"", ""},
                                   {"Wispel: keys", "Wispel: keys"},
                                   {"wISPEL", "wISPEL"},
                                   {"WISPEL \xe2\x80\x94 KEYS\xe2\x80\xa6", "Wispel \xe2\x80\x94 keys\xe2\x80\xa6"},
                                   {"\xc3\x89TAPE", "\xc3\x89tape"},
                                   {"GR\xc3\x96SSE", "Gr\xc3\xb6sse"},
                                   // Only a to z count as lower case, so this one is capitalised.
                                   {"\xc3\xa9", "\xc3\x89"}});
}

TEST_F (CardsInUtf8, PlainLabelTurnsStandaloneKeyNamesIntoWords)
{
    // Some literals are split in two because a hex escape swallows every hex digit after it: the E
    // of "ESC" would join \xa9. S is no hex digit, so "\x9cSHIFT" needs no split. Capitals that
    // are not key names, such as LOW or LEARN, pass through unchanged.
    expectTable (cards::plainLabel,
                 {{"Nudge one grid step; SHIFT = fine", "Nudge one grid step; Shift = fine"},
                  {"Show exact LOW / HIGH fields (Hz or kHz)", "Show exact LOW / HIGH fields (Hz or kHz)"},
                  {"LEARN: place the band from the last seconds", "LEARN: place the band from the last seconds"},
                  {"ALT", "Option"},
                  {"(SHIFT)", "(Shift)"},
                  // After ": " a run is quoted text, not a key.
                  {"Keys: ESC", "Keys: ESC"},
                  {"Press ESC: close", "Press Esc: close"},
                  // Runs into or out of a letter or digit stay whole.
                  {"CMDx", "CMDx"},
                  {"SHIFT2", "SHIFT2"},
                  {"xSHIFT", "xSHIFT"},
                  {"", ""},
                  {"Close \xe2\x80\x94 ESC\xe2\x80\xa6", "Close \xe2\x80\x94 Esc\xe2\x80\xa6"},
                  {"\xc3\xa9"
                   "ESC",
                   "\xc3\xa9"
                   "ESC"},
                  {"ESC\xc3\xa9", "ESC\xc3\xa9"},
                  {"ESC \xc3\xa9t\xc3\xa9", "Esc \xc3\xa9t\xc3\xa9"},
                  {"\xc3\x9c"
                   "BER SHIFT",
                   "\xc3\x9c"
                   "BER Shift"},
                  {"\xc3\x9cSHIFT", "\xc3\x9cSHIFT"}});
}

// Deliberately not on the fixture: the same "éESC" stays whole in the UTF-8 table above, but here
// becomes "éEsc".
TEST (Cards, PlainLabelOfWideCharactersIsSafeInTheCLocale)
{
    // No letters above 127 there: "é" neither joins a run nor stops one from being a word.
    EXPECT_EQ (cards::plainLabel (utf8 ("\xc3\xa9"
                                        "ESC \xe2\x80\x94 SHIFT")),
               utf8 ("\xc3\xa9"
                     "Esc \xe2\x80\x94 Shift"));
}

TEST_F (CardsInUtf8, PlainKeysJoinsKeysWithPlusAndLowersTheWordsAfterThem)
{
    // Keys are joined by a plus whether or not the input had one: "CMD SHIFT Z" gives Cmd, Shift
    // and the single letter Z, so "Cmd+Shift+Z". A spaced plus is pulled tight, and a leading one
    // is dropped. Words in capitals that are not keys are lowered, with a capital kept only at the
    // start of the text: "CLICK BAND" gives "Click band".
    expectTable (cards::plainKeys, {{"CMD + drag", "Cmd+drag"},
                                    {"SHIFT + drag band", "Shift+drag band"},
                                    {"ALT + click", "Option+click"},
                                    {"SHIFT + wheel", "Shift+wheel"},
                                    {"ARROWS", "Arrows"},
                                    {"ESC", "Esc"},
                                    {"  ESC  ", "Esc"},
                                    {"", ""},
                                    {"D", "D"},
                                    {"1", "1"},
                                    {"?", "?"},
                                    {"Drag", "Drag"},
                                    {"Band Left / Right", "Band Left / Right"},
                                    {"Band Enter / Escape", "Band Enter / Escape"},
                                    {"CMD SHIFT Z", "Cmd+Shift+Z"},
                                    // A suffix ends the chain: no plus after a comma.
                                    {"F1, F2", "F1, F2"},
                                    {"CTRL, ALT", "Ctrl, Option"},
                                    {"CLICK BAND", "Click band"},
                                    {"MODE: ESC", "Mode: Esc"},
                                    {"+ CMD", "Cmd"},
                                    {"SHIFT + drag \xe2\x80\x94 fine", "Shift+drag \xe2\x80\x94 fine"},
                                    {"CLICK \xe2\x80\xa6", "Click \xe2\x80\xa6"},
                                    {"CMD \xc3\x96", "Cmd+\xc3\x96"},
                                    {"\xc3\x9c"
                                     "BER BAND",
                                     "\xc3\x9c"
                                     "ber band"}});
}

TEST (Cards, SlabIsAVerticalGradientWithRoundedCornersAndAFaintEdge)
{
    // The image starts fully transparent, which is what lets the corner check below read alpha 0
    // as "not painted".
    juce::Image image (juce::Image::ARGB, 60, 80, true);
    {
        juce::Graphics g (image);
        cards::slab (g, {0.0f, 0.0f, 60.0f, 80.0f});
    }

    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        // One step per channel is allowed for rounding in the gradient; the alpha must be exactly
        // opaque.
        return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1 &&
               std::abs (a.getBlue() - b.getBlue()) <= 1 && a.getAlpha() == 255;
    };

    // A pixel is compared at its centre: row 2 of 80 lies at 2.5 / 80 of the way down. Column 30
    // is the middle, clear of the corners and the edge.
    EXPECT_TRUE (near (image.getPixelAt (30, 2), cards::slabTop.interpolatedWith (cards::slabBottom, 2.5f / 80.0f)));
    EXPECT_TRUE (near (image.getPixelAt (30, 77), cards::slabTop.interpolatedWith (cards::slabBottom, 77.5f / 80.0f)));
    // The same colour across a row: not radial.
    EXPECT_EQ (image.getPixelAt (5, 40), image.getPixelAt (55, 40));
    // The corner is cut and the edge is lighter than the body beside it.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    // Both pixels are on row 40, so the gradient gives them the same base colour and only the edge
    // can make the difference.
    EXPECT_GT (image.getPixelAt (0, 40).getBrightness(), image.getPixelAt (5, 40).getBrightness());
}
