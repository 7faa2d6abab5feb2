// The type table and the struct and member operations.
#include <cstring>

#include "kit/core/Alloc.h"
#include "kit/core/Members.h"
#include "kit/core/Messages.h"
#include "kit/core/Schema.h"
#include "kit/core/ValueTexts.h"

namespace {

// Zeroing the node matters beyond tidiness: an empty list, a null text and a null blob are what
// the free, copy and store functions expect to find in a new node. Element -1 marks it as not yet
// placed under a parent.
VASK_XML_Member* newNode(VASK_XML_Type type) {
  auto* node = static_cast<VASK_XML_Member*>(vask_malloc(sizeof(VASK_XML_Member)));
  if (!node) return nullptr;
  std::memset(node, 0, sizeof *node);
  node->element = -1;
  node->type = type;
  return node;
}

// The table's New handler takes no arguments, so each type code is baked into its own instance of
// this template.
template <VASK_XML_Type T>
VASK_XML_Member* newOf() { return newNode(T); }

void freeNode(VASK_XML_Member* node) { vask_free(node); }
// Members go first, because the list head that reaches them lives in the node being freed.
void freeStruct(VASK_XML_Member* node) {
  VASK_XML_Struct_Clear(node);
  vask_free(node);
}
// The bytes are a separate allocation owned by the node, so both are freed, the buffer first while
// its pointer can still be read.
void freeBlob(VASK_XML_Member* node) {
  vask_free(node->value.blob.data);
  vask_free(node);
}
// String values may be passwords: wiped before their memory goes back.
void freeString(VASK_XML_Member* node) {
  vask_free_text_wiped(node->value.text);
  vask_free(node);
}

// A blank carries no value, so there is nothing to copy; true lets the copy of a whole struct go
// on past it.
bool copyNothing(VASK_XML_Member*, const VASK_XML_Member*) { return true; }
// Copies the whole union, which suits only types that keep their value inside the node. A String
// or Blob copied this way would leave two nodes owning one buffer.
bool copyFixed(VASK_XML_Member* d, const VASK_XML_Member* s) {
  d->value = s->value;
  return true;
}
bool copyBlob(VASK_XML_Member* d, const VASK_XML_Member* s) {
  uint8_t* copy = nullptr;
  // A blob of size 0 is copied as a null pointer with size 0, without allocating.
  if (s->value.blob.size) {
    copy = static_cast<uint8_t*>(vask_malloc(s->value.blob.size));
    if (!copy) return false;
    std::memcpy(copy, s->value.blob.data, s->value.blob.size);
  }
  // The old buffer goes only once the new one is filled, so a failed allocation leaves the
  // destination as it was.
  vask_free(d->value.blob.data);
  d->value.blob.data = copy;
  d->value.blob.size = s->value.blob.size;
  return true;
}
bool copyString(VASK_XML_Member* d, const VASK_XML_Member* s) {
  char* copy = nullptr;
  // A null text stays null in the copy and is not turned into an empty string.
  if (s->value.text) {
    copy = vask_strndup(s->value.text, std::strlen(s->value.text));
    if (!copy) return false;
  }
  vask_free_text_wiped(d->value.text);
  d->value.text = copy;
  return true;
}
// Declared ahead because the table below needs its address, while its body calls functions that
// look handlers up in that table.
bool copyStruct(VASK_XML_Member* d, const VASK_XML_Member* s);

}  // namespace

