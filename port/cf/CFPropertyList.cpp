/*
 * Turns XML property list text into a tree of objects, and copies such trees. Expat drives a
 * Reader: a start tag checks that the element may stand there and pushes a Frame, text gathers in
 * the top frame, and an end tag pops it, converts the text and attaches the value to the frame
 * below. The first failure is kept, stops the parser and makes later callbacks return at once. A
 * Reader serves one document, since its parser gets a single, final buffer. Deep copying is a
 * separate recursion that rebuilds containers and shares the leaves.
 */
#include "port/cf/CFPropertyList.h"

#include <expat.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "port/clock/CivilDate.h"

namespace cf {
namespace {

// Deeper nesting is refused: values are released recursively, and no
// property list of this system comes near it.
constexpr size_t kMaxDepth = 512;

// Start looks these up by exact, case-sensitive name in the table below; a name not found there is
// an error.
enum class Tag { Plist, Dict, Array, Key, String, Integer, Real, Date, Data, True, False };

struct TagName {
  const char* name;
  Tag tag = Tag::Plist;
};
constexpr TagName kTags[] = {
    {"plist", Tag::Plist},   {"dict", Tag::Dict},       {"array", Tag::Array},
    {"key", Tag::Key},       {"string", Tag::String},   {"integer", Tag::Integer},
    {"real", Tag::Real},     {"date", Tag::Date},       {"data", Tag::Data},
    {"true", Tag::True},     {"false", Tag::False},
};

// The tags that may have child elements. The others hold text or, for true and false, nothing.
bool IsContainer(Tag tag) { return tag == Tag::Plist || tag == Tag::Dict || tag == Tag::Array; }

// True for empty text as well. The four characters are the ones XML counts as white space, tested
// without regard to locale.
bool IsBlank(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.substr(0, 1))) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.substr(text.size() - 1))) text.remove_suffix(1);
  return text;
}

// Expat hands out well-formed UTF-8.
CFStringRef MakeString(std::string_view utf8) {
  return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(utf8.data()),
                                 static_cast<CFIndex>(utf8.size()), kCFStringEncodingUTF8, false);
}

// Takes an optional sign, then decimal digits or 0x and hex digits, so "-0x10" gives -16. Leaves
// value alone on failure.
bool ParseInteger(std::string_view text, int64_t& value) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // More than two characters are required, so a bare "0x" stays decimal and fails at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  uint64_t magnitude = 0;
  // Parsed unsigned, so a second sign is refused. Overflow comes back as an error, and the end
  // check refuses trailing characters such as the "a" in "12a".
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (negative) {
    // The negative side reaches one further than the positive. For "-9223372036854775808" the
    // magnitude is 2^63, and subtracting it from 0 in unsigned arithmetic gives the bit pattern of
    // the lowest int64 without signed overflow.
    if (magnitude > 9223372036854775808ull) return false;
    value = static_cast<int64_t>(0 - magnitude);
  } else {
    if (magnitude > 9223372036854775807ull) return false;
    value = static_cast<int64_t>(magnitude);
  }
  return true;
}

