// The value objects of the Core Foundation stand-in (numbers, booleans,
// dates, arrays, dictionaries) and reading XML property lists into them.

#include "port/cf/CFPropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "port/cf/CFUUID.h"
#include "tests/port/cf/CFTestSupport.h"

namespace {

using namespace cf;

using test::Owned;
using test::Str;

// Checks the type before the cast. A wrong type records a failure and returns a marker text, so
// the calling test goes on without reading another kind of object as a string. A null value has
// type identity 0 and takes the same path.
std::u16string Units(CFTypeRef string) {
  EXPECT_EQ(CFGetTypeID(string), CFStringGetTypeID());
  return CFGetTypeID(string) == CFStringGetTypeID() ? static_cast<CFStringRef>(string)->Units()
                                                    : std::u16string(u"<not a string>");
}

// The number is read through the pointer during the call, so the address of a parameter is enough.
// The caller owns the result.
CFNumberRef Int64(int64_t value) { return CFNumberCreate(nullptr, kCFNumberSInt64Type, &value); }
CFNumberRef Double(double value) { return CFNumberCreate(nullptr, kCFNumberFloat64Type, &value); }

// Parses the text and returns a value the caller owns, or null. When error is given it receives
// the parser's message.
CFPropertyListRef Read(const std::string& xml, std::string* error = nullptr) {
  CFStringRef message = nullptr;
  CFPropertyListRef plist =
      CFPropertyListCreateFromXMLBytes(xml.data(), static_cast<CFIndex>(xml.size()), &message);
  if (error) {
    // Cleared first, so that text left from an earlier call cannot pass for a message. Units of
    // 128 and above become a question mark, which keeps the result plain ASCII.
    error->clear();
    if (message)
      for (char16_t c : message->Units()) *error += static_cast<char>(c < 128 ? c : '?');
  }
  // The message belongs to the caller of the reader, so it is released here; after a successful
  // read it is null.
  CFRelease(message);
  return plist;
}

// The value under a key of a dictionary (not owned).
CFTypeRef ValueOf(CFTypeRef dictionary, const std::u16string& key) {
  // Keys are looked up by value, so a temporary string finds the entry. It is released on return,
  // while the value found stays valid only as long as the dictionary holds it. The argument must
  // really be a dictionary, as the cast does not check.
  Owned<CFStringRef> name(Str(key));
  return CFDictionaryGetValue(static_cast<CFDictionaryRef>(dictionary), name.get);
}

// ---- Reading

// The form the Mac writes, with every element kind.
const char kFullPlist[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "<dict>\n"
    "\t<key>Name</key>\n"
    "\t<string>Tovel &amp; Co</string>\n"
    "\t<key>Count</key>\n"
    "\t<integer>-42</integer>\n"
    "\t<key>Ratio</key>\n"
    "\t<real>0.25</real>\n"
    "\t<key>On</key>\n"
    "\t<true/>\n"
    "\t<key>Off</key>\n"
    "\t<false/>\n"
    "\t<key>When</key>\n"
    "\t<date>2010-07-01T12:00:00Z</date>\n"
    "\t<key>Blob</key>\n"
    "\t<data>\n"
    "\tSGVs\n"
    "\tbG8=\n"
    "\t</data>\n"
    "\t<key>List</key>\n"
    "\t<array>\n"
    "\t\t<string>one</string>\n"
    "\t\t<dict>\n"
    "\t\t\t<key>Inner</key>\n"
    "\t\t\t<integer>7</integer>\n"
    "\t\t</dict>\n"
    "\t\t<array/>\n"
    "\t</array>\n"
    "</dict>\n"
    "</plist>\n";

// Walks the whole sample and checks each element's type before casting to it; an ASSERT guards the
// casts, since a wrong type would make the later calls meaningless.
TEST(PropertyListRead, ReadsEveryElementOfTheMacForm) {
  Owned<CFPropertyListRef> plist(Read(kFullPlist));
  ASSERT_EQ(CFGetTypeID(plist.get), CFDictionaryGetTypeID());
  // Only the top-level keys count: Name, Count, Ratio, On, Off, When, Blob and List. The key Inner
  // belongs to the nested dictionary.
  EXPECT_EQ(CFDictionaryGetCount(static_cast<CFDictionaryRef>(plist.get)), 8);

  EXPECT_EQ(Units(ValueOf(plist.get, u"Name")), u"Tovel & Co");

  auto count = static_cast<CFNumberRef>(ValueOf(plist.get, u"Count"));
  ASSERT_EQ(CFGetTypeID(count), CFNumberGetTypeID());
  // An integer element becomes a 64-bit number even when its value is small. Reading it as 32 bits
  // still reports success, because -42 fits.
  EXPECT_EQ(CFNumberGetType(count), kCFNumberSInt64Type);
  EXPECT_FALSE(CFNumberIsFloatType(count));
  int32_t small = 0;
  EXPECT_TRUE(CFNumberGetValue(count, kCFNumberIntType, &small));
  EXPECT_EQ(small, -42);

  auto ratio = static_cast<CFNumberRef>(ValueOf(plist.get, u"Ratio"));
  ASSERT_EQ(CFGetTypeID(ratio), CFNumberGetTypeID());
  EXPECT_TRUE(CFNumberIsFloatType(ratio));
  double real = 0;
  EXPECT_TRUE(CFNumberGetValue(ratio, kCFNumberDoubleType, &real));
  // 0.25 is a power of two and exact in binary, so comparing with equality is sound.
  EXPECT_EQ(real, 0.25);

  // Compares pointers: the reader hands out the two shared boolean objects and does not create new
  // ones.
  EXPECT_EQ(ValueOf(plist.get, u"On"), kCFBooleanTrue);
  EXPECT_EQ(ValueOf(plist.get, u"Off"), kCFBooleanFalse);

  auto when = static_cast<CFDateRef>(ValueOf(plist.get, u"When"));
  ASSERT_EQ(CFGetTypeID(when), CFDateGetTypeID());
  // 2010-07-01 is 3468 days after 2001-01-01, and 3468 * 86400 + 43200 for noon gives 299678400.
  EXPECT_EQ(CFDateGetAbsoluteTime(when), 299678400.0);

  auto blob = static_cast<CFDataRef>(ValueOf(plist.get, u"Blob"));
  ASSERT_EQ(CFGetTypeID(blob), CFDataGetTypeID());
  // The base64 text is split over two indented lines, so the white space between has to be
  // skipped: SGVs gives "Hel" and bG8= gives "lo", five bytes together.
  ASSERT_EQ(CFDataGetLength(blob), 5);
  EXPECT_EQ(std::memcmp(CFDataGetBytePtr(blob), "Hello", 5), 0);

  auto list = static_cast<CFArrayRef>(ValueOf(plist.get, u"List"));
  ASSERT_EQ(CFGetTypeID(list), CFArrayGetTypeID());
  ASSERT_EQ(CFArrayGetCount(list), 3);
  EXPECT_EQ(Units(CFArrayGetValueAtIndex(list, 0)), u"one");
  CFTypeRef inner = CFArrayGetValueAtIndex(list, 1);
  ASSERT_EQ(CFGetTypeID(inner), CFDictionaryGetTypeID());
  Owned<CFNumberRef> seven(Int64(7));
  // The value is a different object from the one made here, so this has to be CFEqual and not a
  // pointer comparison.
  EXPECT_TRUE(CFEqual(ValueOf(inner, u"Inner"), seven.get));
  // An empty array element still takes its place in the list as an array of no values.
  EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(CFArrayGetValueAtIndex(list, 2))), 0);
}

