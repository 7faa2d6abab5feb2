#pragma once
// A handle over a shared std::map: copies see each other's changes.
// String keys order by String::Compare (ordinal, empty first).

#include <map>

#include "platform/core/RefCounted.h"

namespace Ryx {

template <class K, class V>
class Map {
 public:
  using iterator = typename std::map<K, V>::iterator;

  Map() : m_data(RefCounted<std::map<K, V>>::Make()) {}
  Map(const Map&) = default;
  Map& operator=(const Map&) = default;
  virtual ~Map() = default;

  // A missing key is inserted with a value-initialised V first.
  V& operator[](const K& key) { return (*m_data)[key]; }
  bool IsEmpty() const { return m_data->empty(); }
  int Size() const { return static_cast<int>(m_data->size()); }
  // The entry of the key, or end(); inserts nothing.
  iterator Find(const K& key) const { return m_data->find(key); }
  iterator begin() const { return m_data->begin(); }
  iterator end() const { return m_data->end(); }

  // The first entry in key order holding the value, or end().
  iterator FindByValue(const V& value) const {
    for (auto it = m_data->begin(); it != m_data->end(); ++it)
      if (it->second == value) return it;
    return m_data->end();
  }

 private:
  RefCounted<std::map<K, V>> m_data;
};

}  // namespace Ryx
