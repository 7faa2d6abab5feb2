#pragma once
// Library text as UTF-8 bytes, for the C libraries the framework reads with.

#include <string>

#include "platform/core/String.h"

namespace wex {

inline std::string toUtf8(const Ryx::String& text) { return text.ToUtf8String(); }

}  // namespace wex