// The type table, one row of handlers per type.
const VASK_XML_TypeInfo VASK_XML_TypeTable[VASK_XML_TYPE_COUNT] = {
    //  New                                Free        Copy        Parse                    Format
    {newOf<VASK_XML_TYPE_STRUCT>,      freeStruct, copyStruct,  nullptr,                 nullptr},                  // 0 Struct
    {newOf<VASK_XML_TYPE_BLANK>,       freeNode,   copyNothing, nullptr,                 nullptr},                  // 1 Blank
    {newOf<VASK_XML_TYPE_BLOB>,        freeBlob,   copyBlob,    vask_parse_blob_node,    vask_format_blob_node},    // 2 Blob
    {newOf<VASK_XML_TYPE_BOOL>,        freeNode,   copyFixed,   vask_parse_fixed_node,   vask_format_fixed_node},   // 3 Bool
    {newOf<VASK_XML_TYPE_DATETIME>,    freeNode,   copyFixed,   vask_parse_fixed_node,   vask_format_fixed_node},   // 4 DateTime
    {newOf<VASK_XML_TYPE_INT>,         freeNode,   copyFixed,   vask_parse_fixed_node,   vask_format_fixed_node},   // 5 Int
    {newOf<VASK_XML_TYPE_LONG>,        freeNode,   copyFixed,   vask_parse_fixed_node,   vask_format_fixed_node},   // 6 Long
    {newOf<VASK_XML_TYPE_STRING>,      freeString, copyString,  vask_parse_string_node,  vask_format_string_node},  // 7 String
    {newOf<VASK_XML_TYPE_IPADDRESS>,   freeNode,   copyFixed,   vask_parse_fixed_node,   vask_format_fixed_node},   // 8 IPAddress
    {newOf<VASK_XML_TYPE_MACADDRESS>,  freeNode,   copyFixed,   vask_parse_fixed_node,   vask_format_fixed_node},   // 9 MACAddress
    {newOf<VASK_XML_TYPE_UUID>,        freeNode,   copyFixed,   vask_parse_fixed_node,   vask_format_fixed_node},   // 10 UUID
    {newOf<VASK_XML_TYPE_IPV6ADDRESS>, freeNode,   copyFixed,   vask_parse_fixed_node,   vask_format_fixed_node},   // 11 IPv6Address
};

namespace {
// Gives a row only for codes 0 to 11; 12 and above, or a negative code, give null. Enumerations
// have no row, so callers deal with negative codes before coming here.
const VASK_XML_TypeInfo* info(VASK_XML_Type type) {
  return type >= 0 && type < VASK_XML_TYPE_COUNT ? &VASK_XML_TypeTable[type] : nullptr;
}

// Adds the node at the end and hands its ownership to the parent. The tail pointer saves walking
// the list, and next is reset so that the new tail ends it. The node must not be in another list
// at the time.
void link(VASK_XML_Struct* parent, VASK_XML_Member* node) {
  node->next = nullptr;
  if (parent->value.list.tail) parent->value.list.tail->next = node;
  else parent->value.list.head = node;
  parent->value.list.tail = node;
}

// Deep copy: the old members of d are dropped, then each source member is copied in order, nested
// structs coming back here through VASK_XML_Copy_Value. On failure d keeps the members copied so
// far, still linked, so freeing d frees them too.
bool copyStruct(VASK_XML_Member* d, const VASK_XML_Member* s) {
  VASK_XML_Struct_Clear(d);
  for (const VASK_XML_Member* m = s->value.list.head; m; m = m->next) {
    VASK_XML_Member* copy = VASK_XML_New_Value(m->type);
    if (!copy) return false;
    copy->type = m->type;
    if (!VASK_XML_Copy_Value(m->type, copy, m)) {
      // This copy is not linked into d yet, so it has to be freed here; it may already hold part
      // of a nested struct.
      VASK_XML_Free_Value(m->type, copy);
      return false;
    }
    copy->element = m->element;
    link(d, copy);
  }
  return true;
}
}  // namespace

// Enumeration nodes are made directly, keeping their negative code as the type. A code past the
// end of the table gives null, as does a failed allocation.
VASK_XML_Member* VASK_XML_New_Value(VASK_XML_Type type) {
  if (type < 0) return newNode(type);
  const VASK_XML_TypeInfo* row = info(type);
  return row && row->New ? row->New() : nullptr;
}

void VASK_XML_Free_Value(VASK_XML_Type type, VASK_XML_Member* node) {
  if (!node) return;
  // An enumeration keeps only an index inside the node, so there is no further storage to release.
  if (type < 0) {
    vask_free(node);
    return;
  }
  const VASK_XML_TypeInfo* row = info(type);
  if (row && row->Free) row->Free(node);
}

// The destination must already be an initialised node of the same type, because the String, Blob
// and Struct handlers release what it holds before storing the copy.
bool VASK_XML_Copy_Value(VASK_XML_Type type, VASK_XML_Member* destination, const VASK_XML_Member* source) {
  if (type < 0) {
    destination->value.i32 = source->value.i32;
    return true;
  }
  const VASK_XML_TypeInfo* row = info(type);
  return row && row->Copy && row->Copy(destination, source);
}

