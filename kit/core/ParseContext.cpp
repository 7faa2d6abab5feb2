// The parse context, its element handlers and whole-message parsing.
#include "kit/core/ParseContext.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kit/core/Alloc.h"
#include "kit/core/Messages.h"

namespace {

// Builds the message in a block of its own and touches the target buffer only at the end. If
// memory runs out while formatting, nothing is logged and the buffer keeps its old content.
void vsetMessage(VASK_Buffer* buffer, const char* format, va_list args) {
  size_t size = 256;
  char* text = nullptr;
  while (true) {
    // The result goes into a second variable because a failed realloc leaves the old block
    // allocated, and it still has to be freed.
    char* grown = static_cast<char*>(vask_realloc(text, size));
    if (!grown) {
      vask_free(text);
      return;
    }
    text = grown;
    va_list copy;
    // vsnprintf uses up the argument list it is given, so each round needs a fresh copy.
    va_copy(copy, args);
    int written = std::vsnprintf(text, size, format, copy);
    va_end(copy);
    if (written < 0) {
      text[0] = '\0';
      break;
    }
    // The count excludes the terminating NUL: 255 characters fit into 256 bytes, while 256
    // characters need another round with 512.
    if (size_t(written) < size) break;
    if (size > SIZE_MAX / 2) {
      vask_free(text);
      return;
    }
    size *= 2;
  }
  vask_log(VASK_LOG_ERROR, "%s\n", text);
  // The buffer is emptied only now because an argument may point into it: a value that fails to
  // parse is quoted from the very buffer that receives the message.
  buffer->length = 0;
  if (buffer->data) buffer->data[0] = '\0';
  // The buffer may be a context's value text: it grows as a secret buffer does.
  VASK_Buffer_WriteSecret(nullptr, buffer, text, std::strlen(text));
  vask_free(text);
}

// Empties the text but keeps the block, so the next value can reuse it.
void clearText(VASK_XML_ParseContext* c) {
  c->text.length = 0;
  if (c->text.data) c->text.data[0] = '\0';
}

// A name as the messages quote it: at most 63 bytes, cut at a character boundary.
struct MessageName {
  static constexpr size_t kMaxBytes = 63;
  char text[kMaxBytes + 1];
  explicit MessageName(const char* name) {
    size_t length = std::strlen(name);
    // The array has room for 63 bytes and the NUL, so the cut must never yield more than the limit
    // it is given.
    if (length > kMaxBytes) length = vask_utf8_cut(name, kMaxBytes);
    std::memcpy(text, name, length);
    text[length] = '\0';
  }
};

// Counts allocation; false (result 2) when the allowance is exceeded.
bool charge(VASK_XML_ParseContext* c, size_t bytes) {
  // Saturates instead of wrapping, so a huge size cannot bring the total back under the allowance.
  c->used = bytes > SIZE_MAX - c->used ? SIZE_MAX : c->used + bytes;
  // An allowance of 0 means no limit. Reaching the limit exactly is still accepted: with 100
  // allowed, a total of 100 passes and 101 fails.
  if (c->allowance && c->used > c->allowance) {
    vask_parse_fail(c, VASK_XML_PARSE_SYNTAX, VASK_MSG_ALLOWANCE_EXCEEDED, unsigned(c->allowance));
    return false;
  }
  return true;
}

bool pushEntry(VASK_XML_ParseContext* c, VASK_XML_Struct* entry) {
  // Slot 0 holds the output struct, so at most 15 further entries fit. Skipped elements take up
  // slots as well.
  if (c->depth >= VASK_XML_PARSE_STACK_SIZE - 1) {
    c->result = VASK_XML_PARSE_OUT_OF_MEMORY;  // nesting deeper than the stack allows
    return false;
  }
  c->stack[++c->depth] = entry;
  return true;
}

// Kept apart from -1, which stands for "no such row".
constexpr int32_t kFindRow = -2;  // begin(): look the row up among the current row's children

// Opens an element or attribute. A struct row gets a new member and a stack entry, a value row
// just becomes the current row, and an unknown name is pushed as a null entry or fails.
// VASK_XML_Parse_EndElement undoes exactly these steps, so the two must be changed together.
void begin(VASK_XML_ParseContext* c, bool known, int32_t element, const char* localName, bool attribute,
           int32_t childRow = kFindRow) {
  if (c->result) return;
  if (c->state == 3) {
    vask_parse_fail(c, VASK_XML_PARSE_SYNTAX, VASK_MSG_ELEMENT_AFTER_END, MessageName(localName).text);
    return;
  }
  const VASK_XML_Schema* s = c->schema;
  VASK_XML_Struct* top = c->stack[c->depth];
  // A null top means we are inside a skipped element: no lookup is made, even for names the schema
  // knows, and the nested element is treated as unknown too.
  if (top && known) {
    int32_t row = -1;
    // The first element is not looked up among children; it has to be the element of the start row
    // itself.
    if (c->state <= 1) {
      row = c->startRow;
      if (s->nodes[row].element != element) {
        vask_parse_fail(c, VASK_XML_PARSE_UNEXPECTED, VASK_MSG_UNEXPECTED_INITIAL, localName);
        return;
      }
    } else if (childRow != kFindRow) {
      row = childRow;
    } else if (!VASK_XML_Find_ChildNode(&row, s, c->row, element)) {
      row = -1;
    }
    // An attribute carrying the name of a child element, or the other way round, does not count as
    // a match and falls through to the unknown case.
    if (row >= 0 && bool(s->nodes[row].flags & VASK_XML_NODE_ATTRIBUTE) == attribute) {
      const VASK_XML_SchemaNode& node = s->nodes[row];
      // For a value row this is the only move: the depth stays, so the value is later appended to
      // the struct on top of the stack.
      c->row = row;
      if (node.type != VASK_XML_TYPE_STRUCT) {
        if (c->state == 0) {
          vask_parse_fail(c, VASK_XML_PARSE_SYNTAX, VASK_MSG_INITIAL_NON_STRUCT);
          return;
        }
      } else if (c->state == 0) {
        // The output is cleared only once the first element has matched, so a wrong first element
        // leaves its members alone. It serves as the top struct itself; in append mode a new
        // struct is added beneath it instead.
        VASK_XML_Struct_Clear(c->stack[0]);
        c->stack[0]->element = node.element;
      } else {
        // Checked before the struct is appended, so no member is added that could not be entered.
        // This is also why the result of pushEntry below can be ignored.
        if (c->depth >= VASK_XML_PARSE_STACK_SIZE - 1) {
          c->result = VASK_XML_PARSE_OUT_OF_MEMORY;
          return;
        }
        if (!charge(c, 20)) return;
        VASK_XML_Struct* member = VASK_XML_Append_Struct(top, node.element);
        if (!member) {
          c->result = VASK_XML_PARSE_OUT_OF_MEMORY;
          return;
        }
        pushEntry(c, member);
      }
      if (c->state < 2) c->state = 2;
      clearText(c);
      return;
    }
  }
  // Unknown: skipped with its subtree when allowed, else a failure.
  if (c->state == 2 && c->row >= 0 &&
      (attribute || (s->nodes[c->row].flags & VASK_XML_NODE_SKIP_UNKNOWN))) {
    // The current row stays where it is, so the end of the skipped element only has to drop this
    // entry.
    if (pushEntry(c, nullptr)) clearText(c);
    return;
  }
  vask_parse_fail(c, VASK_XML_PARSE_UNEXPECTED, VASK_MSG_UNEXPECTED_ELEMENT, MessageName(localName).text);
}

// Parses the text as a value of the row and appends it to the struct; a text
// that does not parse fails with 4 and leaves the struct as it was.
void appendValue(VASK_XML_ParseContext* c, VASK_XML_Struct* parent, const VASK_XML_SchemaNode& row, const char* text) {
  // The node is linked into the struct only after its text has parsed; until then it belongs to
  // this function, which frees it on failure.
  VASK_XML_Member* node = VASK_XML_New_Value(row.type);
  if (!node) {
    c->result = VASK_XML_PARSE_OUT_OF_MEMORY;
    return;
  }
  node->type = row.type;
  if (!VASK_XML_Parse_Value(row.type, c->schema->enums, node, text)) {
    VASK_XML_Free_Value(row.type, node);
    vask_parse_fail(c, VASK_XML_PARSE_INVALID_VALUE, VASK_MSG_DESERIALIZE_INTO, text,
                    vask_element_name(c->schema, row.element));
    return;
  }
  VASK_XML_Append_Node(parent, node, row.element, row.type);
}

void* suiteAllocate(VASK_JSON_Parser*, size_t size) { return vask_malloc(size); }
void* suiteReallocate(VASK_JSON_Parser*, void* block, size_t size) { return vask_realloc(block, size); }
void suiteFree(VASK_JSON_Parser*, void* block) { vask_free(block); }

}  // namespace

