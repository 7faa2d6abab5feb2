// Edits and password edits in an offscreen window, typed through the event
// injector: the filter table, the host's veto and key hook, text stored
// without binding, the mask swap keeping text, caret and focus, focus reports
// once per change, Return pressing the default button, the measure with
// sixteen "m", the alignment table, a masked text kept out of the dump, and
// a reviewed picture of edits with a selection.

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <algorithm>

#include "lib/elements/WEXEdit.h"
#include "lib/elements/WEXPanels.h"
#include "lib/util/WEXTreeDump.h"
#include "lib/views/QVView.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/Workspace.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestSupport.h"
#include "tests/support/ProjectFonts.h"
#include "tests/support/TraceCapture.h"

namespace {

using wex::WEXEdit;

// Root of the tree. It reports itself as a window, and the fixture then gets the native window it
// focuses and types into from root->window().
class TestWindow : public wex::WEXContainer {
 public:
  Ryx::String elementName() const override { return "Window"; }
  bool isWindow() const override { return true; }
};

// Stands in for the default push button: it answers Return and keypad Enter.
class DefaultButtonView : public wex::QVView {
 public:
  using QVView::QVView;
  // Claims the key only when the event carries exactly one character, that character is Enter or
  // Return, and the target element has IsDefaultButton set. The null check on the target comes
  // before the property is read. Returning false leaves the key for others to handle.
  bool performKeyEquivalent(const ns::Event& event) override {
    const Ryx::String& c = event.characters();
    if (c.Length() == 1 && (c.At(0) == ns::EnterCharacter || c.At(0) == '\r') && eventTarget() &&
        eventTarget()->boolValueForProperty("IsDefaultButton")) {
      ++presses;
      return true;
    }
    return false;
  }
  int presses = 0;
};

class DefaultButton : public wex::WEXBaseElement {
 public:
  Ryx::String elementName() const override { return "Button"; }
  wex::WEXViewClass viewClass() const override { return wex::WEXViewClass::of<DefaultButtonView>("DefaultButtonView"); }
  // Makes the element the view's event target. Without this link performKeyEquivalent finds no
  // target and refuses every key.
  void initializeView(ns::View* view) override {
    if (auto* v = dynamic_cast<DefaultButtonView*>(view)) v->setEventTarget(this);
  }
  // The cast is unchecked and relies on viewClass naming DefaultButtonView. The result is null as
  // long as no view has been made.
  DefaultButtonView* button() const { return static_cast<DefaultButtonView*>(outerContentView()); }
};

// Window > VerticalPanel of two edits (the second a password edit) and a default button.
class Edits : public ::testing::Test {
 protected:
  // Builds the tree first, then gives the hosts and the defaults, then lays out, and only then
  // shows the window.
  Edits() {
    test::UseProjectFonts();
    auto column = ns::make<wex::WEXVerticalPanel>();
    column->setValueForProperty("8", "PaddingBetweenChildren");
    root->addChild(column.get());
    column->addChild(edit.get());
    column->addChild(password.get());
    column->addChild(button.get());
    button->setValueForProperty("true", "IsDefaultButton");
    button->setValueForProperty("40", "MinWidth");
    button->setValueForProperty("20", "MinHeight");
    const std::vector<wex::WEXBaseElement*> hosted{root.get(), column.get(), edit.get(), password.get()};
    // The host is set on each element by hand, since no parser built this tree. The button is left
    // out, so it has no host from here.
    for (wex::WEXBaseElement* e : hosted) e->setHost(&host);
    // As the parser gives them: the kind's defaults.
    edit->setPropertyDefaults(edit->elementDefaults());
    password->setPropertyDefaults(password->elementDefaults());
    root->updateLayoutAll();
    window()->makeKeyAndOrderFront();
    // Drops whatever the setup reported, so a test can count calls from zero and read host.calls
    // from index 0.
    host.clearCalls();
  }
  ~Edits() override {
    if (root->window()) root->window()->close();
  }
  ns::Window* window() { return root->window(); }
  // An edit has a plain and a secure field and uses one at a time, so focus goes to whichever is
  // current at the moment of the call.
  void focus(WEXEdit* e) { window()->makeFirstResponder(e->currentField()); }
  std::string textOf(WEXEdit* e) { return test::Utf8(e->stringValueForProperty("Text")); }

