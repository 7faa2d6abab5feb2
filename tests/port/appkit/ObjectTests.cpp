// The one reference-counted base of the toolkit and the framework, and its
// owning handle; its layout is the same in units built with and without the
// debug checks.

#include <gtest/gtest.h>

#include "port/appkit/Object.h"

namespace test {
size_t SizeOfObjectWithoutChecks();
size_t SizeOfDerivedObjectWithoutChecks();
}  // namespace test

namespace {

using ns::Ref;

struct ObjectWithAField : ns::Object {
  int field = 0;
};

TEST(Object, UnitsWithAndWithoutTheDebugChecksSeeOneLayout) {
  EXPECT_EQ(test::SizeOfObjectWithoutChecks(), sizeof(ns::Object));
  EXPECT_EQ(test::SizeOfDerivedObjectWithoutChecks(), sizeof(ObjectWithAField));
}

struct Tracked : ns::Object {
  explicit Tracked(int* alive) : alive(alive) { ++*alive; }
  ~Tracked() override { --*alive; }
  int* alive;
  ns::Ref<Tracked> next;  // lets an object hold the last handle of another
};

struct Derived : Tracked {
  using Tracked::Tracked;
};

TEST(Object, HandlesShareOneCountAndTheLastOneFrees) {
  int alive = 0;
  {
    ns::Ref<Tracked> a = ns::make<Tracked>(&alive);
    EXPECT_EQ(a->retainCount(), 1);
    ns::Ref<Tracked> b = a;
    EXPECT_EQ(a->retainCount(), 2);
    ns::Ref<Tracked> c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(a->retainCount(), 2);
    a = a;  // self-assignment keeps the object
    EXPECT_EQ(c->retainCount(), 2);
    a.reset();
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

TEST(Object, AssigningFromAHandleInsideTheReleasedObjectIsSafe) {
  int alive = 0;
  ns::Ref<Tracked> head = ns::make<Tracked>(&alive);
  head->next = ns::make<Tracked>(&alive);
  head = head->next;  // the old head, which holds `next`, goes during the assignment
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(head->retainCount(), 1);
}

TEST(Object, AdoptLeakAndCasts) {
  int alive = 0;
  ns::Ref<Derived> derived = ns::make<Derived>(&alive);
  ns::Ref<Tracked> base = derived;
  EXPECT_EQ(base->retainCount(), 2);
  EXPECT_EQ(ns::dynamicRefCast<Derived>(base), derived);
  ns::Ref<Tracked> other = ns::make<Tracked>(&alive);
  EXPECT_FALSE(ns::dynamicRefCast<Derived>(other));

  Tracked* raw = other.leak();
  EXPECT_FALSE(other);
  ns::Ref<Tracked> adopted = ns::Ref<Tracked>::adopt(raw);
  EXPECT_EQ(adopted->retainCount(), 1);
  adopted.reset();
  derived.reset();
  base.reset();
  EXPECT_EQ(alive, 0);
}

}  // namespace
