// The one-line editing model: edits replace the selection, moves by character
// and word with and without Shift, clamping of positions, surrogate pairs kept
// whole, and the first line a paste keeps.

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <functional>

#include "port/appkit/TextEditModel.h"

namespace {

using ns::Range;
using ns::TextEditModel;

// One row of the edit table: text and selection are loaded into a fresh model, edit runs on it,
// and the resulting text and selection are both compared. Ranges are {location, length} counted in
// UTF-16 units, so a caret has length 0, an accented letter counts 1 and an emoji 2: the end of
// "a" plus an emoji is 3.
struct EditCase {
  const char* name;
  const char* text;
  Range selection;
  std::function<void(TextEditModel&)> edit;
  const char* expectedText;
  Range expectedSelection;
};

class TextEditModelEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(TextEditModelEdits, GiveTextAndSelection) {
  const EditCase& c = GetParam();
  TextEditModel model;
  // The text goes in before the selection, because a selection is clamped to the text present at
  // that moment; on an empty model each caret would end up at 0.
  model.setText(Ryx::String::FromUtf8(c.text));
  model.setSelectedRange(c.selection);
  c.edit(model);
  EXPECT_EQ(model.text(), Ryx::String::FromUtf8(c.expectedText));
  EXPECT_EQ(model.selectedRange(), c.expectedSelection);
}

// The strings are UTF-8 and the ranges are not: "caf\xC3\xA9" is five bytes, yet its word ends at
// 4. Deleting a word backward takes the separators next to the caret too, so from 9 in "one two  "
// both spaces and "two" go and the caret lands at 4. In the long selection, 1 + 2147483647 does
// not fit a signed 32-bit integer, so clamping must not depend on that sum.
const EditCase kEdits[] = {
    {"InsertAtCaret", "abd", {2, 0}, [](TextEditModel& m) { m.insertText("c"); }, "abcd", {3, 0}},
    {"InsertReplacesSelection", "abXYd", {2, 2}, [](TextEditModel& m) { m.insertText("c"); }, "abcd", {3, 0}},
    {"BackspaceAtStartDoesNothing", "ab", {0, 0}, [](TextEditModel& m) { m.deleteBackward(); }, "ab", {0, 0}},
    {"BackspaceRemovesSelection", "abcd", {1, 2}, [](TextEditModel& m) { m.deleteBackward(); }, "ad", {1, 0}},
    {"BackspaceTakesAWholePair", "a\xF0\x9F\x98\x80", {3, 0}, [](TextEditModel& m) { m.deleteBackward(); }, "a",
     {1, 0}},
    {"DeleteForwardTakesAWholePair", "\xF0\x9F\x98\x80z", {0, 0}, [](TextEditModel& m) { m.deleteForward(); }, "z",
     {0, 0}},
    {"DeleteForwardAtEndDoesNothing", "ab", {2, 0}, [](TextEditModel& m) { m.deleteForward(); }, "ab", {2, 0}},
    {"DeleteWordBackward", "one two  ", {9, 0}, [](TextEditModel& m) { m.deleteWordBackward(); }, "one ", {4, 0}},
    {"LeftCollapsesToSelectionStart", "abcd", {1, 2}, [](TextEditModel& m) { m.moveLeft(false); }, "abcd", {1, 0}},
    {"RightCollapsesToSelectionEnd", "abcd", {1, 2}, [](TextEditModel& m) { m.moveRight(false); }, "abcd", {3, 0}},
    {"ShiftLeftExtends", "abcd", {3, 0},
     [](TextEditModel& m) {
       // The end that started at 3 stays put while the other moves to 2 and then 1, which gives
       // {1, 2}.
       m.moveLeft(true);
       m.moveLeft(true);
     },
     "abcd", {1, 2}},
    {"ShiftRightThenBackShrinks", "abcd", {1, 0},
     [](TextEditModel& m) {
       // The fixed end is 1; the moving end goes to 2, 3 and back to 2. The last step shrinks the
       // selection to {1, 1} instead of extending it to the left.
       m.moveRight(true);
       m.moveRight(true);
       m.moveLeft(true);
     },
     "abcd", {1, 1}},
    {"RightStepsOverAPair", "\xF0\x9F\x98\x80z", {0, 0}, [](TextEditModel& m) { m.moveRight(false); },
     "\xF0\x9F\x98\x80z", {2, 0}},
    {"WordRightStopsAtWordEnd", "one, two", {0, 0}, [](TextEditModel& m) { m.moveWordRight(false); }, "one, two",
     {3, 0}},
    {"WordRightSkipsSeparators", "one, two", {3, 0}, [](TextEditModel& m) { m.moveWordRight(false); }, "one, two",
     {8, 0}},
    {"WordLeftExtends", "one, two", {8, 0}, [](TextEditModel& m) { m.moveWordLeft(true); }, "one, two", {5, 3}},
    {"AccentedLettersAreWordLetters", "caf\xC3\xA9 bar", {0, 0}, [](TextEditModel& m) { m.moveWordRight(false); },
     "caf\xC3\xA9 bar", {4, 0}},
    {"EndExtendsFromCaret", "abcd", {1, 0}, [](TextEditModel& m) { m.moveToEnd(true); }, "abcd", {1, 3}},
    {"SelectAll", "abcd", {2, 0}, [](TextEditModel& m) { m.selectAll(); }, "abcd", {0, 4}},
    {"CaretPastTheEndGoesToTheEnd", "abc", {0, 0}, [](TextEditModel& m) { m.setSelectedRange({40, 0}); }, "abc",
     {3, 0}},
    {"LongSelectionEndsAtTheEnd", "abc", {0, 0}, [](TextEditModel& m) { m.setSelectedRange({1, 2147483647}); },
     "abc", {1, 2}},
    {"CaretInsideAPairMovesBeforeIt", "a\xF0\x9F\x98\x80", {0, 0}, [](TextEditModel& m) { m.setSelectedRange({2, 0}); },
     "a\xF0\x9F\x98\x80", {1, 0}},
    {"ShorterTextCutsTheSelection", "abcdef", {2, 4}, [](TextEditModel& m) { m.setText("abc"); }, "abc", {2, 1}},
};

// The names become part of the test names, and GoogleTest wants those unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TextEditModelEdits, ::testing::ValuesIn(kEdits),
                         test::NameBy(&EditCase::name));