namespace {
// The value list of enumeration code type, or null.
VASK_XML_EnumValues enumList(const VASK_XML_EnumValues* enums, VASK_XML_Type type) {
  // Codes count down from -1 while the table counts up from 0: type -1 reads enums[0] and type -3
  // reads enums[2].
  return enums && type < 0 ? enums[-type - 1] : nullptr;
}
}  // namespace

bool VASK_XML_Parse_Value(VASK_XML_Type type, const VASK_XML_EnumValues* enums, VASK_XML_Member* node,
                          const char* text) {
  if (type < 0) {
    VASK_XML_EnumValues list = enumList(enums, type);
    // The stored value is the position of the matching text. With the list "Off", "On", the text
    // "On" stores 1, while "on" matches nothing because the comparison is case-sensitive.
    for (int32_t i = 0; list && list[i]; ++i) {
      if (std::strcmp(list[i], text) == 0) {
        node->value.i32 = i;
        return true;
      }
    }
    vask_log(VASK_LOG_ERROR, VASK_MSG_DESERIALIZE_ENUM, text);
    // An unknown text is logged but does not fail the parse; -1 records that no listed value
    // matched, and VASK_XML_Format_Value later writes nothing for it.
    node->value.i32 = -1;
    return true;
  }
  const VASK_XML_TypeInfo* row = info(type);
  // Struct and Blank have no parser, so any text is accepted for them and the node is left alone.
  return !row || !row->Parse || row->Parse(node, text);
}

bool VASK_XML_Format_Value(VASK_XML_Type type, const VASK_XML_EnumValues* enums, size_t* count,
                           VASK_WriteCallback write, void* context, const VASK_XML_Member* node) {
  // Set before any early return, so a caller that passes count reads 0 whenever nothing is
  // written.
  if (count) *count = 0;
  if (type < 0) {
    int32_t index = node->value.i32;
    if (index == -1) return true;
    // an index outside the list writes the empty text, with a warning.
    VASK_XML_EnumValues list = enumList(enums, type);
    // The list carries no length, so its entries are counted up to the null terminator. Three
    // texts give size 3 and allow indexes 0 to 2; a missing list gives 0 and allows none.
    int32_t size = 0;
    while (list && list[size]) ++size;
    if (index < 0 || index >= size) {
      vask_log(VASK_LOG_WARNING, VASK_MSG_ENUM_INDEX_OUT_OF_RANGE, index, -type);
      return true;
    }
    // A local count gives the sink a valid pointer even when the caller passed null for count.
    size_t taken = 0;
    bool ok = write(&taken, context, list[index], std::strlen(list[index]));
    if (count) *count = taken;
    return ok;
  }
  const VASK_XML_TypeInfo* row = info(type);
  if (!row || !row->Format) return true;
  size_t taken = 0;
  bool ok = row->Format(&taken, write, context, node);
  if (count) *count = taken;
  return ok;
}

// The type is stamped on the node as well as the element, since later lookups and the choice of
// free handler both go by the node's own type.
void VASK_XML_Append_Node(VASK_XML_Struct* parent, VASK_XML_Member* node, int32_t element, VASK_XML_Type type) {
  node->element = element;
  node->type = type;
  link(parent, node);
}

const void* VASK_XML_Get_Value(const VASK_XML_Member* node, VASK_XML_Type type) {
  if (!node || node->type != type) return nullptr;
  // Points into the node itself, so the result lasts only as long as the node does. The members of
  // a union share one address, which lets the typed getters below cast it.
  return &node->value;
}

// Each getter pairs a C type with its type code, so the cast is reached only when the node's code
// matches; a null node or another type gives null.
#define VASK_XML_DEFINE_VALUE_GETTER(Name, CType, Code) \
  const CType* VASK_XML_Value_##Name(const VASK_XML_Member* node) { \
    return static_cast<const CType*>(VASK_XML_Get_Value(node, Code)); \
  }
VASK_XML_FIXED_VALUE_TYPES(VASK_XML_DEFINE_VALUE_GETTER)
#undef VASK_XML_DEFINE_VALUE_GETTER

const char* VASK_XML_Value_String(const VASK_XML_Member* node) {
  // Null can mean no node, a node of another type, or a String whose text is null.
  return node && node->type == VASK_XML_TYPE_STRING ? node->value.text : nullptr;
}

