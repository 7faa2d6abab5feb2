#pragma once
// The few Foundation objects the Cocoa side of the library hands around: a
// string object over Ryx::String and a mutable array of objects.

#include <vector>

#include "platform/core/Array.h"
#include "platform/core/String.h"
#include "port/appkit/Object.h"

namespace ns {

class String : public Object {
 public:
  explicit String(const Ryx::String& text) : m_text(text) {}
  const Ryx::String& text() const { return m_text; }
  int length() const { return m_text.Length(); }
  bool isEqualToString(const String* other) const { return other && other->m_text == m_text; }

 private:
  Ryx::String m_text;
};

// The same text as a string object.
Ref<String> ToNSString(const Ryx::String& text);

class MutableArray : public Object {
 public:
  int count() const { return static_cast<int>(m_objects.size()); }
  Object* objectAtIndex(int index) const { return m_objects.at(static_cast<size_t>(index)).get(); }
  void addObject(const Ref<Object>& object) {
    if (object) m_objects.push_back(object);
  }
  void removeAllObjects() { m_objects.clear(); }
  // Empties the array, then appends each string in order when there are any
  // (a null array leaves it empty).
  void loadFromStringVector(const Ryx::Array<Ryx::String>* strings);

 private:
  std::vector<Ref<Object>> m_objects;
};

}  // namespace ns