// The kit's memory suite for the JSON parser: the C library, through the kit's test hook.
const VASK_JSON_MemorySuite vask_json_memory_suite = {suiteAllocate, suiteReallocate, suiteFree};

void VASK_XML_Parse_SetMessage(VASK_Buffer* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsetMessage(buffer, format, args);
  va_end(args);
}

// Sets the result and puts the message in place of the value text, which share one buffer. The
// handlers return at once when a result is set, so later input does not overwrite the message.
void vask_parse_fail(VASK_XML_ParseContext* c, VASK_XML_ParseResult result, const char* format, ...) {
  c->result = result;
  va_list args;
  va_start(args, format);
  vsetMessage(&c->text, format, args);
  va_end(args);
}

// For callers that already have the element number; the search by namespace and name is left out.
void vask_parse_begin_known(VASK_XML_ParseContext* c, int32_t element, const char* localName, bool attribute) {
  begin(c, true, element, localName, attribute);
}

void vask_parse_begin_child(VASK_XML_ParseContext* c, int32_t childRow, int32_t element, const char* localName) {
  begin(c, true, element, localName, false, childRow);
}

void VASK_XML_Parse_StartElement(VASK_XML_ParseContext* c, const char* namespaceUri, const char* localName,
                                 bool attribute) {
  if (c->result) return;
  int32_t element = -1;
  // A missing namespace is looked up as the empty one. An unknown name is no failure yet; begin()
  // decides whether it may be skipped.
  bool known = VASK_XML_Find_Element(&element, c->schema, namespaceUri ? namespaceUri : "", nullptr, localName,
                                     nullptr);
  begin(c, known, element, localName, attribute);
}

