/*
 * Gives a vector handle semantics: the base class holds one counted record with the vector in it,
 * and the derived class reaches that vector through Elements for its reads and edits. The record
 * is made along with the handle, so no method tests for a missing one. Methods marked const still
 * hand out a mutable vector, since constness covers the handle and not the shared elements.
 */
#pragma once
// A handle over a shared std::vector: copies see each other's changes.
// Only the count is atomic; the owner guards a vector used by two threads.

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/RefCounted.h"

namespace Ryx {

template <class T, class Container>
class SequentialContainer {
 public:
  struct InternalData {
    InternalData() : current(&storage) {}
    explicit InternalData(Container elements) : storage(std::move(elements)), current(&storage) {}
    // Copying is barred because current points into its own record; a copied record would point at
    // the storage of the first.
    InternalData(const InternalData&) = delete;
    InternalData& operator=(const InternalData&) = delete;
    Container storage;
    Container* current;  // the container in use; points at storage
  };

  virtual ~SequentialContainer() = default;
  virtual T& operator[](int index) = 0;
  virtual const T& operator[](int index) const = 0;

 protected:
  SequentialContainer() : m_data(RefCounted<InternalData>::Make()) {}
  explicit SequentialContainer(const Container& elements)
      : m_data(RefCounted<InternalData>::Make(elements)) {}
  SequentialContainer(const SequentialContainer&) = default;
  SequentialContainer& operator=(const SequentialContainer&) = default;

  Container& Elements() const { return *m_data->current; }

 private:
  RefCounted<InternalData> m_data;
};

template <class T>
class Array : public SequentialContainer<T, std::vector<T>> {
  using Base = SequentialContainer<T, std::vector<T>>;

 public:
  Array() = default;
  Array(const Array&) = default;
  Array& operator=(const Array&) = default;
  explicit Array(const std::vector<T>& elements) : Base(elements) {}
  ~Array() override = default;

  T& operator[](int index) override { return Vector()[static_cast<size_t>(index)]; }
  const T& operator[](int index) const override { return Vector()[static_cast<size_t>(index)]; }

  // These raw pointers go stale when an Append or Insert through any copy makes the vector
  // reallocate.
  T* begin() const { return Vector().data(); }
  T* end() const { return Vector().data() + Vector().size(); }

  int Size() const { return static_cast<int>(Vector().size()); }
  bool IsEmpty() const { return Vector().empty(); }
  bool HasElements() const { return !Vector().empty(); }

  void Append(const T& value) { Vector().push_back(value); }
  // The offset is measured from begin(), so position must point into this array or at its end:
  // begin() + 2 puts the value at index 2 and moves the later elements up.
  void Insert(const T* position, const T& value) {
    Vector().insert(Vector().begin() + (position - begin()), value);
  }
  template <class Less>
  void Sort(Less less) {
    std::sort(Vector().begin(), Vector().end(), less);
  }

 private:
  std::vector<T>& Vector() const { return this->Elements(); }
};

}  // namespace Ryx
