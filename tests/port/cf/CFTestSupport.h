#pragma once
// Small helpers for tests of the Core Foundation stand-in.

#include <string>

#include "port/cf/CFString.h"

namespace test {

// Owns one reference for the test's scope.
template <class T>
struct Owned {
  explicit Owned(T object = nullptr) : get(object) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { cf::CFRelease(get); }
  T get;
};

// A new string of the units (the caller owns it).
inline cf::CFStringRef Str(const std::u16string& text) {
  return cf::CFStringCreateWithCharacters(nullptr, text.data(), static_cast<cf::CFIndex>(text.size()));
}

}  // namespace test