// Text may arrive in pieces and is gathered until the element ends: "12" and then "3" are parsed
// as "123". Text inside structs, such as blanks between elements, and inside skipped elements is
// dropped and not charged.
void VASK_XML_Parse_Text(VASK_XML_ParseContext* c, const char* bytes, size_t length) {
  if (c->result || !c->stack[c->depth] || c->row < 0 || c->schema->nodes[c->row].type == VASK_XML_TYPE_STRUCT)
    return;
  if (!charge(c, length)) return;
  if (!VASK_Buffer_WriteSecret(nullptr, &c->text, bytes, length)) c->result = VASK_XML_PARSE_OUT_OF_MEMORY;
}

void VASK_XML_Parse_EndElement(VASK_XML_ParseContext* c) {
  if (c->result) return;
  // A skipped element never changed the current row, so only its null entry is removed.
  if (!c->stack[c->depth]) {
    --c->depth;
    return;
  }
  const VASK_XML_SchemaNode& row = c->schema->nodes[c->row];
  if (row.type != VASK_XML_TYPE_STRUCT) {
    if (!charge(c, 12)) return;
    // An empty element may come before any block was allocated; it is then parsed as the empty
    // string, and the row's type decides whether that is valid.
    appendValue(c, c->stack[c->depth], row, c->text.data ? c->text.data : "");
    if (c->result) return;
  } else if (c->depth > 0) {
    // Only structs were pushed, so only they are popped; a value element leaves the depth alone.
    --c->depth;
  } else {
    // Reached when the output struct itself ends. In append mode the start struct sits at depth 1,
    // so its end pops to 0 and the state stays 2.
    c->state = 3;
  }
  c->row = row.parent;
}

