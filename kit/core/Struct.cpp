#include "kit/core/Struct.h"

#include <cstring>

namespace Vask {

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
  if (&other == this || other.m_node == m_node) return *this;
  if (m_owns) VASK_XML_Struct_Clear(&m_embedded);
  m_node = other.m_node;
  m_owns = false;
  return *this;
}

Struct& Struct::operator=(Struct&& other) noexcept {
  if (&other == this) return *this;
  if (!other.m_owns && other.m_node == m_node) return *this;
  Reset();
  TakeFrom(other);
  return *this;
}

Struct::~Struct() { Reset(); }

// This is an empty owner; an owning source's members are relinked into the
// embedded node, a view's node is viewed.
void Struct::TakeFrom(Struct& other) {
  if (other.m_owns) {
    m_embedded.element = other.m_embedded.element;
    m_embedded.value.list = other.m_embedded.value.list;
    other.m_embedded.value.list.head = nullptr;
    other.m_embedded.value.list.tail = nullptr;
    m_node = &m_embedded;
    m_owns = true;
  } else {
    m_node = other.m_node;
    m_owns = false;
  }
}

void Struct::Clear() {
  if (m_node) VASK_XML_Struct_Clear(m_node);
}

void Struct::Reset() {
  if (m_owns) {
    Clear();
    return;
  }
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
