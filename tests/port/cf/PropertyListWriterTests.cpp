// Writing property lists as XML in the Mac's form, and reading them back.

#include "port/cf/CFPropertyListWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "port/cf/CFUUID.h"
#include "tests/port/cf/CFTestSupport.h"

namespace {

using namespace cf;

using test::Owned;
using test::Str;

// These helpers return references that the caller owns, ready to be given to Put or Append. Int
// and Int32 differ only in the stored width, which the written integer element does not show.
CFNumberRef Int(int64_t value) { return CFNumberCreate(nullptr, kCFNumberSInt64Type, &value); }
CFNumberRef Int32(int32_t value) { return CFNumberCreate(nullptr, kCFNumberIntType, &value); }
CFNumberRef Real(double value) { return CFNumberCreate(nullptr, kCFNumberFloat64Type, &value); }
CFDataRef Bytes(const std::vector<uint8_t>& bytes) {
  return CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
}
// Gives the bytes 0, 1, 2 and so on, starting again at 0 after 255, so the base64 text is
// predictable.
std::vector<uint8_t> Counting(size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i);
  return bytes;
}

// Takes over the reference of value.
void Put(CFMutableDictionaryRef dictionary, const std::u16string& key, CFTypeRef value) {
  // The dictionary takes its own reference to the value, so releasing the caller's leaves it as
  // the holder. A shared object therefore has to be retained before it is passed in.
  Owned<CFStringRef> name(Str(key));
  CFDictionarySetValue(dictionary, name.get, value);
  CFRelease(value);
}
// Takes over the reference in the same way as Put, so a temporary can be created right in the
// call.
void Append(CFMutableArrayRef array, CFTypeRef value) {
  CFArrayAppendValue(array, value);
  CFRelease(value);
}

// The XML as text; "<null>" when the writer refused.
std::string Xml(CFPropertyListRef plist) {
  Owned<CFDataRef> data(CFPropertyListCreateXMLData(kCFAllocatorDefault, plist));
  if (data.get == nullptr) return "<null>";
  // The data has no terminating zero, so the string is built from pointer and length.
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data.get)),
                     static_cast<size_t>(CFDataGetLength(data.get)));
}

const std::string kPrologue =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

// A dictionary with every kind of value, inserted out of key order.
CFMutableDictionaryRef MakeSample() {
  CFMutableDictionaryRef sample = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  Put(sample, u"SendErrorLogs", Int32(1));
  Put(sample, u"Name", Str(u"Tom & \"Jerry\" <caf\u00e9> \U0001F600"));
  Put(sample, u"Empty", Str(u""));
  // Written as a subtraction because 9223372036854775808 alone does not fit a signed 64-bit
  // literal.
  Put(sample, u"Negative", Int(-9223372036854775807LL - 1));
  Put(sample, u"Half", Real(1.5));
  Put(sample, u"Tenth", Real(0.1));
  Put(sample, u"Whole", Real(2.0));
  // Put releases what it is given, so the shared boolean needs an extra reference first.
  Put(sample, u"Yes", CFRetain(kCFBooleanTrue));
  Put(sample, u"No", CFRetain(kCFBooleanFalse));
  // The 0.75 of a second is there on purpose: the writer drops it, giving 12:30:45.
  Put(sample, u"When", CFDateCreate(nullptr, 299680245.75));
  // 60 bytes are 80 base64 characters. One tab counts as eight columns of the 76, so the first
  // line holds 68 characters, or 51 bytes, and the other 9 bytes go on a second line.
  Put(sample, u"Blob", Bytes(Counting(60)));
  Put(sample, u"Short", Bytes({0xFF}));
  Put(sample, u"Nothing", Bytes({}));
  Put(sample, u"None", CFArrayCreateMutable(nullptr, 0, nullptr));
  Put(sample, u"Bare", CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr));
  CFMutableArrayRef list = CFArrayCreateMutable(nullptr, 0, nullptr);
  Append(list, Str(u"a<b"));
  // Two tabs leave 76 - 16 = 60 characters, which 45 bytes fill exactly, so no second line may
  // follow.
  Append(list, Bytes(Counting(45)));
  CFMutableDictionaryRef inner = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  // Inserted as b then a, so that sorting is checked in a nested dictionary too.
  Put(inner, u"b", Int(2));
  Put(inner, u"a", Int(1));
  Append(list, inner);
  Put(sample, u"List", list);
  // Upper case sorts before lower case, as by UTF-16 units.
  Put(sample, u"apple", Int(0));
  return sample;
}