// Returns null when memory is short or the parser cannot be set up. The schema and output are
// borrowed: they must outlive the context, and destroying it does not free them.
VASK_XML_ParseContext* VASK_XML_ParseContext_Create(const VASK_XML_Schema* schema, VASK_XML_Struct* output,
                                                    uint32_t flags, int32_t startRow, size_t allowance) {
  auto* c = static_cast<VASK_XML_ParseContext*>(vask_malloc(sizeof(VASK_XML_ParseContext)));
  if (!c) return nullptr;
  std::memset(c, 0, sizeof *c);
  c->schema = schema;
  c->stack[0] = output;
  c->startRow = startRow;
  c->row = startRow;
  c->allowance = allowance;
  c->flags = flags;
  c->state = (flags & VASK_XML_PARSE_FLAG_APPEND) ? 1 : 0;
  // The zeroes from memset would read as row 0, which is a real row, so the unused entries are
  // marked explicitly.
  for (auto& rows : c->children) rows.row = -1;
  VASK_Buffer_Init(&c->text, 0);
  const bool json = flags & VASK_XML_PARSE_FLAG_JSON;
  if (!(json ? vask_parse_bind_json(c) : vask_parse_bind_xml(c))) {
    vask_log(VASK_LOG_ERROR, json ? VASK_MSG_CREATE_JSON_FAILED : VASK_MSG_CREATE_XML_FAILED);
    vask_free(c);
    return nullptr;
  }
  vask_log(VASK_LOG_VERBOSE, json ? VASK_MSG_CREATED_JSON_PARSER : VASK_MSG_CREATED_XML_PARSER,
           static_cast<void*>(c));
  return c;
}

// Defaults to XML, start row 0 and no allowance.
VASK_XML_ParseContext* VASK_XML_ParseContext_CreateDefault(const VASK_XML_Schema* schema, VASK_XML_Struct* output) {
  return VASK_XML_ParseContext_Create(schema, output, 0, 0, 0);
}

VASK_XML_ParseResult VASK_XML_ParseContext_FeedEx(VASK_XML_ParseContext* c, const void* data, size_t length,
                                                  bool final) {
  if (c->result) return c->result;
  // Noted before parsing, so that destroying the context does not deliver the end a second time.
  if (final) c->endDelivered = true;
  if (c->xml) return vask_parse_feed_xml(c, static_cast<const char*>(data), length, final);
  if (VASK_JSON_Parser_Parse(c->json, data, length, final)) {
    c->fed += length;
    return c->result;
  }
  // A handler that stopped the parser has already set its own result, which must be kept.
  if (!c->result) c->result = VASK_XML_PARSE_SYNTAX;
  VASK_JSON_Error error = VASK_JSON_Parser_GetError(c->json);
  // After an abort the buffer already holds the handler's message; the general parser text would
  // replace it.
  if (error != VASK_JSON_ERROR_ABORTED)
    VASK_XML_Parse_SetMessage(&c->text, VASK_MSG_INVALID_JSON, unsigned(VASK_JSON_Parser_GetErrorPosition(c->json)),
                              VASK_JSON_ErrorString(error));
  return c->result;
}

VASK_XML_ParseResult VASK_XML_ParseContext_Feed(VASK_XML_ParseContext* c, const void* data, size_t length) {
  return VASK_XML_ParseContext_FeedEx(c, data, length, false);
}