// The root may stand alone without the enclosing plist element. A successful read leaves the error
// pointer null.
TEST(PropertyListRead, ReadsFromCFDataAndABareRootValue) {
  const std::string xml = "<string>bare</string>";
  Owned<CFDataRef> data(
      CFDataCreate(nullptr, reinterpret_cast<const uint8_t*>(xml.data()), static_cast<CFIndex>(xml.size())));
  CFStringRef error = nullptr;
  Owned<CFPropertyListRef> plist(
      CFPropertyListCreateFromXMLData(nullptr, data.get, kCFPropertyListMutableContainers, &error));
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(Units(plist.get), u"bare");
}

// One leaf element and its content. The expected value is a double for numbers and dates alike, so
// one table serves both; for a date it counts seconds from 2001-01-01 UTC.
struct ScalarCase {
  const char* element;
  const char* text;
  double expected;  // the number, the date, or the string's length
};

// Numbers and dates as they appear in the Mac's files, including the edges.
const ScalarCase kNumberCases[] = {
    {"integer", "0", 0},
    {"integer", "2147483648", 2147483648.0},
    {"integer", "-9223372036854775808", -9223372036854775808.0},
    {"integer", "0x1F", 31},
    {"integer", " 12 ", 12},
    {"real", "-1.5", -1.5},
    {"real", "1e3", 1000},
    {"real", "+2", 2},
    {"date", "2001-01-01T00:00:00Z", 0},
    {"date", "1970-01-01T00:00:00Z", -978307200.0},
    {"date", "2012-02-29T23:59:59Z", 352252799.0},
    // A fraction is dropped, as writing drops it, so a value read and written back stays the same.
    {"date", "2012-02-29T23:59:59.999Z", 352252799.0},
    {"date", "4645-02-01T00:00:00.20Z", 83439244800.0},
};

