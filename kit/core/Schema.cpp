// Schema lookups and validation.
#include "kit/core/Schema.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kit/core/Messages.h"

namespace {

// A null end means the text runs to its NUL; otherwise end must not lie before text.
size_t spanLength(const char* text, const char* end) { return end ? size_t(end - text) : std::strlen(text); }

// The entry equals the key when it begins with the key's bytes and ends right after them.
bool keyEquals(const char* entry, const char* key, size_t length) {
  // Equal first bytes prove that the entry is at least length long, so entry[length] can be read.
  // This relies on the key holding no NUL within its length.
  return std::strncmp(entry, key, length) == 0 && entry[length] == '\0';
}

// Byte-order comparison of a key of given length with an entry.
int keyCompare(const char* key, size_t length, const char* entry) {
  // A key that is a proper prefix sorts first: "Get" against "GetAll" agrees over 3 bytes,
  // entry[3] is 'A', so the answer is -1. This must agree with the sort order of the element
  // table, or the binary search goes astray.
  int c = std::strncmp(key, entry, length);
  if (c) return c;
  return entry[length] == '\0' ? 0 : -1;
}

}  // namespace

bool VASK_XML_Find_Namespace(uint32_t* index, const VASK_XML_Schema* schema, const char* text, const char* end) {
  // A linear scan (at most ten URIs) instead of a binary search: the
  // maker's domain is a setting, so the table's byte order is not guaranteed.
  size_t length = spanLength(text, end);
  for (size_t i = 0; i < schema->namespaceCount; ++i) {
    // The first equal entry wins, and index stays unwritten when there is none.
    if (keyEquals(schema->namespaces[i], text, length)) {
      *index = uint32_t(i);
      return true;
    }
  }
  return false;
}

bool VASK_XML_Find_Element(int32_t* element, const VASK_XML_Schema* schema, const char* namespaceText,
                           const char* namespaceEnd, const char* name, const char* nameEnd) {
  uint32_t ns;
  if (!VASK_XML_Find_Namespace(&ns, schema, namespaceText, namespaceEnd)) return false;
  size_t length = spanLength(name, nameEnd);
  // Binary search over the half-open range [low, high), comparing the namespace index first and
  // the name only when the indexes are equal. It depends on the table being sorted by that same
  // pair; the position found is the element number.
  size_t low = 0, high = schema->elementCount;
  while (low < high) {
    size_t mid = low + (high - low) / 2;
    const VASK_XML_ElementInfo& e = schema->elements[mid];
    int c = ns < e.namespaceIndex ? -1 : ns > e.namespaceIndex ? 1 : keyCompare(name, length, e.name);
    if (c == 0) {
      *element = int32_t(mid);
      return true;
    }
    if (c < 0) high = mid;
    else low = mid + 1;
  }
  return false;
}

bool VASK_XML_Find_ElementByPath(int32_t* element, const VASK_XML_Schema* schema, const char* text, const char* end) {
  const char* stop = end ? end : text + std::strlen(text);
  // The last slash divides the path, since a namespace may hold slashes itself.
  const char* slash = nullptr;
  for (const char* p = text; p < stop; ++p)
    if (*p == '/') slash = p;
  if (!slash) return false;
  // A namespace may be listed with or without its closing slash, so both are tried: "a/b/Name"
  // looks for Name in "a/b/" first and then in "a/b".
  return VASK_XML_Find_Element(element, schema, text, slash + 1, slash + 1, stop) ||
         VASK_XML_Find_Element(element, schema, text, slash, slash + 1, stop);
}

const VASK_XML_SchemaNode* VASK_XML_Find_ChildNodes(int32_t* first, int32_t* end, const VASK_XML_Schema* schema,
                                                    int32_t parentRow) {
  int32_t count = int32_t(schema->nodeCount);
  int32_t low = 1, high = count;  // row 0 is never anybody's child
  int32_t found = -1;
  // The search may hit any row of the run, not just its first. With parents 0,0,0,1,1,2 and
  // parentRow 1, mid is 3 at once; the widening below then gives first = 3 and end = 5.
  while (low < high) {
    int32_t mid = low + (high - low) / 2;
    int32_t parent = schema->nodes[mid].parent;
    if (parent == parentRow) {
      found = mid;
      break;
    }
    if (parent < parentRow) low = mid + 1;
    else high = mid;
  }
  if (found < 0) return nullptr;
  // Rows of one parent lie side by side because the table is sorted by parent, so walking both
  // ways from the hit covers the whole run. The walk back stops at row 1, as row 0 names itself as
  // parent.
  int32_t a = found, b = found + 1;
  while (a > 1 && schema->nodes[a - 1].parent == parentRow) --a;
  while (b < count && schema->nodes[b].parent == parentRow) ++b;
  // Both outputs are optional, and they are left untouched when the parent has no child rows.
  if (first) *first = a;
  if (end) *end = b;
  return &schema->nodes[a];
}