// The size is written only for a real Blob node. A blob stored with size 0 has null data, so a
// caller that must tell it from a missing one should set size to a nonzero value beforehand and
// see whether it changed.
const uint8_t* VASK_XML_Value_Blob(const VASK_XML_Member* node, size_t* size) {
  if (!node || node->type != VASK_XML_TYPE_BLOB) return nullptr;
  if (size) *size = node->value.blob.size;
  return node->value.blob.data;
}

// The four comparisons below work on the raw octets and read through both pointers without a null
// check.
bool VASK_XML_Equal_IPAddress(const VASK_XML_IPAddress* a, const VASK_XML_IPAddress* b) {
  return std::memcmp(a->bytes, b->bytes, sizeof a->bytes) == 0;
}
bool VASK_XML_Equal_MACAddress(const VASK_XML_MACAddress* a, const VASK_XML_MACAddress* b) {
  return std::memcmp(a->bytes, b->bytes, sizeof a->bytes) == 0;
}
bool VASK_XML_Equal_UUID(const VASK_XML_UUID* a, const VASK_XML_UUID* b) {
  return std::memcmp(a->bytes, b->bytes, sizeof a->bytes) == 0;
}
bool VASK_XML_Equal_IPv6Address(const VASK_XML_IPv6Address* a, const VASK_XML_IPv6Address* b) {
  return std::memcmp(a->bytes, b->bytes, sizeof a->bytes) == 0;
}
uint32_t VASK_XML_IPAddress_ToInt(VASK_XML_IPAddress v) {
  return (uint32_t{v.bytes[0]} << 24) | (uint32_t{v.bytes[1]} << 16) | (uint32_t{v.bytes[2]} << 8) | v.bytes[3];
}
VASK_XML_IPAddress VASK_XML_IPAddress_FromInt(uint32_t v) {
  return {{static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
           static_cast<uint8_t>(v)}};
}

// ---- structs ----

void VASK_XML_Struct_Init(VASK_XML_Struct* node) {
  // Overwrites without freeing, so this is for a node that holds no members yet; one in use is
  // emptied with VASK_XML_Struct_Clear.
  std::memset(node, 0, sizeof *node);
  node->element = -1;
  node->type = VASK_XML_TYPE_STRUCT;
}

// Frees the members but not the node, which makes it the right ending for a struct the caller
// declared itself. The node keeps its element and type and can be filled again. Nested structs are
// freed by recursion, as deep as the tree.
void VASK_XML_Struct_Clear(VASK_XML_Struct* node) {
  VASK_XML_Member* m = node->value.list.head;
  while (m) {
    // Read before the free, as the link is part of the memory given back.
    VASK_XML_Member* next = m->next;
    VASK_XML_Free_Value(m->type, m);
    m = next;
  }
  node->value.list.head = nullptr;
  node->value.list.tail = nullptr;
}

// Also frees the node itself, so it must have come from the kit's allocator and must not still be
// linked in a parent; for a linked one use VASK_XML_Remove_Member.
void VASK_XML_Struct_Free(VASK_XML_Struct* node) {
  if (node) freeStruct(node);
}

// Returns the first member that matches both element and type, so later duplicates are not seen. A
// member with the right element but another type is logged and passed over, and the search goes
// on.
VASK_XML_Member* VASK_XML_Get_Member(const VASK_XML_Struct* node, int32_t element, VASK_XML_Type type) {
  if (!node) return nullptr;
  for (VASK_XML_Member* m = node->value.list.head; m; m = m->next) {
    if (m->element != element) continue;
    if (m->type == type) return m;
    vask_log(VASK_LOG_WARNING, VASK_MSG_GET_MEMBER_MISMATCH);
  }
  return nullptr;
}

VASK_XML_Struct* VASK_XML_Get_Struct(const VASK_XML_Struct* node, int32_t element) {
  return VASK_XML_Get_Member(node, element, VASK_XML_TYPE_STRUCT);
}

// No conversion takes place: a struct is a member node, so the same pointer comes back once its
// type has been checked.
VASK_XML_Struct* VASK_XML_Member_AsStruct(VASK_XML_Member* node) {
  return node && node->type == VASK_XML_TYPE_STRUCT ? node : nullptr;
}