// Each case is wrapped in a plist element and read. Blanks around an integer are accepted and
// hexadecimal works, so 0x1F gives 1 * 16 + 15 = 31. The large values are powers of two such as
// 2^31 and -2^63, which a double holds exactly.
TEST(PropertyListRead, NumbersAndDates) {
  for (const ScalarCase& c : kNumberCases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.text);
    const std::string xml = std::string("<plist><") + c.element + ">" + c.text + "</" + c.element + "></plist>";
    Owned<CFPropertyListRef> plist(Read(xml));
    ASSERT_NE(plist.get, nullptr);
    // The element name decides which type the reader must produce and which getter yields the
    // value.
    if (std::strcmp(c.element, "date") == 0) {
      ASSERT_EQ(CFGetTypeID(plist.get), CFDateGetTypeID());
      EXPECT_EQ(CFDateGetAbsoluteTime(static_cast<CFDateRef>(plist.get)), c.expected);
    } else {
      ASSERT_EQ(CFGetTypeID(plist.get), CFNumberGetTypeID());
      double value = 0;
      CFNumberGetValue(static_cast<CFNumberRef>(plist.get), kCFNumberDoubleType, &value);
      EXPECT_EQ(value, c.expected);
    }
  }
}

// INT64_MAX is 2^63 - 1, which a double would round up to 2^63. The value is therefore read as a
// 64-bit integer, so that a reader going through double would fail here.
TEST(PropertyListRead, IntegerKeepsAll64Bits) {
  Owned<CFPropertyListRef> plist(Read("<integer>9223372036854775807</integer>"));
  int64_t value = 0;
  EXPECT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(plist.get), kCFNumberSInt64Type, &value));
  EXPECT_EQ(value, INT64_MAX);
}

