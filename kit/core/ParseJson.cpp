// The JSON binding, the kit's handler table for the JSON parser.
#include <cstring>

#include "kit/core/Messages.h"
#include "kit/core/ParseContext.h"

namespace {

using Context = VASK_XML_ParseContext;

Context* ctx(void* u) { return static_cast<Context*>(u); }
const VASK_XML_SchemaNode& row(const Context* c) { return c->schema->nodes[c->row]; }
const char* rowName(const Context* c) { return vask_element_name(c->schema, row(c).element); }
bool rowIs(const Context* c, VASK_XML_Type type) { return row(c).type == type; }
int goOn(const Context* c) { return c->result == 0; }

// The child rows of the current row, looked up once per row.
const Context::ChildRows* childRows(Context* c) {
  Context::ChildRows& rows = c->children[uint32_t(c->row) % 16];
  if (rows.row != c->row) {
    rows.row = c->row;
    rows.found = VASK_XML_Find_ChildNodes(&rows.first, &rows.end, c->schema, c->row) != nullptr;
    rows.distinctNames = true;
    for (int32_t a = rows.first; rows.found && a < rows.end && rows.distinctNames; ++a) {
      const char* name = vask_element_name(c->schema, c->schema->nodes[a].element);
      for (int32_t b = a + 1; b < rows.end && rows.distinctNames; ++b)
        rows.distinctNames = std::strcmp(name, vask_element_name(c->schema, c->schema->nodes[b].element)) != 0;
    }
  }
  return rows.found ? &rows : nullptr;
}

// An element name equals the member name (which holds no NUL) of that length.
bool sameName(const char* name, const char* bytes, size_t length) {
  if (length == 0) return name[0] == '\0';
  return name[0] == bytes[0] && std::strncmp(name, bytes, length) == 0 && name[length] == '\0';
}

// The decimal text of an integer, as printf writes it; returns its length.
size_t decimal(char* text, int64_t value) {
  char digits[20];
  size_t n = 0;
  uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
  do {
    digits[n++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  size_t length = 0;
  if (value < 0) text[length++] = '-';
  while (n) text[length++] = digits[--n];
  text[length] = '\0';
  return length;
}

// The value text of a scalar, then the element's end.
int value(Context* c, const char* text, size_t length) {
  VASK_XML_Parse_Text(c, text, length);
  VASK_XML_Parse_EndElement(c);
  return goOn(c);
}

// A value of the wrong kind: result 4 with the message naming the row's element.
int wrongKind(Context* c, const char* format) {
  vask_parse_fail(c, VASK_XML_PARSE_INVALID_VALUE, format, rowName(c));
  return 0;
}

int onNull(void* u) {
  Context* c = ctx(u);
  if (c->result) return 0;
  if (!rowIs(c, VASK_XML_TYPE_IPADDRESS) && !rowIs(c, VASK_XML_TYPE_IPV6ADDRESS) && !rowIs(c, VASK_XML_TYPE_MACADDRESS))
    return wrongKind(c, VASK_MSG_INVALID_NULL);
  return value(c, "", 0);
}

int onBoolean(void* u, int v) {
  Context* c = ctx(u);
  if (c->result) return 0;
  if (!rowIs(c, VASK_XML_TYPE_BOOL)) return wrongKind(c, VASK_MSG_INVALID_BOOLEAN);
  return v ? value(c, "true", 4) : value(c, "false", 5);
}

int onString(void* u, const char* bytes, size_t length, uint32_t flags) {
  Context* c = ctx(u);
  if (c->result) return 0;
  if (flags & VASK_JSON_STRING_HAS_NUL) return wrongKind(c, VASK_MSG_STRING_EMBEDDED_NUL);
  if (rowIs(c, VASK_XML_TYPE_STRUCT) || rowIs(c, VASK_XML_TYPE_BOOL) || rowIs(c, VASK_XML_TYPE_INT) ||
      rowIs(c, VASK_XML_TYPE_LONG))
    return wrongKind(c, VASK_MSG_INVALID_STRING);
  return value(c, bytes, length);
}

int onNumber(void* u, double, int64_t integer, uint32_t flags) {
  Context* c = ctx(u);
  if (c->result) return 0;
  bool overflow = flags & VASK_JSON_NUMBER_OVERFLOW;
  if (rowIs(c, VASK_XML_TYPE_INT) && (integer < INT32_MIN || integer > INT32_MAX)) overflow = true;
  if (overflow) return wrongKind(c, VASK_MSG_NUMBER_OVERFLOW);
  if (flags & VASK_JSON_NUMBER_INEXACT) return wrongKind(c, VASK_MSG_NUMBER_FRACTIONAL);
  if (!rowIs(c, VASK_XML_TYPE_INT) && !rowIs(c, VASK_XML_TYPE_LONG)) return wrongKind(c, VASK_MSG_INVALID_NUMBER);
  char text[24];
  return value(c, text, decimal(text, integer));
}

// Object or array start: the row must be a struct; the top element begins here.
int structStart(Context* c, const char* wrongMessage) {
  if (c->result) return 0;
  if (!rowIs(c, VASK_XML_TYPE_STRUCT)) return wrongKind(c, wrongMessage);
  if (c->state <= 1) {
    int32_t element = c->schema->nodes[c->startRow].element;
    vask_parse_begin_known(c, element, vask_element_name(c->schema, element), false);
  }
  return goOn(c);
}

int onObjectStart(void* u) { return structStart(ctx(u), VASK_MSG_INVALID_OBJECT); }
int onArrayStart(void* u) { return structStart(ctx(u), VASK_MSG_INVALID_ARRAY); }

int onEnd(void* u) {
  Context* c = ctx(u);
  VASK_XML_Parse_EndElement(c);
  return goOn(c);
}

int onMemberName(void* u, const char* bytes, size_t length, uint32_t flags) {
  Context* c = ctx(u);
  if (c->result) return 0;
  if (flags & (VASK_JSON_STRING_HAS_NUL | VASK_JSON_STRING_HAS_CONTROL | VASK_JSON_STRING_HAS_NON_ASCII)) {
    vask_parse_fail(c, VASK_XML_PARSE_UNEXPECTED, VASK_MSG_INVALID_MEMBER_NAME, rowName(c));
    return 0;
  }
  if (const Context::ChildRows* rows = childRows(c)) {
    // Members mostly come in the rows' order: with distinct names, the search
    // may start after the row of the member before, as any match is the only one.
    int32_t& last = c->lastMemberRow[c->depth];
    int32_t start = rows->first;
    if (rows->distinctNames && last >= rows->first && last < rows->end) start = last;
    for (int32_t k = 0, r = start; k < rows->end - rows->first; ++k, ++r) {
      if (r == rows->end) r = rows->first;
      int32_t element = c->schema->nodes[r].element;
      const char* name = vask_element_name(c->schema, element);
      if (!sameName(name, bytes, length)) continue;
      for (const VASK_XML_Member* m = c->stack[c->depth] ? c->stack[c->depth]->value.list.head : nullptr; m;
           m = m->next) {
        if (m->element == element) {
          vask_parse_fail(c, VASK_XML_PARSE_UNEXPECTED, VASK_MSG_DUPLICATE_MEMBER, name);
          return 0;
        }
      }
      last = r + 1 < rows->end ? r + 1 : r;
      vask_parse_begin_child(c, r, element, name);  // the first row of that name is the first of its element
      return goOn(c);
    }
  }
  vask_parse_fail(c, VASK_XML_PARSE_UNEXPECTED, VASK_MSG_UNEXPECTED_MEMBER, bytes, rowName(c));
  return 0;
}

int onArrayItem(void* u) {
  Context* c = ctx(u);
  if (c->result) return 0;
  const Context::ChildRows* rows = rowIs(c, VASK_XML_TYPE_STRUCT) ? childRows(c) : nullptr;
  if (rows && rows->end - rows->first == 1 && (c->schema->nodes[rows->first].flags & VASK_XML_NODE_REPEATED)) {
    const int32_t first = rows->first;
    int32_t element = c->schema->nodes[first].element;
    vask_parse_begin_child(c, first, element, vask_element_name(c->schema, element));
    return goOn(c);
  }
  vask_parse_fail(c, VASK_XML_PARSE_INVALID_VALUE, VASK_MSG_UNEXPECTED_ARRAY_ITEM, rowName(c));
  return 0;
}

// In the order of the parser's handler table.
const VASK_JSON_Handlers kHandlers = {
    onNull, onBoolean, onString, onNumber, onObjectStart, onEnd, onMemberName, onArrayStart, onEnd, onArrayItem,
};

}  // namespace

bool vask_parse_bind_json(VASK_XML_ParseContext* c) {
  c->json = VASK_JSON_Parser_Create(&kHandlers, &vask_json_memory_suite);
  if (!c->json) return false;
  VASK_JSON_Parser_SetUserData(c->json, c);
  return true;
}
