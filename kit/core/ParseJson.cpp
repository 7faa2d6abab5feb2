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

// The child rows of the current row, looked up once for each struct level.
bool childRows(Context* c, int32_t* first, int32_t* end) {
  Context::ChildRows& level = c->children[c->depth];
  if (level.row != c->row) {
    level.row = c->row;
    level.found = VASK_XML_Find_ChildNodes(&level.first, &level.end, c->schema, c->row) != nullptr;
  }
  *first = level.first;
  *end = level.end;
  return level.found;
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
  int32_t first, end;
  if (childRows(c, &first, &end)) {
    for (int32_t r = first; r < end; ++r) {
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
  int32_t first, end;
  if (rowIs(c, VASK_XML_TYPE_STRUCT) && childRows(c, &first, &end) &&
      end - first == 1 && (c->schema->nodes[first].flags & VASK_XML_NODE_REPEATED)) {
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