// Covers named and numeric entities, CDATA and raw UTF-8, where the four bytes F0 9F 98 80 become
// U+1F600, two UTF-16 units. Both ways of writing an empty element give an empty string, not null.
// Blanks inside a string are part of its value, unlike those around an integer.
TEST(PropertyListRead, StringsDecodeEntitiesCdataAndUtf8) {
  struct Case {
    const char* xml;
    std::u16string expected;
  };
  const Case cases[] = {
      {"<string>a &lt;b&gt; &#233;</string>", u"a <b> \u00e9"},
      {"<string/>", u""},
      {"<string></string>", u""},
      {"<string><![CDATA[<raw> & ]]></string>", u"<raw> & "},
      {"<string>Caf\xC3\xA9 \xF0\x9F\x98\x80</string>", u"Caf\u00e9 \U0001F600"},
      {"<string>  kept  </string>", u"  kept  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    Owned<CFPropertyListRef> plist(Read(c.xml));
    EXPECT_EQ(Units(plist.get), c.expected);
  }
}

// A duplicate key is no error: the later value replaces the earlier one and the count stays at 1.
TEST(PropertyListRead, RepeatedKeyKeepsTheLastValue) {
  Owned<CFPropertyListRef> plist(
      Read("<dict><key>k</key><string>first</string><key>k</key><string>last</string></dict>"));
  EXPECT_EQ(CFDictionaryGetCount(static_cast<CFDictionaryRef>(plist.get)), 1);
  EXPECT_EQ(Units(ValueOf(plist.get, u"k")), u"last");
}

// The cases cover broken XML, elements in the wrong place, keys without values, and leaf text that
// does not parse. Some sit right at a limit: 9223372036854775808 is one above the largest 64-bit
// integer, and 29 February 2011 falls in a year without a leap day. A date needs the T and the
// final Z, so a blank or a +01:00 offset is refused.
TEST(PropertyListRead, RejectsWhatIsNotAPropertyList) {
  const char* const cases[] = {
      "",
      "not xml at all",
      "<plist><dict><key>a</key><string>x</string></plist>",  // badly nested
      "<plist><thing/></plist>",
      "<plist></plist>",
      "<plist><string>a</string><string>b</string></plist>",
      "<plist><key>a</key></plist>",
      "<dict><key>a</key></dict>",
      "<dict><string>no key</string></dict>",
      "<dict><key>a</key><key>b</key><true/></dict>",
      "<dict>stray text<key>a</key><true/></dict>",
      "<array><key>a</key></array>",
      "<true>yes</true>",
      "<string><string>x</string></string>",
      "<dict><key>a</key><plist/></dict>",
      "<integer>12a</integer>",
      "<integer></integer>",
      "<integer>9223372036854775808</integer>",
      "<integer>-9223372036854775809</integer>",
      "<real>fast</real>",
      "<date>2010-13-01T00:00:00Z</date>",
      "<date>2011-02-29T00:00:00Z</date>",
      "<date>2010-07-01 12:00:00</date>",
      "<date>2010-07-01T12:00:00+01:00</date>",
      "<data>@@@@</data>",
      "<data>SGVsbG8=QQ==</data>",
  };
  for (const char* xml : cases) {
    SCOPED_TRACE(xml);
    std::string error;
    Owned<CFPropertyListRef> plist(Read(xml, &error));
    // A refusal has two parts, a null value and a message that is not empty.
    EXPECT_EQ(plist.get, nullptr);
    EXPECT_FALSE(error.empty());
  }
}

TEST(PropertyListRead, ErrorTellsTheParsersMessageAndLine) {
  std::string error;
  Owned<CFPropertyListRef> plist(Read("<plist>\n<dict>\n<key>a</dict>\n</plist>", &error));
  EXPECT_EQ(plist.get, nullptr);
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  EXPECT_NE(error.find("mismatched tag"), std::string::npos) << error;
}

// Fixes the depth limit only loosely: 100 levels must be read and 100000 must be refused with
// null. A limit anywhere between the two keeps this test passing.
TEST(PropertyListRead, RefusesDeepNestingButReadsOrdinaryDepth) {
  auto nested = [](int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<array>";
    for (int i = 0; i < depth; ++i) xml += "</array>";
    return xml;
  };
  Owned<CFPropertyListRef> ordinary(Read(nested(100)));
  EXPECT_NE(ordinary.get, nullptr);
  Owned<CFPropertyListRef> deep(Read(nested(100000)));
  EXPECT_EQ(deep.get, nullptr);
}

// The length of 5 leaves out the terminating zero, as the reader goes by the size given. Null data
// is a failed read like any other.
TEST(PropertyListRead, NullErrorPointerIsAllowed) {
  EXPECT_EQ(CFPropertyListCreateFromXMLBytes("<nope", 5, nullptr), nullptr);
  EXPECT_EQ(CFPropertyListCreateFromXMLData(nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(PropertyListRead, EqualTextsGiveEqualValues) {
  Owned<CFPropertyListRef> a(Read(kFullPlist));
  Owned<CFPropertyListRef> b(Read(kFullPlist));
  EXPECT_TRUE(CFEqual(a.get, b.get));
  // Equal values must hash alike, even when each was built by its own parse.
  EXPECT_EQ(CFHash(a.get), CFHash(b.get));
  std::string changed = kFullPlist;
  // The replaced text is 11 characters long and includes the next angle bracket, so it matches the
  // nested 7 and no longer number. The change lies two containers down, which shows that equality
  // compares nested contents.
  changed.replace(changed.find("<integer>7<"), 11, "<integer>8<");
  Owned<CFPropertyListRef> c(Read(changed));
  // Needed because a failed parse would be null, and null would also compare as unequal.
  ASSERT_NE(c.get, nullptr);
  EXPECT_FALSE(CFEqual(a.get, c.get));
}

// ---- Dictionaries

TEST(Dictionary, KeysCompareByValueNotIdentity) {
  Owned<CFMutableDictionaryRef> d(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks));
  // Two separate string objects with the same text, to tell comparison by value from comparison by
  // pointer.
  Owned<CFStringRef> key(Str(u"Key")), sameKey(Str(u"Key")), value(Str(u"v"));
  CFDictionarySetValue(d.get, key.get, value.get);
  // The result is the same object that was stored, so the dictionary keeps a reference and not a
  // copy.
  EXPECT_EQ(CFDictionaryGetValue(d.get, sameKey.get), value.get);
  // 1 and 1.0 are the same key.
  Owned<CFNumberRef> one(Int64(1)), oneReal(Double(1.0));
  CFDictionarySetValue(d.get, one.get, value.get);
  // This needs both CFEqual and CFHash to treat the integer 1 and the real 1.0 as one value.
  EXPECT_TRUE(CFDictionaryContainsKey(d.get, oneReal.get));
  EXPECT_EQ(CFDictionaryGetCount(d.get), 2);
}

TEST(Dictionary, SetAddReplaceAndRemove) {
  Owned<CFMutableDictionaryRef> d(CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr));
  Owned<CFStringRef> a(Str(u"a")), b(Str(u"b")), x(Str(u"x")), y(Str(u"y"));

  // Replace acts only on a key that is present, Add only on one that is absent, and Set on either.
  // The steps below run through each of these cases on the key a.
  CFDictionaryReplaceValue(d.get, a.get, x.get);  // absent: nothing
  EXPECT_FALSE(CFDictionaryContainsKey(d.get, a.get));
  CFDictionaryAddValue(d.get, a.get, x.get);
  CFDictionaryAddValue(d.get, a.get, y.get);  // present: kept
  EXPECT_EQ(CFDictionaryGetValue(d.get, a.get), x.get);
  CFDictionaryReplaceValue(d.get, a.get, y.get);
  EXPECT_EQ(CFDictionaryGetValue(d.get, a.get), y.get);
  CFDictionarySetValue(d.get, b.get, x.get);

  CFTypeRef keys[2] = {}, values[2] = {};
  // Fills both arrays with every entry, so each needs room for the full count, here 2. Replacing
  // the value of a did not move it, so index 0 is still a and index 1 is b with its value x.
  CFDictionaryGetKeysAndValues(d.get, keys, values);
  EXPECT_EQ(keys[0], a.get);  // order of first insertion
  EXPECT_EQ(values[1], x.get);

  CFTypeRef found = nullptr;
  EXPECT_TRUE(CFDictionaryGetValueIfPresent(d.get, b.get, &found));
  EXPECT_EQ(found, x.get);
  CFDictionaryRemoveValue(d.get, a.get);
  // The return value tells an absent key from a present one, which is why the lookup does not rely
  // on the pointer alone.
  EXPECT_FALSE(CFDictionaryGetValueIfPresent(d.get, a.get, &found));
  EXPECT_EQ(CFDictionaryGetCount(d.get), 1);
  CFDictionaryRemoveAllValues(d.get);
  EXPECT_EQ(CFDictionaryGetCount(d.get), 0);
}

TEST(Dictionary, HoldsOneReferenceToEachKeyAndValue) {
  Owned<CFStringRef> key(Str(u"k")), value(Str(u"v")), other(Str(u"w"));
  {
    // The null callbacks do not turn off retaining: the counts below show that the dictionary
    // still holds its keys and values. Apple's own framework would leave them unretained in this
    // case.
    Owned<CFMutableDictionaryRef> d(CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr));
    CFDictionarySetValue(d.get, key.get, value.get);
    // One reference belongs to the Owned variable and one to the dictionary.
    EXPECT_EQ(CFGetRetainCount(key.get), 2);
    EXPECT_EQ(CFGetRetainCount(value.get), 2);
    CFDictionarySetValue(d.get, key.get, value.get);  // same value again
    // Storing the same value again must retain once and release once, leaving the count at 2.
    EXPECT_EQ(CFGetRetainCount(value.get), 2);
    CFDictionarySetValue(d.get, key.get, other.get);
    // Replacing a value releases the old one, so only the test's own reference is left.
    EXPECT_EQ(CFGetRetainCount(value.get), 1);
    Owned<CFDictionaryRef> copy(CFDictionaryCreateCopy(nullptr, d.get));
    // The three holders are the variable, the dictionary and its copy; copying shares the values
    // and retains each.
    EXPECT_EQ(CFGetRetainCount(other.get), 3);
    EXPECT_TRUE(CFEqual(copy.get, d.get));
  }
  // Both dictionaries are gone at the end of the block, so every reference they took must have
  // been given back.
  EXPECT_EQ(CFGetRetainCount(key.get), 1);
  EXPECT_EQ(CFGetRetainCount(other.get), 1);
}

// A single null value makes the whole creation fail. A count of 0 is valid even with null arrays
// and gives an empty dictionary.
TEST(Dictionary, CreateRejectsNullEntries) {
  Owned<CFStringRef> key(Str(u"k"));
  CFTypeRef keys[] = {key.get};
  CFTypeRef values[] = {nullptr};
  EXPECT_EQ(CFDictionaryCreate(nullptr, keys, values, 1, nullptr, nullptr), nullptr);
  Owned<CFDictionaryRef> empty(CFDictionaryCreate(nullptr, nullptr, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(CFDictionaryGetCount(empty.get), 0);
}

// ---- Arrays

TEST(Array, EditsAndIgnoresIndexesOutOfRange) {
  // The comments beside the edits show the contents after each step. An index equal to the count
  // is a valid place for Set, which then appends; anything beyond it changes nothing.
  Owned<CFStringRef> a(Str(u"a")), b(Str(u"b")), c(Str(u"c"));
  Owned<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  CFArrayAppendValue(array.get, a.get);
  CFArrayInsertValueAtIndex(array.get, 0, b.get);  // b a
  CFArrayInsertValueAtIndex(array.get, 5, c.get);  // ignored
  CFArraySetValueAtIndex(array.get, 2, c.get);     // at the end: appends, b a c
  CFArrayRemoveValueAtIndex(array.get, 7);         // ignored
  ASSERT_EQ(CFArrayGetCount(array.get), 3);
  EXPECT_EQ(CFArrayGetValueAtIndex(array.get, 0), b.get);
  EXPECT_EQ(CFArrayGetValueAtIndex(array.get, 2), c.get);
  // The count is 3, so index 3 is the first one past the end; both it and -1 give null.
  EXPECT_EQ(CFArrayGetValueAtIndex(array.get, 3), nullptr);
  EXPECT_EQ(CFArrayGetValueAtIndex(array.get, -1), nullptr);

  Owned<CFStringRef> sameAsA(Str(u"a"));
  // The search is by value and stays within the range. In b a c the text a is found at index 1,
  // while the range that starts at 2 and has length 1 covers only c, so the result is -1.
  EXPECT_EQ(CFArrayGetFirstIndexOfValue(array.get, CFRangeMake(0, 3), sameAsA.get), 1);
  EXPECT_EQ(CFArrayGetFirstIndexOfValue(array.get, CFRangeMake(2, 1), sameAsA.get), -1);

  CFArraySetValueAtIndex(array.get, 0, a.get);  // a a c
  // Overwriting the first slot released b. The string a is now held by its variable and by two
  // slots, which makes 3.
  EXPECT_EQ(CFGetRetainCount(b.get), 1);
  EXPECT_EQ(CFGetRetainCount(a.get), 3);
  CFArrayRemoveAllValues(array.get);
  EXPECT_EQ(CFGetRetainCount(a.get), 1);
}

// ---- Numbers and booleans

TEST(Number, ConversionsTellWhenTheyLoseSomething) {
  // The stored field is what ends up in the buffer, which is checked even when the conversion is
  // not exact. Each case owns its number until the loop releases it.
  struct Case {
    const char* name;
    CFNumberRef number;
    CFNumberType type;
    bool exact;
    double stored;
  };
  const Case cases[] = {
      {"int64 to int32 in range", Int64(-2147483648LL), kCFNumberSInt32Type, true, -2147483648.0},
      {"int64 to int32 too big", Int64(2147483648LL), kCFNumberSInt32Type, false, -2147483648.0},
      {"int64 to int8", Int64(300), kCFNumberSInt8Type, false, 44},
      {"int64 to double exact", Int64(1LL << 53), kCFNumberFloat64Type, true, 9007199254740992.0},
      {"int64 to double rounded", Int64((1LL << 53) + 1), kCFNumberFloat64Type, false, 9007199254740992.0},
      {"double to int32 fraction", Double(1.75), kCFNumberIntType, false, 1},
      {"double to int32 whole", Double(-3.0), kCFNumberIntType, true, -3},
      {"double to int32 saturates", Double(1e12), kCFNumberIntType, false, 2147483647.0},
      {"double to int64 NaN", Double(std::nan("")), kCFNumberSInt64Type, false, 0},
      {"double to float exact", Double(0.5), kCFNumberFloat32Type, true, 0.5},
      {"double to float rounded", Double(0.1), kCFNumberFloat32Type, false, static_cast<double>(0.1f)},
  };
  // Integers that do not fit wrap around: 300 to 8 bits is 300 - 256 = 44, and 2147483648 to 32
  // bits is -2147483648. Reals are cut toward zero, so 1.75 gives 1, and they stop at the limit,
  // so 1e12 gives 2147483647. A 64-bit 2^53 + 1 rounds to 2^53 as a double. In all of these the
  // call returns false but still writes a value.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double stored = 0;
    bool exact;
    // The buffer must have the type that is asked for, since the call writes through an untyped
    // pointer. Each branch sets exact, including the default one, which handles the 64-bit real.
    switch (c.type) {
      case kCFNumberSInt8Type: {
        int8_t v = 0;
        exact = CFNumberGetValue(c.number, c.type, &v);
        stored = v;
        break;
      }
      case kCFNumberSInt32Type:
      case kCFNumberIntType: {
        int32_t v = 0;
        exact = CFNumberGetValue(c.number, c.type, &v);
        stored = v;
        break;
      }
      case kCFNumberSInt64Type: {
        // Starts at 1 and not 0, so that the 0 expected for NaN proves the call wrote to the
        // buffer.
        int64_t v = 1;
        exact = CFNumberGetValue(c.number, c.type, &v);
        stored = static_cast<double>(v);
        break;
      }
      case kCFNumberFloat32Type: {
        float v = 0;
        exact = CFNumberGetValue(c.number, c.type, &v);
        stored = v;
        break;
      }
      default: {
        double v = 0;
        exact = CFNumberGetValue(c.number, c.type, &v);
        stored = v;
      }
    }
    EXPECT_EQ(exact, c.exact);
    EXPECT_EQ(stored, c.stored);
    // Reached even after a mismatch, because the checks above are EXPECT and do not leave the
    // loop.
    CFRelease(c.number);
  }
}

// The number remembers its creation type instead of widening to 64 bits, so the byte size is 4.
// Comparing works across types, and 5 is greater than 2.5. Without a value to read no number is
// made.
TEST(Number, KeepsTheTypeItWasMadeWith) {
  const int32_t small = 5;
  Owned<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberIntType, &small));
  EXPECT_EQ(CFNumberGetType(number.get), kCFNumberIntType);
  EXPECT_EQ(CFNumberGetByteSize(number.get), 4);
  const float f = 2.5f;
  Owned<CFNumberRef> real(CFNumberCreate(nullptr, kCFNumberFloat32Type, &f));
  EXPECT_TRUE(CFNumberIsFloatType(real.get));
  EXPECT_EQ(CFNumberCompare(number.get, real.get, nullptr), kCFCompareGreaterThan);
  EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberIntType, nullptr), nullptr);
}

