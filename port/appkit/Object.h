#pragma once
// The root of the toolkit's objects: an intrusive reference count (plain, as
// every toolkit object lives on the main thread) and Ref<T>, the owning handle.
// A field that holds an object it does not own is a plain pointer.

#include <cassert>
#include <cstdint>
#include <utility>

namespace ns {

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  void retain() const { ++m_references; }
  void release() const {
    assert(m_references > 0);
    if (--m_references == 0) delete this;
  }
  int32_t retainCount() const { return m_references; }

 private:
  mutable int32_t m_references = 0;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: null converts
  Ref(T* object) : m_object(object) {  // NOLINT: takes a reference of its own
    if (m_object) m_object->retain();
  }
  Ref(const Ref& other) : Ref(other.m_object) {}
  template <class U>
  Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT
  Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  Ref& operator=(const Ref& other) {
    Ref copy(other);
    std::swap(m_object, copy.m_object);
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    Ref old(std::move(*this));
    m_object = std::exchange(other.m_object, nullptr);
    return *this;
  }
  ~Ref() {
    if (m_object) m_object->release();
  }

  T* get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  explicit operator bool() const { return m_object != nullptr; }
  bool operator==(const Ref& other) const { return m_object == other.m_object; }
  bool operator==(const T* other) const { return m_object == other; }

 private:
  T* m_object = nullptr;
};

// A new object held by its first Ref.
template <class T, class... Args>
Ref<T> make(Args&&... args) {
  return Ref<T>(new T(std::forward<Args>(args)...));
}

}  // namespace ns