bool VASK_XML_Remove_Member(VASK_XML_Struct* node, VASK_XML_Member* member) {
  VASK_XML_Member* previous = nullptr;
  for (VASK_XML_Member* m = node->value.list.head; m; previous = m, m = m->next) {
    // Matching is by address, not by element, and only direct members are looked at; a node from
    // deeper in the tree gives false and is not freed.
    if (m != member) continue;
    if (previous) previous->next = m->next;
    else node->value.list.head = m->next;
    // When the only member goes, previous is null, so head and tail both become null.
    if (node->value.list.tail == m) node->value.list.tail = previous;
    VASK_XML_Free_Value(m->type, m);
    return true;
  }
  return false;
}

namespace {
// A fresh node holding a copy of the source, or null (nothing left allocated).
VASK_XML_Member* copyOf(const VASK_XML_Member* source) {
  VASK_XML_Member* node = VASK_XML_New_Value(source->type);
  if (!node) return nullptr;
  node->type = source->type;
  if (!VASK_XML_Copy_Value(source->type, node, source)) {
    VASK_XML_Free_Value(source->type, node);
    return nullptr;
  }
  return node;
}
}  // namespace

VASK_XML_Member* VASK_XML_Append_Member(VASK_XML_Struct* node, int32_t element, const VASK_XML_Member* source) {
  VASK_XML_Member* copy = copyOf(source);
  if (!copy) return nullptr;
  // The copy takes the element given here, not the one the source had.
  VASK_XML_Append_Node(node, copy, element, source->type);
  return copy;
}

VASK_XML_Member* VASK_XML_Set_Member(VASK_XML_Struct* node, int32_t element, const VASK_XML_Member* source) {
  // Only a member of the same type is replaced. One with the same element and another type stays,
  // and the new member is added after it.
  VASK_XML_Member* existing = VASK_XML_Get_Member(node, element, source->type);
  if (!existing) return VASK_XML_Append_Member(node, element, source);
  // Copy into a fresh node and swap it in only on success, so a failure
  // leaves the existing member untouched.
  VASK_XML_Member* copy = copyOf(source);
  if (!copy) return nullptr;
  // The copy takes over the old node's place in the order. The source may be the existing member
  // itself, as its copy is complete before the old node is freed.
  copy->element = element;
  copy->next = existing->next;
  VASK_XML_Member* previous = nullptr;
  // The list links forward only, so the predecessor has to be searched for; existing was found in
  // this list, so the loop is sure to meet it.
  for (VASK_XML_Member* m = node->value.list.head; m != existing; m = m->next) previous = m;
  if (previous) previous->next = copy;
  else node->value.list.head = copy;
  if (node->value.list.tail == existing) node->value.list.tail = copy;
  // Pointers to the old node end here; callers go on with the returned one.
  VASK_XML_Free_Value(existing->type, existing);
  return copy;
}

// The child is linked while still empty and belongs to the parent; the caller fills it through the
// returned pointer and must not free it separately.
VASK_XML_Struct* VASK_XML_Append_Struct(VASK_XML_Struct* node, int32_t element) {
  VASK_XML_Member* child = newNode(VASK_XML_TYPE_STRUCT);
  if (!child) return nullptr;
  VASK_XML_Append_Node(node, child, element, VASK_XML_TYPE_STRUCT);
  return child;
}

VASK_XML_Struct* VASK_XML_Set_Struct(VASK_XML_Struct* node, int32_t element) {
  VASK_XML_Struct* existing = VASK_XML_Get_Struct(node, element);
  if (existing) {
    // The existing struct keeps its address and its place in the parent; only its members are
    // dropped.
    VASK_XML_Struct_Clear(existing);
    return existing;
  }
  return VASK_XML_Append_Struct(node, element);
}

void VASK_XML_Append_Blank(VASK_XML_Struct* node, int32_t element) {
  VASK_XML_Member* blank = newNode(VASK_XML_TYPE_BLANK);
  if (blank) VASK_XML_Append_Node(node, blank, element, VASK_XML_TYPE_BLANK);
}

void VASK_XML_Set_Blank(VASK_XML_Struct* node, int32_t element) {
  // Calling this again for the same element adds no second blank.
  if (!VASK_XML_Get_Member(node, element, VASK_XML_TYPE_BLANK)) VASK_XML_Append_Blank(node, element);
}