  // Members are destroyed in reverse order. The clock and the host stand before the elements and
  // so outlive them, which matters because the elements were given the host's address.
  ns::VirtualTime time;
  wex_test::TestHost host;
  ns::Ref<TestWindow> root = ns::make<TestWindow>();
  ns::Ref<WEXEdit> edit = ns::dynamicRefCast<WEXEdit>(WEXEdit::create());
  ns::Ref<WEXEdit> password = ns::dynamicRefCast<WEXEdit>(wex::WEXPasswordEdit::create());
  ns::Ref<DefaultButton> button = ns::make<DefaultButton>();
  ns::EventInjector input{nullptr};
};

struct FilterCase {
  const char* name;
  const char* property;  // a setting of the edit, or null
  const char* value;
  const char* typed;     // UTF-8, one key per character
  const char* expected;  // the Text after typing
};

// Edits already derives from Test, so only the parameter interface is added; each case gets a
// fresh window and fresh edits.
class EditFilters : public Edits, public ::testing::WithParamInterface<FilterCase> {};

// The rule is set before any key is typed. Both the Text property and the string in the field are
// compared, because a refused key must disappear from the screen as well as stay out of the
// property.
TEST_P(EditFilters, KeepOnlyWhatPassesEveryRule) {
  const FilterCase& c = GetParam();
  // A null property leaves the edit with its defaults, which is how the case for Unicode being
  // allowed is run.
  if (c.property) edit->setValueForProperty(Ryx::String::FromUtf8(c.value), c.property);
  focus(edit.get());
  ns::EventInjector(window()).typeText(Ryx::String::FromUtf8(c.typed));
  EXPECT_EQ(textOf(edit.get()), c.expected);
  EXPECT_EQ(test::Utf8(edit->currentField()->stringValue()), c.expected);
}

// A refused key does not stop the ones after it: of "0fag9" only the g is lost, giving "0fa9", and
// the "!" after the refused accent still arrives. The no-break space is written as a literal of
// its own because a hex escape runs on through hex digits and would swallow the "ab" that follows.
const FilterCase kFilters[] = {
    {"NineCharactersOverEight", "MaxCharacters", "8", "abcdefghi", "abcdefgh"},
    {"NoLimitAtZero", "MaxCharacters", "0", "abcdefghi", "abcdefghi"},
    {"AccentUndoneWithAsciiOnly", "AllowUnicodeCharacters", "false", "caf\xC3\xA9!", "caf!"},
    {"LeadingNoBreakSpaceRefused", "AllowUnicodeCharacters", "false", "\xC2\xA0" "ab", "ab"},
    {"TrailingIdeographicSpaceRefused", "AllowUnicodeCharacters", "false", "ab\xE3\x80\x80", "ab"},
    {"PrintableAsciiPasses", "AllowUnicodeCharacters", "false", " ~Az09", " ~Az09"},
    {"UnicodeAllowedByDefault", nullptr, nullptr, "caf\xC3\xA9", "caf\xC3\xA9"},
    {"HexDigitsOnly", "AllowedCharacters", "0123456789abcdefABCDEF", "0fag9", "0fa9"},
};

INSTANTIATE_TEST_SUITE_P(Cases, EditFilters, ::testing::ValuesIn(kFilters),
                         test::NameBy(&FilterCase::name));

// The limit applies to the result of the paste, and nothing is cut to fit. With "abc" present, six
// more characters make 9 and are refused; five more make exactly 8 and go in.
TEST_F(Edits, APasteLongerThanTheLimitIsRefusedWhole) {
  edit->setValueForProperty("8", "MaxCharacters");
  focus(edit.get());
  ns::EventInjector in(window());
  in.typeText("abc");
  ns::Pasteboard& board = ns::Pasteboard::generalPasteboard();
  // The type is declared before the string is set, since a pasteboard takes data only for types it
  // has been told of.
  board.declareTypes({ns::StringPboardType}, nullptr);
  board.setString("123456", ns::StringPboardType);
  in.key("v", 0, ns::CommandKeyMask);
  EXPECT_EQ(textOf(edit.get()), "abc");
  // After the refusal the caret is back behind "abc" with nothing selected, so the next paste is
  // added at the end.
  EXPECT_EQ(edit->currentField()->selectedRange(), (ns::Range{3, 0}));
  board.setString("12345", ns::StringPboardType);
  in.key("v", 0, ns::CommandKeyMask);
  EXPECT_EQ(textOf(edit.get()), "abc12345");
}

// Each string is refused whole, not trimmed to "abc". Text is empty before each round, so the
// field falls back to empty and the next round starts from the same state.
TEST_F(Edits, AsciiOnlyLooksAtTheEndsToo) {
  // White space at either end that no key types: a tab, a line separator.
  edit->setValueForProperty("false", "AllowUnicodeCharacters");
  focus(edit.get());
  for (const char* text : {"\tabc", "abc\t", "abc\xE2\x80\xA8", "\nabc"}) {
    SCOPED_TRACE(text);
    edit->currentField()->setStringValue(Ryx::String::FromUtf8(text));
    // The field was filled directly, so the change is reported by hand, in place of the notice
    // that typing leads to.
    edit->controlTextDidChange(edit->currentField());
    EXPECT_EQ(textOf(edit.get()), "");
    EXPECT_EQ(test::Utf8(edit->currentField()->stringValue()), "");
  }
}

// Covers two separate host answers: a veto on the new text, asked once for each key, and a hook
// that can take the key for itself. In both cases the text stays empty.
TEST_F(Edits, TheHostVetoesAndTakesKeys) {
  focus(edit.get());
  ns::EventInjector in(window());
  host.allowTextChange = false;
  in.typeText("ab");
  EXPECT_EQ(textOf(edit.get()), "");
  EXPECT_EQ(host.count("canElementChangeTextTo"), 2);
  host.allowTextChange = true;
  host.takeKeystrokes = true;
  in.typeText("x");
  EXPECT_EQ(textOf(edit.get()), "");
  // The hook heard of "a" and "b" as well, although the veto refused them; "x" makes three.
  ASSERT_EQ(host.count("handleKeystrokeInElement"), 3);
  // Searches from the back, because the calls of the earlier keys are still in the list and other
  // kinds of call may follow the last keystroke.
  const auto last = std::find_if(host.calls.rbegin(), host.calls.rend(),
                                 [](const wex_test::HostCall& call) { return call.name == "handleKeystrokeInElement"; });
  EXPECT_EQ(last->text, "x");
  // The hook hears only of one character added at the end.
  host.takeKeystrokes = false;
  // Leaves "ac" with the caret between the two letters. The "b" typed next is an insertion, not an
  // addition at the end, so it goes in even though the host would now take any key it was offered.
  in.typeText("ac");
  in.key(Ryx::String::FromChar(ns::LeftArrowFunctionKey), ns::KeyCode::LeftArrow);
  host.takeKeystrokes = true;
  host.clearCalls();
  in.typeText("b");
  EXPECT_EQ(textOf(edit.get()), "abc");
  EXPECT_EQ(host.count("handleKeystrokeInElement"), 0);
}

TEST_F(Edits, TextIsStoredAsGivenAndTheHostHearsOfIt) {
  edit->setValueForProperty("~abc", "Text");
  EXPECT_EQ(textOf(edit.get()), "~abc");
  // Passing false leaves the global default out, so the value looked at is the element's own.
  EXPECT_FALSE(edit->valueForPropertyUseGlobalDefault("Text", false).isBinding());
  EXPECT_EQ(host.count("resolveBinding"), 0);
  EXPECT_EQ(host.count("elementTextPropertyChanged"), 1);
  // No layout pass has run since the property was set: the field takes the new text at once.
  EXPECT_EQ(test::Utf8(edit->currentField()->stringValue()), "~abc");
}

// The plain edit changes fields in the layout pass that follows the property. "secret" has 6
// characters, so one step left puts the caret at 5, and the "X" typed after the swap must land
// there, giving "secreXt".
TEST_F(Edits, AMaskSwapMidTypingKeepsTextCaretAndFocus) {
  focus(edit.get());
  ns::EventInjector in(window());
  in.typeText("secret");
  in.key(Ryx::String::FromChar(ns::LeftArrowFunctionKey), ns::KeyCode::LeftArrow);
  host.clearCalls();
  edit->setValueForProperty("true", "MaskCharacters");
  root->updateLayoutAll();
  EXPECT_EQ(edit->currentField(), edit->secureTextField());
  EXPECT_EQ(window()->firstResponder(), edit->secureTextField());
  EXPECT_EQ(edit->intValueForProperty("CaretPosition"), 5);
  EXPECT_EQ(textOf(edit.get()), "secret");
  // The field no longer in use is out of the view tree, so only one of the two can be seen or
  // clicked.
  EXPECT_EQ(edit->textField()->superview(), nullptr);
  in.typeText("X");
  EXPECT_EQ(textOf(edit.get()), "secreXt");
  // The first responder moved from one field to the other, but the element kept the focus
  // throughout, so the host must hear of neither a loss nor a gain.
  EXPECT_EQ(host.count("handleFocusChangedWithFocus"), 0);
  // The password edit swaps at once, without a pass.
  focus(password.get());
  in.typeText("pw");
  // No updateLayoutAll follows: the checks below would fail if this swap waited for a pass.
  password->setValueForProperty("false", "MaskCharacters");
  EXPECT_EQ(password->currentField(), password->textField());
  EXPECT_EQ(window()->firstResponder(), password->textField());
  EXPECT_EQ(test::Utf8(password->textField()->stringValue()), "pw");
}

TEST_F(Edits, TabInAndOutReportsOneGainAndOneLoss) {
  ns::EventInjector in(window());
  in.tab();
  EXPECT_EQ(window()->firstResponder(), edit->currentField());
  in.tab();
  EXPECT_EQ(window()->firstResponder(), password->currentField());
  // The first tab gives one gain. The second gives a loss for the edit and then a gain for the
  // password edit, in that order. The assertion stops the test before the indexing below could run
  // past the end.
  ASSERT_EQ(host.count("handleFocusChangedWithFocus"), 3);
  EXPECT_EQ(host.calls[0].element, edit.get());
  EXPECT_TRUE(host.calls[0].flag);
  EXPECT_EQ(host.calls[1].element, edit.get());
  EXPECT_FALSE(host.calls[1].flag);
  EXPECT_EQ(host.calls[2].element, password.get());
  EXPECT_TRUE(host.calls[2].flag);
  EXPECT_TRUE(password->isFocused());
}

// Without focus the position reads 0 and cannot be set. While editing it follows the field's
// selection, and a position beyond the text counts as success but is cut to the length, here from
// 99 to 4.
TEST_F(Edits, CaretPositionIsReadLiveAndCutToTheText) {
  EXPECT_EQ(edit->intValueForProperty("CaretPosition"), 0);
  EXPECT_FALSE(edit->setCaretPosition(1));  // not editing
  focus(edit.get());
  ns::EventInjector(window()).typeText("abcd");
  EXPECT_EQ(edit->intValueForProperty("CaretPosition"), 4);
  edit->setValueForProperty("1", "CaretPosition");
  EXPECT_EQ(edit->currentField()->selectedRange(), (ns::Range{1, 0}));
  EXPECT_TRUE(edit->setCaretPosition(99));
  EXPECT_EQ(edit->intValueForProperty("CaretPosition"), 4);
}

// The focus is in the edit, not on the button, so the press has to come through
// performKeyEquivalent. A count of exactly 1 also rules out the same Return being delivered twice.
TEST_F(Edits, ReturnPressesTheDefaultButton) {
  focus(edit.get());
  ns::EventInjector(window()).pressReturn();
  EXPECT_EQ(button->button()->presses, 1);
}

TEST_F(Edits, TheMeasureIsSixteenMOnce) {
  // A bare field sized to its text gives the expected size, so the test follows the font in use
  // instead of fixed numbers.
  ns::TextField probe;
  probe.setStringValue("mmmmmmmmmmmmmmmm");
  probe.sizeToFit();
  const ns::Size expected = probe.frame().size;
  EXPECT_EQ(edit->desiredContentSizeWithMax(ns::MakeSize(1000, 1000)), expected);
  edit->setValueForProperty("a much longer text than sixteen letters", "Text");
  root->updateLayoutAll();
  // Neither the longer text nor a maximum smaller than the field changes the measure.
  EXPECT_EQ(edit->desiredContentSizeWithMax(ns::MakeSize(10, 10)), expected);
  EXPECT_EQ(edit->elementSize(), expected);
  EXPECT_EQ(edit->currentField()->frame().size, expected);  // the field fills the view
}

struct AlignmentCase {
  const char* alignment;
  const char* direction;
  ns::TextAlignment expected;
  ns::WritingDirection expectedDirection;
};

// Right to left swaps the expected side in each row. Both properties are set in every round
// because the same edit is used throughout and would otherwise keep the values of the round
// before.
TEST_F(Edits, AlignmentFollowsTheTableBothWays) {
  const AlignmentCase cases[] = {
      {"Left", "LeftToRight", ns::TextAlignment::Left, ns::WritingDirection::LeftToRight},
      {"Center", "LeftToRight", ns::TextAlignment::Right, ns::WritingDirection::LeftToRight},
      {"Right", "LeftToRight", ns::TextAlignment::Right, ns::WritingDirection::LeftToRight},
      {"Left", "RightToLeft", ns::TextAlignment::Right, ns::WritingDirection::RightToLeft},
      {"Center", "RightToLeft", ns::TextAlignment::Left, ns::WritingDirection::RightToLeft},
      {"Right", "RightToLeft", ns::TextAlignment::Left, ns::WritingDirection::RightToLeft},
  };
  for (const AlignmentCase& c : cases) {
    SCOPED_TRACE(std::string(c.alignment) + " " + c.direction);
    edit->setValueForProperty(c.alignment, "HorizontalAlignment");
    edit->setValueForProperty(c.direction, "LayoutDirection");
    // Both fields are checked, including the one not in use, so a later mask swap cannot change
    // the alignment.
    for (ns::TextField* field : {static_cast<ns::TextField*>(edit->textField()),
                                 static_cast<ns::TextField*>(edit->secureTextField())}) {
      EXPECT_EQ(field->alignment(), c.expected);
      EXPECT_EQ(field->baseWritingDirection(), c.expectedDirection);
    }
  }
}

// The trace callback is in place before the focus and the typing, so anything written while the
// text is entered or laid out is caught.
TEST_F(Edits, AMaskedTextStaysOutOfTheDumpTracesAndToolTip) {
  test::TraceCapture traces;
  Ryx::AddTraceCallback(&traces);
  focus(password.get());
  ns::EventInjector(window()).typeText("hunter2");
  root->updateLayoutAll();
  Ryx::RemoveAllTraceCallbacks();
  // Shows that the text did arrive. Without this the searches below would also pass if nothing had
  // been typed.
  EXPECT_EQ(textOf(password.get()), "hunter2");
  for (const std::string& line : traces.Utf8Lines()) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
  // The dump is asked for Text by name, so the text is missing because it is masked and not
  // because it was left out of the request.
  const std::string dump = test::Utf8(wex::dumpElementTree(*root, {"Text"}));
  EXPECT_EQ(dump.find("hunter2"), std::string::npos) << dump;
  EXPECT_NE(dump.find("PasswordEdit \"(masked)\""), std::string::npos) << dump;
  EXPECT_EQ(password->secureTextField()->toolTip(), Ryx::String());
}

}  // namespace

