/*
 * One pass over RTF bytes builds UTF-16 text plus runs of equal style, which
 * attributedStringFromRtf then turns into fonts and attributes. The parser keeps a stack of
 * groups: an opening brace copies the top entry and a closing brace drops it, so style and
 * destination fall back by themselves. Text bytes wait in m_pending until flush decodes them and
 * appends them in the style on top of the stack. For that reason a flush must come before a change
 * of style, group or code page. The first failure stops the pass, and the caller's document is
 * replaced only on success.
 */
#include "port/graphics/RtfReader.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "port/graphics/Font.h"

namespace cg {
namespace {

// Windows-1252's characters for 0x80..0x9F (0 where it has none).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Destinations whose contents are not part of the shown text.
const std::set<std::string>& SkippedDestinations() {
  // A listed word silences its group and the groups opened inside it. A field's instruction is
  // listed but its result is not, so the result still shows.
  static const std::set<std::string> names = {
      "annotation", "atnauthor", "atnid",   "author",    "bkmkend",   "bkmkstart", "colorschememapping",
      "comment",    "datastore", "docvar",  "fldinst",   "filetbl",   "footer",    "footerf",
      "footerl",    "footerr",   "footnote", "generator", "header",   "headerf",   "headerl",
      "headerr",    "info",      "keywords", "latentstyles", "listoverridetable", "listtable", "mmathPr",
      "object",     "objdata",   "operator", "pgdsctbl", "pict",      "revtbl",    "rsidtbl",
      "stylesheet", "subject",   "themedata", "title",   "userprops", "xmlnstbl"};
  return names;
}

// `par` and `sect` end a paragraph with a newline, while `line` becomes U+2028, a break within the
// paragraph.
const std::map<std::string, char16_t>& SymbolWords() {
  static const std::map<std::string, char16_t> symbols = {
      {"bullet", 0x2022}, {"emdash", 0x2014},    {"endash", 0x2013},    {"emspace", 0x2003},
      {"enspace", 0x2002}, {"qmspace", 0x2005},  {"lquote", 0x2018},    {"rquote", 0x2019},
      {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"zwj", 0x200D},    {"zwnj", 0x200C},
      {"line", 0x2028},   {"tab", u'\t'},        {"par", u'\n'},        {"sect", u'\n'}};
  return symbols;
}

enum class Destination { Text, FontTable, ColorTable, Skip };

struct Group {
  RtfStyle style;
  int unicodeSkip = 1;
  Destination destination = Destination::Text;
};

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
int HexValue(unsigned char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Good for one run. It reads the caller's bytes in place, so they must outlive it.
class Parser {
 public:
  Parser(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}
  ~Parser() {
    if (m_converter) ucnv_close(m_converter);
  }

  bool run(RtfDocument& document, RtfError& error) {
    static const char kHeader[] = "{\\rtf";
    // Besides rejecting other formats, this ensures that the first byte opens a group. The stack
    // is then non-empty for each later byte, which group() relies on; the loop ends as soon as it
    // empties.
    if (m_size < sizeof kHeader - 1 || std::memcmp(m_data, kHeader, sizeof kHeader - 1) != 0)
      return fail("not an RTF document", 0, error);
    if (m_size > RtfReader::kMaxBytes) return fail("document larger than 4 MiB", RtfReader::kMaxBytes, error);
    bool closed = false;
    while (m_pos < m_size && !m_failed && !closed) {
      const unsigned char c = m_data[m_pos];
      if (c == '{') {
        flush();
        // Tested before the push, so exactly kMaxDepth groups may be open at once.
        if (static_cast<int>(m_groups.size()) >= RtfReader::kMaxDepth) {
          setFailure("groups nested deeper than 64", m_pos);
          break;
        }
        m_groups.push_back(m_groups.empty() ? Group{} : m_groups.back());
        // Fallback skipping ends at a brace, whether opening or closing.
        m_skip = 0;
        ++m_pos;
      } else if (c == '}') {
        // Both calls need the closing group on top: flush for its style, endTableEntry for its
        // destination. After the pop, the text would take the outer style.
        flush();
        endTableEntry();
        m_groups.pop_back();
        m_skip = 0;
        ++m_pos;
        // Bytes after the brace that closes the document are not read.
        closed = m_groups.empty();
      } else if (c == '\\') {
        controlSequence();
      } else {
        // Raw line breaks only lay out the source; they are no text and do not count as skipped
        // fallback characters.
        if (c != '\r' && c != '\n') byte(c);
        ++m_pos;
      }
    }
    // Checked before the missing brace, since a failure also leaves groups open and its own reason
    // is more exact.
    if (m_failed) return fail(m_reason, m_offset, error);
    if (!closed) return fail("unexpected end of the document", m_size, error);
    flush();
    document.text = Ryx::String::FromUtf16(m_text.data(), static_cast<int>(m_text.size()));
    document.runs = std::move(m_runs);
    return true;
  }

 private:
  bool fail(const Ryx::String& reason, size_t offset, RtfError& error) {
    error.reason = reason;
    error.offset = offset;
    return false;
  }
  void setFailure(const char* reason, size_t offset) {
    // Keeps the first reason and offset.
    if (m_failed) return;
    m_failed = true;
    m_reason = reason;
    m_offset = offset;
  }
  Group& group() { return m_groups.back(); }

  // ---- Text

  void byte(unsigned char c) {
    if (m_skip > 0) {
      --m_skip;
      return;
    }
    switch (group().destination) {
      case Destination::Text:
        if (c >= 0x20 || c == '\t') m_pending.push_back(static_cast<char>(c));
        break;
      case Destination::FontTable:
        if (c == ';') endTableEntry();
        else m_tableName.push_back(static_cast<char>(c));
        break;
      case Destination::ColorTable:
        if (c == ';') {
          // Every semicolon makes an entry, even without components, so that positions match the
          // `\cf` numbers: `;\red255\green0\blue0;` gives black at 0 and red at 1.
          m_colors.push_back(m_colorSet ? Color::RGBA(m_red / 255.0, m_green / 255.0, m_blue / 255.0)
                                        : Color::RGBA(0, 0, 0));
          m_red = m_green = m_blue = 0;
          m_colorSet = false;
        }
        break;
      case Destination::Skip: break;
    }
  }

  // For characters already known in Unicode, which bypass the code page. The flush puts bytes read
  // earlier ahead of them in the text.
  void emit(const std::u16string& units) {
    if (m_skip > 0) {
      --m_skip;
      return;
    }
    if (group().destination != Destination::Text) return;
    flush();
    append(units);
  }

  void append(const std::u16string& units) {
    if (units.empty()) return;
    const RtfStyle& style = group().style;
    const int at = static_cast<int>(m_text.size());
    // A piece in the same style lengthens the last run: 2 units followed by 3 give one run of 5.
    // Each new run starts where the text ends, so the runs cover it without gaps or overlaps.
    if (!m_runs.empty() && m_runs.back().style == style && m_runs.back().range.end() == at)
      m_runs.back().range.length += static_cast<int>(units.size());
    else
      m_runs.push_back({{at, static_cast<int>(units.size())}, style});
    m_text += units;
  }

  // The bytes waiting for their code page.
  void flush() {
    if (m_pending.empty() || m_failed) return;
    std::u16string units;
    if (m_codepage == 1252) {
      for (const char b : m_pending) {
        const auto c = static_cast<unsigned char>(b);
        // Windows-1252 differs from Latin-1 only in 0x80..0x9F; outside it the byte is the
        // character. 0x80 becomes U+20AC, and bytes with no character are dropped.
        const char16_t u = c >= 0x80 && c <= 0x9F ? kCp1252High[c - 0x80] : static_cast<char16_t>(c);
        if (u) units.push_back(u);
      }
    } else {
      UErrorCode status = U_ZERO_ERROR;
      units.resize(m_pending.size() * 2 + 2);
      // The whole batch is converted at once, so both bytes of a double-byte character must be in
      // it. Hex escapes do not flush, which keeps such a pair together. If conversion fails, the
      // batch gives no text and the document goes on.
      const int32_t length =
          ucnv_toUChars(m_converter, reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()),
                        m_pending.data(), static_cast<int32_t>(m_pending.size()), &status);
      units.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
    }
    m_pending.clear();
    append(units);
  }

  void setCodepage(int codepage, size_t offset) {
    // Bytes already read belong to the old code page.
    flush();
    if (codepage == m_codepage) return;
    if (codepage == 1252) {
      m_codepage = codepage;
      return;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Two spellings are tried because converter names vary: 1251 is looked up as `windows-1251`,
    // and 437 can still be found as `cp437`.
    const std::string name = "windows-" + std::to_string(codepage);
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status) || !converter) {
      status = U_ZERO_ERROR;
      converter = ucnv_open(("cp" + std::to_string(codepage)).c_str(), &status);
    }
    if (U_FAILURE(status) || !converter) {
      if (converter) ucnv_close(converter);
      setFailure("unsupported code page", offset);
      return;
    }
    // The old converter is closed only once the new one is open. A switch to 1252 leaves it open
    // and unused until the next switch or the destructor.
    if (m_converter) ucnv_close(m_converter);
    m_converter = converter;
    m_codepage = codepage;
  }