const VASK_XML_SchemaNode* VASK_XML_Find_ChildNode(int32_t* row, const VASK_XML_Schema* schema, int32_t parentRow,
                                                   int32_t element) {
  int32_t a, b;
  if (!VASK_XML_Find_ChildNodes(&a, &b, schema, parentRow)) return nullptr;
  // Scans the run in table order, so if two rows share the element the first is returned.
  for (int32_t r = a; r < b; ++r) {
    if (schema->nodes[r].element == element) {
      if (row) *row = r;
      return &schema->nodes[r];
    }
  }
  return nullptr;
}

const VASK_XML_SchemaNode* VASK_XML_Find_ChildNodeByName(int32_t* row, const VASK_XML_Schema* schema,
                                                         int32_t parentRow, const char* name) {
  int32_t a, b;
  if (!VASK_XML_Find_ChildNodes(&a, &b, schema, parentRow)) return nullptr;
  for (int32_t r = a; r < b; ++r) {
    // Only the local name is compared, so of two children with the same name in different
    // namespaces the first row is returned.
    if (std::strcmp(vask_element_name(schema, schema->nodes[r].element), name) == 0) {
      if (row) *row = r;
      return &schema->nodes[r];
    }
  }
  return nullptr;
}

const char* vask_element_name(const VASK_XML_Schema* schema, int32_t element) {
  // The size_t cast comes after the sign check; a negative number cast first would become huge.
  // The empty string for a bad number lets callers hand the result to strcmp or a %s format
  // without a check.
  return element >= 0 && size_t(element) < schema->elementCount ? schema->elements[element].name : "";
}

// ---- messages ----

void VASK_XML_FormatError(char* buffer, size_t size, const char* format, ...) {
  char area[2048];
  va_list args;
  va_start(args, format);
  int written = std::vsnprintf(area, sizeof area, format, args);
  va_end(args);
  // A negative return means formatting failed, and the area is then made an empty string. A return
  // of 2048 or more means the text was cut, so the end is moved back to a whole character.
  if (written < 0) area[0] = '\0';
  else if (size_t(written) >= sizeof area) area[vask_utf8_cut(area, sizeof area - 1)] = '\0';
  vask_log(VASK_LOG_ERROR, "%s\n", area);
  // Validate and ValidateRow come here with a null buffer and size 0, so the copy has to accept
  // that; the log line above is then the sole output of the message.
  vask_copy_message(buffer, size, area);
}

// ---- validation ----

namespace {

bool matches(const VASK_XML_Member* m, const VASK_XML_SchemaNode& row) {
  // A blank member fits a row of any type, as long as the element is the same.
  return m->element == row.element && (m->type == row.type || m->type == VASK_XML_TYPE_BLANK);
}

// The child rows of each parent row a validation meets, looked up once per
// validation: the run of rows and whether their elements are distinct (as the
// tables promise; then each member has at most one row to look for).
struct ChildRuns {
  struct Run {
    // Row numbers start at 0, so -1 marks a slot not filled yet.
    int32_t row = -1;
    int32_t first = 0, end = 0;
    bool any = false, distinct = false;
  };
  static constexpr int32_t kSlots = 64;
  Run slots[kSlots];