namespace {

// A plain edit with a selection in its text, focused, above a password edit
// showing bullets, as reviewed.
TEST(EditPictures, EditsWithASelectionLookAsReviewed) {
  test::UseProjectFonts();
  ns::VirtualTime time;
  wex_test::TestHost host;
  // The width is the column's minimum of 220 plus a margin of 10 on either side, matching the
  // origin set below.
  wex_test::OffscreenStage stage(240, 76);
  auto column = ns::make<wex::WEXVerticalPanel>();
  column->setValueForProperty("8", "PaddingBetweenChildren");
  column->setValueForProperty("220", "MinWidth");
  ns::Ref<WEXEdit> plain = ns::dynamicRefCast<WEXEdit>(WEXEdit::create());
  ns::Ref<WEXEdit> secret = ns::dynamicRefCast<WEXEdit>(wex::WEXPasswordEdit::create());
  column->addChild(plain.get());
  column->addChild(secret.get());
  for (wex::WEXBaseElement* e : std::vector<wex::WEXBaseElement*>{column.get(), plain.get(), secret.get()}) e->setHost(&host);
  plain->setPropertyDefaults(plain->elementDefaults());
  secret->setPropertyDefaults(secret->elementDefaults());
  plain->setValueForProperty("Home network", "Text");
  secret->setValueForProperty("secret", "Text");
  column->updateLayoutAll();
  stage.content()->addSubview(column->view());
  column->view()->setFrameOrigin({10, 10});
  // The field must already be in the stage's window, because a window can only make a view of its
  // own the first responder. The selection is set after that.
  stage.window()->makeFirstResponder(plain->currentField());
  // A range is a start and a length: "network" starts at index 5, after "Home ", and is 7
  // characters long.
  plain->currentField()->setSelectedRange({5, 7});  // "network"
  stage.snapshot("edits-with-a-selection");
  EXPECT_TRUE(stage.matchesGolden(std::string(WEX_FIXTURES) + "/golden/edits-with-a-selection.png",
                                  "edits-with-a-selection-candidate"));
  // The column is destroyed before the stage, which was declared earlier, so its view is taken out
  // first and the stage is not left holding it.
  column->removeViewFromParent();
}

}  // namespace