TEST(TextEditModel, APasteKeepsTheFirstLineOnly) {
  EXPECT_EQ(TextEditModel::firstLineOf("abc\ndef"), Ryx::String("abc"));
  // The cut has to fall at the carriage return; cutting at the line feed alone would leave
  // "abc\r".
  EXPECT_EQ(TextEditModel::firstLineOf("abc\r\ndef"), Ryx::String("abc"));
  // A leading break leaves an empty first line; the text after it is not used in its place.
  EXPECT_EQ(TextEditModel::firstLineOf("\nabc"), Ryx::String());
  EXPECT_EQ(TextEditModel::firstLineOf("plain"), Ryx::String("plain"));
}

TEST(TextEditModel, ADoubleClickWordCoversTheRunAroundIt) {
  TextEditModel model;
  model.setText("one  two");
  EXPECT_EQ(model.wordRangeAt(1), (Range{0, 3}));
  // Index 4 is the second of the two spaces, and a run of separators counts as a unit just as a
  // word does.
  EXPECT_EQ(model.wordRangeAt(4), (Range{3, 2}));
  // 8 is the end of the text, with no character at it, so the run before it is taken.
  EXPECT_EQ(model.wordRangeAt(8), (Range{5, 3}));
  // Asking for a word's range does not select it.
  EXPECT_EQ(model.selectedText(), Ryx::String());
  model.setSelectedRange({5, 3});
  EXPECT_EQ(model.selectedText(), Ryx::String("two"));
}

}  // namespace
