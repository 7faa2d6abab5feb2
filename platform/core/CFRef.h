#pragma once
// Owns one Core Foundation reference for the length of a scope.

#include "port/cf/CFBase.h"

namespace Ryx {

template <class T>
class CFRef {
 public:
  explicit CFRef(T reference = nullptr) : m_reference(reference) {}
  CFRef(const CFRef&) = delete;
  CFRef& operator=(const CFRef&) = delete;
  ~CFRef() { cf::CFRelease(m_reference); }

  T Get() const { return m_reference; }
  operator T() const { return m_reference; }  // NOLINT: passes straight to CF calls

 private:
  T m_reference;
};

}  // namespace Ryx