// The expected bytes for the sample. Keys are sorted at each level, while array elements keep
// their order. Reals use up to 17 significant digits, so 0.1 appears as 0.10000000000000001 and
// 2.0 as plain 2. Empty data keeps its opening and closing lines, unlike an empty array or
// dictionary. It starts with kPrologue, which must stay defined above it to be initialized first.
const std::string kSampleXml = kPrologue +
    "<dict>\n"
    "\t<key>Bare</key>\n"
    "\t<dict/>\n"
    "\t<key>Blob</key>\n"
    "\t<data>\n"
    "\tAAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEy\n"
    "\tMzQ1Njc4OTo7\n"
    "\t</data>\n"
    "\t<key>Empty</key>\n"
    "\t<string></string>\n"
    "\t<key>Half</key>\n"
    "\t<real>1.5</real>\n"
    "\t<key>List</key>\n"
    "\t<array>\n"
    "\t\t<string>a&lt;b</string>\n"
    "\t\t<data>\n"
    "\t\tAAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKiss\n"
    "\t\t</data>\n"
    "\t\t<dict>\n"
    "\t\t\t<key>a</key>\n"
    "\t\t\t<integer>1</integer>\n"
    "\t\t\t<key>b</key>\n"
    "\t\t\t<integer>2</integer>\n"
    "\t\t</dict>\n"
    "\t</array>\n"
    "\t<key>Name</key>\n"
    "\t<string>Tom &amp; \"Jerry\" &lt;caf\xC3\xA9&gt; \xF0\x9F\x98\x80</string>\n"
    "\t<key>Negative</key>\n"
    "\t<integer>-9223372036854775808</integer>\n"
    "\t<key>No</key>\n"
    "\t<false/>\n"
    "\t<key>None</key>\n"
    "\t<array/>\n"
    "\t<key>Nothing</key>\n"
    "\t<data>\n"
    "\t</data>\n"
    "\t<key>SendErrorLogs</key>\n"
    "\t<integer>1</integer>\n"
    "\t<key>Short</key>\n"
    "\t<data>\n"
    "\t/w==\n"
    "\t</data>\n"
    "\t<key>Tenth</key>\n"
    "\t<real>0.10000000000000001</real>\n"
    "\t<key>When</key>\n"
    "\t<date>2010-07-01T12:30:45Z</date>\n"
    "\t<key>Whole</key>\n"
    "\t<real>2</real>\n"
    "\t<key>Yes</key>\n"
    "\t<true/>\n"
    "\t<key>apple</key>\n"
    "\t<integer>0</integer>\n"
    "</dict>\n"
    "</plist>\n";

TEST(PropertyListWriter, WritesTheMacFormByteForByte) {
  Owned<CFMutableDictionaryRef> sample(MakeSample());
  EXPECT_EQ(Xml(sample.get), kSampleXml);
}

