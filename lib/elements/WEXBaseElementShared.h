#pragma once
// What the base element's two source files share: the name its reports carry
// and the values its layout cache holds.

#include <utility>

#include "port/appkit/Object.h"

namespace wex::base_element {

inline constexpr const char* kSource = "lib/elements/WEXBaseElement";

inline float atLeastZero(float value) { return value > 0 ? value : 0; }

// Holds one value of the layout cache.
template <class T>
class WEXCachedValue : public ns::Object {
 public:
  explicit WEXCachedValue(T value) : value(std::move(value)) {}
  T value;
};

inline constexpr const char* kCachedTextAttributes = "CachedTextAttributes";
inline constexpr const char* kCachedRTLLayoutTransform = "CachedRTLLayoutTransform";

}  // namespace wex::base_element
