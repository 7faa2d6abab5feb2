// The JSON and XML writers, driven by the schema rows.
#include <cstring>

#include "kit/core/Serialize.h"
#include "kit/core/TextFilters.h"

namespace {

// A writer's output: the callback and the running count; false after the first refusal.
struct Out {
  VASK_WriteCallback write;
  void* context;
  size_t total;

  bool put(const char* text, size_t length) {
    // An empty text counts as success without a call to the callback; jsonMember relies on this
    // when it puts "" as a separator.
    if (length == 0) return true;
    size_t taken = 0;
    // A refusal is not remembered here, so callers have to stop at the first false themselves.
    if (!write(&taken, context, text, length)) return false;
    total += taken;
    return true;
  }
  bool put(const char* text) { return put(text, std::strlen(text)); }
};

bool isAttributeRow(const VASK_XML_SchemaNode& row) {
  // A struct cannot be written as an attribute value, so the flag is ignored on struct rows.
  return (row.flags & VASK_XML_NODE_ATTRIBUTE) && row.type != VASK_XML_TYPE_STRUCT;
}

// XML makes two passes, attributes inside the start tag and the rest as content. JSON makes only
// the NonAttribute pass and so leaves attribute rows out.
enum class Rows { All, NonAttribute, Attribute };

// The visiting rule: for each child row in table order, the members of its
// element, from a cursor that skips the leading members already written.
template <typename Visit>
bool visitMembers(const VASK_XML_Schema* s, const VASK_XML_Member* node, uint32_t flags, int32_t row, Rows which,
                  Visit visit) {
  int32_t first, end;
  // Without child rows nothing is visited and the call succeeds, even if the node has members.
  // Members whose element has no row are likewise passed over in silence.
  if (!VASK_XML_Find_ChildNodes(&first, &end, s, row)) return true;
  const VASK_XML_Member* cursor = node->value.list.head;
  for (int32_t r = first; r < end; ++r) {
    const VASK_XML_SchemaNode& child = s->nodes[r];
    bool attribute = isAttributeRow(child);
    if ((which == Rows::Attribute && !attribute) || (which == Rows::NonAttribute && attribute)) continue;
    // Output follows the table, not the list. For rows A, B and the list B, A, row A walks past B
    // and the cursor stays; row B then finds B at the cursor. A list already in table order is
    // covered in about one walk.
    for (const VASK_XML_Member* m = cursor; m; m = m->next) {
      if (m->element != child.element) continue;
      // In error mode the members of unflagged rows are not visited, yet the cursor still moves
      // past them.
      if (!(flags & VASK_XML_SERIALIZE_ERROR_MODE) || (child.flags & VASK_XML_NODE_ERROR_MODE))
        if (!visit(m, r)) return false;
      if (m == cursor) cursor = m->next;
      // A row that is not repeated gives at most one member, the first in the list.
      if (!(child.flags & VASK_XML_NODE_REPEATED)) break;
    }
  }
  return true;
}

// A value's text, through the escaping sink unless bare.
bool writeValue(Out& out, const VASK_XML_Schema* s, const VASK_XML_Member* node, bool bare, bool json) {
  size_t n = 0;
  if (bare) {
    bool ok = VASK_XML_Format_Value(node->type, s->enums, &n, out.write, out.context, node);
    // The count is added even on failure, so the total includes what was written before it.
    out.total += n;
    return ok;
  }
  // The sink carries state from one write to the next, so each value gets its own and must be
  // closed by the matching Finish call.
  VASK_EscapeSink sink = {out.write, out.context, 0, 0, 0};
  VASK_WriteCallback escape = json ? VASK_JSON_EscapeWrite : VASK_XML_EscapeWrite;
  bool ok = VASK_XML_Format_Value(node->type, s->enums, &n, escape, &sink, node);
  out.total += n;
  size_t tail = 0;
  // Finish stands to the left of the && so that it runs, and its count is added, even when the
  // formatting failed.
  ok = (json ? VASK_JSON_EscapeFinish(&tail, &sink) : VASK_XML_EscapeFinish(&tail, &sink)) && ok;
  out.total += tail;
  return ok;
}

bool isJsonArray(const VASK_XML_Schema* s, int32_t row) {
  int32_t first, end;
  // A struct is an array when its single child row is repeated, the same test by which onArrayItem
  // accepts items. Changing one without the other would break reading back what was written.
  return VASK_XML_Find_ChildNodes(&first, &end, s, row) && end - first == 1 &&
         (s->nodes[first].flags & VASK_XML_NODE_REPEATED);
}

bool jsonMember(Out& out, const VASK_XML_Schema* s, const VASK_XML_Member* node, uint32_t flags, int32_t row) {
  // Only the value is written here; its quotes come from the enclosing struct, so a scalar passed
  // in directly comes out without them.
  if (node->type != VASK_XML_TYPE_STRUCT) return writeValue(out, s, node, flags & VASK_XML_SERIALIZE_BARE, true);
  const bool compact = flags & VASK_XML_SERIALIZE_COMPACT;
  const bool array = isJsonArray(s, row);
  if (!out.put(array ? "[" : "{")) return false;
  size_t written = 0;
  bool ok = visitMembers(s, node, flags, row, Rows::NonAttribute, [&](const VASK_XML_Member* m, int32_t r) {
    // The separator goes before each member, so no trailing comma can arise. Two members give
    // {"a":1,"b":2} when compact; otherwise each starts on a new line. An empty struct is {} in
    // both styles.
    if (!out.put(written++ == 0 ? (compact ? "" : "\n") : (compact ? "," : ",\n"))) return false;
    if (!array && !(out.put("\"") && out.put(vask_element_name(s, m->element)) && out.put(compact ? "\":" : "\": ")))
      return false;
    // Structs, booleans and integers are plain JSON; all other types, blank included, are written
    // as strings.
    bool quoted = m->type != VASK_XML_TYPE_STRUCT && m->type != VASK_XML_TYPE_BOOL && m->type != VASK_XML_TYPE_INT &&
                  m->type != VASK_XML_TYPE_LONG;
    // Bare is cleared for members, because text inside quotes has to be escaped.
    return (!quoted || out.put("\"")) && jsonMember(out, s, m, flags & ~VASK_XML_SERIALIZE_BARE, r) &&
           (!quoted || out.put("\""));
  });
  if (!ok) return false;
  if (written && !compact && !out.put("\n")) return false;
  return out.put(array ? "]" : "}");
}

int32_t elementOf(const VASK_XML_Schema* s, const VASK_XML_Member* node, int32_t row) {
  // A negative element number means the node names none, so the row supplies it.
  return node->element >= 0 ? node->element : s->nodes[row].element;
}

const char* namespaceOf(const VASK_XML_Schema* s, int32_t element) {
  // Falls back to "" like vask_element_name, so the strcmp in xmlMember gets a string for a bad
  // number as well.
  if (element < 0 || size_t(element) >= s->elementCount) return "";
  uint8_t ns = s->elements[element].namespaceIndex;
  return ns < s->namespaceCount ? s->namespaces[ns] : "";
}

bool xmlMember(Out& out, const VASK_XML_Schema* s, const VASK_XML_Member* node, uint32_t flags, int32_t row,
               bool top) {
  const bool isStruct = node->type == VASK_XML_TYPE_STRUCT;
  // Bare leaves out the tags and escaping of a single top value; a struct keeps both, for itself
  // and for the members below it.
  if (isStruct) flags &= ~VASK_XML_SERIALIZE_BARE;
  const bool compact = flags & VASK_XML_SERIALIZE_COMPACT;
  const bool attribute = !isStruct && isAttributeRow(s->nodes[row]);
  const bool tags = !(top && !isStruct && (flags & VASK_XML_SERIALIZE_BARE));
  const int32_t element = elementOf(s, node, row);
  const char* name = vask_element_name(s, element);
  if (tags) {
    if (attribute) {
      if (!(out.put(" ") && out.put(name) && out.put("=\""))) return false;
    } else {
      if (!(out.put("<") && out.put(name))) return false;
      const char* ns = namespaceOf(s, element);
      const int32_t parentElement = s->nodes[s->nodes[row].parent].element;
      // The namespace is declared at the top and wherever it differs from that of the parent row's
      // element; other elements inherit it. Row 0 is its own parent, so the parent lookup also
      // holds there.
      if ((top || std::strcmp(ns, namespaceOf(s, parentElement)) != 0) &&
          !(out.put(" xmlns=\"") && out.put(ns) && out.put("\"")))
        return false;
      // Attributes need their own pass because they must be out before the closing ">".
      if (isStruct && !visitMembers(s, node, flags, row, Rows::Attribute, [&](const VASK_XML_Member* m, int32_t r) {
            return xmlMember(out, s, m, flags, r, false);
          }))
        return false;
      if (!out.put(">")) return false;
    }
  }
  if (!isStruct) {
    if (!writeValue(out, s, node, flags & VASK_XML_SERIALIZE_BARE, false)) return false;
  } else {
    // Without compact, a struct A holding B = 1 reads <A xmlns="u">, then <B>1</B>, then </A>,
    // each on its own line and with no newline after the top element.
    if (!compact && !out.put("\n")) return false;
    if (!visitMembers(s, node, flags, row, Rows::NonAttribute, [&](const VASK_XML_Member* m, int32_t r) {
          return xmlMember(out, s, m, flags, r, false);
        }))
      return false;
  }
  if (!tags) return true;
  if (attribute) return out.put("\"");
  return out.put("</") && out.put(name) && out.put(">") && (top || compact || out.put("\n"));
}

}  // namespace