// Delivers the end of input if nobody has, which is how cut-off input is noticed, so the returned
// result matters even when all feeds succeeded. A null context counts as out of memory, the result
// of a failed creation.
VASK_XML_ParseResult VASK_XML_ParseContext_Destroy(VASK_XML_ParseContext* c) {
  if (!c) return VASK_XML_PARSE_OUT_OF_MEMORY;
  if (!c->endDelivered) VASK_XML_ParseContext_FeedEx(c, nullptr, 0, true);
  vask_log(VASK_LOG_VERBOSE, VASK_MSG_DESTROYING_PARSER, static_cast<void*>(c));
  VASK_XML_ParseResult result = c->result;
  if (c->json) VASK_JSON_Parser_Free(c->json);
  if (c->xml) vask_parse_free_xml(c);
  VASK_Buffer_DestroyWiped(&c->text);  // value texts may be passwords
  vask_free(c);
  return result;
}

VASK_XML_ParseResult VASK_XML_ParseContext_GetResult(const VASK_XML_ParseContext* c) { return c->result; }

const char* VASK_XML_ParseContext_GetMessage(const VASK_XML_ParseContext* c) {
  // Without a failure the buffer holds value text, which is not a message and is withheld.
  return c->result && c->text.data ? c->text.data : "";
}

// ---- whole-message parsing ----

bool VASK_Memory_Read(size_t* count, void* context, void* buffer, size_t size) {
  auto* reader = static_cast<VASK_MemoryReader*>(context);
  // Relies on the position never passing the size, or the subtraction would wrap; a reader has to
  // start with a position within its data.
  size_t left = reader->size - reader->position;
  size_t n = size < left ? size : left;
  // With nothing left the copy is skipped, so an empty reader may have a null data pointer.
  if (n) std::memcpy(buffer, static_cast<const char*>(reader->data) + reader->position, n);
  reader->position += n;
  *count = n;
  return true;
}

