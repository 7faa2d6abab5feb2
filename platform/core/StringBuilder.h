#pragma once
// Growable UTF-16 buffer. Copies share one record (no copy-on-write);
// one builder is used by one thread at a time.

#include <cstdint>

#include "platform/core/RefCounted.h"
#include "platform/core/String.h"

namespace Ryx {

class StringBuilder {
 public:
  StringBuilder();
  explicit StringBuilder(int capacity);
  explicit StringBuilder(const String& text);
  StringBuilder(const StringBuilder& other);
  StringBuilder(StringBuilder&& other) noexcept;
  StringBuilder& operator=(const StringBuilder& other);
  StringBuilder& operator=(StringBuilder&& other) noexcept;
  ~StringBuilder();

  int Length() const;
  bool IsEmpty() const { return Length() == 0; }
  int Capacity() const;
  int At(int index) const;  // no range check
  char32_t CodePointAt(int index) const;

  void EnsureCapacity(int units);
  void Insert(char32_t codePoint, int position);
  void Insert(const String& text, int position);
  void Append(const String& text) { Insert(text, Length()); }
  void Append(char32_t codePoint) { Insert(codePoint, Length()); }
  // A negative count means to the end; a surrogate pair is never cut.
  void Remove(int start, int count = -1);
  void Clear();
  // The written units, repaired; the builder stays as it is.
  String ToString() const;

 private:
  struct Record;
  // Room for `extra` more units at `position`, which the caller then fills.
  char16_t* OpenGap(int position, int extra);

  RefCounted<Record> m_record;
};

}  // namespace Ryx