  void endTableEntry() {
    // A semicolon, the next `\f` or a closing brace may each end an entry. Storing a name sets
    // m_tableFont to -1, so a second call for the same entry does nothing.
    if (m_groups.empty() || group().destination != Destination::FontTable || m_tableFont < 0) return;
    std::string name = m_tableName;
    while (!name.empty() && (name.back() == ' ' || name.back() == ';')) name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    m_fonts[m_tableFont] = Ryx::String::FromUtf8(name.c_str(), static_cast<int>(name.size()));
    m_tableFont = -1;
    m_tableName.clear();
  }

  // ---- Control words and symbols

  void controlSequence() {
    // Keeps the backslash's offset for error reports; m_pos moves on to the character that decides
    // between symbol and word.
    const size_t start = m_pos++;
    if (m_pos >= m_size) return setFailure("unexpected end of the document", m_pos);
    const unsigned char c = m_data[m_pos];
    if (!IsLetter(c)) {
      ++m_pos;
      symbol(c, start);
      return;
    }
    std::string word;
    while (m_pos < m_size && IsLetter(m_data[m_pos])) {
      // Tested before the letter is added, so a word of exactly kMaxWordLetters passes.
      if (static_cast<int>(word.size()) == RtfReader::kMaxWordLetters)
        return setFailure("control word longer than 32 letters", start);
      word.push_back(static_cast<char>(m_data[m_pos++]));
    }
    bool hasParameter = false;
    bool negative = false;
    long parameter = 0;
    if (m_pos < m_size && m_data[m_pos] == '-') {
      negative = true;
      ++m_pos;
    }
    while (m_pos < m_size && IsDigit(m_data[m_pos])) {
      hasParameter = true;
      parameter = parameter * 10 + (m_data[m_pos++] - '0');
      // Stopping inside the loop keeps long digit strings from overflowing. 32768 itself passes
      // for now because -32768 is valid; the test after the sign is applied rejects it when
      // positive.
      if (parameter > 32768) return setFailure("parameter beyond 16 bits", start);
    }
    if (negative && !hasParameter) return setFailure("minus sign without a number", start);
    if (negative) parameter = -parameter;
    if (parameter > 32767) return setFailure("parameter beyond 16 bits", start);
    // One space ends the word and belongs to it; a second one is text.
    if (m_pos < m_size && m_data[m_pos] == ' ') ++m_pos;
    // In `abc\b def`, abc must be appended before the word turns bold on.
    flush();
    controlWord(word, hasParameter, static_cast<int>(parameter), start);
  }