  const Run& of(const VASK_XML_Schema* s, int32_t row) {
    // Each row has one possible slot and a newcomer overwrites it: rows 3 and 67 both use slot 3.
    // A returned reference therefore holds only until the next call. Slots are keyed by row alone,
    // so one ChildRuns must serve a single schema.
    Run& run = slots[row % kSlots];
    if (run.row == row) return run;
    run.row = row;
    run.any = VASK_XML_Find_ChildNodes(&run.first, &run.end, s, row) != nullptr;
    run.distinct = true;
    // When the lookup finds nothing, first and end may still hold the values of the slot's former
    // row, so run.any has to guard the loop.
    for (int32_t a = run.first; run.any && a < run.end && run.distinct; ++a)
      for (int32_t b = a + 1; b < run.end && run.distinct; ++b)
        run.distinct = s->nodes[a].element != s->nodes[b].element;
    return run;
  }
};

// The row of the run with that element, or -1; members mostly follow the
// rows' order, so the search starts at the row of the member before.
int32_t rowOf(const VASK_XML_Schema* s, const ChildRuns::Run& run, int32_t element, int32_t& guess) {
  // guess must be a row of the run on entry, as it is read unchecked. Trying the same row first
  // suits repeated members, and the next row suits members in table order; a full scan follows. A
  // miss leaves guess as it was. Taking a hit near guess is right only when the elements of the
  // run are distinct.
  if (s->nodes[guess].element == element) return guess;
  if (guess + 1 < run.end && s->nodes[guess + 1].element == element) return ++guess;
  for (int32_t r = run.first; r < run.end; ++r) {
    if (s->nodes[r].element == element) return guess = r;
  }
  return -1;
}

bool validateNode(const VASK_XML_Schema* s, const VASK_XML_Member* node, bool errorMode, int32_t row, char* message,
                  size_t size, ChildRuns& runs);

bool countFails(const VASK_XML_Schema* s, const VASK_XML_SchemaNode& child, unsigned count, bool errorMode,
                const char* name, char* message, size_t size) {
  // In error mode a required row may be absent unless it carries the error mode flag. With flags 0
  // and count 0, a normal validation fails and an error mode one passes.
  bool missing = count == 0 && !(child.flags & VASK_XML_NODE_OPTIONAL) &&
                 (!errorMode || (child.flags & VASK_XML_NODE_ERROR_MODE));
  // Error mode does not relax this: a second member always needs the repeated flag.
  bool tooMany = count > 1 && !(child.flags & VASK_XML_NODE_REPEATED);
  if (!missing && !tooMany) return false;
  VASK_XML_FormatError(message, size, VASK_MSG_VALIDATE_COUNT, name, count, vask_element_name(s, child.element));
  return true;
}

// Distinct elements, at most kCountedRows rows: each member is looked up once
// to count it, and once to find its row; the same checks in the same order as below.
constexpr int32_t kCountedRows = 64;

bool validateIndexed(const VASK_XML_Schema* s, const VASK_XML_Member* node, bool errorMode, const char* name,
                     const ChildRuns::Run& run, char* message, size_t size, ChildRuns& runs) {
  // Indexed by row minus run.first, so the caller must not pass a run longer than kCountedRows.
  unsigned counts[kCountedRows];
  std::fill(counts, counts + (run.end - run.first), 0u);
  int32_t guess = run.first;
  // Members with an unknown element or a wrong type are just not counted here. Counts are checked
  // before the second walk, so a missing row is reported ahead of a disallowed member.
  for (const VASK_XML_Member* m = node->value.list.head; m; m = m->next) {
    int32_t r = rowOf(s, run, m->element, guess);
    if (r >= 0 && matches(m, s->nodes[r])) ++counts[r - run.first];
  }
  for (int32_t r = run.first; r < run.end; ++r)
    if (countFails(s, s->nodes[r], counts[r - run.first], errorMode, name, message, size)) return false;
  // The second walk starts at the list head again, so the guess goes back too; this only saves
  // scans, as rowOf finds the row from any guess in the run.
  guess = run.first;
  for (const VASK_XML_Member* m = node->value.list.head; m; m = m->next) {
    int32_t found = rowOf(s, run, m->element, guess);
    if (found >= 0 && !matches(m, s->nodes[found])) {
      vask_log(VASK_LOG_WARNING, VASK_MSG_VALIDATE_TYPE, vask_element_name(s, m->element), name,
               s->nodes[found].type);
      // A wrong type is logged and then handled like an unknown element.
      found = -1;
    }
    if (found < 0) {
      VASK_XML_FormatError(message, size, VASK_MSG_VALIDATE_DISALLOWED, name, vask_element_name(s, m->element));
      return false;
    }
    // Blank members of a struct row pass without a descent, since they have no struct type of
    // their own.
    if (m->type == VASK_XML_TYPE_STRUCT && !validateNode(s, m, errorMode, found, message, size, runs)) return false;
  }
  return true;
}

bool validateStruct(const VASK_XML_Schema* s, const VASK_XML_Member* node, bool errorMode, int32_t row,
                    char* message, size_t size, ChildRuns& runs) {
  const char* name = vask_element_name(s, s->nodes[row].element);
  const ChildRuns::Run& run = runs.of(s, row);
  // A row without child rows accepts an empty struct only.
  if (!run.any) {
    if (!node->value.list.head) return true;
    VASK_XML_FormatError(message, size, VASK_MSG_VALIDATE_CHILDLESS, name);
    return false;
  }
  if (run.distinct && run.end - run.first <= kCountedRows) {
    const ChildRuns::Run copy = run;  // the slot may be taken by a row further down
    return validateIndexed(s, node, errorMode, name, copy, message, size, runs);
  }
  // The bounds are copied out because the recursion below may refill the slot that run refers to.
  const int32_t first = run.first, end = run.end;
  // The general path, for rows that share an element or runs above 64 rows: each row walks the
  // whole member list, and a member counts for every row it matches.
  for (int32_t r = first; r < end; ++r) {
    unsigned count = 0;
    for (const VASK_XML_Member* m = node->value.list.head; m; m = m->next)
      if (matches(m, s->nodes[r])) ++count;
    if (countFails(s, s->nodes[r], count, errorMode, name, message, size)) return false;
  }
  for (const VASK_XML_Member* m = node->value.list.head; m; m = m->next) {
    int32_t found = -1;
    // With several rows for one element, a type mismatch only logs a warning and the search goes
    // on to the next row; the member fails when none fits.
    for (int32_t r = first; r < end && found < 0; ++r) {
      const VASK_XML_SchemaNode& child = s->nodes[r];
      if (child.element != m->element) continue;
      if (matches(m, child)) found = r;
      else vask_log(VASK_LOG_WARNING, VASK_MSG_VALIDATE_TYPE, vask_element_name(s, m->element), name, child.type);
    }
    if (found < 0) {
      VASK_XML_FormatError(message, size, VASK_MSG_VALIDATE_DISALLOWED, name, vask_element_name(s, m->element));
      return false;
    }
    if (m->type == VASK_XML_TYPE_STRUCT && !validateNode(s, m, errorMode, found, message, size, runs)) return false;
  }
  return true;
}

bool validateNode(const VASK_XML_Schema* s, const VASK_XML_Member* node, bool errorMode, int32_t row, char* message,
                  size_t size, ChildRuns& runs) {
  // These failures write no message, so a false result can come with an empty one. Nested calls
  // have already matched the member with its row, so this check matters for the outermost node.
  if (!node || row < 0 || size_t(row) >= s->nodeCount || !matches(node, s->nodes[row])) return false;
  // For anything but a struct, the element and type are all that is checked; the value is not
  // looked at.
  if (node->type != VASK_XML_TYPE_STRUCT) return true;
  return validateStruct(s, node, errorMode, row, message, size, runs);
}

}  // namespace

bool VASK_XML_ValidateEx(const VASK_XML_Schema* schema, const VASK_XML_Member* node, bool errorMode, int32_t row,
                         char* message, size_t messageSize) {
  // Cleared first, so that the caller does not read old text after a success or a failure without
  // a message.
  if (message && messageSize) message[0] = '\0';
  // A fresh cache for each call, shared by the whole recursion.
  ChildRuns runs;
  return validateNode(schema, node, errorMode, row, message, messageSize, runs);
}

bool VASK_XML_ValidateRow(const VASK_XML_Schema* schema, const VASK_XML_Member* node, bool errorMode, int32_t row) {
  return VASK_XML_ValidateEx(schema, node, errorMode, row, nullptr, 0);
}

bool VASK_XML_Validate(const VASK_XML_Schema* schema, const VASK_XML_Member* node, bool errorMode) {
  // Row 0 is the top row of the message.
  return VASK_XML_ValidateEx(schema, node, errorMode, 0, nullptr, 0);
}
