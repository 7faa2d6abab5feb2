// Focus and the default button in an offscreen window, with a Window root
// whose one child is an overlap panel, as frame files are: the key-view loop
// in geometric order, initial focus (deferred until the view exists), focus
// given later in every run-loop mode a sheet or a drag uses, and the default
// button pressed by a keypad Enter.

#include <gtest/gtest.h>

#include <vector>

#include "lib/elements/WEXPanels.h"
#include "lib/views/QVView.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/RunLoop.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using ns::MakeSize;
using wex::WEXBaseElement;

class TestWindow : public wex::WEXContainer {
 public:
  Ryx::String elementName() const override { return "Window"; }
  bool isWindow() const override { return true; }
};

// The view of a field: it takes the focus, and answers keypad Enter and
// Return as a default button's control does.
class FieldView : public wex::QVView {
 public:
  using QVView::QVView;
  bool acceptsFirstResponder() override { return true; }
  bool performKeyEquivalent(const ns::Event& event) override {
    auto* element = eventTarget();
    const Ryx::String& c = event.characters();
    const bool enter = c.Length() == 1 && (c.At(0) == ns::EnterCharacter || c.At(0) == '\r');
    if (element && enter && !event.isARepeat() && element->boolValueForProperty("IsDefaultButton")) {
      ++presses;
      return true;
    }
    return false;
  }
  int presses = 0;
};

class Field : public WEXBaseElement {
 public:
  Ryx::String elementName() const override { return "Field"; }
  wex::WEXViewClass viewClass() const override { return wex::WEXViewClass::of<FieldView>("FieldView"); }
  bool isFocusable() override { return true; }
  ns::View* focusProxy() override { return outerContentView(); }
  FieldView* field() const { return static_cast<FieldView*>(outerContentView()); }
};

ns::Ref<Field> field(const char* id) {
  auto element = ns::make<Field>();
  element->setValueForProperty(id, "Id");
  element->setValueForProperty("50", "MinWidth");
  element->setValueForProperty("20", "MinHeight");
  return element;
}

// Window > OverlapPanel > VerticalPanel of a, b and a row of c and d.
class Focus : public ::testing::Test {
 protected:
  Focus() {
    root = ns::make<TestWindow>();
    auto overlap = ns::make<wex::WEXOverlapPanel>();
    auto column = ns::make<wex::WEXVerticalPanel>();
    auto row = ns::make<wex::WEXHorizontalPanel>();
    column->setValueForProperty("10", "PaddingBetweenChildren");
    row->setValueForProperty("10", "PaddingBetweenChildren");
    root->addChild(overlap.get());
    overlap->addChild(column.get());
    for (const auto& f : {a, b}) column->addChild(f.get());
    column->addChild(row.get());
    for (const auto& f : {c, d}) row->addChild(f.get());
  }
  ~Focus() override {
    if (root->window()) root->window()->close();
  }
  ns::VirtualTime time;
  ns::Ref<TestWindow> root;
  ns::Ref<Field> a = field("a"), b = field("b"), c = field("c"), d = field("d");
};

TEST_F(Focus, TabGoesTopToBottomThenLeftToRight) {
  ns::Window* window = root->window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->frame().size, MakeSize(110, 80));  // the window takes the tree's size
  window->makeKeyAndOrderFront();
  ns::EventInjector input(window);
  std::vector<ns::Responder*> seen;
  for (int i = 0; i < 5; ++i) {
    input.tab();
    seen.push_back(window->firstResponder());
  }
  EXPECT_EQ(seen, (std::vector<ns::Responder*>{a->field(), b->field(), c->field(), d->field(), a->field()}));
  input.backTab();
  EXPECT_EQ(window->firstResponder(), d->field());
  // A collapsed field leaves the loop at the next pass.
  b->setValueForProperty("true", "Collapsed");
  root->updateLayoutAll();
  window->makeFirstResponder(a->field());
  input.tab();
  EXPECT_EQ(window->firstResponder(), c->field());
}

TEST_F(Focus, InitialFocusWaitsForTheView) {
  c->setValueForProperty("true", "HasInitialFocus");
  // No views yet: the element remembers it and takes the focus when its view is updated.
  EXPECT_TRUE(root->findInitialFocus());
  EXPECT_EQ(c->outermostView(), nullptr);
  root->updateLayoutAll();
  EXPECT_EQ(root->window()->firstResponder(), c->field());
  EXPECT_TRUE(c->isFocused());
  EXPECT_EQ(root->focusedChild(), c.get());

  // With the views there, at once; a collapsed subtree is not searched.
  root->window()->makeFirstResponder(a->field());
  root->viewWillBeInstalled();
  EXPECT_EQ(root->window()->firstResponder(), c->field());
  c->setValueForProperty("true", "Collapsed");
  EXPECT_FALSE(root->findInitialFocus());
}

TEST_F(Focus, SetFocusHappensLaterInEveryModeASheetOrADragRuns) {
  for (ns::RunLoopMode mode : {ns::DefaultRunLoopMode, ns::ModalPanelRunLoopMode, ns::EventTrackingRunLoopMode}) {
    SCOPED_TRACE(mode);
    root->updateLayoutAll();
    root->window()->makeFirstResponder(a->field());
    EXPECT_TRUE(d->setFocus());
    EXPECT_EQ(root->window()->firstResponder(), a->field());  // not at once
    EXPECT_FALSE(d->isFocused());
    time.runUntilIdle(mode);
    EXPECT_EQ(root->window()->firstResponder(), d->field());
    EXPECT_TRUE(d->isFocused());
    EXPECT_EQ(root->focusedChild(), d.get());
  }
  // An element that takes no focus, or has no view for it, answers no.
  EXPECT_FALSE(root->setFocus());
  EXPECT_FALSE(ns::make<Field>()->setFocus());
}

TEST_F(Focus, ForceDefaultButtonSendsAKeypadEnterToTheWindow) {
  root->updateLayoutAll();
  root->window()->makeKeyAndOrderFront();
  // Without a default button the key goes to the window all the same; nothing is pressed.
  d->forceDefaultButton();
  for (const auto& f : {a, b, c, d}) EXPECT_EQ(f->field()->presses, 0);

  c->setValueForProperty("true", "IsDefaultButton");
  EXPECT_EQ(root->findDefaultButton(), c.get());
  a->forceDefaultButton();  // any element of the window
  EXPECT_EQ(c->field()->presses, 1);
  EXPECT_EQ(a->field()->presses, 0);

  // Another default button takes over.
  b->setValueForProperty("true", "IsDefaultButton");
  root->forceDefaultButton();
  EXPECT_EQ(b->field()->presses, 1);
  EXPECT_EQ(c->field()->presses, 1);
  ns::EventInjector(root->window()).pressReturn();
  EXPECT_EQ(b->field()->presses, 2);
}

}  // namespace
