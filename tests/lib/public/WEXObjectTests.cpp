/*
 * Checks reference counting by numbers: each object raises a local counter when made and lowers it
 * when destroyed, so a leak or an early free shows as a wrong count. The handle tests go through
 * copying, moving, assigning, leaking, adopting and casting. The last test nests two recording
 * handlers and checks that a report reaches only the innermost one.
 */
#include <gtest/gtest.h>

#include "lib/public/WEXAssertion.h"
#include "lib/public/WEXObject.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using wex::Ref;

// The destructor writes to the counter, so the counter must outlive the object; the tests declare
// it before their handles.
struct Tracked : wex::Object {
  explicit Tracked(int* alive) : alive(alive) { ++*alive; }
  ~Tracked() override { --*alive; }
  int* alive;
  Ref<Tracked> next;  // lets an object hold the last handle of another
};

struct Derived : Tracked {
  using Tracked::Tracked;
};

TEST(WEXObject, HandlesShareOneCountAndTheLastOneFrees) {
  int alive = 0;
  {
    Ref<Tracked> a = wex::makeRef<Tracked>(&alive);
    EXPECT_EQ(a->retainCount(), 1);
    Ref<Tracked> b = a;
    EXPECT_EQ(a->retainCount(), 2);
    // A move passes b's reference on instead of adding one: a and c are left, so the count stays
    // 2.
    Ref<Tracked> c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(a->retainCount(), 2);
    a = a;  // self-assignment keeps the object
    EXPECT_EQ(c->retainCount(), 2);
    a.reset();
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

TEST(WEXObject, AssigningFromAHandleInsideTheReleasedObjectIsSafe) {
  int alive = 0;
  Ref<Tracked> head = wex::makeRef<Tracked>(&alive);
  head->next = wex::makeRef<Tracked>(&alive);
  // The only handle to the second object lies inside the first. The new object must be retained
  // before the old one is released, or it would die with it. Its count goes 1, 2, then 1 again.
  head = head->next;  // the old head, which holds `next`, goes during the assignment
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(head->retainCount(), 1);
}

TEST(WEXObject, AdoptLeakAndCasts) {
  int alive = 0;
  Ref<Derived> derived = wex::makeRef<Derived>(&alive);
  Ref<Tracked> base = derived;
  EXPECT_EQ(base->retainCount(), 2);
  EXPECT_EQ(wex::dynamicRefCast<Derived>(base), derived);
  Ref<Tracked> other = wex::makeRef<Tracked>(&alive);
  EXPECT_FALSE(wex::dynamicRefCast<Derived>(other));

  // The raw pointer now carries the one reference; adopt takes it over without adding another, so
  // the count is 1 and not 2.
  Tracked* raw = other.leak();
  EXPECT_FALSE(other);
  Ref<Tracked> adopted = Ref<Tracked>::adopt(raw);
  EXPECT_EQ(adopted->retainCount(), 1);
  adopted.reset();
  derived.reset();
  base.reset();
  EXPECT_EQ(alive, 0);
}

TEST(WEXAssertionHandler, IgnoredByDefaultRecordedWhileInstalledRestoredAfter) {
  wex::reportAssertion("lib/x", 1, "nobody hears this");
  {
    wex_test::RecordingAssertionHandler outer;
    {
      wex_test::RecordingAssertionHandler inner;
      WEX_REPORT("lib/util/Inner", "one");
      EXPECT_EQ(inner.sourcedMessages(), std::vector<std::string>{"lib/util/Inner: one"});
    }
    WEX_ASSERT(1 + 1 == 2, "lib/util/Outer", "holds");
    WEX_ASSERT(1 + 1 == 3, "lib/util/Outer", "fails");
    wex::reportAssertionInFunction("void f()", "lib/public/F", 7, "in a function");
    // The assertion that holds leaves no report, and the inner one went elsewhere, which leaves
    // two.
    ASSERT_EQ(outer.reports().size(), 2u);
    EXPECT_EQ(outer.sourcedMessages()[0], "lib/util/Outer: fails");
    EXPECT_EQ(wex_test::Utf8(outer.reports()[1].function), "void f()");
    EXPECT_EQ(outer.reports()[1].line, 7);
  }
  // The call answers the handler it replaces, so null shows that both recorders have put back what
  // they found.
  EXPECT_EQ(wex::setAssertionHandler(nullptr), nullptr);
}

}  // namespace
