/*
 * Feeds a whole document to expat in one call and passes the callbacks on to a delegate. parseFile
 * loads the file into memory and hands it to parseBytes, which makes a parser for that one
 * document and frees it again. Expat's handlers are plain functions with a user pointer, so a
 * Session carries the delegate to them; it can live on the stack because the handlers run only
 * inside XML_Parse. Both entry points clear the error first and set it whenever they return false.
 */
#include "lib/util/WEXXmlReader.h"

#include <expat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/util/WEXUtf8.h"

namespace wex {
namespace {

// Cannot occur in a name or a namespace URI.
constexpr char kSeparator = '\x01';

struct Session {
  XmlReaderDelegate& delegate;
  bool namespaces;
  int cdataDepth = 0;

  // With namespaces on, expat joins URI, separator and local name: "urn:a", \x01, "Text" splits
  // into the URI "urn:a" and the name "Text". A name outside any namespace comes without a
  // separator and gets an empty URI.
  void split(const char* expanded, Ryx::String& local, Ryx::String& uri) const {
    const char* mark = namespaces ? std::strrchr(expanded, kSeparator) : nullptr;
    if (!mark) {
      local = Ryx::String::FromUtf8(expanded);
      uri = {};
      return;
    }
    uri = Ryx::String::FromUtf8(expanded, static_cast<int>(mark - expanded));
    local = Ryx::String::FromUtf8(mark + 1);
  }

  static void onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* session = static_cast<Session*>(data);
    Ryx::String local;
    Ryx::String uri;
    session->split(name, local, uri);
    XmlAttributes list;
    // Expat's list alternates names and values and ends with a null name, hence the step of two.
    for (const XML_Char** a = attributes; a[0]; a += 2) {
      Ryx::String attributeName;
      Ryx::String attributeUri;
      session->split(a[0], attributeName, attributeUri);
      // The attribute's namespace is dropped; the delegate gets the local name and the value.
      list.emplace_back(attributeName, Ryx::String::FromUtf8(a[1]));
    }
    session->delegate.didStartElement(local, uri, list);
  }

  static void onEnd(void* data, const XML_Char* name) {
    auto* session = static_cast<Session*>(data);
    Ryx::String local;
    Ryx::String uri;
    session->split(name, local, uri);
    session->delegate.didEndElement(local, uri);
  }

  // The text isn't NUL-terminated, so the length must go along. Expat may deliver one run of text
  // in several calls, so a delegate that needs it whole has to join the pieces.
  static void onText(void* data, const XML_Char* text, int length) {
    auto* session = static_cast<Session*>(data);
    if (session->cdataDepth > 0) return;
    session->delegate.foundCharacters(Ryx::String::FromUtf8(text, length));
  }

  static void onCdataStart(void* data) { ++static_cast<Session*>(data)->cdataDepth; }
  static void onCdataEnd(void* data) { --static_cast<Session*>(data)->cdataDepth; }
};

}  // namespace

bool XmlReader::parseBytes(const char* bytes, size_t length, XmlReaderDelegate& delegate) {
  m_error = {};
  // XML_Parse takes its length as an int; a larger size wouldn't survive the cast below.
  if (length > size_t(INT32_MAX)) {
    m_error = "file too large";
    return false;
  }
  XML_Parser parser = m_processNamespaces ? XML_ParserCreateNS(nullptr, kSeparator) : XML_ParserCreate(nullptr);
  if (!parser) {
    m_error = "out of memory";
    return false;
  }
  Session session{delegate, m_processNamespaces};
  XML_SetUserData(parser, &session);
  XML_SetElementHandler(parser, &Session::onStart, &Session::onEnd);
  XML_SetCharacterDataHandler(parser, &Session::onText);
  XML_SetCdataSectionHandler(parser, &Session::onCdataStart, &Session::onCdataEnd);
  // XML_TRUE marks this as the last piece, so a document that breaks off early is an error rather
  // than a wait for more.
  const bool ok = XML_Parse(parser, bytes, static_cast<int>(length), XML_TRUE) == XML_STATUS_OK;
  if (!ok) {
    // The code and line number belong to the parser and must be read before it is freed.
    m_error = Ryx::String::FromUtf8(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
              Ryx::String::FromInt(static_cast<int>(XML_GetCurrentLineNumber(parser)));
  }
  XML_ParserFree(parser);
  return ok;
}

bool XmlReader::parseFile(const Ryx::String& path, XmlReaderDelegate& delegate) {
  m_error = {};
  const std::string name = toUtf8(path);
  // A path with a NUL inside would name another file.
  std::FILE* file = name.empty() || name.find('\0') != std::string::npos ? nullptr : std::fopen(name.c_str(), "rb");
  if (!file) {
    m_error = "cannot open the file";
    return false;
  }
  std::string contents;
  char buffer[65536];
  size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, count);
  // fread returns 0 at the end of the file and on an error alike; ferror tells them apart and must
  // be asked before fclose.
  const bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError) {
    m_error = "cannot read the file";
    return false;
  }
  return parseBytes(contents.data(), contents.size(), delegate);
}

// The first match wins. The pointer leads into the caller's list and is good only while that list
// stays unchanged.
const Ryx::String* findAttribute(const XmlAttributes& attributes, const char* name) {
  const Ryx::String key(name);
  for (const auto& [attribute, value] : attributes)
    if (attribute == key) return &value;
  return nullptr;
}

}  // namespace wex