// INT64_MAX is 2^63 - 1 and the real is 2^63. Turning the integer into a double would round it to
// 2^63 and make the two equal, so the comparison has to work without that rounding.
TEST(Number, CompareAcrossIntegerAndRealIsExact) {
  Owned<CFNumberRef> big(Int64(INT64_MAX)), bigReal(Double(9223372036854775808.0));
  EXPECT_EQ(CFNumberCompare(big.get, bigReal.get, nullptr), kCFCompareLessThan);
  Owned<CFNumberRef> nan1(Double(std::nan(""))), nan2(Double(std::nan("")));
  // NaN differs from itself under the C++ operator, but a dictionary could never find such a key
  // again, so CFEqual treats two NaNs as equal.
  EXPECT_TRUE(CFEqual(nan1.get, nan2.get));  // usable as a key
  Owned<CFNumberRef> zero(Int64(0)), minusZero(Double(-0.0));
  EXPECT_TRUE(CFEqual(zero.get, minusZero.get));
  // Zero and minus zero have different bits as doubles, so a hash taken from the raw bits would
  // break the rule that equal values hash alike.
  EXPECT_EQ(CFHash(zero.get), CFHash(minusZero.get));
}

TEST(Boolean, TwoSharedObjects) {
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
  EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
  // Null reads as false.
  EXPECT_FALSE(CFBooleanGetValue(nullptr));
  EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
  EXPECT_FALSE(CFEqual(kCFBooleanTrue, kCFBooleanFalse));
  // A balanced retain and release must leave the shared object usable, so code can treat it like
  // any other reference.
  CFRelease(CFRetain(kCFBooleanTrue));
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
}

