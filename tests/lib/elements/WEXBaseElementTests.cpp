/*
 * Exercises the base element class through small trees of a recording subclass: how a property
 * value is looked up through layered defaults, parents and bindings, how a change is handled and
 * passed to the host, and how tree edits, id searches and text collection behave. Each test builds
 * its own elements, and a host where one is needed, so nothing carries over between tests. Within
 * a test order matters a great deal, because reading a property or finding an id fills a cache or
 * memo that later steps rely on. Many expectations therefore read a value first, change something
 * above it, then read again.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "lib/elements/WEXBaseElement.h"
#include "lib/util/WEXBinding.h"
#include "lib/util/WEXDefaults.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using cg::Color;
using ns::Ref;
using wex::Value;
using wex::WEXBaseElement;
using wex::WEXDefaults;
using wex_test::Utf8;

// A kind that records the view hooks and the changes it handled.
class Probe : public WEXBaseElement {
 public:
  explicit Probe(int most = UnlimitedChildren) : m_most(most) {}
  Ryx::String elementName() const override { return "Probe"; }
  int maxChildren() const override { return m_most; }
  // Records the name first and then forwards to the base class, so the normal reaction to a
  // change, such as the calls to the view hooks below, still happens.
  bool handlePropertyChanged(const Ryx::String& property) override {
    handled.push_back(Utf8(property));
    return WEXBaseElement::handlePropertyChanged(property);
  }
  std::vector<std::string> handled;
  std::vector<std::string> hooks;

 protected:
  // The two hooks replace the base versions without calling them. Only the order and kind of the
  // calls can be observed, not an effect on a view.
  void setBorderViewHidden(bool hidden) override { hooks.push_back(hidden ? "hide" : "show"); }
  void updateBorderView() override { hooks.push_back("updateBorderView"); }

 private:
  int m_most;
};

// Stands in for a character element that contributes text. It answers true to isCharacterElement,
// which lets an element that takes no children still accept it through addChild.
class Character : public WEXBaseElement {
 public:
  Ryx::String elementName() const override { return "Space"; }
  bool isCharacterElement() const override { return true; }
  Ryx::String text() override { return " "; }
};

// Returns an owning reference that the test must hold, since the tests pass bare pointers to
// addChild and the search methods. With the default arguments the element has no host and no limit
// on children.
ns::Ref<Probe> probe(wex_test::TestHost* host = nullptr, int most = WEXBaseElement::UnlimitedChildren) {
  ns::Ref<Probe> element = ns::make<Probe>(most);
  element->setHost(host);
  return element;
}

// Markup attributes over the kind's defaults and a style, as the parser builds them.
ns::Ref<WEXDefaults> markupDefaults(std::initializer_list<std::pair<const char*, const char*>> attributes,
                                ns::Ref<WEXDefaults> kind, ns::Ref<WEXDefaults> style) {
  ns::Ref<WEXDefaults> defaults = WEXDefaults::defaultsWithValuesAndKeys(attributes);
  // The base added last wins. With "4" in kind and "3" in style the lookup below yields 3, so
  // swapping these two calls would turn the precedence of style and kind around.
  defaults->addBaseDefaults(kind);
  defaults->addBaseDefaults(style);
  return defaults;
}

TEST(WEXBaseElementLookup, PrecedenceOfTheLayers) {
  // The layers are bits so that a row can combine them. Each layer supplies its own number,
  // Explicit 1, Markup 2, Style 3, Kind 4 and Parent 5, so the value that comes back names the
  // layer that won. For example, Style | Kind | Parent on FontSize gives 3.
  enum Layer { Explicit = 1, Markup = 2, Style = 4, Kind = 8, Parent = 16 };
  struct Case {
    const char* property;
    int layers;
    Value expected;
  };
  // FontSize is inherited (global default 13), Opacity is not (global 255);
  // MinWidth and BulletFontSize have no global default (zeros of integer and size).
  const Case cases[] = {
      {"FontSize", Explicit | Markup | Style | Kind | Parent, Value::integer(1)},
      {"FontSize", Markup | Style | Kind | Parent, Value::integer(2)},
      {"FontSize", Style | Kind | Parent, Value::integer(3)},
      {"FontSize", Kind | Parent, Value::integer(4)},
      {"FontSize", Parent, Value::integer(5)},
      {"FontSize", 0, Value::integer(13)},
      {"Opacity", Style | Parent, Value::integer(3)},
      {"Opacity", Parent, Value::integer(255)},
      {"MinWidth", Parent, Value::integer(0)},
      {"BulletFontSize", 0, Value::real(0.0)},
      {"Title", Kind, "4"},
      {"Title", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " layers " + std::to_string(c.layers));
    const char* name = c.property;
    // An absent layer becomes an empty defaults object rather than a null one, so markupDefaults
    // can chain the same two bases for every row.
    auto only = [&](int layer, const char* text) {
      return (c.layers & layer) ? WEXDefaults::defaultsWithValuesAndKeys({{name, text}}) : WEXDefaults::defaults();
    };
    ns::Ref<Probe> parent = probe();
    if (c.layers & Parent) parent->setValueForProperty("5", name);
    ns::Ref<Probe> child = probe();
    parent->addChild(child.get());
    child->setPropertyDefaults(markupDefaults({}, only(Kind, "4"), only(Style, "3")));
    // Replaces the defaults set just above with a set that also holds the markup attribute. Rows
    // without the Markup bit keep the first set, whose attributes are empty.
    if (c.layers & Markup) {
      child->setPropertyDefaults(markupDefaults({{name, "2"}}, only(Kind, "4"), only(Style, "3")));
    }
    if (c.layers & Explicit) child->setValueForProperty("1", name);
    const Value value = child->valueForProperty(name);
    EXPECT_EQ(value, c.expected);
    // Checked apart from equality so that the kind of zero is pinned too: MinWidth must give an
    // integer 0 and BulletFontSize a real 0.0.
    EXPECT_EQ(value.type(), c.expected.type());
    // With no layer present and the global default switched off the lookup has nothing left and
    // gives nil. That shows the value expected by such a row came from the last fallback.
    if (c.layers == 0) {
      EXPECT_TRUE(child->valueForPropertyUseGlobalDefault(name, false).isNil());
    }
  }
}

TEST(WEXBaseElementLookup, InheritedValuesFollowTheParent) {
  ns::Ref<Probe> parent = probe();
  ns::Ref<Probe> child = probe();
  ns::Ref<Probe> grandchild = probe();
  parent->addChild(child.get());
  child->addChild(grandchild.get());
  parent->setValueForProperty("red", "TextColor");
  parent->setValueForProperty("blue", "BorderColor");
  // Nothing is set on the child in between, so the value comes from two levels up. This read also
  // has to precede the next change, as it loads the value that the change must then displace.
  EXPECT_EQ(grandchild->valueForProperty("TextColor"), (Color{1, 0, 0, 1}));
  // The parent's change reaches the cached values below it.
  parent->setValueForProperty("#00FF00", "TextColor");
  EXPECT_EQ(grandchild->valueForProperty("TextColor"), (Color{0, 1, 0, 1}));
  // BorderColor is not inherited: the global clear.
  EXPECT_EQ(child->valueForProperty("BorderColor"), ns::Color::clearColor());
  // A child taken out of the tree forgets what it inherited.
  parent->removeChild(child.get());
  // The grandchild is still attached to the removed child. Checking it, rather than the child,
  // shows that the inherited value is dropped through the whole detached subtree.
  EXPECT_EQ(grandchild->valueForProperty("TextColor"), ns::Color::textColor());
  EXPECT_FALSE(child->parent());
}

TEST(WEXBaseElementLookup, TypedGettersReportOtherTypes) {
  // Has to exist before the getters run, so that their reports are collected here and can be
  // compared at the end.
  wex_test::RecordingAssertionHandler handler;
  ns::Ref<Probe> element = probe();
  element->setValueForProperty("12 apples", "Title");
  element->setValueForProperty("7", "MinWidth");
  // A number getter on a text value still returns a result, here the leading digits of "12
  // apples", and reports the mismatch as well.
  EXPECT_EQ(element->intValueForProperty("Title"), 12);
  EXPECT_TRUE(element->boolValueForProperty("Title") == true);
  EXPECT_EQ(Utf8(element->stringValueForProperty("MinWidth")), "7");
  EXPECT_EQ(element->floatValueForProperty("MinWidth"), 7.0f);
  EXPECT_EQ(element->floatValueForProperty("FontSize"), 13.0f);
  EXPECT_EQ(Utf8(element->stringValueForEnumProperty("VerticalAlignment")), "Top");
  // Three of the six getter calls report, listed in call order: the int and bool reads of Title
  // and the string read of MinWidth. Reading an integer property as float, or an enum property by
  // its name, is no mismatch and adds nothing.
  EXPECT_EQ(handler.sourcedMessages(),
            (std::vector<std::string>{"lib/elements/WEXBaseElement: Title is not a number property.",
                                      "lib/elements/WEXBaseElement: Title is not a number property.",
                                      "lib/elements/WEXBaseElement: MinWidth is not a string property."}));
}

TEST(WEXBaseElementProperties, SettingCachesChangeHandlingAndHostUpdates) {
  wex_test::TestHost host;
  ns::Ref<Probe> element = probe(&host);
  element->setValueForProperty("Center", "HorizontalAlignment");
  // The enum name is converted when the value is stored or read, so callers see the number:
  // "Center" is 1, and the default seen further down is 0.
  EXPECT_EQ(element->valueForProperty("HorizontalAlignment"), Value::integer(1));
  EXPECT_EQ(host.callNames(), std::vector<std::string>{"scheduleUpdate"});
  host.clearCalls();
  // Visible hides the border view at once and asks for no layout pass.
  element->setValueForProperty("false", "Visible");
  EXPECT_EQ(element->hooks, std::vector<std::string>{"hide"});
  EXPECT_TRUE(host.calls.empty());
  element->setValueForProperty("ToolTip", "ToolTipText");
  EXPECT_EQ(element->hooks, (std::vector<std::string>{"hide", "updateBorderView"}));
  // The host's calls were cleared before Visible was set, so this single update belongs to
  // ToolTipText.
  EXPECT_EQ(host.count("scheduleUpdate"), 1);
  // Nil removes the explicit value.
  element->setValueForProperty(Value(), "HorizontalAlignment");
  EXPECT_EQ(element->valueForProperty("HorizontalAlignment"), Value::integer(0));
  // HorizontalAlignment appears twice because removing a value is handled as a change just like
  // setting one.
  EXPECT_EQ(element->handled,
            (std::vector<std::string>{"HorizontalAlignment", "Visible", "ToolTipText", "HorizontalAlignment"}));
  // A value made for its type is kept as it is; a tilde is kept as text when told so.
  element->setValueForProperty(ns::Color::whiteColor(), "TextColor");
  EXPECT_EQ(element->valueForProperty("TextColor"), ns::Color::whiteColor());
  element->setValueForPropertyTreatingLeadingTildeAsBindingIndicator("~x", "Title", false);
  EXPECT_EQ(element->valueForProperty("Title"), "~x");
}

TEST(WEXBaseElementProperties, TakePropertyCopiesTheEffectiveValueWithoutHandling) {
  wex_test::TestHost host;
  host.bindings["Name"] = "bound";
  ns::Ref<Probe> source = probe(&host);
  source->setValueForProperty("~Name", "Title");
  ns::Ref<Probe> target = probe(&host);
  // Setting up the source may already have called the host. Clearing here makes the later count
  // cover only the copy.
  host.clearCalls();
  target->takePropertyFromElement("Title", source.get());
  EXPECT_EQ(target->valueForProperty("Title"), "bound");
  EXPECT_TRUE(target->handled.empty());
  EXPECT_EQ(host.count("scheduleUpdate"), 0);
  host.bindings["Name"] = "changed";
  EXPECT_EQ(target->valueForProperty("Title"), "bound");  // a copy, not the binding
}

TEST(WEXBaseElementProperties, IsDefaultButtonIsExclusive) {
  wex_test::TestHost host;
  ns::Ref<Probe> root = probe(&host);
  ns::Ref<Probe> first = probe(&host);
  ns::Ref<Probe> second = probe(&host);
  ns::Ref<Probe> inner = probe(&host);
  root->addChild(first.get());
  root->addChild(second.get());
  second->addChild(inner.get());
  first->setValueForProperty("true", "IsDefaultButton");
  EXPECT_EQ(root->findDefaultButton(), first.get());
  // The button that loses the flag is not a sibling of inner: first hangs directly under root,
  // while inner is below second. Exclusivity therefore has to reach across the tree, not just one
  // list of children.
  inner->setValueForProperty("true", "IsDefaultButton");
  EXPECT_FALSE(first->boolValueForProperty("IsDefaultButton"));
  EXPECT_FALSE(root->boolValueForProperty("IsDefaultButton"));
  EXPECT_TRUE(inner->boolValueForProperty("IsDefaultButton"));
  EXPECT_EQ(root->findDefaultButton(), inner.get());
  // The search covers the receiver and what is below it. So second finds inner, while first, which
  // has lost its own flag and has no children, finds nothing.
  EXPECT_EQ(second->findDefaultButton(), inner.get());
  EXPECT_FALSE(first->findDefaultButton());
}

TEST(WEXBaseElementBindings, PollFindsChangedBindingsOnly) {
  wex_test::TestHost host;
  host.bindings["Working"] = "true";
  host.bindings["Name"] = "A";
  ns::Ref<Probe> root = probe(&host);
  ns::Ref<Probe> child = probe(&host);
  root->addChild(child.get());
  child->setValueForProperty("~Working", "Visible");
  child->setValueForProperty("~Name", "Title");
  child->setValueForProperty("~Unread", "Text");  // never read: not polled
  // These two reads are needed for the polls that follow: a binding is polled only once it has
  // been loaded, and the loaded value is what the poll compares against.
  EXPECT_TRUE(child->isVisible());
  EXPECT_EQ(Utf8(child->stringValueForProperty("Title")), "A");
  child->handled.clear();
  root->validateLoadedBindingsInTree();
  EXPECT_TRUE(child->handled.empty());

  host.bindings["Working"] = "false";
  root->validateLoadedBindingsInTree();
  // Both bindings were loaded, but only Working has a new value, so Title must not appear.
  EXPECT_EQ(child->handled, std::vector<std::string>{"Visible"});
  EXPECT_FALSE(child->isVisible());
  // The element's own binding values come before the parent's and the host's.
  child->handled.clear();
  root->setValueForBinding("B", "Name");
  // The value set on the parent is visible at once, without a poll in between, and hides the
  // host's "A".
  EXPECT_EQ(Utf8(child->stringValueForProperty("Title")), "B");
  child->setValueForBinding("C", "Name");
  root->validateLoadedBindingsInTree();
  // The list was cleared before the root's binding value was set, so across both changes and the
  // poll Title is handled just once.
  EXPECT_EQ(child->handled, std::vector<std::string>{"Title"});
  EXPECT_EQ(Utf8(child->stringValueForProperty("Title")), "C");
  EXPECT_EQ(child->valueForBinding("Name"), "C");
  // Nil removes the child's own value, so the lookup goes on to the parent and finds "B" again.
  child->setValueForBinding(Value(), "Name");
  EXPECT_EQ(child->valueForBinding("Name"), "B");
  EXPECT_TRUE(root->valueForBinding("Working").isNil());  // valueForBinding never asks the host
  // A collapsed subtree is not polled.
  root->setValueForProperty("true", "Collapsed");
  child->handled.clear();
  // Working really changes here, from "false" to "true". The empty list below thus comes from the
  // collapsed root stopping the poll, not from a lack of changes.
  host.bindings["Working"] = "true";
  root->validateLoadedBindingsInTree();
  EXPECT_TRUE(child->handled.empty());
}

TEST(WEXBaseElementBindings, ABadBindingCountsAsChangedAtEveryPoll) {
  wex_test::TestHost host;
  ns::Ref<Probe> element = probe(&host);
  // Capturing starts before the malformed expressions are set, so the parser's messages are caught
  // whether they are printed on setting or on reading.
  testing::internal::CaptureStderr();
  element->setValueForProperty("~1 +", "MinWidth");
  element->setValueForProperty("~", "Title");
  // A failed expression falls back according to the property: MinWidth, an integer, gives 0, while
  // Title gives nil.
  EXPECT_EQ(element->valueForProperty("MinWidth"), Value::integer(0));
  EXPECT_TRUE(element->valueForProperty("Title").isNil());
  for (int poll = 0; poll < 3; ++poll) {
    element->handled.clear();
    element->validateLoadedBindings();
    // The order in which a poll visits the bindings is not part of what is tested, so the names
    // are sorted before comparing.
    std::sort(element->handled.begin(), element->handled.end());
    EXPECT_EQ(element->handled, (std::vector<std::string>{"MinWidth", "Title"}));
    // Reading again loads both bindings for the next round, as a poll skips bindings that have not
    // been read.
    element->valueForProperty("MinWidth");
    element->valueForProperty("Title");
  }
  const std::string errors = testing::internal::GetCapturedStderr();
  // The message quotes the expression without its tilde. "~1 +" is shown as "1 +", and a lone "~"
  // leaves an empty expression.
  EXPECT_NE(errors.find("yacc error (syntax error) parsing: 1 +\n"), std::string::npos);
  EXPECT_NE(errors.find("yacc error (syntax error) parsing: \n"), std::string::npos);
  // Adding 1 to an identifier nothing defines.
  element->setValueForProperty("~Nowhere + 1", "Title");
  // The undefined identifier counts as zero, so the sum is 0 + 1, and Title gives it as the text
  // "1".
  EXPECT_EQ(element->valueForProperty("Title"), "1");
}

TEST(WEXBaseElementTree, ChildrenLimitsAndCharacterElements) {
  ns::Ref<Probe> text = probe(nullptr, 0);
  // Accepted with result 0 although the limit is no children: a character element is taken in as
  // text instead of as a child. The test keeps no reference to it, yet its space is still there
  // when text() is read afterwards.
  EXPECT_EQ(text->addChild(ns::make<Character>().get()), 0);
  EXPECT_EQ(text->childCount(), 0);
  EXPECT_EQ(Utf8(text->text()), " ");

  ns::Ref<Probe> single = probe(nullptr, 1);
  ns::Ref<Probe> first = probe();
  ns::Ref<Probe> second = probe();
  EXPECT_EQ(single->insertChildIndex(first.get(), 0), 0);
  // A full element refuses the newcomer instead of replacing what it holds. The checks that follow
  // confirm that first stays in place and that second was given no parent.
  EXPECT_EQ(single->insertChildIndex(second.get(), 0), WEXBaseElement::ResultFull);
  EXPECT_EQ(single->addChild(second.get()), WEXBaseElement::ResultFull);
  ASSERT_EQ(single->childCount(), 1);
  EXPECT_EQ(single->childAtIndex(0), first.get());
  EXPECT_FALSE(single->childAtIndex(1));
  EXPECT_FALSE(second->parent());

  // Moving a child takes it from its old parent.
  ns::Ref<Probe> other = probe();
  other->addChild(first.get());
  EXPECT_EQ(single->childCount(), 0);
  EXPECT_EQ(first->parent(), other.get());
  ns::Ref<Probe> a = probe();
  // Inserted in front of first, so with the next insertion the order becomes a, first, second.
  other->insertChildIndex(a.get(), 0);
  other->insertChildIndex(second.get(), 99);  // past the end: appended
  ASSERT_EQ(other->childCount(), 3);
  EXPECT_EQ(other->childAtIndex(0), a.get());
  EXPECT_EQ(other->childAtIndex(2), second.get());
  other->removeAllChildren();
  EXPECT_EQ(other->childCount(), 0);
  EXPECT_FALSE(a->parent());
}

TEST(WEXBaseElementTree, ChildrenOutliveTheirParent) {
  ns::Ref<Probe> child = probe();
  {
    ns::Ref<Probe> parent = probe();
    parent->setValueForProperty("red", "TextColor");
    parent->addChild(child.get());
    // Loads the inherited red while the parent is alive. Without this read the final check could
    // not show that the destroyed parent's value is dropped from the cache.
    EXPECT_EQ(child->valueForProperty("TextColor"), (Color{1, 0, 0, 1}));
  }
  EXPECT_FALSE(child->parent());
  // With the parent gone the child is the top of its own tree, so it is its own root.
  EXPECT_EQ(child->root(), child.get());
  EXPECT_EQ(child->valueForProperty("TextColor"), ns::Color::textColor());
}

TEST(WEXBaseElementTree, SearchByIdWithTheRootsMemo) {
  ns::Ref<Probe> root = probe();
  ns::Ref<Probe> page = probe();
  ns::Ref<Probe> button = probe();
  ns::Ref<Probe> deep = probe();
  root->addChild(page.get());
  page->addChild(button.get());
  button->addChild(deep.get());
  root->setValueForProperty("Root", "Id");
  page->setValueForProperty("Page", "Id");
  button->setValueForProperty("Next", "Id");
  deep->setValueForProperty("Deep", "Id");

  // The search runs below the receiver, with the memo of its root first.
  EXPECT_FALSE(deep->findElementWithId("Next"));
  EXPECT_EQ(root->findElementWithId("Next"), button.get());
  // The same call that failed before now succeeds, because the search from the root has put "Next"
  // in the root's memo, which is asked before the walk.
  EXPECT_EQ(deep->findElementWithId("Next"), button.get());
  EXPECT_EQ(root->findElementWithId("Root"), root.get());
  // Every element in this tree has an Id, so no element matches the empty one.
  EXPECT_EQ(root->findElementWithId(""), nullptr);
  ns::Ref<Probe> anonymous = probe();
  EXPECT_EQ(anonymous->findElementWithId(""), anonymous.get());  // no Id is the empty Id
  // The ids are followed in order from the root. One that is not found, or an empty path, gives
  // null.
  EXPECT_EQ(root->findElementWithIdPath({"Page", "Next", "Deep"}), deep.get());
  EXPECT_FALSE(root->findElementWithIdPath({"Page", "Missing"}));
  EXPECT_FALSE(root->findElementWithIdPath({}));
  EXPECT_EQ(Utf8(button->parentId()), "Page");
  EXPECT_TRUE(root->parentId().IsEmpty());
  EXPECT_TRUE(button->hasId("Next"));
  // The depth limit: the receiver is depth 0.
  EXPECT_FALSE(root->findElementWithIdMaxDepthRootElement("Deep", 2, anonymous.get()));
  EXPECT_EQ(root->findElementWithIdMaxDepthRootElement("Deep", 3, anonymous.get()), deep.get());

  // The memo answers what it holds, even after the element left the tree.
  page->removeChild(button.get());
  EXPECT_EQ(root->findElementWithId("Next"), button.get());
  EXPECT_EQ(page->findElementWithId("Next"), button.get());  // the memo of the root
  root->clearCachedElementIds();
  EXPECT_FALSE(root->findElementWithId("Next"));
  EXPECT_EQ(button->findElementWithId("Deep"), deep.get());  // a root of its own now
  // A root that remembers itself (this must not keep it alive).
  EXPECT_EQ(root->findElementWithId("Root"), root.get());
  // The memo was emptied above. The failed search for "Next" stored nothing, and "Deep" was looked
  // up under button, which has its own memo by then, so "Root" is the one entry.
  EXPECT_EQ(root->findElementWithIdMemoize()->size(), 1u);
}

TEST(WEXBaseElementTree, DerivedStatesOverTheChain) {
  ns::Ref<Probe> root = probe();
  ns::Ref<Probe> middle = probe();
  ns::Ref<Probe> leaf = probe();
  root->addChild(middle.get());
  middle->addChild(leaf.get());
  EXPECT_TRUE(leaf->isTrueVisible());
  EXPECT_FALSE(leaf->isTrueDisabled());
  middle->setValueForProperty("false", "Visible");
  // isVisible looks at the element's own state, while isTrueVisible also takes the ancestors into
  // account. Hiding middle therefore changes only the second answer for leaf.
  EXPECT_TRUE(leaf->isVisible());
  EXPECT_FALSE(leaf->isTrueVisible());
  // Made visible again so that the collapsed root is the sole reason for the next result.
  middle->setValueForProperty("true", "Visible");
  root->setValueForProperty("true", "Collapsed");
  EXPECT_FALSE(leaf->isTrueVisible());
  EXPECT_FALSE(root->isVisible());
  root->setValueForProperty("true", "Disabled");
  EXPECT_TRUE(leaf->isTrueDisabled());
  EXPECT_FALSE(leaf->isDisabled());
  // The value sits on root itself, which has no parent, so the chain starts with the receiver. The
  // flag set as "true" matches as integer 1.
  EXPECT_TRUE(root->parentChainIncludesValueForProperty(Value::integer(1), "Disabled"));
}

TEST(WEXBaseElementText, TextPropertyBeforeCollectedText) {
  ns::Ref<Probe> element = probe();
  EXPECT_FALSE(element->hasCollectedText());
  EXPECT_EQ(Utf8(element->text()), "");
  element->addText("Hello");
  element->addText(" world");
  EXPECT_EQ(Utf8(element->text()), "Hello world");
  // Replaces the pieces gathered by addText instead of appending to them. The Text property set
  // next still takes precedence.
  element->setText("Replaced");
  EXPECT_EQ(Utf8(element->text()), "Replaced");
  element->setValueForProperty("From the property", "Text");
  EXPECT_EQ(Utf8(element->text()), "From the property");
}

TEST(WEXBaseElement, TheBaseKindAndTheAbstractInterface) {
  wex_test::RecordingAssertionHandler handler;
  const ns::Ref<WEXBaseElement> base = ns::make<WEXBaseElement>();
  EXPECT_TRUE(base->elementName().IsEmpty());
  EXPECT_EQ(base->maxChildren(), 0);
  EXPECT_TRUE(base->elementDefaults()->properties().empty());
  EXPECT_EQ(handler.sourcedMessages(), std::vector<std::string>{"lib/elements/WEXBaseElement: FALSE"});
  // Drops the report made by the base kind, so that the count below covers only the calls on bare.
  handler.clear();

  struct Bare : wex::WEXElement {};
  const ns::Ref<wex::WEXElement> bare = ns::make<Bare>();
  // The abstract versions of the two insertion methods return 1 where a working element returned 0
  // on success, and the child is not taken in.
  EXPECT_EQ(bare->addChild(base.get()), 1);
  EXPECT_EQ(bare->insertChildIndex(base.get(), 0), 1);
  EXPECT_EQ(bare->childCount(), 0);
  EXPECT_TRUE(bare->valueForProperty("Visible").isNil());
  EXPECT_FALSE(bare->boolValueForProperty("Visible"));
  EXPECT_FALSE(bare->findElementWithId("x"));
  // Six calls on bare give six reports, so boolValueForProperty does not add a second one by way
  // of valueForProperty. ASSERT stops the test on a mismatch, before the first report is indexed
  // below.
  ASSERT_EQ(handler.reports().size(), 6u);
  for (const auto& report : handler.reports()) {
    EXPECT_EQ(Utf8(report.source), "lib/public/WEXElement");
    EXPECT_EQ(Utf8(report.message), "This is an abstract base class.");
  }
  EXPECT_EQ(Utf8(handler.reports()[0].function), "addChild");
}

}  // namespace
