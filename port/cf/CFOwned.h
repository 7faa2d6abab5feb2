#pragma once
// Owns one reference of a value of the stand-in, for code of our own that
// keeps values in members and containers (the Mac callers release by hand).

#include <utility>

#include "port/cf/CFBase.h"

namespace cf {

template <class T>
class Owned {
 public:
  Owned() = default;
  // Takes over the reference the caller holds (a Create or Copy result).
  explicit Owned(T reference) : m_reference(reference) {}
  Owned(const Owned& other) : m_reference(other.m_reference) {
    if (m_reference) CFRetain(m_reference);
  }
  Owned(Owned&& other) noexcept : m_reference(std::exchange(other.m_reference, nullptr)) {}
  Owned& operator=(Owned other) noexcept {
    std::swap(m_reference, other.m_reference);
    return *this;
  }
  ~Owned() { CFRelease(m_reference); }

  // A new reference to a value the caller does not own (a Get result).
  static Owned Retain(T reference) {
    if (reference) CFRetain(reference);
    return Owned(reference);
  }

  T Get() const { return m_reference; }
  // For the stand-ins whose objects have methods (port/cw).
  T operator->() const { return m_reference; }
  explicit operator bool() const { return m_reference != nullptr; }
  // Hands the reference to the caller.
  T Take() { return std::exchange(m_reference, nullptr); }

 private:
  T m_reference = nullptr;
};

}  // namespace cf
