/*
 * Checks how the shared handles RefCounted, Array and Map and the owning reference CFRef keep and
 * release what they hold. Copying a handle never copies its content: a change made through one
 * shows in all, and the last one to go destroys it. Elements that count their own copies and
 * deaths make this visible. The fixture sets the counters to zero before each test and expects no
 * live element afterwards, so every handle has to be gone when a test body ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/Array.h"
#include "platform/core/CFRef.h"
#include "platform/core/Map.h"
#include "platform/core/RefCounted.h"
#include "platform/core/String.h"
#include "port/cf/CFString.h"

namespace Ryx {
namespace {

// Counts how often elements are made, copied and destroyed.
struct Counted {
  // The counters are plain ints. Threads in these tests may copy handles at will, but must not
  // make, copy or destroy elements, or the counts would race.
  static inline int live = 0;
  static inline int copies = 0;
  static inline int destroyed = 0;

  explicit Counted(int v = 0) : value(v) { ++live; }
  // Declaring this constructor leaves the type without a move constructor, so moving an element
  // counts as a copy too.
  Counted(const Counted& other) : value(other.value) {
    ++live;
    ++copies;
  }
  // Both objects exist already, so assignment changes neither the live count nor the destroyed
  // one.
  Counted& operator=(const Counted& other) {
    value = other.value;
    ++copies;
    return *this;
  }
  ~Counted() {
    --live;
    ++destroyed;
  }

  int value;
};

class Instrumented : public testing::Test {
 protected:
  void SetUp() override { Counted::live = Counted::copies = Counted::destroyed = 0; }
  // By now the locals of the test body are destroyed, so a count above zero is a leak and one
  // below zero a double destruction.
  void TearDown() override { EXPECT_EQ(Counted::live, 0) << "an element leaked or died twice"; }
};

std::vector<int> ValuesOf(const Array<Counted>& array) {
  std::vector<int> values;
  // The loop goes by reference, so reading the values does not disturb the copy count.
  for (const Counted& element : array) values.push_back(element.value);
  return values;
}

// ---- RefCounted

using RefCountedTest = Instrumented;

TEST_F(RefCountedTest, CopiesShareOneObjectWithoutCopyOnWrite) {
  RefCounted<Counted> first = RefCounted<Counted>::Make(1);
  RefCounted<Counted> second = first;
  RefCounted<Counted> third;
  EXPECT_TRUE(third.IsNull());
  third = second;
  third->value = 42;
  EXPECT_EQ(first->value, 42);
  EXPECT_EQ((*second).value, 42);
  EXPECT_EQ(first.Get(), third.Get());
  // Make builds the object in place and the handles only share it, so no copy is ever made.
  EXPECT_EQ(Counted::copies, 0);
  EXPECT_EQ(Counted::live, 1);
}

TEST_F(RefCountedTest, TheLastReleaseDestroysTheObjectOnce) {
  RefCounted<Counted> first(Counted(5));
  // Read after the temporary has died, so the single further destruction expected below is that of
  // the shared object.
  const int madeBefore = Counted::destroyed;  // the temporary moved from
  {
    RefCounted<Counted> second = first;
    // Release gives up this handle's share only; the object lives on through the second handle.
    first.Release();
    EXPECT_TRUE(first.IsNull());
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(Counted::live, 1);
    EXPECT_EQ(second->value, 5);
  }
  EXPECT_EQ(Counted::live, 0);
  EXPECT_EQ(Counted::destroyed, madeBefore + 1);
  first.Release();  // releasing a null handle does nothing
}

TEST_F(RefCountedTest, AssignmentReleasesTheOldRecord) {
  RefCounted<Counted> a = RefCounted<Counted>::Make(1);
  RefCounted<Counted> b = RefCounted<Counted>::Make(2);
  // This was the only handle to the first object, so the object dies here and the live count falls
  // from 2 to 1.
  a = b;
  EXPECT_EQ(Counted::live, 1);
  EXPECT_EQ(a->value, 2);
  a = a;
  EXPECT_EQ(a->value, 2);

  RefCounted<Counted> moved = std::move(a);
  EXPECT_TRUE(a.IsNull());  // NOLINT: moved-from handles are null
  b = std::move(moved);
  EXPECT_EQ(b->value, 2);
  EXPECT_EQ(Counted::live, 1);
}

// Handles held inside the object that their own assignment releases.
struct Node {
  int value = 0;
  RefCounted<Node> next;
};

// Tree contains an array of its own type while still incomplete, so Array can't store its elements
// inline.
struct Tree {
  int value = 0;
  Array<Tree> children;
};

TEST_F(RefCountedTest, AssigningAHandleHeldByTheReleasedObject) {
  RefCounted<Node> head = RefCounted<Node>::Make(Node{1, RefCounted<Node>::Make(Node{2, {}})});
  // The handle on the right lives inside the object that this assignment frees. The new reference
  // has to be taken before the old one is released, or node 2 would die together with node 1.
  head = head->next;  // the old head, which holds `next`, dies here
  ASSERT_FALSE(head.IsNull());
  EXPECT_EQ(head->value, 2);

  head = RefCounted<Node>::Make(Node{3, head});
  // With a move the source handle must be emptied before the old head is released, since the
  // release destroys that handle.
  head = std::move(head->next);
  ASSERT_FALSE(head.IsNull());
  EXPECT_EQ(head->value, 2);

  // The same through arrays, whose copies share one vector the same way.
  Array<Tree> level;
  level.Append(Tree{1, {}});
  level[0].children.Append(Tree{2, {}});
  level = level[0].children;  // the old vector, holding `children`, dies here
  ASSERT_EQ(level.Size(), 1);
  EXPECT_EQ(level[0].value, 2);
}

// ---- Array

using ArrayTest = Instrumented;

TEST_F(ArrayTest, DefaultArrayHasARecordThatCopiesShare) {
  Array<Counted> original;
  EXPECT_EQ(original.Size(), 0);
  EXPECT_TRUE(original.IsEmpty());
  EXPECT_FALSE(original.HasElements());
  EXPECT_EQ(original.begin(), original.end());

  // Even an empty array has a record, so copies made before the first element still see later
  // appends. A default RefCounted, by contrast, is null and shares nothing.
  Array<Counted> copy = original;
  Array<Counted> assigned;
  assigned = copy;
  copy.Append(Counted(1));
  assigned.Append(Counted(2));
  EXPECT_EQ(ValuesOf(original), (std::vector<int>{1, 2}));
  EXPECT_TRUE(original.HasElements());
  original[0].value = 10;
  EXPECT_EQ(copy[0].value, 10);
  const Array<Counted>& constant = assigned;
  EXPECT_EQ(constant[1].value, 2);
}

TEST_F(ArrayTest, CopyingTheArrayCopiesNoElements) {
  Array<Counted> original;
  original.Append(Counted(1));
  original.Append(Counted(2));
  // Appending copies elements, so the baseline is taken once the array is filled.
  const int copiesBefore = Counted::copies;
  Array<Counted> copy(original);
  Array<Counted> moved(std::move(copy));  // a move shares too: every array keeps a record
  Array<Counted> returned = [&] { return original; }();
  EXPECT_EQ(Counted::copies, copiesBefore);
  EXPECT_EQ(copy.Size(), 2);  // NOLINT: still shares the vector
  EXPECT_EQ(returned.Size(), 2);
}

TEST_F(ArrayTest, ReleasingEveryCopyDestroysEachElementOnce) {
  {
    Array<Counted> first;
    for (int i = 0; i < 5; ++i) first.Append(Counted(i));
    // Appending destroys temporaries, so the count is read after the loop. The end of the inner
    // block must add nothing to it.
    const int destroyedBefore = Counted::destroyed;
    {
      Array<Counted> second = first;
      Array<Counted> third = second;
    }
    EXPECT_EQ(Counted::live, 5);
    EXPECT_EQ(Counted::destroyed, destroyedBefore);
  }
  EXPECT_EQ(Counted::live, 0);
}

TEST_F(ArrayTest, AssignmentReleasesTheOldVector) {
  Array<Counted> a;
  a.Append(Counted(1));
  Array<Counted> b;
  b.Append(Counted(2));
  b.Append(Counted(3));
  a = b;
  // Three elements were alive; the one held only by a's old vector is gone.
  EXPECT_EQ(Counted::live, 2);
  EXPECT_EQ(ValuesOf(a), (std::vector<int>{2, 3}));
  a = a;
  EXPECT_EQ(a.Size(), 2);
}

TEST_F(ArrayTest, FromVectorCopiesTheElementsOnce) {
  std::vector<Counted> source;
  source.reserve(3);
  for (int i = 1; i <= 3; ++i) source.emplace_back(i);
  const int copiesBefore = Counted::copies;
  Array<Counted> array(source);
  // Three elements cost exactly three copies, so the new vector may not reallocate while it is
  // being filled.
  EXPECT_EQ(Counted::copies, copiesBefore + 3);
  source[0].value = 99;
  EXPECT_EQ(ValuesOf(array), (std::vector<int>{1, 2, 3}));
}

TEST_F(ArrayTest, InsertPutsTheValueBeforeThePosition) {
  Array<Counted> array;
  array.Insert(array.begin(), Counted(2));  // into the empty vector
  array.Insert(array.begin(), Counted(0));
  array.Insert(array.end(), Counted(3));
  array.Insert(array.begin() + 1, Counted(1));
  EXPECT_EQ(ValuesOf(array), (std::vector<int>{0, 1, 2, 3}));
  // The argument refers into the vector that grows. Growth can move the elements, so the value has
  // to be secured before the old storage goes.
  array.Append(array[0]);  // an element of the same vector
  array.Insert(array.begin(), array[4]);
  EXPECT_EQ(ValuesOf(array), (std::vector<int>{0, 0, 1, 2, 3, 0}));
}

TEST_F(ArrayTest, SortOrdersTheSharedVector) {
  Array<Counted> array;
  for (const int v : {5, 3, 9, 1, 7, 3}) array.Append(Counted(v));
  const Array<Counted> copy = array;
  // Sorting works on the shared vector, so the constant copy made before shows the new order as
  // well. Equal values may stand side by side.
  array.Sort([](const Counted& a, const Counted& b) { return a.value < b.value; });
  EXPECT_EQ(ValuesOf(copy), (std::vector<int>{1, 3, 3, 5, 7, 9}));
}

TEST_F(ArrayTest, CopiesMayBeMadeAndReleasedOnManyThreads) {
  Array<Counted> shared;
  shared.Append(Counted(1));
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&shared] {
      // Only handles are made and dropped here, so the single element stays alive and its counters
      // are left alone.
      for (int i = 0; i < 10000; ++i) {
        Array<Counted> copy = shared;
        Array<Counted> another;
        another = copy;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(Counted::live, 1);
  EXPECT_EQ(shared[0].value, 1);
}

TEST(ArrayOfStrings, SharesAndReleasesItsStrings) {
  Array<String> words;
  {
    const String built = String::FromUtf8("alphabeta");
    words.Append(built);
    // This handle and the first string end with the block. The array's own references must keep
    // both texts alive after that.
    Array<String> copy = words;
    copy.Append(String("gamma"));
  }
  ASSERT_EQ(words.Size(), 2);
  EXPECT_TRUE(words[0] == String("alphabeta"));
  EXPECT_TRUE(words[1] == String("gamma"));
}

// ---- Map

TEST(MapTest, IndexingAMissingKeyInsertsZero) {
  Map<int, unsigned long> table;
  EXPECT_TRUE(table.IsEmpty());
  // Indexing is not a pure lookup: a missing key is added with a zero value, so the map is no
  // longer empty after this line.
  EXPECT_EQ(table[7], 0ul);
  EXPECT_FALSE(table.IsEmpty());
  table[7] = 3;
  EXPECT_EQ(table[7], 3ul);

  Map<int, void*> pointers;
  EXPECT_EQ(pointers[1], nullptr);
  EXPECT_FALSE(pointers.IsEmpty());
}

TEST(MapTest, CopiesShareOneMap) {
  Map<int, int> first;
  Map<int, int> second(first);
  Map<int, int> third;
  third = second;
  second[1] = 10;
  third[2] = 20;
  EXPECT_EQ(first[1], 10);
  EXPECT_EQ(first[2], 20);
  int count = 0;
  for (auto it = first.begin(); it != first.end(); ++it) ++count;
  EXPECT_EQ(count, 2);
}

TEST(MapTest, FindByValueReturnsTheSmallestKeyHoldingIt) {
  Map<int, int> table;
  table[9] = 5;
  table[2] = 5;
  table[4] = 6;
  table[5] = 5;
  // The search goes in key order, so the first match has the smallest key. Keys 2, 5 and 9 hold 5,
  // and the result is 2, whatever the order of insertion.
  auto found = table.FindByValue(5);
  ASSERT_NE(found, table.end());
  EXPECT_EQ(found->first, 2);
  EXPECT_EQ(table.FindByValue(6)->first, 4);
  EXPECT_EQ(table.FindByValue(7), table.end());
  const Map<int, int> empty;
  EXPECT_TRUE(empty.FindByValue(0) == empty.end());
}

TEST(MapTest, StringKeysOrderOrdinallyWithTheEmptyKeyFirst) {
  Map<String, unsigned long> table;
  // Keys are ordered by UTF-16 units, not by code points. The first unit, 0xD83D, is below 0xFFFD,
  // so this pair sorts before the single unit although its code point is higher.
  const char16_t smile[] = {0xD83D, 0xDE00};
  const char16_t replacement[] = {0xFFFD};
  table[String::FromUtf16(replacement, 1)] = 7;
  table[String::FromUtf16(smile, 2)] = 6;
  table[String("a")] = 4;
  table[String("b")] = 5;
  table[String("B")] = 3;
  table[String()] = 1;
  table[String("A")] = 2;
  table[String("ab")] = 9;

  std::vector<unsigned long> order;
  for (auto it = table.begin(); it != table.end(); ++it) order.push_back(it->second);
  // In key order these are the empty key, A, B, a, ab, b, the pair and 0xFFFD. Capitals come
  // before small letters, and a prefix before the longer text.
  const std::vector<unsigned long> expected = {1, 2, 3, 4, 9, 5, 6, 7};
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(table.FindByValue(9)->first == String("ab"));
  EXPECT_EQ(table[String("a")], 4ul);  // equal text, other record: same key
}

// ---- CFRef

TEST(CFRefTest, ReleasesItsReferenceAtTheEndOfTheScope) {
  const cf::UniChar units[] = {u'x'};
  cf::CFStringRef string = cf::CFStringCreateWithCharacters(cf::kCFAllocatorDefault, units, 1);
  // The extra reference keeps the string alive after the owner is gone, so that its count can
  // still be read.
  cf::CFRetain(string);
  {
    const CFRef<cf::CFStringRef> owner(string);
    EXPECT_EQ(owner.Get(), string);
    EXPECT_EQ(cf::CFStringGetLength(owner), 1);  // passes as the raw reference
    // The count is still 2: the owner took over an existing reference and did not add one. Its end
    // brings the count down to 1, which the test releases itself.
    EXPECT_EQ(cf::CFGetRetainCount(string), 2);
  }
  EXPECT_EQ(cf::CFGetRetainCount(string), 1);
  cf::CFRelease(string);

  // An owner without a reference holds null, and its end has nothing to release.
  const CFRef<cf::CFStringRef> none;
  EXPECT_EQ(none.Get(), nullptr);
}

}  // namespace
}  // namespace Ryx
