/*
 * Exercises StringBuilder, a growable UTF-16 buffer whose copies share one record, through its
 * capacity, insertion, removal, reading and sharing. Written reads the text up to Length(), while
 * ZeroFrom looks at the units behind it up to Capacity(), where leftovers of removed text would
 * show. Positions and counts are in units, yet edits are expected to keep surrogate pairs whole,
 * which the cases with kPair probe. The text is also read back through ToString(), whose result is
 * independent of later edits.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/StringBuilder.h"

namespace Ryx {
namespace {

std::u16string UnitsOf(const String& s) { return std::u16string(s.Units(), s.Length()); }

String Text(const std::u16string& units) {
  return String::FromUtf16(units.data(), static_cast<int>(units.size()));
}

// What the builder holds, read unit by unit.
std::u16string Written(const StringBuilder& b) {
  std::u16string units;
  for (int i = 0; i < b.Length(); ++i) units.push_back(static_cast<char16_t>(b.At(i)));
  return units;
}

// Reads beyond Length(), so At() has to accept any index below Capacity().
bool ZeroFrom(const StringBuilder& b, int index) {
  for (int i = index; i < b.Capacity(); ++i)
    if (b.At(i) != 0) return false;
  return true;
}

// The surrogate pair of kSmile: 0x1F600 - 0x10000 is 0xF600, whose upper ten bits 0x3D give 0xD83D
// and whose lower ten bits 0x200 give 0xDE00.
const std::u16string kPair = {0xD83D, 0xDE00};  // U+1F600
constexpr char32_t kSmile = 0x1F600;

// ---- Construction and capacity

TEST(StringBuilderCapacity, Constructors) {
  // A positive request is raised to at least 32 and otherwise taken exactly, so 10 gives 32 and 33
  // gives 33. Zero and negative requests allocate nothing.
  struct Case {
    int requested;
    int capacity;
  } sized[] = {{10, 32}, {32, 32}, {33, 33}, {100, 100}, {0, 0}, {-5, 0}};
  for (const auto& c : sized) {
    SCOPED_TRACE(testing::Message() << "capacity " << c.requested);
    const StringBuilder b(c.requested);
    EXPECT_EQ(b.Capacity(), c.capacity);
    EXPECT_EQ(b.Length(), 0);
    EXPECT_TRUE(b.IsEmpty());
  }

  const StringBuilder none;
  EXPECT_EQ(none.Capacity(), 0);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_TRUE(none.ToString().IsEmpty());

  EXPECT_EQ(StringBuilder(String()).Capacity(), 0);
  const StringBuilder abc(Text(u"abc"));
  EXPECT_EQ(abc.Capacity(), 32);
  EXPECT_EQ(Written(abc), u"abc");
  EXPECT_TRUE(ZeroFrom(abc, 3));
  const std::u16string forty(40, u'x');
  EXPECT_EQ(StringBuilder(Text(forty)).Capacity(), 40);
}

TEST(StringBuilderCapacity, GrowsByDoublingFrom32) {
  StringBuilder b(10);
  for (int i = 0; i < 32; ++i) b.Append(U'a');
  EXPECT_EQ(b.Capacity(), 32);
  // The 33rd unit no longer fits in 32, so the capacity doubles.
  b.Append(U'a');
  EXPECT_EQ(b.Capacity(), 64);
  EXPECT_EQ(b.Length(), 33);

  StringBuilder full(64);
  full.Append(Text(std::u16string(60, u'a')));
  ASSERT_EQ(full.Capacity(), 64);
  full.Append(Text(std::u16string(100, u'b')));
  // 60 + 100 units need 160, more than the doubled 128.
  EXPECT_EQ(full.Capacity(), 160);  // the need beats twice the old capacity
  EXPECT_EQ(full.Length(), 160);
}

TEST(StringBuilderCapacity, EnsureCapacity) {
  StringBuilder b;
  b.EnsureCapacity(5);
  EXPECT_EQ(b.Capacity(), 32);
  b.EnsureCapacity(20);
  EXPECT_EQ(b.Capacity(), 32);
  // Growth takes the larger of the request and twice the old capacity: 40 gives 64, but 200 is
  // more than 128 and is used as it is.
  b.EnsureCapacity(40);
  EXPECT_EQ(b.Capacity(), 64);
  b.EnsureCapacity(200);
  EXPECT_EQ(b.Capacity(), 200);
  b.EnsureCapacity(1);
  EXPECT_EQ(b.Capacity(), 200);  // never shrinks
  EXPECT_EQ(b.Length(), 0);
}

TEST(StringBuilderCapacity, GrowthKeepsTextAndZeroesTheRest) {
  StringBuilder b(Text(u"abcd"));
  b.Remove(2);  // leaves stale units behind the length
  b.EnsureCapacity(100);
  EXPECT_EQ(Written(b), u"ab");
  // "c" and "d" were still in the old buffer behind the length; growing must not carry them over.
  EXPECT_TRUE(ZeroFrom(b, 2));
}

// ---- Insertion

TEST(StringBuilderInsert, CodePointPositions) {
  // Positions outside the text are clamped: -3 inserts at the start and 50 at the end. A position
  // between the halves of a pair moves behind the pair.
  struct Case {
    std::u16string text;
    char32_t codePoint;
    int position;
    std::u16string expected;
  } cases[] = {
      {u"ac", U'b', 1, u"abc"},
      {u"bc", U'a', -3, u"abc"},
      {u"ab", U'c', 50, u"abc"},
      {u"ab", kSmile, 1, u"a" + kPair + u"b"},
      {kPair, U'x', 1, kPair + u"x"},  // not between the halves
      {kPair, U'x', 0, u"x" + kPair},
      {u"ab", 0xD800, 1, u"ab"},  // invalid code points are ignored
      {u"ab", 0xFFFE, 1, u"ab"},
      {u"ab", 0, 1, u"ab"},
      {u"", U'z', 4, u"z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code point " << static_cast<uint32_t>(c.codePoint)
                                    << " position " << c.position);
    StringBuilder b(Text(c.text));
    b.Insert(c.codePoint, c.position);
    EXPECT_EQ(Written(b), c.expected);
  }
}

TEST(StringBuilderInsert, Text) {
  StringBuilder b;
  b.Append(Text(u"ad"));
  b.Insert(Text(u"bc"), 1);
  EXPECT_EQ(Written(b), u"abcd");
  b.Insert(Text(kPair), 0);
  b.Insert(Text(u"-"), 1);  // lands after the pair
  EXPECT_EQ(Written(b), kPair + u"-abcd");
  // A negative position means the start for text as well.
  b.Insert(Text(u"!"), -1);
  b.Append(Text(u"?"));
  EXPECT_EQ(UnitsOf(b.ToString()), u"!" + kPair + u"-abcd?");

  StringBuilder empty;
  empty.Insert(String(), 0);
  empty.Append(String());
  EXPECT_EQ(empty.Capacity(), 0);  // nothing inserted, nothing allocated
}

// ---- Removal

TEST(StringBuilderRemove, Ranges) {
  // A count of -1 reaches to the end, and too large a count is cut there. An edge inside a pair
  // moves inward: for a pair plus "a", start 1 and count 2 cover units 1 to 2, the start moves to
  // 2, and only the "a" goes.
  struct Case {
    std::u16string text;
    int start;
    int count;
    std::u16string expected;
  } cases[] = {
      {u"abc", 0, -1, u""},
      {u"abc", -2, 5, u""},
      {u"abc", 0, 3, u""},
      {u"abc", 0, 2, u"c"},
      {u"abc", 1, -1, u"a"},
      {u"abc", 1, 1, u"ac"},
      {u"abc", 1, 9, u"a"},
      {u"abc", 3, 1, u"abc"},
      {u"abc", 1, 0, u"abc"},
      {kPair + u"a", 1, 1, kPair + u"a"},  // the low half alone: nothing
      {kPair + u"a", 1, 2, kPair},         // only the 'a'
      {u"a" + kPair, 1, 1, u"a" + kPair},  // the high half alone: nothing
      {u"a" + kPair, 0, 2, kPair},         // the range may not end inside the pair
      {u"a" + kPair + u"b", 1, 2, u"ab"},
      {u"a" + kPair + u"b", 2, -1, u"a" + kPair},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " count " << c.count);
    StringBuilder b(Text(c.text));
    b.Remove(c.start, c.count);
    EXPECT_EQ(Written(b), c.expected);
  }
}

TEST(StringBuilderRemove, WholeTextClears) {
  StringBuilder b(Text(u"abc"));
  b.Remove(1);  // stale 'b', 'c' stay behind the length
  b.Append(U'x');
  // Removing everything also zeroes the buffer, including the stale "c" at index 2 behind "ax". A
  // partial removal leaves such units in place.
  b.Remove(0, -1);
  EXPECT_EQ(b.Length(), 0);
  EXPECT_EQ(b.Capacity(), 32);
  EXPECT_TRUE(ZeroFrom(b, 0));

  StringBuilder none;
  // Without a buffer there is nothing to remove, and none may be allocated for it.
  none.Remove(0);
  EXPECT_EQ(none.Capacity(), 0);
}

TEST(StringBuilderClear, KeepsCapacityAndZeroesUnits) {
  StringBuilder b(Text(std::u16string(50, u'q')));
  b.Clear();
  EXPECT_EQ(b.Length(), 0);
  // The buffer is kept for reuse, so the next append does not need to grow it.
  EXPECT_EQ(b.Capacity(), 50);
  EXPECT_TRUE(ZeroFrom(b, 0));
  b.Append(U'a');
  EXPECT_EQ(Written(b), u"a");
}

// ---- Reading

TEST(StringBuilderRead, CodePoints) {
  const StringBuilder b(Text(u"a" + kPair));
  EXPECT_EQ(b.CodePointAt(0), U'a');
  EXPECT_EQ(b.CodePointAt(1), kSmile);
  // Index 2 is the low half, where no code point starts, so the answer is 0. At() returns the raw
  // unit instead.
  EXPECT_EQ(b.CodePointAt(2), 0U);
  EXPECT_EQ(b.At(1), 0xD83D);
}

TEST(StringBuilderRead, ToStringCopies) {
  StringBuilder b(Text(u"ab"));
  const String first = b.ToString();
  b.Append(U'c');
  EXPECT_EQ(UnitsOf(first), u"ab");  // the string does not follow the builder
  EXPECT_EQ(UnitsOf(b.ToString()), u"abc");
  EXPECT_EQ(Written(b), u"abc");
  b.Clear();
  EXPECT_TRUE(b.ToString().IsEmpty());
}

// ---- Sharing

TEST(StringBuilderSharing, CopiesSeeEachOther) {
  StringBuilder a(Text(u"x"));
  StringBuilder b = a;
  b.Append(U'y');
  // "z" must land behind the "y" written through b, so the copies share the length as well as the
  // units.
  a.Append(U'z');
  EXPECT_EQ(Written(a), u"xyz");
  EXPECT_EQ(Written(b), u"xyz");

  StringBuilder c;
  c = a;
  c.Remove(0, 1);
  EXPECT_EQ(Written(a), u"yz");
  c = c;  // self-assignment keeps the record
  EXPECT_EQ(Written(c), u"yz");

  StringBuilder moved = std::move(c);
  // Moving hands over the same record, so the append still shows through a.
  moved.Append(U'!');
  EXPECT_EQ(Written(a), u"yz!");

  StringBuilder other(Text(u"other"));
  other = a;  // releases its own record
  EXPECT_EQ(Written(other), u"yz!");
}

TEST(StringBuilderSharing, CopiesAcrossThreads) {
  // The threads only make and drop copies and leave the text alone, so what they contend for is
  // the ownership of the shared record.
  const StringBuilder shared(Text(u"abc"));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < 10000; ++i) {
        StringBuilder copy = shared;
        StringBuilder again(copy);
        // Assigning an empty builder gives up one hold on the record. One release too many would
        // free the text that is read after the joins.
        again = StringBuilder();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(Written(shared), u"abc");
}

}  // namespace
}  // namespace Ryx
