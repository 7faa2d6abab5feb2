/*
 * Turns the XML bytes of a string table into a key-to-text map and answers lookups from it.
 * Loading by path reads the whole file and joins the load from bytes, where an expat reader writes
 * straight into the new table's map, each text normalised on the way in. Lookups leave the map as
 * it is; a control title is stripped on a copy, so the plain lookup still returns its ampersands.
 */
#include "Darwin/Source/WXSFile.h"

#include <expat.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// The search resumes after the inserted text, so a replacement is not itself searched again.
// `from` must not be empty: an empty match is found every time and the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Collects the root's direct LocalizableString children; depth 1 is the root.
class Reader {
 public:
  explicit Reader(std::map<std::string, std::string>& strings) : m_strings(strings) {}

  bool Parse(const std::string& bytes) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return false;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &Reader::OnStart, &Reader::OnEnd);
    // The whole buffer goes in as the final piece, so a document cut short is an error too.
    // Entries read before an error are already in the map.
    const bool parsed =
        XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return parsed;
  }

 private:
  static void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* self = static_cast<Reader*>(data);
    ++self->m_depth;
    if (self->m_depth == 1) self->m_rootMatches = std::strcmp(name, "LocalizableStrings") == 0;
    if (self->m_depth != 2 || !self->m_rootMatches || std::strcmp(name, "LocalizableString") != 0) return;
    const char* key = nullptr;
    const char* text = nullptr;
    // expat passes names and values alternately and ends the array with a null.
    for (int i = 0; attributes[i]; i += 2) {
      if (std::strcmp(attributes[i], "RcFileId") == 0) key = attributes[i + 1];
      if (std::strcmp(attributes[i], "BaseText") == 0) text = attributes[i + 1];
    }
    // An entry missing either attribute is skipped; a later duplicate wins.
    if (key && text) self->m_strings[key] = WXSFile::SanitizeString(text);
  }
  static void OnEnd(void* data, const XML_Char*) { --static_cast<Reader*>(data)->m_depth; }

  std::map<std::string, std::string>& m_strings;
  int m_depth = 0;
  bool m_rootMatches = false;
};

}  // namespace

std::unique_ptr<WXSFile> WXSFile::FromPath(const Ryx::String& path) {
  std::ifstream in(path.ToUtf8String(), std::ios::binary);
  if (!in) return nullptr;
  return FromData(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

std::unique_ptr<WXSFile> WXSFile::FromData(const std::string& bytes) {
  if (bytes.empty()) return nullptr;
  std::unique_ptr<WXSFile> file(new WXSFile);
  Reader reader(file->m_strings);
  // Dropping the table here also drops the entries of a half-read document. Well-formed XML with
  // another root is no failure: it gives an empty table.
  if (!reader.Parse(bytes)) return nullptr;
  return file;
}

std::optional<Ryx::String> WXSFile::LocalizedStringForName(const Ryx::String& key) const {
  const auto found = m_strings.find(key.ToUtf8String());
  if (found == m_strings.end()) return std::nullopt;
  return Ryx::String::FromUtf8(found->second.c_str(), static_cast<int>(found->second.size()));
}

std::optional<Ryx::String> WXSFile::ControlTitleStringForName(const Ryx::String& key) const {
  const auto found = m_strings.find(key.ToUtf8String());
  if (found == m_strings.end()) return std::nullopt;
  std::string title = found->second;
  ReplaceAll(title, "&", "");
  return Ryx::String::FromUtf8(title.c_str(), static_cast<int>(title.size()));
}

std::optional<Ryx::String> WXSFile::ControlTitleStringForId(unsigned id) const {
  return ControlTitleStringForName(Ryx::String::FromUtf8(std::to_string(id).c_str()));
}

std::string WXSFile::SanitizeString(const std::string& text) {
  std::string result = text;
  // XML allows no raw "<" in an attribute value, so the tag is written escaped and arrives here
  // already decoded by expat.
  ReplaceAll(result, "<LineBreak/>", "\n");
  ReplaceAll(result, "\r\n", "\n");
  ReplaceAll(result, "%s", "%@");
  // A "%" followed by digits: the digits go and "@" takes their place.
  std::string out;
  out.reserve(result.size());
  // "Step %1 of %12" becomes "Step %@ of %@", while the sign in "50% done" stays, as no digit
  // follows it.
  for (size_t i = 0; i < result.size();) {
    out += result[i];
    if (result[i] == '%' && i + 1 < result.size() && result[i + 1] >= '0' && result[i + 1] <= '9') {
      size_t end = i + 1;
      while (end < result.size() && result[end] >= '0' && result[end] <= '9') ++end;
      out += '@';
      i = end;
    } else {
      ++i;
    }
  }
  return out;
}
