/*
 * Checks the text side of tooltips: splitting a tip into parts, packing parts into one string and
 * back, gluing words that should not be separated, and building a key that identifies a card. A
 * plain tip goes through splitTip, which works the parts out from punctuation, while a string
 * starting with preShapedMark is cut at its separators; partsOf chooses between the two. Expected
 * strings are spelled as UTF-8 bytes and go through utf8 before they are compared.
 */
#include "toolkit/TipText.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace brenn5::ui::detail;

namespace
{
// The plain juce::String constructor expects ASCII, so literals with bytes above 127 have to be
// marked as UTF-8.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// U+00A0, a space at which no line may break, and below it U+2060, which has no width and forbids
// a break where it stands.
const char* const nbsp = "\xc2\xa0";
const char* const joiner = "\xe2\x81\xa0";

// The C library's character tests only know Unicode beyond ASCII in a UTF-8 locale, as a host
// usually sets one.
struct Utf8Locale
{
    // The old name is copied into a std::string because a later setlocale call may overwrite the
    // buffer behind the returned pointer.
    Utf8Locale() : previous (std::setlocale (LC_CTYPE, nullptr)) { std::setlocale (LC_CTYPE, "C.UTF-8"); }
    ~Utf8Locale() { std::setlocale (LC_CTYPE, previous.c_str()); }
    std::string previous;
};
} // namespace

TEST (TipText, SplitsTitleLeadAndMore)
{
    // Heads too long to be a title, one before a dash and one before a line break; both tips must
    // come back untitled and whole.
    const std::string longHead (48, 'A');
    const std::string longLine (41, 'a');

    struct Case
    {
        juce::String tip, title, lead, more;
    };

    // A line break is tried before a dash, so in "Head\nbody" the later dash stays in the text. A
    // hyphen separates a title just when the head has letters and they are capitals: "AMOUNT 2"
    // passes, "Amount" and "42" do not. The lead ends at the first period followed by a space; the
    // rest of that paragraph becomes more, and a later paragraph stays with the lead. A lead gets
    // a capital after a title was cut off, an untitled one keeps its own case.
    const Case cases[] = {
        {"Exact band edge in Hz or kHz; limited by the other edge. Enter commits; Escape cancels.", "",
         "Exact band edge in Hz or kHz; limited by the other edge.", "Enter commits; Escape cancels."},
        {"Options\nWindow size, settings and help.", "Options", "Window size, settings and help.", ""},
        {utf8 ("Amount \xe2\x80\x94 how much is taken off. the rest"), "Amount", "How much is taken off.", "The rest"},
        {"AMOUNT 2 - how much is taken off", "AMOUNT 2", "How much is taken off", ""},
        {"Amount - how much is taken off", "", "Amount - how much is taken off", ""},
        {"42 - no letters in the head", "", "42 - no letters in the head", ""},
        {utf8 ((longHead + " \xe2\x80\x94 body").c_str()), "", utf8 ((longHead + " \xe2\x80\x94 body").c_str()), ""},
        {juce::String (longLine) + "\nsecond line", "", juce::String (longLine) + "\nsecond line", ""},
        {utf8 ("Head\nbody \xe2\x80\x94 after the line break"), "Head", utf8 ("Body \xe2\x80\x94 after the line break"),
         ""},
        {utf8 ("Band \xe2\x80\x94 first. second.\nthird paragraph"), "Band", "First.\nthird paragraph", "Second."},
        {". Starts with a period. Then more", "", ". Starts with a period. Then more", ""},
        {"  Ends with a period.  ", "", "Ends with a period.", ""},
        {"untitled lead. more text", "", "untitled lead.", "More text"},
    };

    for (const auto& c : cases)
    {
        const auto parts = splitTip (c.tip);
        EXPECT_EQ (parts.title, c.title) << c.tip;
        EXPECT_EQ (parts.lead, c.lead) << c.tip;
        EXPECT_EQ (parts.more, c.more) << c.tip;
        EXPECT_TRUE (parts.footer.isEmpty());
    }
}

