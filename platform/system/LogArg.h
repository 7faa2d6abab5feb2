#pragma once
// One argument of a log line or a trace message: the argument's text as UTF-8
// bytes (no byte-order mark, no NUL), read-only. Built implicitly from the
// values callers log, so `Write(level, "x %1", value)` needs no conversion.

#include <cstdint>

#include "platform/core/ByteArray.h"

namespace Ryx {

class String;
class Guid;
class Version;
class DateTime;

class LogArg {
 public:
  LogArg() = default;                // empty: written as nothing
  LogArg(const String& text);        // NOLINT: UTF-8
  LogArg(const char* text);          // NOLINT: the bytes up to the NUL, as they are
  LogArg(const ByteArray& bytes);    // NOLINT: "0A 1B FF", upper-case hex
  LogArg(int value);                 // NOLINT: decimal
  LogArg(const Guid& guid);          // NOLINT: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
  LogArg(const Version& version);    // NOLINT: "1.2.3.4"
  LogArg(const DateTime& dateTime);  // NOLINT: UTC "YYYY-MM-DD HH:MM:SS.mmm"

  const ByteArray& Bytes() const { return m_bytes; }
  int Length() const { return m_bytes.Length(); }
  bool IsEmpty() const { return m_bytes.IsEmpty(); }
  const uint8_t* ConstData() const { return m_bytes.ConstData(); }

 private:
  ByteArray m_bytes;
};

// The arguments of one call (1 to 9) as the pointer array that
// LogFile::WriteLine and TraceArgs take.
template <int N>
class LogArgList {
 public:
  template <class... Args>
  explicit LogArgList(const Args&... arguments) : m_values{LogArg(arguments)...} {
    for (int i = 0; i < N; ++i) m_pointers[i] = &m_values[i];
  }
  LogArgList(const LogArgList&) = delete;
  LogArgList& operator=(const LogArgList&) = delete;

  const LogArg* const* Pointers() const { return m_pointers; }
  static constexpr int Count() { return N; }

 private:
  LogArg m_values[N];
  const LogArg* m_pointers[N];
};

}  // namespace Ryx