// ---- typed accessors, generated from the one list of fixed-size types ----

namespace {
// Views the value storage as T. Nothing here checks the node's type, so the caller must pair T
// with the matching type code.
template <typename T>
T& slot(VASK_XML_Member* m) { return *reinterpret_cast<T*>(&m->value); }

template <typename T>
VASK_XML_Member* appendFixed(VASK_XML_Struct* node, int32_t element, VASK_XML_Type type, T value) {
  VASK_XML_Member* m = newNode(type);
  if (!m) return nullptr;
  // The value is in place before the node is linked, so the list never holds a half-made member.
  slot<T>(m) = value;
  VASK_XML_Append_Node(node, m, element, type);
  return m;
}

template <typename T>
VASK_XML_Member* setFixed(VASK_XML_Struct* node, int32_t element, VASK_XML_Type type, T value) {
  VASK_XML_Member* m = VASK_XML_Get_Member(node, element, type);
  if (!m) return appendFixed(node, element, type, value);
  // Overwritten in place, unlike VASK_XML_Set_Member: the node keeps its address and position, and
  // earlier pointers to its value now read the new one.
  slot<T>(m) = value;
  return m;
}
}  // namespace

// For Int this yields VASK_XML_Get_Int, VASK_XML_GetEx_Int, VASK_XML_Append_Int and
// VASK_XML_Set_Int. Get returns a pointer into the node or null; GetEx returns a value, so the
// result does not depend on the node's lifetime.
#define VASK_XML_DEFINE_ACCESSORS(Name, CType, Code)                                            \
  const CType* VASK_XML_Get_##Name(const VASK_XML_Struct* node, int32_t element) {               \
    return VASK_XML_Value_##Name(VASK_XML_Get_Member(node, element, Code));                      \
  }                                                                                              \
  CType VASK_XML_GetEx_##Name(const VASK_XML_Struct* node, int32_t element, CType fallback) {     \
    const CType* value = VASK_XML_Get_##Name(node, element);                                     \
    return value ? *value : fallback;                                                            \
  }                                                                                              \
  VASK_XML_Member* VASK_XML_Append_##Name(VASK_XML_Struct* node, int32_t element, CType value) { \
    return appendFixed<CType>(node, element, Code, value);                                       \
  }                                                                                              \
  VASK_XML_Member* VASK_XML_Set_##Name(VASK_XML_Struct* node, int32_t element, CType value) {    \
    return setFixed<CType>(node, element, Code, value);                                          \
  }
VASK_XML_FIXED_VALUE_TYPES(VASK_XML_DEFINE_ACCESSORS)
#undef VASK_XML_DEFINE_ACCESSORS

const int32_t* VASK_XML_Get_Enum(const VASK_XML_Struct* node, int32_t element, VASK_XML_Type enumType) {
  VASK_XML_Member* m = VASK_XML_Get_Member(node, element, enumType);
  return m ? &m->value.i32 : nullptr;
}
// The fallback stands in only for a missing member; a stored -1 from an unknown text is returned
// as -1.
int32_t VASK_XML_GetEx_Enum(const VASK_XML_Struct* node, int32_t element, VASK_XML_Type enumType, int32_t fallback) {
  const int32_t* value = VASK_XML_Get_Enum(node, element, enumType);
  return value ? *value : fallback;
}
VASK_XML_Member* VASK_XML_Append_Enum(VASK_XML_Struct* node, int32_t element, VASK_XML_Type enumType, int32_t value) {
  return appendFixed<int32_t>(node, element, enumType, value);
}
VASK_XML_Member* VASK_XML_Set_Enum(VASK_XML_Struct* node, int32_t element, VASK_XML_Type enumType, int32_t value) {
  return setFixed<int32_t>(node, element, enumType, value);
}

const char* VASK_XML_Get_String(const VASK_XML_Struct* node, int32_t element) {
  return VASK_XML_Value_String(VASK_XML_Get_Member(node, element, VASK_XML_TYPE_STRING));
}
const char* VASK_XML_GetEx_String(const VASK_XML_Struct* node, int32_t element, const char* fallback) {
  VASK_XML_Member* m = VASK_XML_Get_Member(node, element, VASK_XML_TYPE_STRING);
  // Tests the member and not its text: a String holding null returns null, and only an absent one
  // returns the fallback.
  return m ? m->value.text : fallback;
}

