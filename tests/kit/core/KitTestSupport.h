// Helpers shared by the kit's tests: log capture, string sinks, a watch on
// the memory the kit gives back.
#pragma once

#include <malloc.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "kit/core/Alloc.h"
#include "kit/core/Log.h"
#include "kit/core/Members.h"

namespace kit_test {

// Captures a log callback's lines while alive (the setter installs it);
// clears the callback afterwards.
template <void (*SetCallback)(VASK_LogFunction, void*)>
class BasicLogCapture {
 public:
  BasicLogCapture() { SetCallback(&BasicLogCapture::record, this); }
  ~BasicLogCapture() { SetCallback(nullptr, nullptr); }
  BasicLogCapture(const BasicLogCapture&) = delete;
  BasicLogCapture& operator=(const BasicLogCapture&) = delete;

  std::vector<std::pair<int, std::string>> lines;
  void clear() { lines.clear(); }
  size_t count(const std::string& text) const {
    size_t n = 0;
    for (const auto& line : lines) n += line.second == text;
    return n;
  }
  std::string all() const {
    std::string out;
    for (const auto& line : lines) out += std::to_string(line.first) + ":" + line.second;
    return out;
  }
  // The lines of one level, joined.
  std::string atLevel(int level) const {
    std::string out;
    for (const auto& line : lines) {
      if (line.first == level) out += line.second;
    }
    return out;
  }

 private:
  static void record(int32_t level, void* context, const char* text) {
    static_cast<BasicLogCapture*>(context)->lines.emplace_back(level, text);
  }
};

// The data core's log.
using LogCapture = BasicLogCapture<&VASK_XML_SetLogCallback>;

// A write callback appending to a std::string.
inline bool StringWrite(size_t* count, void* context, const void* bytes, size_t length) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(bytes), length);
  if (count) *count = length;
  return true;
}

// A write callback that takes `budget` bytes in total, then refuses.
struct LimitedSink {
  std::string text;
  size_t budget;
};
inline bool LimitedWrite(size_t* count, void* context, const void* bytes, size_t length) {
  auto* sink = static_cast<LimitedSink*>(context);
  if (length > sink->budget) {
    if (count) *count = 0;
    return false;
  }
  sink->budget -= length;
  sink->text.append(static_cast<const char*>(bytes), length);
  if (count) *count = length;
  return true;
}

// While alive, counts the blocks the kit gives back (vask_free, and
// vask_realloc, which may move a block) that still hold any of the texts.
class SecretWatch {
 public:
  explicit SecretWatch(std::vector<std::string> secrets) : m_secrets(std::move(secrets)) {
    VASK_Test_WatchFrees(&SecretWatch::watch, this);
  }
  ~SecretWatch() { VASK_Test_WatchFrees(nullptr, nullptr); }
  SecretWatch(const SecretWatch&) = delete;
  SecretWatch& operator=(const SecretWatch&) = delete;

  int blocks = 0;  // blocks given back
  int leaks = 0;   // of them, blocks holding a secret

 private:
  static void watch(const void* block, void* context) {
    auto* self = static_cast<SecretWatch*>(context);
    const char* begin = static_cast<const char*>(block);
    const char* end = begin + malloc_usable_size(const_cast<void*>(block));
    ++self->blocks;
    for (const std::string& secret : self->m_secrets) {
      if (std::search(begin, end, secret.begin(), secret.end()) != end) {
        ++self->leaks;
        return;
      }
    }
  }
  std::vector<std::string> m_secrets;
};

inline std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace kit_test
