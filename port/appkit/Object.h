#pragma once
// The one root of every reference-counted object of ours (toolkit and markup
// framework): an intrusive count, plain because these objects live on the main
// thread (debug builds check that an object stays on the thread that made it;
// the maker's thread is kept in every build, so units built with and without
// NDEBUG agree on the object's layout),
// and Ref<T>, the owning handle. A field that holds an object it does not own
// is a plain pointer.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>

#include <thread>

#include "platform/core/String.h"

namespace ns {

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // Only Ref and code holding raw pointers for a moment (a parser's stack) call these.
  void retain() const {
    checkThread();
    ++m_references;
  }
  void release() const {
    checkThread();
    assert(m_references > 0);
    if (--m_references == 0) delete this;
  }
  int32_t retainCount() const { return m_references; }

  // A text for diagnostics.
  virtual Ryx::String description() const { return "<object>"; }

 protected:
  Object() = default;

 private:
  void checkThread() const {
#ifndef NDEBUG
    assert(m_thread == std::this_thread::get_id() && "objects belong to the thread that made them");
#endif
  }

  mutable int32_t m_references = 0;
  std::thread::id m_thread = std::this_thread::get_id();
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
  Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT: upcasts
  Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  template <class U>
  Ref(Ref<U>&& other) noexcept : m_object(other.leak()) {}  // NOLINT: upcasts
  ~Ref() { reset(); }

  // The new object is taken before the old one goes: `other` may live inside it.
  Ref& operator=(const Ref& other) {
    Ref copy(other);
    std::swap(m_object, copy.m_object);
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    Ref moved(std::move(other));
    std::swap(m_object, moved.m_object);
    return *this;
  }

  // Takes over one reference the caller already holds.
  static Ref adopt(T* object) {
    Ref handle;
    handle.m_object = object;
    return handle;
  }
  // Gives up this handle's reference without releasing it.
  T* leak() { return std::exchange(m_object, nullptr); }

  void reset() {
    if (T* object = std::exchange(m_object, nullptr)) object->release();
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

// A typed view of a handle of a base class; null when the object is of another kind.
template <class T, class U>
Ref<T> dynamicRefCast(const Ref<U>& handle) {
  return Ref<T>(dynamic_cast<T*>(handle.get()));
}

}  // namespace ns
