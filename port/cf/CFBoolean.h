#pragma once
// The two boolean objects. They live for the whole process; retaining and
// releasing them in pairs is harmless.

#include "port/cf/CFType.h"

namespace cf {

class BooleanObject final : public Object {
 public:
  constexpr explicit BooleanObject(bool value) : m_value(value) {}
  ~BooleanObject() override = default;
  bool Value() const { return m_value; }

 private:
  bool m_value;
};

using CFBooleanRef = const BooleanObject*;

extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;

// False for null.
bool CFBooleanGetValue(CFBooleanRef boolean);

}  // namespace cf