TEST(TypeIdentity, EveryKindHasItsOwnIdentity) {
  Owned<CFStringRef> s(Str(u"s"));
  Owned<CFNumberRef> n(Int64(1));
  Owned<CFDateRef> d(CFDateCreate(nullptr, 1.0));
  Owned<CFMutableArrayRef> a(CFArrayCreateMutable(nullptr, 0, nullptr));
  Owned<CFMutableDictionaryRef> m(CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr));
  Owned<CFDataRef> data(CFDataCreate(nullptr, nullptr, 0));
  // Null has the identity 0, which lets a caller check the type of a missing value without a
  // separate null test.
  EXPECT_EQ(CFGetTypeID(nullptr), 0u);
  EXPECT_EQ(CFGetTypeID(s.get), CFStringGetTypeID());
  EXPECT_EQ(CFGetTypeID(n.get), CFNumberGetTypeID());
  EXPECT_EQ(CFGetTypeID(d.get), CFDateGetTypeID());
  EXPECT_EQ(CFGetTypeID(a.get), CFArrayGetTypeID());
  EXPECT_EQ(CFGetTypeID(m.get), CFDictionaryGetTypeID());
  EXPECT_EQ(CFGetTypeID(data.get), CFDataGetTypeID());
  // Same value, different kinds: not equal.
  EXPECT_FALSE(CFEqual(a.get, m.get));
  // An object never equals null, and the comparison accepts null as its second argument.
  EXPECT_FALSE(CFEqual(s.get, nullptr));
}