// Reads in chunks of up to 1024 bytes and either feeds them to a context or, for a bare value,
// collects them and converts them at the end. The first failure decides the result.
VASK_XML_ParseResult VASK_XML_Parse(VASK_ReadCallback read, void* readContext, const VASK_XML_Schema* schema,
                                    VASK_XML_Struct* output, size_t contentLength, uint32_t flags, int32_t startRow,
                                    size_t allowance, char* message, size_t messageSize) {
  vask_copy_message(message, messageSize, "");
  VASK_Buffer text;  // the message, and in bare mode the collected value first
  VASK_Buffer_Init(&text, 0);
  VASK_Buffer collected;
  VASK_Buffer_Init(&collected, 0);
  VASK_XML_ParseResult result = VASK_XML_PARSE_OK;
  // Bare applies to value rows only. With a struct as start row a context is used after all, in
  // append mode, so the output is not cleared.
  const bool bare = (flags & VASK_XML_PARSE_FLAG_BARE) && schema->nodes[startRow].type != VASK_XML_TYPE_STRUCT;
  VASK_XML_ParseContext* context = nullptr;
  if (!bare) {
    uint32_t contextFlags = (flags & VASK_XML_PARSE_FLAG_BARE) ? flags | VASK_XML_PARSE_FLAG_APPEND : flags;
    context = VASK_XML_ParseContext_Create(schema, output, contextFlags, startRow, allowance);
    if (!context) result = VASK_XML_PARSE_OUT_OF_MEMORY;
  }
  size_t total = 0;
  char chunk[1024];
  // A content length of 0 means unknown: reading then goes on until a read returns less than
  // asked.
  while (!result && (contentLength == 0 || total < contentLength)) {
    size_t ask = sizeof chunk;
    if (contentLength && contentLength - total < ask) ask = contentLength - total;
    size_t got = 0;
    if (!read(&got, readContext, chunk, ask)) {
      VASK_XML_Parse_SetMessage(&text, VASK_MSG_READ_FAILED, unsigned(ask));
      result = VASK_XML_PARSE_READ_FAILED;
      break;
    }
    // Keeps a callback that reports too much from making us read past the chunk.
    if (got > ask) got = ask;
    total += got;
    if (context) {
      VASK_XML_ParseResult r = VASK_XML_ParseContext_Feed(context, chunk, got);
      if (r) {
        result = r;
        const char* m = VASK_XML_ParseContext_GetMessage(context);
        // The message is copied now because the context's buffer is gone once the context is
        // destroyed.
        text.length = 0;
        VASK_Buffer_Write(nullptr, &text, m, std::strlen(m));
        break;
      }
    } else {
      if (!VASK_Buffer_WriteSecret(nullptr, &collected, chunk, got)) {
        result = VASK_XML_PARSE_OUT_OF_MEMORY;
        break;
      }
      // Checked after each chunk, so the collected text can pass the allowance by up to one chunk
      // before parsing stops.
      if (allowance && collected.length > allowance) {
        VASK_XML_Parse_SetMessage(&text, VASK_MSG_BARE_ALLOWANCE);
        result = VASK_XML_PARSE_SYNTAX;  // over the allowance: 2, as in the other modes
        break;
      }
    }
    if (got < ask) break;
  }
  if (context) {
    VASK_XML_ParseResult r = VASK_XML_ParseContext_Destroy(context);
    // After a failed feed the destroy returns the same failure again; only a new one is reported
    // as incomplete input.
    if (r && !result) {
      VASK_XML_Parse_SetMessage(&text, VASK_MSG_INPUT_INCOMPLETE);
      result = r;
    }
  } else if (bare && !result) {
    VASK_XML_ParseContext scratch;  // only its message buffer and schema are used
    std::memset(&scratch, 0, sizeof scratch);
    scratch.schema = schema;
    // The scratch context takes over the message buffer, which may be reallocated there. It must
    // be handed back below, or the old pointer would be freed at the end.
    scratch.text = text;
    appendValue(&scratch, output, schema->nodes[startRow], collected.data ? collected.data : "");
    text = scratch.text;
    result = scratch.result;
  }
  if (result == VASK_XML_PARSE_OUT_OF_MEMORY) {
    VASK_XML_Parse_SetMessage(&text, VASK_MSG_OUT_OF_MEMORY);
  } else if (!result && contentLength && total != contentLength) {
    // Checked only after parsing succeeded, so the output may already be filled when this result
    // is returned.
    VASK_XML_Parse_SetMessage(&text, VASK_MSG_CONTENT_LENGTH, unsigned(contentLength), unsigned(total));
    result = VASK_XML_PARSE_SHORT_CONTENT;
  }
  vask_copy_message(message, messageSize, text.data ? text.data : "");
  // The collected bytes are a raw value that may be secret, so they are wiped before being freed.
  VASK_Buffer_DestroyWiped(&collected);
  VASK_Buffer_Destroy(&text);
  return result;
}

// For callers that need just the result; failure messages still go to the log.
VASK_XML_ParseResult VASK_XML_Parse_Stream(VASK_ReadCallback read, void* readContext, const VASK_XML_Schema* schema,
                                           VASK_XML_Struct* output, size_t contentLength, uint32_t flags,
                                           int32_t startRow, size_t allowance) {
  return VASK_XML_Parse(read, readContext, schema, output, contentLength, flags, startRow, allowance, nullptr, 0);
}

// XML from row 0 without an allowance or a returned message.
VASK_XML_ParseResult VASK_XML_Parse_Simple(VASK_ReadCallback read, void* readContext, const VASK_XML_Schema* schema,
                                           VASK_XML_Struct* output, size_t contentLength) {
  return VASK_XML_Parse(read, readContext, schema, output, contentLength, 0, 0, 0, nullptr, 0);
}
