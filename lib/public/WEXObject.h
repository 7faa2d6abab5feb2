#pragma once
// The framework's root object and its owning handle. Every framework object is
// used on the main thread only, so the count is a plain integer; debug builds
// check that the object stays on the thread that made it.

#include <cstddef>
#include <utility>

#include "platform/core/String.h"

#ifndef NDEBUG
#include <thread>
#endif

namespace wex {

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Only Ref and the expression parser's stack (which holds raw pointers)
  // call these.
  void retain() const;
  void release() const;
  int retainCount() const { return m_references; }

  // A text for diagnostics.
  virtual Ryx::String description() const;

 protected:
  Object();
  virtual ~Object();

 private:
  void checkThread() const;

  mutable int m_references = 0;
#ifndef NDEBUG
  std::thread::id m_thread;
#endif
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: null converts implicitly
  // Shares `object` (which may be null).
  explicit Ref(T* object) : m_object(object) {
    if (m_object) m_object->retain();
  }
  Ref(const Ref& other) : Ref(other.m_object) {}
  Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  template <class U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}  // NOLINT: upcasts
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
  bool operator==(std::nullptr_t) const { return m_object == nullptr; }

 private:
  T* m_object = nullptr;
};

template <class T, class... Args>
Ref<T> makeRef(Args&&... args) {
  return Ref<T>(new T(std::forward<Args>(args)...));
}

// A typed view of a handle of a base class; null when the object is of another kind.
template <class T, class U>
Ref<T> dynamicRefCast(const Ref<U>& handle) {
  return Ref<T>(dynamic_cast<T*>(handle.get()));
}

}  // namespace wex