bool VASK_JSON_Serialize_Member(size_t* count, VASK_WriteCallback write, void* context, const VASK_XML_Schema* schema,
                                const VASK_XML_Member* node, uint32_t flags, int32_t row) {
  Out out = {write, context, 0};
  bool ok = jsonMember(out, schema, node, flags, row);
  // The count is set on failure too, and the pointer may be null.
  if (count) *count = out.total;
  return ok;
}

bool VASK_XML_Serialize_Member(size_t* count, VASK_WriteCallback write, void* context, const VASK_XML_Schema* schema,
                               const VASK_XML_Member* node, uint32_t flags, int32_t row, bool top) {
  Out out = {write, context, 0};
  bool ok = xmlMember(out, schema, node, flags, row, top);
  if (count) *count = out.total;
  return ok;
}

bool VASK_XML_Serialize(size_t* count, VASK_WriteCallback write, void* context, const VASK_XML_Schema* schema,
                        const VASK_XML_Member* node, uint32_t flags, int32_t row) {
  if (flags & VASK_XML_SERIALIZE_JSON) return VASK_JSON_Serialize_Member(count, write, context, schema, node, flags, row);
  Out out = {write, context, 0};
  // Bare drops the XML declaration even for a struct, whose tags are still written.
  bool ok = (flags & VASK_XML_SERIALIZE_BARE) ||
            (out.put(VASK_XML_DECLARATION) && ((flags & VASK_XML_SERIALIZE_COMPACT) || out.put("\n")));
  if (ok) ok = xmlMember(out, schema, node, flags, row, true);
  if (count) *count = out.total;
  return ok;
}

bool VASK_XML_Serialize_Root(size_t* count, VASK_WriteCallback write, void* context, const VASK_XML_Schema* schema,
                             const VASK_XML_Member* node, uint32_t flags) {
  return VASK_XML_Serialize(count, write, context, schema, node, flags, 0);
}
