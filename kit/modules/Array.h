// Lists of the protocol schemas: a struct member whose children are all
// repeated items of one element N, read through iterators that walk the member
// nodes and built by appending items.
#pragma once

#include <cstdint>

#include "kit/core/Struct.h"

namespace Vask {

// A struct node whose members are items of element N with value type code T.
template <int32_t N, int32_t T>
class Array : public Struct {
 public:
  Array() : Struct() {}
  explicit Array(VASK_XML_Struct* view) : Struct(view) {}

  // A position in the list: the current item node, null at the end.
  class ArrayIter {
   public:
    ArrayIter() : m_position(nullptr) {}
    // Starts at the first node of element N from start on.
    explicit ArrayIter(VASK_XML_Member* start) : m_position(Seek(start)) {}
    virtual ~ArrayIter() {}

    bool operator==(const ArrayIter& other) const { return m_position == other.m_position; }
    bool operator!=(const ArrayIter& other) const { return m_position != other.m_position; }

   protected:
    static VASK_XML_Member* Seek(VASK_XML_Member* member) {
      while (member && member->element != N) member = member->next;
      return member;
    }
    // Stays at the end once there.
    void Advance() {
      if (m_position) m_position = Seek(m_position->next);
    }

    VASK_XML_Member* m_position;
  };

 protected:
  VASK_XML_Member* First() const { return m_node ? m_node->value.list.head : nullptr; }
};

// A list of String items.
template <int32_t N>
class StringArray : public Array<N, VASK_XML_TYPE_STRING> {
  using Base = Array<N, VASK_XML_TYPE_STRING>;

 public:
  StringArray() : Base() {}
  explicit StringArray(VASK_XML_Struct* view) : Base(view) {}

  class StringArrayIter : public Base::ArrayIter {
   public:
    StringArrayIter() : Base::ArrayIter() {}
    explicit StringArrayIter(VASK_XML_Member* start) : Base::ArrayIter(start) {}

    StringArrayIter operator++(int) {
      StringArrayIter before = *this;
      this->Advance();
      return before;
    }
    // The item's text; null when the item is not a String.
    const char* operator*() const { return VASK_XML_Value_String(this->m_position); }
  };

  StringArrayIter Begin() const { return StringArrayIter(this->First()); }
  StringArrayIter End() const { return StringArrayIter(); }

  // Adds a copy of the text as a new item; null when out of memory or for a view of null.
  VASK_XML_Member* Append(const char* text) {
    return this->m_node ? VASK_XML_Append_String(this->m_node, N, text) : nullptr;
  }
};

// A list of Struct items, each handed out as the generated class S.
template <class S, int32_t N>
class StructArray : public Array<N, VASK_XML_TYPE_STRUCT> {
  using Base = Array<N, VASK_XML_TYPE_STRUCT>;

 public:
  StructArray() : Base() {}
  explicit StructArray(VASK_XML_Struct* view) : Base(view) {}

  class StructArrayIter : public Base::ArrayIter {
   public:
    StructArrayIter() : Base::ArrayIter() {}
    explicit StructArrayIter(VASK_XML_Member* start) : Base::ArrayIter(start) {}

    StructArrayIter operator++(int) {
      StructArrayIter before = *this;
      this->Advance();
      return before;
    }
    // A view of the item; a view of null when the item is not a Struct.
    S operator*() const { return S(VASK_XML_Member_AsStruct(this->m_position)); }
  };

  StructArrayIter Begin() const { return StructArrayIter(this->First()); }
  StructArrayIter End() const { return StructArrayIter(); }

  // Appends a deep copy of the item (every call adds one) and returns a view of
  // it; the view's node is null when out of memory or for a view of null.
  S Append(const S& item) {
    if (!this->m_node) return S(nullptr);
    VASK_XML_Struct empty;
    VASK_XML_Struct_Init(&empty);
    const VASK_XML_Struct* source = item.GetNode() ? item.GetNode() : &empty;
    return S(VASK_XML_Member_AsStruct(VASK_XML_Append_Member(this->m_node, N, source)));
  }
};

}  // namespace Vask
