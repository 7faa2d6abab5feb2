/*
 * Turns a value tree into XML text in one depth-first walk. CFPropertyListCreateXMLData makes a
 * Writer, whose Value picks the form by type ID and comes back to itself through Array and
 * Dictionary for what they contain, all of them appending to one string. The depth handed down
 * sets the tabs and also limits the nesting. A false at any level goes straight up to the top,
 * where the half-built text is dropped, so the caller gets a whole document or null.
 */
#include "port/cf/CFPropertyListWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "port/clock/CivilDate.h"

namespace cf {
namespace {

// The root is at depth 0, so values at depths 0 to 511 are written and one at 512 makes the whole
// write fail. This also bounds the recursion.
constexpr size_t kMaxDepth = 512;

constexpr char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
constexpr char kFooter[] = "</plist>\n";

// Base64 lines fill 76 columns less the indentation, a tab counting 8; the
// indentation counted is capped at 8 tabs. 76 - 8n is a multiple of 4, so a
// line always ends on a whole group.
constexpr size_t kDataColumns = 76;
constexpr size_t kMaxDataIndent = 8;

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The string's UTF-8 with the three characters XML reserves in text escaped
// (they are ASCII, so no byte of a longer sequence is one of them).
void AppendEscaped(CFStringRef string, std::string& out) {
  for (const char c : CFStringGetUTF8String(string)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c; break;
    }
  }
}

// Whole seconds: a fraction is dropped toward the earlier second.
std::string DateText(CFAbsoluteTime time) {
  const double whole = std::floor(time + kCFAbsoluteTimeIntervalSince1970);
  // Rejects NaN and infinities, and bounds the size so that the cast to int64_t is defined and the
  // year fits the buffer. The empty string is the failure signal that Value tests for.
  if (!std::isfinite(whole) || std::fabs(whole) > 1e15) return std::string();
  const auto seconds = static_cast<int64_t>(whole);
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  // Division truncates toward zero, so times before 1970 need a borrow: -1 second gives day 0 and
  // rest -1, which becomes day -1 and rest 86399, the last second of 1969-12-31.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  int64_t year = 0, month = 0, day = 0;
  host::CivilFromDays(days, year, month, day);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02u:%02u:%02uZ", static_cast<long long>(year),
                static_cast<unsigned>(month), static_cast<unsigned>(day),
                static_cast<unsigned>(rest / 3600), static_cast<unsigned>(rest / 60 % 60),
                static_cast<unsigned>(rest % 60));
  return text;
}

// 17 significant digits, so that every double reads back unchanged.
std::string RealText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "+infinity" : "-infinity";
  char text[64];
  // The result does not depend on the locale, so the decimal point is a dot: 0.1 gives
  // 0.10000000000000001 and 2.0 gives 2. No terminator is written, so the end comes from
  // result.ptr.
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
  return std::string(text, result.ptr);
}

class Writer {
 public:
  bool Write(CFTypeRef value) {
    m_out = kHeader;
    if (!Value(value, 0)) return false;
    m_out += kFooter;
    return true;
  }
  const std::string& Output() const { return m_out; }

 private:
  void Indent(size_t depth) { m_out.append(depth, '\t'); }

  // Writes the text as it stands, so the caller must have escaped it; Text does so for strings and
  // keys, while numbers and dates contain none of the reserved characters.
  void Leaf(size_t depth, const char* tag, const std::string& text) {
    Indent(depth);
    m_out += '<';
    m_out += tag;
    m_out += '>';
    m_out += text;
    m_out += "</";
    m_out += tag;
    m_out += ">\n";
  }

  void Line(size_t depth, const char* text) {
    Indent(depth);
    m_out += text;
    m_out += '\n';
  }

  void Text(size_t depth, const char* tag, CFStringRef string) {
    std::string escaped;
    AppendEscaped(string, escaped);
    Leaf(depth, tag, escaped);
  }