  void symbol(unsigned char c, size_t start) {
    switch (c) {
      case '\'': {
        if (m_pos + 2 > m_size || HexValue(m_data[m_pos]) < 0 || HexValue(m_data[m_pos + 1]) < 0)
          return setFailure("\\' without two hexadecimal digits", start);
        const int value = HexValue(m_data[m_pos]) * 16 + HexValue(m_data[m_pos + 1]);
        m_pos += 2;
        // Treated like a plain byte, so it is decoded by the code page and can itself be a skipped
        // fallback character.
        byte(static_cast<unsigned char>(value));
        return;
      }
      case '\\':
      case '{':
      case '}': byte(c); return;
      case '~': emit(u"\u00A0"); return;
      case '_': emit(u"\u2011"); return;
      case '*':
        // `\*` marks a destination that readers may ignore. The group goes silent at once, and
        // controlWord returns before looking at the word that follows.
        if (!m_groups.empty()) group().destination = Destination::Skip;
        return;
      // A backslash before a line break means the same as `\par`.
      case '\r':
      case '\n': emit(u"\n"); return;
      default: return;  // \- and the like show nothing
    }
  }

  void controlWord(const std::string& word, bool hasParameter, int parameter, size_t start) {
    // The reference stays valid because nothing called from here pushes or pops a group.
    Group& g = group();
    if (g.destination == Destination::Skip) return;
    if (word == "fonttbl") {
      g.destination = Destination::FontTable;
      return;
    }
    if (word == "colortbl") {
      g.destination = Destination::ColorTable;
      return;
    }
    if (SkippedDestinations().count(word)) {
      g.destination = Destination::Skip;
      return;
    }
    if (g.destination == Destination::FontTable) {
      // Inside the table `\f` opens an entry under its number, while in text it selects one. Other
      // words here, such as the family class, are ignored.
      if (word == "f") {
        endTableEntry();
        m_tableFont = parameter;
        m_tableName.clear();
      }
      return;
    }
    if (g.destination == Destination::ColorTable) {
      if (word == "red") m_red = parameter;
      else if (word == "green") m_green = parameter;
      else if (word == "blue") m_blue = parameter;
      else return;
      m_colorSet = true;
      return;
    }
    if (word == "u") {
      // The parameter is a signed 16-bit number, so upper code units are written as negatives:
      // -3913 becomes 61623, which is U+F0B7.
      const char16_t unit = static_cast<char16_t>(parameter < 0 ? parameter + 65536 : parameter);
      emit(std::u16string(1, unit));
      // Set after emit, which would otherwise count this character as fallback.
      m_skip = g.unicodeSkip;
      return;
    }
    if (m_skip > 0) {  // a word stands for one character of the fallback
      --m_skip;
      return;
    }
    // `\b` and `\b1` switch on, `\b0` switches off.
    const bool on = !hasParameter || parameter != 0;
    // Changes apply to text appended from now on, until the group closes. Sizes are in half
    // points, so `\fs24` is 12 points, and 0 or no number also gives 12. An unknown font number
    // leaves the family empty, and a colour number outside the table gives black. Symbol words can
    // append directly because the caller has flushed and the skip and destination tests are behind
    // them.
    RtfStyle& s = g.style;
    if (word == "ansicpg") setCodepage(parameter, start);
    else if (word == "ansi") setCodepage(1252, start);
    else if (word == "uc") g.unicodeSkip = std::max(0, parameter);
    else if (word == "b") s.bold = on;
    else if (word == "i") s.italic = on;
    else if (word == "ul") s.underline = on;
    else if (word == "ulnone") s.underline = false;
    else if (word == "fs") s.pointSize = parameter > 0 ? parameter / 2.0f : 12;
    else if (word == "f") s.fontFamily = m_fonts.count(parameter) ? m_fonts[parameter] : Ryx::String();
    else if (word == "cf")
      s.color = parameter > 0 && parameter < static_cast<int>(m_colors.size()) ? m_colors[parameter] : Color::RGBA(0, 0, 0);
    else if (word == "plain") {
      const TextAlignment alignment = s.alignment;  // a paragraph setting
      s = RtfStyle{};
      s.alignment = alignment;
    }
    else if (word == "pard") s.alignment = TextAlignment::Left;
    else if (word == "ql") s.alignment = TextAlignment::Left;
    else if (word == "qr") s.alignment = TextAlignment::Right;
    else if (word == "qc") s.alignment = TextAlignment::Center;
    else if (word == "qj") s.alignment = TextAlignment::Justified;
    else if (const auto symbol = SymbolWords().find(word); symbol != SymbolWords().end())
      append(std::u16string(1, symbol->second));
  }