bool ParseReal(std::string_view text, double& value) {
  text = TrimBlanks(text);
  // from_chars accepts a leading minus but not a plus.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  // from_chars ignores the locale, so the decimal separator is a point whatever the user's
  // settings are.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Reads exactly count digits and drops them from the front of text. On failure text is not
// advanced, though value may already have changed.
bool ReadDigits(std::string_view& text, size_t count, unsigned& value) {
  if (text.size() < count) return false;
  value = 0;
  for (size_t i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  text.remove_prefix(count);
  return true;
}

bool Expect(std::string_view& text, char c) {
  if (text.empty() || text[0] != c) return false;
  text.remove_prefix(1);
  return true;
}

// The form the Mac writes: 2010-07-01T12:30:45Z. A fraction of a second is
// tolerated and dropped, as the writer drops it, so that a value read and
// written back stays the same.
bool ParseDate(std::string_view text, CFAbsoluteTime& time) {
  text = TrimBlanks(text);
  unsigned year, month, day, hour, minute, second;
  // The order matters: each call consumes its part, and || stops at the first mismatch, so the six
  // numbers are used only when all of them were read.
  if (!ReadDigits(text, 4, year) || !Expect(text, '-') || !ReadDigits(text, 2, month) ||
      !Expect(text, '-') || !ReadDigits(text, 2, day) || !Expect(text, 'T') ||
      !ReadDigits(text, 2, hour) || !Expect(text, ':') || !ReadDigits(text, 2, minute) ||
      !Expect(text, ':') || !ReadDigits(text, 2, second))
    return false;
  if (!text.empty() && text[0] == '.') {
    text.remove_prefix(1);
    // A point must be followed by at least one digit, so "45.Z" is refused.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    while (!text.empty() && text[0] >= '0' && text[0] <= '9') text.remove_prefix(1);
  }
  // The whole remainder must be Z: a numeric zone offset or trailing text is refused.
  if (text != "Z") return false;
  // February is given 29 days here; the leap year test below then refuses 29 February in years
  // such as 2100, while 2000 passes.
  static constexpr unsigned kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kMonthDays[month - 1] || hour > 23 ||
      minute > 59 || second > 59)
    return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return false;
  // Absolute time counts seconds from the start of 2001 in UTC, so 2001-01-02T00:00:01Z gives
  // 86401 and earlier dates come out negative.
  const int64_t days = host::DaysFromCivil(year, month, day) - host::DaysFromCivil(2001, 1, 1);
  time = static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second);
  return true;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// White space anywhere is skipped (the Mac breaks lines and indents); "="
// ends the data.
bool ParseBase64(std::string_view text, std::vector<uint8_t>& bytes) {
  uint32_t buffer = 0;
  int bits = 0;
  bool padding = false;
  for (char c : text) {
    if (IsBlank(std::string_view(&c, 1))) continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    const int v = Base64Value(c);
    // Once "=" has been seen only more "=" or white space may follow.
    if (v < 0 || padding) return false;
    buffer = (buffer << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // The cast keeps the low eight bits, so bits already emitted that are still in buffer do no
      // harm; they fall off the top with later shifts.
      bytes.push_back(static_cast<uint8_t>(buffer >> bits));
    }
  }
  return true;
}

// One open element. It has no destructor that releases, so it can be moved about as the stack
// grows; whoever drops a frame must release or hand on its two references.
struct Frame {
  Tag tag = Tag::Plist;
  CFTypeRef container = nullptr;  // dict or array: owned until handed to the parent
  CFStringRef pendingKey = nullptr;  // dict: owned
  std::string text;                  // leaves
  bool hasValue = false;             // plist: one value seen
};

// Owns the parser, the references in open frames and the result until Parse hands it out, so
// giving up at any point needs no cleanup beyond the destructor.
class Reader {
 public:
  Reader() : m_parser(XML_ParserCreate(nullptr)) {
    if (m_parser == nullptr) return;
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, &Reader::OnStart, &Reader::OnEnd);
    XML_SetCharacterDataHandler(m_parser, &Reader::OnText);
  }
  // A copy would free the same parser and references twice, and the parser's user data points at
  // this one object.
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() {
    // Frames remain here only when parsing stopped midway; their half-built containers and waiting
    // keys are released with them.
    for (Frame& frame : m_stack) {
      CFRelease(frame.container);
      CFRelease(frame.pendingKey);
    }
    CFRelease(m_result);
    if (m_parser) XML_ParserFree(m_parser);
  }

  CFPropertyListRef Parse(const void* bytes, CFIndex length, std::string& error) {
    if (m_parser == nullptr) {
      error = "Could not create the XML parser";
      return nullptr;
    }
    // XML_Parse takes the length as an int, so anything larger must be refused before the cast.
    if (length < 0 || length > 0x7FFFFFFF) {
      error = "The data is too large";
      return nullptr;
    }
    // The final flag tells Expat that no more input follows, so an element left open is reported
    // as an error.
    const XML_Status status =
        XML_Parse(m_parser, static_cast<const char*>(bytes), static_cast<int>(length), XML_TRUE);
    // Expat also returns an error when Fail stopped it; the message already recorded is the useful
    // one and is kept.
    if (m_error.empty() && status != XML_STATUS_OK) {
      Fail(std::string(XML_ErrorString(XML_GetErrorCode(m_parser))));
    }
    if (m_error.empty() && m_result == nullptr) Fail("No value in the property list");
    if (!m_error.empty()) {
      error = m_error;
      return nullptr;
    }
    // Cleared so that the destructor does not release the reference the caller now owns.
    CFPropertyListRef result = m_result;
    m_result = nullptr;
    return result;
  }

 private:
  // Expat calls plain C functions, so these three get the Reader back from the user data set in
  // the constructor.
  static void OnStart(void* self, const XML_Char* name, const XML_Char**) {
    static_cast<Reader*>(self)->Start(name);
  }
  static void OnEnd(void* self, const XML_Char*) { static_cast<Reader*>(self)->End(); }
  static void OnText(void* self, const XML_Char* text, int length) {
    static_cast<Reader*>(self)->Text(std::string_view(text, static_cast<size_t>(length)));
  }

  void Fail(const std::string& message) {
    // The first message wins, as later ones would only be consequences of it.
    if (!m_error.empty()) return;
    char line[64];
    std::snprintf(line, sizeof line, "Error on line %lu: ",
                  static_cast<unsigned long>(XML_GetCurrentLineNumber(m_parser)));
    m_error = line + message;
    // Expat may still deliver some callbacks after a stop, such as the end of an empty element,
    // which is why Start, Text and End test m_error first.
    XML_StopParser(m_parser, XML_FALSE);
  }

  // Does all checks of position before pushing, so End can rely on what lies below: under a key
  // there is always a dict, and under a value in a dict there is a waiting key.
  void Start(const char* name) {
    if (!m_error.empty()) return;
    const TagName* known = nullptr;
    for (const TagName& entry : kTags)
      if (std::strcmp(entry.name, name) == 0) known = &entry;
    if (known == nullptr) return Fail(std::string("Encountered unknown tag <") + name + ">");
    const Tag tag = known->tag;
    // Counts every open element, leaves and plist included: with 512 open, the next start tag is
    // refused.
    if (m_stack.size() >= kMaxDepth) return Fail("The property list is nested too deeply");

    if (m_stack.empty()) {
      // The plist wrapper is optional, so any value but a key may be the root.
      if (m_result != nullptr) return Fail("More than one top-level value");
      if (tag == Tag::Key) return Fail("Found <key> outside a <dict>");
    } else {
      Frame& parent = m_stack.back();
      if (!IsContainer(parent.tag))
        return Fail(std::string("Encountered <") + name + "> inside a value");
      if (tag == Tag::Plist) return Fail("Encountered <plist> inside the property list");
      if (parent.tag == Tag::Dict) {
        // A dict alternates strictly between key and value, and pendingKey tells which is due:
        // null means a key must come, set means a value must.
        if (parent.pendingKey == nullptr && tag != Tag::Key)
          return Fail(std::string("Found <") + name + "> where a <key> was expected");
        if (parent.pendingKey != nullptr && tag == Tag::Key)
          return Fail("Found a <key> without a value");
      } else if (tag == Tag::Key) {
        return Fail("Found <key> outside a <dict>");
      }
      if (parent.tag == Tag::Plist && parent.hasValue)
        return Fail("More than one value in <plist>");
    }

    Frame frame;
    frame.tag = tag;
    if (tag == Tag::Dict) frame.container = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
    if (tag == Tag::Array) frame.container = CFArrayCreateMutable(nullptr, 0, nullptr);
    m_stack.push_back(std::move(frame));
  }

  // Expat may split one run of text over several calls, for instance at an entity or a line break,
  // so leaves append and are converted only in End.
  void Text(std::string_view text) {
    if (!m_error.empty() || m_stack.empty()) return;
    Frame& top = m_stack.back();
    if (IsContainer(top.tag) || top.tag == Tag::True || top.tag == Tag::False) {
      // Indentation between the elements of a container is expected and ignored.
      if (!IsBlank(text)) Fail("Encountered text where none belongs");
      return;
    }
    top.text.append(text);
  }

  void End() {
    if (!m_error.empty()) return;
    // Taken off the stack before conversion, so that the top is the parent by the time a key or
    // value is handed on. From here this method owns the frame's references, and the destructor no
    // longer sees them.
    Frame frame = std::move(m_stack.back());
    m_stack.pop_back();
    CFTypeRef value = nullptr;
    switch (frame.tag) {
      case Tag::Plist:
        CFRelease(frame.container);
        // The value itself went to m_result in Attach; this only refuses an empty plist.
        if (!frame.hasValue) return Fail("No value in <plist>");
        return;
      case Tag::Dict:
        // This frame is already off the stack, so both references must be released here before
        // failing.
        if (frame.pendingKey != nullptr) {
          CFRelease(frame.pendingKey);
          CFRelease(frame.container);
          return Fail("Found a <key> without a value");
        }
        value = frame.container;
        break;
      case Tag::Array:
        value = frame.container;
        break;
      case Tag::Key:
        // Start allowed the key only directly inside a dict, so the top frame is that dict, and
        // its pendingKey was null.
        m_stack.back().pendingKey = MakeString(frame.text);
        return;
      case Tag::String:
        value = MakeString(frame.text);
        break;
      case Tag::Integer: {
        int64_t number = 0;
        if (!ParseInteger(frame.text, number)) return Fail("Invalid <integer> \"" + frame.text + "\"");
        value = CFNumberCreate(nullptr, kCFNumberSInt64Type, &number);
        break;
      }
      case Tag::Real: {
        double number = 0;
        if (!ParseReal(frame.text, number)) return Fail("Invalid <real> \"" + frame.text + "\"");
        value = CFNumberCreate(nullptr, kCFNumberFloat64Type, &number);
        break;
      }
      case Tag::Date: {
        CFAbsoluteTime time = 0;
        if (!ParseDate(frame.text, time)) return Fail("Invalid <date> \"" + frame.text + "\"");
        value = CFDateCreate(nullptr, time);
        break;
      }
      case Tag::Data: {
        std::vector<uint8_t> bytes;
        if (!ParseBase64(frame.text, bytes)) return Fail("Invalid <data>");
        value = CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
        break;
      }
      case Tag::True:
        // Retained so that the shared constant can be released in Attach like a newly made value.
        value = CFRetain(kCFBooleanTrue);
        break;
      case Tag::False:
        value = CFRetain(kCFBooleanFalse);
        break;
    }
    Attach(value);
  }

  // Hands a finished value (owned) to its parent, or keeps it as the result.
  void Attach(CFTypeRef value) {
    if (m_stack.empty()) {
      m_result = value;
      return;
    }
    Frame& parent = m_stack.back();
    switch (parent.tag) {
      case Tag::Plist:
        parent.hasValue = true;
        // Set while the plist element is still open. If an error follows, the destructor releases
        // it.
        m_result = value;
        return;
      case Tag::Dict:
        // The dictionary retains key and value itself, so the reader's own references to both are
        // dropped afterwards. A repeated key takes the later value but keeps its first position.
        CFDictionarySetValue(const_cast<DictionaryObject*>(
                                 static_cast<CFDictionaryRef>(parent.container)),
                             parent.pendingKey, value);
        CFRelease(parent.pendingKey);
        // Makes the dict expect a key again, and keeps the destructor from releasing the key a
        // second time.
        parent.pendingKey = nullptr;
        break;
      default:
        CFArrayAppendValue(const_cast<ArrayObject*>(static_cast<CFArrayRef>(parent.container)),
                           value);
        break;
    }
    // The container holds its own reference by now. The paths that store m_result return earlier
    // because they pass this reference on.
    CFRelease(value);
  }

  XML_Parser m_parser;
  std::vector<Frame> m_stack;
  CFPropertyListRef m_result = nullptr;
  std::string m_error;
};

}  // namespace