// ---- Deep copies

TEST(PropertyListDeepCopy, ContainersAreNewAtEveryDepthAndEqualInValue) {
  Owned<CFPropertyListRef> original(Read(kFullPlist));
  ASSERT_NE(original.get, nullptr);
  Owned<CFPropertyListRef> copy(CFPropertyListCreateDeepCopy(nullptr, original.get, kCFPropertyListMutableContainers));
  ASSERT_NE(copy.get, nullptr);
  // A new object with an equal value: the first check excludes a mere retain, the second a copy
  // that lost something.
  EXPECT_NE(copy.get, original.get);
  EXPECT_TRUE(CFEqual(copy.get, original.get));

  // Changing the inner dictionary of the copy leaves the original's alone.
  auto list = static_cast<CFArrayRef>(ValueOf(copy.get, u"List"));
  auto originalList = static_cast<CFArrayRef>(ValueOf(original.get, u"List"));
  ASSERT_NE(list, originalList);
  // The cast is valid because the copy was asked for with mutable containers, and that applies to
  // nested containers as well as the root.
  auto inner = const_cast<CFMutableDictionaryRef>(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(list, 1)));
  ASSERT_NE(inner, CFArrayGetValueAtIndex(originalList, 1));
  Owned<CFStringRef> key(Str(u"Inner"));
  CFDictionaryRemoveValue(inner, key.get);
  // The removal shows in the copy, while the original's inner dictionary still has its one entry.
  // A shallow copy would have changed both.
  EXPECT_FALSE(CFEqual(copy.get, original.get));
  EXPECT_EQ(CFDictionaryGetCount(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(originalList, 1))), 1);
}

