// The one-line fields through a window and the event injector: typing and the
// editing keys, the pasteboard keys (a paste is one change, cut at its first
// line break), Return as the action, Tab leaving the field with one end of
// editing, a refused change put back with its caret, the input method's
// composition, and the secure field's bullets and closed pasteboard.

#include <gtest/gtest.h>

#include "port/appkit/Application.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/OffscreenBackend.h"
#include "port/appkit/TextField.h"
#include "port/appkit/Window.h"
#include "port/appkit/Workspace.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/ProjectFonts.h"

namespace {

using namespace ns;

// Stands in as the delegate of every field the fixture adds, so its counts run across fields: in
// the Tab test the second field's end of editing brings ends to 2. Each change is logged before a
// refusal overwrites it, so changes holds what was typed, not what was put back.
class Recorder : public TextFieldDelegate {
 public:
  void controlTextDidChange(TextField* field) override {
    changes.push_back(field->stringValue());
    // Writing the value from inside the callback does not call it again, since setStringValue
    // reports no change; the read-only test relies on the same rule.
    if (refuse) field->setStringValue(refused);
  }
  void controlTextDidEndEditing(TextField*) override { ++ends; }
  std::vector<Ryx::String> changes;
  int ends = 0;
  bool refuse = false;
  Ryx::String refused;
};

class TextFields : public ::testing::Test {
 protected:
  TextFields() : window(make<Window>(MakeRect(0, 0, 300, 200), TitledWindowMask)), input(window.get()) {
    test::UseProjectFonts();
    window->makeKeyAndOrderFront();
  }
  // The field type is a parameter so that the secure field gets the same frame, delegate and place
  // in the key loop as a plain one.
  template <class Field = TextField>
  Ref<Field> addField(float y) {
    auto field = make<Field>(MakeRect(10, y, 200, 24));
    field->setDelegate(&recorder);
    window->contentView()->addSubview(field);
    // The loop is rebuilt after each addition so that Tab and Shift-Tab can reach the new field.
    window->recalculateKeyViewLoop();
    return field;
  }
  // Sends the command modifier, whatever the helper's name says. The key code is 0 for every
  // letter, so the shortcut has to be recognised by its character.
  void ctrl(const char* key) { input.key(key, 0, CommandKeyMask); }
  void setPasteboard(const Ryx::String& text) {
    Pasteboard& board = Pasteboard::generalPasteboard();
    // The type is declared before its data is set, as the AppKit pasteboard expects: declaring
    // starts new contents.
    board.declareTypes({StringPboardType}, nullptr);
    board.setString(text, StringPboardType);
  }
  Ref<Window> window;
  EventInjector input;
  Recorder recorder;
};

TEST_F(TextFields, TypingAndTheEditingKeysChangeTheText) {
  auto field = addField(100);
  window->makeFirstResponder(field.get());
  input.typeText("hello world");
  // With the command modifier the arrow moves by a word, from 11 to 6, and Shift keeps the end at
  // 11 selected: {6, 5}.
  input.key(Ryx::String::FromChar(LeftArrowFunctionKey), KeyCode::LeftArrow, CommandKeyMask | ShiftKeyMask);
  EXPECT_EQ(field->selectedRange(), (Range{6, 5}));
  input.key(Ryx::String::FromChar(0x7F), KeyCode::Delete);
  EXPECT_EQ(field->stringValue(), Ryx::String("hello "));
  // One word deletion takes the trailing space together with "hello".
  input.key(Ryx::String::FromChar(0x7F), KeyCode::Delete, CommandKeyMask);
  EXPECT_EQ(field->stringValue(), Ryx::String());
  // One report per changing key; keys that change nothing report nothing.
  input.key(Ryx::String::FromChar(0x7F), KeyCode::Delete);
  // 11 typed characters, the removed selection and the removed word make 13; the last Delete found
  // an empty field.
  EXPECT_EQ(recorder.changes.size(), 13u);
  EXPECT_EQ(recorder.changes.back(), Ryx::String());
}

TEST_F(TextFields, APasteIsOneChangeCutAtTheFirstLineBreak) {
  auto field = addField(100);
  window->makeFirstResponder(field.get());
  input.typeText("ab");
  input.key(Ryx::String::FromChar(LeftArrowFunctionKey), KeyCode::LeftArrow);
  setPasteboard("XY\nZ");
  ctrl("v");
  EXPECT_EQ(field->stringValue(), Ryx::String("aXYb"));
  // The caret stood at 1 and two characters went in, so it is now at 3, after the paste and before
  // "b".
  EXPECT_EQ(field->selectedRange(), (Range{3, 0}));
  EXPECT_EQ(recorder.changes, (std::vector<Ryx::String>{"a", "ab", "aXYb"}));
}

TEST_F(TextFields, CopyAndCutFillThePasteboard) {
  auto field = addField(100);
  window->makeFirstResponder(field.get());
  input.typeText("secret");
  ctrl("a");
  ctrl("c");
  EXPECT_EQ(Pasteboard::generalPasteboard().stringForType(StringPboardType), Ryx::String("secret"));
  // Overwritten first, so that finding "secret" again proves the cut wrote it and not the earlier
  // copy.
  setPasteboard("other");
  ctrl("x");
  EXPECT_EQ(Pasteboard::generalPasteboard().stringForType(StringPboardType), Ryx::String("secret"));
  EXPECT_EQ(field->stringValue(), Ryx::String());
}

TEST_F(TextFields, TheSecureFieldShowsBulletsAndKeepsThePasteboardClosed) {
  auto field = addField<SecureTextField>(100);
  window->makeFirstResponder(field.get());
  input.typeText(Ryx::String::FromUtf8("pa\xC3\xA9"));
  input.typeText(Ryx::String::FromChar(0x1F600));
  EXPECT_EQ(field->stringValue(), Ryx::String::FromUtf8("pa\xC3\xA9\xF0\x9F\x98\x80"));
  // One bullet for each character, not for each UTF-16 unit: the value has length 5 because the
  // emoji takes two, but four bullets show.
  EXPECT_EQ(field->displayStringFor(field->stringValue()).ToUtf8String(), "\u2022\u2022\u2022\u2022");
  EXPECT_TRUE(field->isSecure());
  setPasteboard("untouched");
  // The count also catches a copy that would write the same text again, which comparing the
  // contents would miss.
  const int count = Pasteboard::generalPasteboard().changeCount();
  ctrl("a");
  ctrl("c");
  ctrl("x");
  EXPECT_EQ(Pasteboard::generalPasteboard().changeCount(), count);
  EXPECT_EQ(Pasteboard::generalPasteboard().stringForType(StringPboardType), Ryx::String("untouched"));
  EXPECT_EQ(field->stringValue().Length(), 5);
  // Paste works.
  ctrl("v");
  // Select-all still covers the whole value, since the copy and the cut left it alone, so the
  // paste replaces it.
  EXPECT_EQ(field->stringValue(), Ryx::String("untouched"));
}

TEST_F(TextFields, ReturnSendsTheActionAndTabLeavesWithOneEndOfEditing) {
  auto first = addField(150);
  auto second = addField(100);
  int actions = 0;
  first->setAction([&](Object*) { ++actions; });
  window->makeFirstResponder(first.get());
  input.typeText("x");
  input.pressReturn();
  // Return leaves the field in editing, so this second key still reaches it. That ends is only 1
  // after the Tab shows that neither key counted as an end of editing.
  input.pressKeypadEnter();
  EXPECT_EQ(actions, 2);
  EXPECT_EQ(first->stringValue(), Ryx::String("x"));
  input.tab();
  EXPECT_EQ(window->firstResponder(), second.get());
  EXPECT_EQ(recorder.ends, 1);
  EXPECT_FALSE(first->isEditing());
  EXPECT_EQ(first->currentEditor(), nullptr);
  // A field being edited is its own editor; one that is not has none.
  EXPECT_EQ(second->currentEditor(), second.get());
  // Tabbing in selects the whole text.
  input.backTab();
  EXPECT_EQ(first->selectedRange(), (Range{0, 1}));
  EXPECT_EQ(recorder.ends, 2);
}

TEST_F(TextFields, ARefusedChangeIsPutBackWithItsCaret) {
  auto field = addField(100);
  window->makeFirstResponder(field.get());
  input.typeText("abcd");
  input.key(Ryx::String::FromChar(LeftArrowFunctionKey), KeyCode::LeftArrow);
  // Switched on only after the typing, or the first letter would already have been replaced by the
  // whole "abcd".
  recorder.refuse = true;
  recorder.refused = "abcd";
  input.typeText("Z");
  EXPECT_EQ(field->stringValue(), Ryx::String("abcd"));
  // Typing gave "abcZd" with the caret at 4. That is still a valid place in "abcd", so clamping
  // alone would leave it there; the caret from before the edit, 3, has to be restored.
  EXPECT_EQ(field->selectedRange(), (Range{3, 0}));
}

TEST_F(TextFields, TheCompositionIsNoPartOfTheValueUntilCommitted) {
  auto field = addField(100);
  window->makeFirstResponder(field.get());
  input.typeText("a");
  // The marked text is kept apart from the value, so neither the value nor the delegate sees it
  // yet.
  field->setMarkedText("ka");
  EXPECT_EQ(field->stringValue(), Ryx::String("a"));
  EXPECT_EQ(recorder.changes.size(), 1u);
  // Committing puts the final character in place of the marked "ka" and counts as one change.
  field->insertText(Ryx::String::FromUtf8("\u304B"));
  EXPECT_EQ(field->markedText(), Ryx::String());
  EXPECT_EQ(field->stringValue(), Ryx::String::FromUtf8("a\u304B"));
  EXPECT_EQ(recorder.changes.size(), 2u);
}

TEST_F(TextFields, ADisabledOrReadOnlyFieldTakesNoTyping) {
  auto field = addField(100);
  field->setStringValue("fixed");
  field->setEditable(false);
  window->makeFirstResponder(field.get());
  input.typeText("x");
  input.key(Ryx::String::FromChar(0x7F), KeyCode::Delete);
  EXPECT_EQ(field->stringValue(), Ryx::String("fixed"));
  field->setEnabled(false);
  EXPECT_NE(window->firstResponder(), field.get());
  // Refusing the request and giving the focus to something else are both accepted; only a disabled
  // field that really holds the focus fails.
  EXPECT_FALSE(window->makeFirstResponder(field.get()) && window->firstResponder() == field.get());
  EXPECT_TRUE(recorder.changes.empty());
}

TEST_F(TextFields, AClickPlacesTheCaretAndADragSelects) {
  auto field = addField(100);
  field->setStringValue("mmmm");
  // Half a point into the first letter, nearer its left edge, so the caret goes before it. 112 is
  // the middle of a field that spans 100 to 124.
  input.click({10 + TextField::kTextInset + 0.5f, 112});
  EXPECT_EQ(window->firstResponder(), field.get());
  EXPECT_EQ(field->selectedRange(), (Range{0, 0}));
  input.press({10 + TextField::kTextInset + 0.5f, 112});
  // 205 is still inside the field, which ends at 210, but beyond the last letter, so the selection
  // runs to the end of the text.
  input.drag({205, 112});
  input.release({205, 112});
  EXPECT_EQ(field->selectedRange(), (Range{0, 4}));
}

TEST_F(TextFields, SizeToFitGivesOneLineAndTheInsets) {
  auto field = addField(100);
  field->sizeToFit();
  const float line = std::ceil(field->font().defaultLineHeight());
  EXPECT_EQ(field->frame().size.height, line + 2 * TextField::kTextInset);
  field->setStringValue("mmmmmmmmmmmmmmmm");
  field->sizeToFit();
  // A loose bound of 80 points for 16 wide letters, so the test does not hang on exact glyph
  // widths.
  EXPECT_GT(field->frame().size.width, 16 * 5.0f);
}

TEST_F(TextFields, TheSelectionShowsOnlyWhileEditing) {
  auto field = addField(100);  // top at 124 of 200: row 76 of the snapshot
  field->setStringValue("mmmm");
  const cg::Pixel selection{181, 213, 255, 255};  // the selected-control colour
  // Just inside the text's top-left, above the letters' ink.
  const int x = 10 + static_cast<int>(TextField::kTextInset) + 2, y = 76 + static_cast<int>(TextField::kTextInset) + 1;
  EXPECT_TRUE(test::PixelNear(OffscreenBackend::current()->snapshot(window.get()), x, y, test::kWhite, 8));
  window->makeFirstResponder(field.get());  // tabbing in selects all
  EXPECT_TRUE(test::PixelNear(OffscreenBackend::current()->snapshot(window.get()), x, y, selection, 8));
  // Giving the focus to the window itself ends the editing without needing a second field.
  window->makeFirstResponder(window.get());
  EXPECT_TRUE(test::PixelNear(OffscreenBackend::current()->snapshot(window.get()), x, y, test::kWhite, 8));
}

}  // namespace
