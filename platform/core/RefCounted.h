#pragma once
// A shared handle of one heap object with an atomic count. No copy-on-write:
// a change made through one handle is seen through all of them.

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

namespace Ryx {

template <class T>
class RefCounted {
 public:
  struct RefCountedObjectWrapper {
    template <class... Args>
    explicit RefCountedObjectWrapper(Args&&... args) : object(std::forward<Args>(args)...) {}
    T object;
    std::atomic<int32_t> references{1};
  };

  RefCounted() = default;  // null
  explicit RefCounted(T object) : m_record(new RefCountedObjectWrapper(std::move(object))) {}
  RefCounted(const RefCounted& other) : m_record(other.m_record) { Share(); }
  RefCounted(RefCounted&& other) noexcept : m_record(std::exchange(other.m_record, nullptr)) {}
  // The new record is taken before the old one is released: `other` may live
  // inside the object that the release destroys.
  RefCounted& operator=(const RefCounted& other) {
    if (m_record != other.m_record) {
      RefCounted old(std::move(*this));
      m_record = other.m_record;
      Share();
    }
    return *this;
  }
  RefCounted& operator=(RefCounted&& other) noexcept {
    if (this != &other) {
      RefCounted old(std::move(*this));
      m_record = std::exchange(other.m_record, nullptr);
    }
    return *this;
  }
  ~RefCounted() { Release(); }

  template <class... Args>
  static RefCounted Make(Args&&... args) {
    RefCounted handle;
    handle.m_record = new RefCountedObjectWrapper(std::forward<Args>(args)...);
    return handle;
  }

  // As Make, but the null handle when memory is short.
  template <class... Args>
  static RefCounted TryMake(Args&&... args) {
    RefCounted handle;
    handle.m_record = new (std::nothrow) RefCountedObjectWrapper(std::forward<Args>(args)...);
    return handle;
  }

  // Drops this handle's share; the last one destroys the object.
  void Release() {
    if (m_record && m_record->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete m_record;
    m_record = nullptr;
  }

  bool IsNull() const { return m_record == nullptr; }
  T* Get() const { return m_record ? &m_record->object : nullptr; }
  T* operator->() const { return &m_record->object; }
  T& operator*() const { return m_record->object; }

 private:
  void Share() {
    if (m_record) m_record->references.fetch_add(1, std::memory_order_relaxed);
  }

  RefCountedObjectWrapper* m_record = nullptr;
};

}  // namespace Ryx