TEST(PropertyListWriter, EmptyDictionaryIsTheEmptySettingsFile) {
  Owned<CFMutableDictionaryRef> empty(CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(Xml(empty.get), kPrologue + "<dict/>\n</plist>\n");
}

TEST(PropertyListWriter, TopLevelValuesAreNotIndented) {
  Owned<CFStringRef> text(Str(u"x"));
  EXPECT_EQ(Xml(text.get), kPrologue + "<string>x</string>\n</plist>\n");
  EXPECT_EQ(Xml(kCFBooleanTrue), kPrologue + "<true/>\n</plist>\n");
  // Without indentation a base64 line holds 76 characters.
  Owned<CFDataRef> data(Bytes(Counting(58)));
  // 76 characters hold 57 bytes, so the last of the 58 bytes, with the value 57, goes on a line of
  // its own as OQ==.
  EXPECT_EQ(Xml(data.get),
            kPrologue +
                "<data>\n"
                "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\n"
                "OQ==\n"
                "</data>\n"
                "</plist>\n");
}

TEST(PropertyListWriter, DatesAndRealsAtTheEdges) {
  // The cases only borrow their values; the Owned variables below keep them alive until the loop
  // ends.
  struct Case {
    CFTypeRef value;
    const char* xml;
  };
  // Half a second before the reference date must round down to 23:59:59 of the day before; cutting
  // toward zero would give midnight.
  Owned<CFDateRef> beforeReference(CFDateCreate(nullptr, -0.5));
  // Goes back 300 * 365 = 109500 days from 1970-01-01. Those 300 years contain 72 leap days, as
  // 1700, 1800 and 1900 have none, so the result is 72 days after the start of 1670: 14 March.
  Owned<CFDateRef> old(CFDateCreate(nullptr, -978307200.0 - 86400.0 * 365 * 300));
  Owned<CFNumberRef> nan(Real(std::numeric_limits<double>::quiet_NaN()));
  Owned<CFNumberRef> inf(Real(std::numeric_limits<double>::infinity()));
  Owned<CFNumberRef> minusInf(Real(-std::numeric_limits<double>::infinity()));
  Owned<CFNumberRef> tiny(Real(-1e-300));
  const Case cases[] = {
      {beforeReference.get, "<date>2000-12-31T23:59:59Z</date>\n"},
      {old.get, "<date>1670-03-14T00:00:00Z</date>\n"},
      {nan.get, "<real>nan</real>\n"},
      {inf.get, "<real>+infinity</real>\n"},
      {minusInf.get, "<real>-infinity</real>\n"},
      {tiny.get, "<real>-1e-300</real>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Xml(c.value), kPrologue + c.xml + "</plist>\n");
}

TEST(PropertyListWriter, RefusesWhatAPropertyListCannotHold) {
  Owned<CFUUIDRef> uuid(CFUUIDCreate(nullptr));
  EXPECT_EQ(Xml(nullptr), "<null>");
  EXPECT_EQ(Xml(uuid.get), "<null>");

  // Deep inside a container, and as a key.
  Owned<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, nullptr));
  // One unsuitable value makes the writer refuse the whole document rather than leave the value
  // out.
  CFArrayAppendValue(list.get, uuid.get);
  EXPECT_EQ(Xml(list.get), "<null>");
  Owned<CFMutableDictionaryRef> numberKey(CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr));
  Owned<CFNumberRef> one(Int(1));
  CFDictionarySetValue(numberKey.get, one.get, one.get);
  EXPECT_EQ(Xml(numberKey.get), "<null>");

  // An array nested 600 levels deep.
  Owned<CFMutableArrayRef> deep(CFArrayCreateMutable(nullptr, 0, nullptr));
  CFMutableArrayRef level = deep.get;
  for (int i = 0; i < 600; ++i) {
    CFMutableArrayRef next = CFArrayCreateMutable(nullptr, 0, nullptr);
    CFArrayAppendValue(level, next);
    // The parent array now holds the new one, so the pointer kept in level stays valid as long as
    // the outermost array lives.
    CFRelease(next);
    level = next;
  }
  EXPECT_EQ(Xml(deep.get), "<null>");
}

TEST(PropertyListWriter, ReadsBackAsTheSameValue) {
  Owned<CFMutableDictionaryRef> sample(MakeSample());
  Owned<CFDataRef> xml(CFPropertyListCreateXMLData(kCFAllocatorDefault, sample.get));
  ASSERT_NE(xml.get, nullptr);
  CFStringRef error = nullptr;
  Owned<CFPropertyListRef> back(
      CFPropertyListCreateFromXMLData(kCFAllocatorDefault, xml.get, kCFPropertyListImmutable, &error));
  EXPECT_EQ(error, nullptr);
  // Null when the read succeeds; the release matters only if the check above has failed.
  CFRelease(error);
  ASSERT_NE(back.get, nullptr);
  // The date loses its fraction of a second; everything else comes back equal.
  Owned<CFStringRef> when(Str(u"When"));
  Owned<CFDateRef> whole(CFDateCreate(nullptr, 299680245.0));
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(static_cast<CFDictionaryRef>(back.get), when.get), whole.get));
  // Puts the whole second into the sample, so the comparison below covers all the other values
  // exactly.
  CFDictionarySetValue(sample.get, when.get, whole.get);
  // The entries were read in sorted order but inserted in another, so equality of dictionaries
  // does not depend on order.
  EXPECT_TRUE(CFEqual(back.get, sample.get));
  // And it writes the same bytes again.
  Owned<CFDataRef> again(CFPropertyListCreateXMLData(kCFAllocatorDefault, back.get));
  // Holds because the first writing already sorted the keys and dropped the fraction, leaving
  // nothing for the second to change.
  EXPECT_TRUE(CFEqual(again.get, xml.get));
}

}  // namespace