  const unsigned char* m_data;
  size_t m_size;
  size_t m_pos = 0;
  std::vector<Group> m_groups;
  std::u16string m_text;
  std::vector<RtfRun> m_runs;
  // Undecoded bytes of shown text; table contents never enter here.
  std::string m_pending;
  int m_skip = 0;
  // Holds for the whole document: a closing brace does not bring back an earlier code page.
  int m_codepage = 1252;
  UConverter* m_converter = nullptr;
  // Filled as the font table is read, so a font number used before its entry finds no name.
  std::map<int, Ryx::String> m_fonts;
  // The number of the open font table entry, or -1 when none is open.
  int m_tableFont = -1;
  std::string m_tableName;
  std::vector<Color> m_colors;
  int m_red = 0, m_green = 0, m_blue = 0;
  bool m_colorSet = false;
  bool m_failed = false;
  Ryx::String m_reason;
  size_t m_offset = 0;
};

}  // namespace

bool RtfReader::read(const void* data, size_t size, RtfDocument& document, RtfError* error) {
  RtfError ignored;
  // Parsing fills a local result, so a failure halfway leaves the caller's document untouched.
  RtfDocument result;
  if (!data && size) return false;
  Parser parser(static_cast<const unsigned char*>(data), size);
  if (!parser.run(result, error ? *error : ignored)) return false;
  document = std::move(result);
  return true;
}

// The runs that read produces are in text order and without gaps, so appending their pieces one
// after another rebuilds the full text.
AttributedString attributedStringFromRtf(const RtfDocument& document) {
  AttributedString result;
  for (const RtfRun& run : document.runs) {
    Font font = run.style.fontFamily.IsEmpty() ? Font::systemFontOfSize(run.style.pointSize)
                                               : Font::fontWithName(run.style.fontFamily, run.style.pointSize);
    // The italic step starts from the result of the bold one, so a run with both asks for both
    // traits.
    if (run.style.bold) font = FontManager::sharedFontManager().convertFontToHaveTrait(font, BoldFontMask);
    if (run.style.italic) font = FontManager::sharedFontManager().convertFontToHaveTrait(font, ItalicFontMask);
    TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = run.style.color;
    if (run.style.underline) attributes.underlineStyle = UnderlineStyleSingle;
    ParagraphStyle paragraph;
    paragraph.alignment = run.style.alignment;
    attributes.paragraphStyle = paragraph;
    result.appendAttributedString(
        AttributedString(document.text.Substring(run.range.location, run.range.length), attributes));
  }
  return result;
}

}  // namespace cg