CFPropertyListRef CFPropertyListCreateFromXMLBytes(const void* bytes, CFIndex length,
                                                   CFStringRef* errorString) {
  // Cleared first, so after success the caller finds null there. After a failure it holds a string
  // the caller must release.
  if (errorString) *errorString = nullptr;
  std::string error;
  CFPropertyListRef result = nullptr;
  if (bytes == nullptr && length > 0) {
    error = "No data";
  } else {
    Reader reader;
    // A null pointer with no length is parsed as an empty document, so it fails with Expat's own
    // message.
    result = reader.Parse(bytes ? bytes : "", length, error);
  }
  if (result == nullptr && errorString) *errorString = MakeString(error);
  return result;
}

CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef xmlData, CFOptionFlags,
                                                  CFStringRef* errorString) {
  return CFPropertyListCreateFromXMLBytes(CFDataGetBytePtr(xmlData), CFDataGetLength(xmlData),
                                          errorString);
}

namespace {

// Returns an owned reference, or null if anything in the tree is not a property list type. One bad
// element fails the whole copy, because each level passes the null up.
CFPropertyListRef DeepCopy(CFPropertyListRef value, int depth) {
  // The root is depth 0, so values up to depth 512 are copied and one deeper makes the copy fail,
  // which bounds the recursion.
  if (depth > 512) return nullptr;
  const CFTypeID type = CFGetTypeID(value);
  if (type == CFArrayGetTypeID()) {
    auto array = static_cast<CFArrayRef>(value);
    CFMutableArrayRef copy = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (CFTypeRef element : array->Values()) {
      CFPropertyListRef inner = DeepCopy(element, depth + 1);
      if (!inner) {
        // Releasing the partial copy also lets go of the elements added so far.
        CFRelease(copy);
        return nullptr;
      }
      CFArrayAppendValue(copy, inner);
      // The array has retained the element, so the reference from the recursive call is given up.
      CFRelease(inner);
    }
    return copy;
  }
  if (type == CFDictionaryGetTypeID()) {
    auto dictionary = static_cast<CFDictionaryRef>(value);
    CFMutableDictionaryRef copy =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    for (const auto& [key, element] : dictionary->Entries()) {
      // Keys must be strings; another kind of key counts as a failed element. The key object
      // itself is shared with the source, not copied.
      CFPropertyListRef inner = CFGetTypeID(key) == CFStringGetTypeID() ? DeepCopy(element, depth + 1) : nullptr;
      if (!inner) {
        CFRelease(copy);
        return nullptr;
      }
      CFDictionarySetValue(copy, key, inner);
      CFRelease(inner);
    }
    return copy;
  }
  // Leaves are not duplicated: the copy holds another reference to the same object.
  if (type == CFStringGetTypeID() || type == CFDataGetTypeID() || type == CFNumberGetTypeID() ||
      type == CFBooleanGetTypeID() || type == CFDateGetTypeID())
    return CFRetain(value);
  return nullptr;
}

}  // namespace

CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef, CFPropertyListRef propertyList, CFOptionFlags) {
  return DeepCopy(propertyList, 0);
}

}  // namespace cf