namespace {
// Stores a copy of bytes in a String (NUL-terminated) or Blob member; the old
// storage is freed only after the copy succeeded.
VASK_XML_Member* storeBytes(VASK_XML_Struct* node, int32_t element, VASK_XML_Type type, const void* data,
                            size_t size, bool set) {
  // Appending skips the lookup, so it adds another member even when the element is already
  // present.
  VASK_XML_Member* m = set ? VASK_XML_Get_Member(node, element, type) : nullptr;
  void* copy = nullptr;
  if (type == VASK_XML_TYPE_STRING) {
    // Null data is stored as a null text, while an empty string gets its own allocation. Because
    // the copy comes first, data may point into the member being replaced.
    if (data && !(copy = vask_strndup(static_cast<const char*>(data), size))) return nullptr;
  } else if (size) {
    if (!(copy = vask_malloc(size))) return nullptr;
    std::memcpy(copy, data, size);
  }
  // Noted before m is given a new node, as this decides further down whether the node still has to
  // be linked.
  bool fresh = !m;
  if (fresh && !(m = newNode(type))) {
    vask_free(copy);
    return nullptr;
  }
  if (type == VASK_XML_TYPE_STRING) {
    // In a fresh node the old text is null, because newNode zeroed it.
    vask_free_text_wiped(m->value.text);
    m->value.text = static_cast<char*>(copy);
  } else {
    vask_free(m->value.blob.data);
    m->value.blob.data = static_cast<uint8_t*>(copy);
    m->value.blob.size = size;
  }
  // Linking comes last, so a failed allocation above leaves the struct unchanged.
  if (fresh) VASK_XML_Append_Node(node, m, element, type);
  return m;
}
}  // namespace

VASK_XML_Member* VASK_XML_Append_String(VASK_XML_Struct* node, int32_t element, const char* value) {
  return storeBytes(node, element, VASK_XML_TYPE_STRING, value, value ? std::strlen(value) : 0, false);
}
VASK_XML_Member* VASK_XML_Set_String(VASK_XML_Struct* node, int32_t element, const char* value) {
  return storeBytes(node, element, VASK_XML_TYPE_STRING, value, value ? std::strlen(value) : 0, true);
}

const uint8_t* VASK_XML_Get_Blob(const VASK_XML_Struct* node, int32_t element, size_t* size) {
  return VASK_XML_Value_Blob(VASK_XML_Get_Member(node, element, VASK_XML_TYPE_BLOB), size);
}
const uint8_t* VASK_XML_GetEx_Blob(const VASK_XML_Struct* node, int32_t element, const uint8_t* fallback,
                                   size_t* size) {
  VASK_XML_Member* m = VASK_XML_Get_Member(node, element, VASK_XML_TYPE_BLOB);
  // The size is not touched when the fallback is returned, so the caller has to know the
  // fallback's length itself.
  if (!m) return fallback;
  if (size) *size = m->value.blob.size;
  return m->value.blob.data;
}
VASK_XML_Member* VASK_XML_Append_Blob(VASK_XML_Struct* node, int32_t element, const uint8_t* data, size_t size) {
  return storeBytes(node, element, VASK_XML_TYPE_BLOB, data, size, false);
}
// Size 0 empties an existing blob without removing the member, and data is not read in that case.
VASK_XML_Member* VASK_XML_Set_Blob(VASK_XML_Struct* node, int32_t element, const uint8_t* data, size_t size) {
  return storeBytes(node, element, VASK_XML_TYPE_BLOB, data, size, true);
}

// Borrows the member parser through a temporary node on the stack. For an enumeration code the
// result is true even when the text is unknown or the schema is null, with -1 in index, so callers
// need to look at the index too.
bool VASK_XML_Parse_Enum(int32_t* index, const VASK_XML_Schema* schema, VASK_XML_Type enumType, const char* text) {
  VASK_XML_Member node;
  std::memset(&node, 0, sizeof node);
  node.type = enumType;
  if (!VASK_XML_Parse_Value(enumType, schema ? schema->enums : nullptr, &node, text)) return false;
  *index = node.value.i32;
  return true;
}