  void Data(size_t depth, const std::vector<uint8_t>& bytes) {
    Line(depth, "<data>");
    // At depth 1 this is 68 columns, or 51 bytes a line; from depth 8 on it stays at 12 columns,
    // or 9 bytes.
    const size_t columns = kDataColumns - 8 * std::min(depth, kMaxDataIndent);
    std::string line;
    for (size_t i = 0; i < bytes.size(); i += 3) {
      const size_t count = std::min<size_t>(3, bytes.size() - i);
      uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
      if (count > 1) group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
      if (count > 2) group |= bytes[i + 2];
      // One byte fills two characters and two bytes fill three; the rest is padding. The single
      // byte 0x4D makes the group 0x4D0000, whose leading 6-bit parts 19 and 16 give "TQ==".
      for (size_t k = 0; k < 4; ++k)
        line += k <= count ? kBase64[(group >> (18 - 6 * k)) & 0x3F] : '=';
      if (line.size() >= columns) {
        Line(depth, line.c_str());
        line.clear();
      }
    }
    if (!line.empty()) Line(depth, line.c_str());
    Line(depth, "</data>");
  }

  bool Array(size_t depth, CFArrayRef array) {
    if (array->Values().empty()) {
      Line(depth, "<array/>");
      return true;
    }
    Line(depth, "<array>");
    for (CFTypeRef item : array->Values())
      if (!Value(item, depth + 1)) return false;
    Line(depth, "</array>");
    return true;
  }

  bool Dictionary(size_t depth, CFDictionaryRef dictionary) {
    std::vector<DictionaryObject::Entry> entries = dictionary->Entries();
    if (entries.empty()) {
      Line(depth, "<dict/>");
      return true;
    }
    // The keys are checked first because both the sort and the writing below cast them to strings
    // unchecked.
    for (const auto& entry : entries)
      if (CFGetTypeID(entry.first) != CFStringGetTypeID()) return false;
    // The Mac writes keys in order of their UTF-16 units.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      // "B" (0x42) comes before "a" (0x61), and "a10" before "a2".
      return static_cast<CFStringRef>(a.first)->Units() < static_cast<CFStringRef>(b.first)->Units();
    });
    Line(depth, "<dict>");
    for (const auto& entry : entries) {
      Text(depth + 1, "key", static_cast<CFStringRef>(entry.first));
      if (!Value(entry.second, depth + 1)) return false;
    }
    Line(depth, "</dict>");
    return true;
  }

  bool Value(CFTypeRef value, size_t depth) {
    if (depth >= kMaxDepth) return false;
    const CFTypeID type = CFGetTypeID(value);
    if (type == CFStringGetTypeID()) {
      Text(depth, "string", static_cast<CFStringRef>(value));
    } else if (type == CFNumberGetTypeID()) {
      const auto number = static_cast<CFNumberRef>(value);
      // The stored kind decides, not the value: a float 2.0 is written as a real with the text 2,
      // so it reads back as a real.
      if (number->IsFloat())
        Leaf(depth, "real", RealText(number->Real()));
      else
        Leaf(depth, "integer", std::to_string(number->Integer()));
    } else if (type == CFBooleanGetTypeID()) {
      Line(depth, CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? "<true/>" : "<false/>");
    } else if (type == CFDataGetTypeID()) {
      Data(depth, static_cast<CFDataRef>(value)->Bytes());
    } else if (type == CFDateGetTypeID()) {
      const std::string text = DateText(CFDateGetAbsoluteTime(static_cast<CFDateRef>(value)));
      if (text.empty()) return false;
      Leaf(depth, "date", text);
    } else if (type == CFArrayGetTypeID()) {
      return Array(depth, static_cast<CFArrayRef>(value));
    } else if (type == CFDictionaryGetTypeID()) {
      return Dictionary(depth, static_cast<CFDictionaryRef>(value));
    } else {
      return false;
    }
    return true;
  }

  std::string m_out;
};

}  // namespace

CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef, CFPropertyListRef propertyList) {
  Writer writer;
  if (!writer.Write(propertyList)) return nullptr;
  const std::string& xml = writer.Output();
  return CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const uint8_t*>(xml.data()),
                      static_cast<CFIndex>(xml.size()));
}

}  // namespace cf