TEST (TipText, PreShapedTipsPadMissingFieldsAndIgnoreExtraOnes)
{
    const auto mark = juce::String::charToString (preShapedMark);
    const auto sep = juce::String::charToString (fieldSeparator);

    const auto shortOne = partsOf (mark + "Title" + sep + "Lead");
    EXPECT_EQ (shortOne.title, "Title");
    EXPECT_EQ (shortOne.lead, "Lead");
    EXPECT_TRUE (shortOne.more.isEmpty() && shortOne.footer.isEmpty());

    // Two separators in a row are an empty lead, not a skipped one, so "M" still lands in the
    // third field; the fifth field is dropped.
    const auto longOne = partsOf (mark + "T" + sep + sep + "M" + sep + "F" + sep + "extra");
    EXPECT_EQ (longOne.title, "T");
    EXPECT_TRUE (longOne.lead.isEmpty());
    EXPECT_EQ (longOne.more, "M");
    EXPECT_EQ (longOne.footer, "F");

    // The lead "b. c" would be split and capitalised as a plain tip. It returns unchanged because
    // the mark bypasses splitTip.
    const TipParts parts{"A", "b. c", "", "Foot"};
    const auto back = partsOf (preShaped (parts));
    EXPECT_EQ (back.title, parts.title);
    EXPECT_EQ (back.lead, parts.lead);
    EXPECT_EQ (back.more, parts.more);
    EXPECT_EQ (back.footer, parts.footer);

    EXPECT_EQ (partsOf ("Options\nWindow size.").title, "Options");
}

TEST (TipText, KeepsNumbersWithUnitsEquationsAndLastWordsTogether)
{
    struct Case
    {
        std::string in, out;
    };

    const std::string n = nbsp, j = joiner;

    // The unit has to be a whole word, so "dBs" and "msec" stay loose, though punctuation may
    // follow it. The last two words of a paragraph are joined from four words on: "one two three
    // four" is, "one two three" and "five six" are not. A hyphen gets a joiner between letters,
    // but not between digits or after a space.
    const Case cases[] = {
        {"cut 6 dB", "cut 6" + n + "dB"},
        {"at 4 kHz.", "at 4" + n + "kHz."},
        {"(10 ms)", "(10" + n + "ms)"},
        {"2 s, then", "2" + n + "s, then"},
        {"at 50 %;", "at 50" + n + "%;"},
        {"x 3 dBs", "x 3 dBs"},
        {"x 5 msec", "x 5 msec"},
        {"in Hz or kHz", "in Hz or" + n + "kHz"},
        {"6  dB", "6  dB"},
        {"a = b", "a" + n + "=" + n + "b"},
        {"high-shelf 1-2 a -b", "high-" + j + "shelf 1-2 a" + n + "-b"},
        {"one two three four\nfive six", "one two three" + n + "four\nfive six"},
        {"one two three", "one two three"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (keepTogether (utf8 (c.in.c_str())), utf8 (c.out.c_str())) << c.in;
}

TEST (TipText, CharacterTestsHandleLettersBeyondLatin1)
{
    const Utf8Locale locale;

    EXPECT_EQ (capitaliseFirst (utf8 ("\xcf\x89mega")), utf8 ("\xce\xa9mega"));
    // The literal is split because a hex escape takes in every hex digit that follows, and the "c"
    // of "cole" would become part of it.
    EXPECT_EQ (capitaliseFirst (utf8 ("\xc3\xa9"
                                      "cole")),
               utf8 ("\xc3\x89"
                     "cole"));
    EXPECT_EQ (capitaliseFirst (""), "");
    EXPECT_EQ (capitaliseFirst ("Already"), "Already");
    EXPECT_EQ (capitaliseFirst (utf8 ("\xe2\x80\x94 dash")), utf8 ("\xe2\x80\x94 dash"));

    EXPECT_EQ (keepTogether (utf8 ("\xce\xb1-\xce\xb2")),
               utf8 ((std::string ("\xce\xb1-") + joiner + "\xce\xb2").c_str()));
}

TEST (TipText, TipKeysFollowTheComponentAndTheTitle)
{
    // Just their addresses matter; they stand in for two components.
    int first = 0, second = 0;

    EXPECT_TRUE (tipKey (&first, "").isEmpty());
    EXPECT_NE (tipKey (&first, "Same tip"), tipKey (&second, "Same tip"));
    // With a title the key leaves out the body, so a changing value keeps the same key. Without
    // one the whole text counts, and the two tips below are different cards.
    EXPECT_EQ (tipKey (&first, utf8 ("Gain \xe2\x80\x94 now 3 dB")),
               tipKey (&first, utf8 ("Gain \xe2\x80\x94 now 4 dB")));
    EXPECT_NE (tipKey (&first, "now 3 dB"), tipKey (&first, "now 4 dB"));

    // This address points to no object, so the key may use the pointer's value but must not read
    // through it.
    const auto key = tipKey (reinterpret_cast<void*> (0xabc), "Plain");
    EXPECT_EQ (key, "abc|Plain");
}
