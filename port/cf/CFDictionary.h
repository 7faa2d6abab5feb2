#pragma once
// Key-value dictionary object. Keys compare with CFEqual; keys and values are
// retained while held. Entries keep their order of first insertion (a writer
// that wants the Mac's sorted keys sorts them itself). Not thread-safe, as on
// the Mac: one owner at a time.

#include <utility>
#include <vector>

#include "port/cf/CFType.h"

namespace cf {

// Accepted for the callers' sake: keys and values are always retained.
struct CFDictionaryKeyCallBacks {
  CFIndex version;
};
struct CFDictionaryValueCallBacks {
  CFIndex version;
};
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

class DictionaryObject final : public Object {
 public:
  using Entry = std::pair<CFTypeRef, CFTypeRef>;  // key, value; never null

  DictionaryObject() = default;
  ~DictionaryObject() override;
  // Read access for writers and walkers; holds no extra references.
  const std::vector<Entry>& Entries() const { return m_entries; }

 private:
  friend struct DictionaryAccess;
  std::vector<Entry> m_entries;
};

using CFDictionaryRef = const DictionaryObject*;
using CFMutableDictionaryRef = DictionaryObject*;

// Null when keys or values is null with a positive count, or one is null.
// A repeated key keeps its last value.
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const CFTypeRef* keys,
                                   const CFTypeRef* values, CFIndex count,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks);
// A shallow copy: the same keys and values, retained again. Null for null.
CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef allocator, CFDictionaryRef dictionary);
CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity,
                                                     CFDictionaryRef dictionary);

// 0 for null.
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
// Null when absent (the caller keeps no reference).
CFTypeRef CFDictionaryGetValue(CFDictionaryRef dictionary, CFTypeRef key);
// Stores the value (when value is not null) and tells whether the key is there.
bool CFDictionaryGetValueIfPresent(CFDictionaryRef dictionary, CFTypeRef key, CFTypeRef* value);
bool CFDictionaryContainsKey(CFDictionaryRef dictionary, CFTypeRef key);
// Fills arrays of CFDictionaryGetCount entries each, in entry order; either may be null.
void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, CFTypeRef* keys, CFTypeRef* values);
using CFDictionaryApplierFunction = void (*)(CFTypeRef key, CFTypeRef value, void* context);
void CFDictionaryApplyFunction(CFDictionaryRef dictionary, CFDictionaryApplierFunction applier,
                               void* context);

// Null dictionaries, keys and values are ignored.
// Set: add or replace. Add: only when absent. Replace: only when present.
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, CFTypeRef key, CFTypeRef value);
void CFDictionaryAddValue(CFMutableDictionaryRef dictionary, CFTypeRef key, CFTypeRef value);
void CFDictionaryReplaceValue(CFMutableDictionaryRef dictionary, CFTypeRef key, CFTypeRef value);
void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, CFTypeRef key);
void CFDictionaryRemoveAllValues(CFMutableDictionaryRef dictionary);

}  // namespace cf