TEST(PropertyListDeepCopy, RefusesWhatIsNoPropertyList) {
  EXPECT_EQ(CFPropertyListCreateDeepCopy(nullptr, nullptr, kCFPropertyListImmutable), nullptr);
  // A UUID is a value of the stand-in, but no property-list value.
  Owned<CFUUIDRef> uuid(CFUUIDCreate(nullptr));
  Owned<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  Owned<CFStringRef> text(Str(u"text"));
  CFArrayAppendValue(array.get, text.get);
  CFArrayAppendValue(array.get, uuid.get);
  // One unsuitable element refuses the whole array, although the string before it is fine; no
  // partial copy comes back.
  EXPECT_EQ(CFPropertyListCreateDeepCopy(nullptr, array.get, kCFPropertyListImmutable), nullptr);
  // A non-string key.
  Owned<CFMutableDictionaryRef> dictionary(
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  Owned<CFNumberRef> number(Int64(1));
  // The dictionary itself takes a number as a key; it is the deep copy that insists on strings.
  CFDictionarySetValue(dictionary.get, number.get, text.get);
  EXPECT_EQ(CFPropertyListCreateDeepCopy(nullptr, dictionary.get, kCFPropertyListImmutable), nullptr);
  // Leaves are shared.
  Owned<CFPropertyListRef> leaf(CFPropertyListCreateDeepCopy(nullptr, text.get, kCFPropertyListImmutable));
  // The same object comes back, with a reference of its own: both Owned variables release it, so
  // the copy must have retained it once.
  EXPECT_EQ(leaf.get, text.get);
}

}  // namespace
