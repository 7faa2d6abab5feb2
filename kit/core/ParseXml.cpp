// The XML binding over expat, and the error excerpt.
#include <expat.h>

#include <climits>
#include <cstring>
#include <string>

#include "kit/core/Messages.h"
#include "kit/core/ParseContext.h"

namespace {

using Context = VASK_XML_ParseContext;
// XML_ParserCreateNS puts this character between URI and local name, and splitName looks for the
// same one, so the two must stay in step.
constexpr char kSeparator = '!';

// XML_FALSE makes the stop final: XML_Parse returns an error with XML_ERROR_ABORTED, and
// vask_parse_feed_xml then keeps the result already set here.
void stopOnResult(Context* c) {
  if (c->result) XML_StopParser(c->xml, XML_FALSE);
}

// expat names read "uri!local" or only "local".
void splitName(const XML_Char* name, std::string* uri, const char** local) {
  // The local name points into expat's own buffer, so it is good only during the callback; the URI
  // is copied.
  const char* bang = std::strchr(name, kSeparator);
  if (bang) {
    uri->assign(name, size_t(bang - name));
    *local = bang + 1;
  } else {
    uri->clear();
    *local = name;
  }
}

void XMLCALL onStart(void* u, const XML_Char* name, const XML_Char** attributes) {
  auto* c = static_cast<Context*>(u);
  // expat can still deliver some callbacks after a stop, so a failed parse must not open another
  // element.
  if (c->result) return;
  std::string uri;
  const char* local;
  splitName(name, &uri, &local);
  VASK_XML_Parse_StartElement(c, uri.c_str(), local, false);
  // Attributes come as name/value pairs ending in a null. Each one is replayed as a small child
  // element (start, text, end) under the URI of its element, because expat gives unprefixed
  // attributes no namespace.
  for (int i = 0; attributes[i] && !c->result; i += 2) {
    VASK_XML_Parse_StartElement(c, uri.c_str(), attributes[i], true);
    VASK_XML_Parse_Text(c, attributes[i + 1], std::strlen(attributes[i + 1]));
    VASK_XML_Parse_EndElement(c);
  }
  stopOnResult(c);
}

void XMLCALL onEnd(void* u, const XML_Char*) {
  auto* c = static_cast<Context*>(u);
  VASK_XML_Parse_EndElement(c);
  stopOnResult(c);
}

void XMLCALL onText(void* u, const XML_Char* text, int length) {
  auto* c = static_cast<Context*>(u);
  // expat's text has no terminating NUL and the text of one element may arrive over several calls,
  // so the length has to go along.
  VASK_XML_Parse_Text(c, text, size_t(length));
  stopOnResult(c);
}

// Two lines: the chunk around the error position, and a caret under it.
std::string excerpt(const char* data, size_t length, size_t p, bool aborted) {
  // Needs p <= length. With "ab\ncdef" and p = 5, s walks back to 3 and e ends at 7: the line is
  // "cdef" and the caret lands in column 2, under the 'e'. An abort moves it one column left.
  size_t s = p, back = 0;
  while (s > 0 && data[s - 1] != '\n' && back < 32) --s, ++back;
  size_t e = aborted ? p : p + 1;
  if (e > length) e = length;
  size_t forward = 0;
  while (e < length && data[e] != '\n' && forward < 32) ++e, ++forward;
  std::string line = back == 32 ? "..." : "";
  size_t column = line.size() + (p - s);
  line.append(data + s, data + (e > s ? e : s));
  if (forward == 32) line += "...";
  if (aborted && column > 0) --column;
  // An error at the very end of the data puts the caret past the line, so the caret string is made
  // at least column + 1 long.
  std::string caret(line.size() > column ? line.size() : column + 1, ' ');
  caret[column] = '^';
  return line + "\n" + caret;
}

}  // namespace

bool vask_parse_bind_xml(VASK_XML_ParseContext* c) {
  XML_Parser parser = XML_ParserCreateNS(nullptr, kSeparator);
  if (!parser) return false;
  c->xml = parser;
  XML_SetUserData(parser, c);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onText);
  return true;
}

void vask_parse_free_xml(VASK_XML_ParseContext* c) {
  XML_ParserFree(c->xml);
  c->xml = nullptr;
}

VASK_XML_ParseResult vask_parse_feed_xml(VASK_XML_ParseContext* c, const char* data, size_t length, bool final) {
  // The body runs once even for length 0, so that an empty last chunk still tells expat that the
  // document is over.
  do {
    // XML_Parse takes an int length. 3000000000 bytes go in as 2147483647 and then 852516353, and
    // only the last piece may carry the final flag.
    const int piece = length > size_t(INT_MAX) ? INT_MAX : int(length);
    const bool last = size_t(piece) == length;
    const size_t fedBefore = c->fed;
    if (XML_Parse(c->xml, data, piece, last && final) == XML_STATUS_OK) {
      c->fed += size_t(piece);
    } else {
      XML_Error code = XML_GetErrorCode(c->xml);
      // Running out of memory replaces any result; otherwise a result set by a handler wins over
      // the plain syntax error.
      if (code == XML_ERROR_NO_MEMORY) c->result = VASK_XML_PARSE_OUT_OF_MEMORY;
      else if (!c->result) c->result = VASK_XML_PARSE_SYNTAX;
      const XML_Index index = XML_GetCurrentByteIndex(c->xml);
      const char* text = XML_ErrorString(code);
      VASK_XML_Parse_SetMessage(&c->text, VASK_MSG_XML_FAILED, unsigned(index), text ? text : "");
      // The excerpt reads the caller's data, so it needs a non-empty chunk.
      if (vask_log_enabled() && data && piece > 0) {
        // expat may point into an earlier chunk; clamp the position to this one.
        long long p = static_cast<long long>(index) - static_cast<long long>(fedBefore);
        if (p < 0) p = 0;
        if (p > piece) p = piece;
        std::string lines = excerpt(data, size_t(piece), size_t(p), code == XML_ERROR_ABORTED);
        vask_log(VASK_LOG_ERROR, VASK_MSG_XML_EXCERPT, static_cast<void*>(c), int(code), text ? text : "",
                 static_cast<unsigned long>(XML_GetCurrentLineNumber(c->xml)),
                 static_cast<unsigned long>(XML_GetCurrentColumnNumber(c->xml)), lines.c_str());
      }
      return c->result;
    }
    data += piece;
    length -= size_t(piece);
  } while (length > 0);
  return c->result;
}
