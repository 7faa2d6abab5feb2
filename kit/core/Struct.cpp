#include "kit/core/Struct.h"

#include <cstring>

namespace Vask {

namespace {

// Whether node is a struct member somewhere below root.
bool inside(const VASK_XML_Struct* root, const VASK_XML_Struct* node) {
  for (const VASK_XML_Member* m = root->value.list.head; m; m = m->next) {
    if (m->type != VASK_XML_TYPE_STRUCT) continue;
    if (m == node || inside(m, node)) return true;
  }
  return false;
}

}  // namespace

Struct::Struct() : m_node(&m_embedded), m_owns(true) { VASK_XML_Struct_Init(&m_embedded); }

Struct::Struct(int element) : m_node(&m_embedded), m_owns(true) {
  VASK_XML_Struct_Init(&m_embedded);
  m_embedded.element = element;
}

Struct::Struct(VASK_XML_Struct* node) : m_node(node), m_owns(false) { std::memset(&m_embedded, 0, sizeof m_embedded); }

// The compiler's copy would point into the other object and free its tree twice.
Struct::Struct(const Struct& other) : m_node(other.m_node), m_owns(false) {
  std::memset(&m_embedded, 0, sizeof m_embedded);
}

Struct::Struct(Struct&& other) noexcept : m_node(&m_embedded), m_owns(true) {
  VASK_XML_Struct_Init(&m_embedded);
  TakeFrom(other);
}

Struct& Struct::operator=(const Struct& other) {
  if (&other != this) ViewNode(other.m_node);
  return *this;
}

Struct& Struct::operator=(Struct&& other) noexcept {
  if (&other == this) return *this;
  if (!other.m_owns) {
    ViewNode(other.m_node);
    return *this;
  }
  Reset();
  TakeFrom(other);
  return *this;
}

Struct::~Struct() { Reset(); }

// A node inside this object's own tree (a response's "output" assigned to the
// response) is viewed with the tree kept: freeing the tree would free the node.
void Struct::ViewNode(VASK_XML_Struct* node) {
  if (node == m_node) return;
  if (m_owns) {
    if (node == &m_embedded || (node && inside(&m_embedded, node))) {
      m_node = node;
      return;
    }
    VASK_XML_Struct_Clear(&m_embedded);
  }
  m_node = node;
  m_owns = false;
}

// This is an empty owner; an owning source's members are relinked into the
// embedded node (a node it viewed inside them stays the node in use), a view's
// node is viewed.
void Struct::TakeFrom(Struct& other) {
  if (other.m_owns) {
    m_embedded.element = other.m_embedded.element;
    m_embedded.value.list = other.m_embedded.value.list;
    m_node = other.m_node == &other.m_embedded ? &m_embedded : other.m_node;
    m_owns = true;
    other.m_embedded.value.list.head = nullptr;
    other.m_embedded.value.list.tail = nullptr;
    other.m_node = &other.m_embedded;
  } else {
    m_node = other.m_node;
    m_owns = false;
  }
}

void Struct::Clear() {
  if (m_node) VASK_XML_Struct_Clear(m_node);
}

void Struct::Reset() {
  if (m_owns && m_node == &m_embedded) {
    Clear();
    return;
  }
  if (m_owns) VASK_XML_Struct_Clear(&m_embedded);
  m_node = &m_embedded;
  VASK_XML_Struct_Init(&m_embedded);
  m_owns = true;
}

// The copy is built apart and swapped in, so a source inside this tree stays intact.
bool Struct::Copy(const VASK_XML_Struct* source) {
  VASK_XML_Struct copy;
  VASK_XML_Struct_Init(&copy);
  if (source) {
    copy.element = source->element;
    for (const VASK_XML_Member* member = source->value.list.head; member; member = member->next) {
      if (!VASK_XML_Append_Member(&copy, member->element, member)) {
        VASK_XML_Struct_Clear(&copy);
        Reset();
        return false;
      }
    }
  }
  Reset();
  if (source) {
    m_node->element = copy.element;
    m_node->value.list = copy.value.list;
  }
  return true;
}

bool Struct::Copy(const Struct& other) { return Copy(other.m_node); }

bool Struct::Serialize(const VASK_XML_Schema* schema, std::string& text, int flags, int row) const {
  GrowBuffer out;
  size_t count = 0;
  if (!VASK_XML_Serialize(&count, &VASK_Buffer_Write, &out.buffer, schema, m_node, static_cast<uint32_t>(flags), row))
    return false;
  text.assign(out.buffer.data ? out.buffer.data : "", out.buffer.length);
  return true;
}

}  // namespace Vask
