#pragma once
// Hashing of texts for the framework's unordered tables.

#include <cstddef>

#include "platform/core/String.h"

namespace wex {

struct StringHash {
  size_t operator()(const Ryx::String& text) const { return text.Hash(); }
};

}  // namespace wex
