/*
 * Implements dictionaries as a vector of key and value pairs in order of insertion. Lookups go
 * through Find(), which compares keys with CFEqual, and the changing functions build on it with
 * Replace() and Add(). Each entry owns one reference to its key and one to its value. Keys stay
 * distinct because a pair is added only after a failed lookup or from another dictionary.
 * Allocators, capacities and callbacks are ignored, so the key callbacks for copied strings retain
 * the key like the others.
 */
#include "port/cf/CFDictionary.h"

namespace cf {

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0};
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {0};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0};

// The one way to a dictionary's entries for writing; ArrayAccess does the same for arrays.
struct DictionaryAccess {
  static std::vector<DictionaryObject::Entry>& Entries(CFDictionaryRef dictionary) {
    return const_cast<DictionaryObject*>(dictionary)->m_entries;
  }
};

namespace {

using Entry = DictionaryObject::Entry;

std::vector<Entry>& EntriesOf(CFDictionaryRef dictionary) {
  return DictionaryAccess::Entries(dictionary);
}

// Linear: the dictionaries of this system hold tens of keys, and a plain
// vector keeps the order a writer and a reader can rely on.
Entry* Find(CFDictionaryRef dictionary, CFTypeRef key) {
  // Callers lean on this test: a null dictionary or key simply finds nothing.
  if (dictionary == nullptr || key == nullptr) return nullptr;
  // The pointer returned goes into the vector and holds only until entries are next added or
  // removed. Testing identity first saves the CFEqual call.
  for (Entry& entry : EntriesOf(dictionary))
    if (entry.first == key || CFEqual(entry.first, key)) return &entry;
  return nullptr;
}

// The new value is retained before the old one is released, as both may be the same object with a
// single reference. The stored key stays, even when the caller's key is another, equal object.
void Replace(Entry& entry, CFTypeRef value) {
  CFTypeRef old = entry.second;
  entry.second = CFRetain(value);
  CFRelease(old);
}

// Does no lookup: the caller must know that the key is absent.
void Add(CFMutableDictionaryRef dictionary, CFTypeRef key, CFTypeRef value) {
  EntriesOf(dictionary).emplace_back(CFRetain(key), CFRetain(value));
}

CFMutableDictionaryRef CopyOf(CFDictionaryRef dictionary) {
  auto* copy = new DictionaryObject();
  // The source's keys are already distinct, so the copy needs no lookups and keeps their order.
  for (const Entry& entry : dictionary->Entries()) Add(copy, entry.first, entry.second);
  return copy;
}

}  // namespace

DictionaryObject::~DictionaryObject() {
  for (const Entry& entry : m_entries) {
    CFRelease(entry.first);
    CFRelease(entry.second);
  }
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const CFTypeRef* keys, const CFTypeRef* values,
                                   CFIndex count, const CFDictionaryKeyCallBacks*,
                                   const CFDictionaryValueCallBacks*) {
  if (count < 0 || (count > 0 && (keys == nullptr || values == nullptr))) return nullptr;
  for (CFIndex i = 0; i < count; ++i)
    if (keys[i] == nullptr || values[i] == nullptr) return nullptr;
  auto* dictionary = new DictionaryObject();
  // Repeated keys collapse, the last value winning at the first one's place: keys a, b, a with
  // values 1, 2, 3 give a = 3, b = 2 and a count of 2.
  for (CFIndex i = 0; i < count; ++i) CFDictionarySetValue(dictionary, keys[i], values[i]);
  return dictionary;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex,
                                                 const CFDictionaryKeyCallBacks*,
                                                 const CFDictionaryValueCallBacks*) {
  return new DictionaryObject();
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef dictionary) {
  return dictionary ? CopyOf(dictionary) : nullptr;
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex,
                                                     CFDictionaryRef dictionary) {
  return dictionary ? CopyOf(dictionary) : nullptr;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) {
  return dictionary ? static_cast<CFIndex>(dictionary->Entries().size()) : 0;
}

CFTypeRef CFDictionaryGetValue(CFDictionaryRef dictionary, CFTypeRef key) {
  const Entry* entry = Find(dictionary, key);
  return entry ? entry->second : nullptr;
}

bool CFDictionaryGetValueIfPresent(CFDictionaryRef dictionary, CFTypeRef key, CFTypeRef* value) {
  const Entry* entry = Find(dictionary, key);
  // When the key is absent, *value is left untouched.
  if (entry && value) *value = entry->second;
  return entry != nullptr;
}

bool CFDictionaryContainsKey(CFDictionaryRef dictionary, CFTypeRef key) {
  return Find(dictionary, key) != nullptr;
}

// Either output may be null to skip it; one that is given needs room for CFDictionaryGetCount()
// pointers. Equal positions in both belong to the same entry, and no references are handed over.
void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, CFTypeRef* keys, CFTypeRef* values) {
  if (dictionary == nullptr) return;
  size_t i = 0;
  for (const Entry& entry : dictionary->Entries()) {
    if (keys) keys[i] = entry.first;
    if (values) values[i] = entry.second;
    ++i;
  }
}

void CFDictionaryApplyFunction(CFDictionaryRef dictionary, CFDictionaryApplierFunction applier,
                               void* context) {
  if (dictionary == nullptr || applier == nullptr) return;
  // A copy of the entries, so an applier that reads the dictionary sees it whole.
  const std::vector<Entry> entries = dictionary->Entries();
  for (const Entry& entry : entries) applier(entry.first, entry.second, context);
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, CFTypeRef key, CFTypeRef value) {
  if (dictionary == nullptr || key == nullptr || value == nullptr) return;
  if (Entry* entry = Find(dictionary, key)) Replace(*entry, value);
  else Add(dictionary, key, value);
}

void CFDictionaryAddValue(CFMutableDictionaryRef dictionary, CFTypeRef key, CFTypeRef value) {
  if (dictionary == nullptr || key == nullptr || value == nullptr) return;
  // An existing key keeps its old value, unlike with CFDictionarySetValue.
  if (Find(dictionary, key) == nullptr) Add(dictionary, key, value);
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef dictionary, CFTypeRef key, CFTypeRef value) {
  if (dictionary == nullptr || value == nullptr) return;
  // An absent key is not added, and Find() turns away a null one.
  if (Entry* entry = Find(dictionary, key)) Replace(*entry, value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, CFTypeRef key) {
  Entry* entry = Find(dictionary, key);
  if (entry == nullptr) return;
  // Copied out before the erase, which shifts later entries down so that the pointer would no
  // longer mean this one. The pointer's distance from data() is the index: 2 for the third entry.
  const Entry removed = *entry;
  auto& entries = EntriesOf(dictionary);
  entries.erase(entries.begin() + (entry - entries.data()));
  CFRelease(removed.first);
  CFRelease(removed.second);
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef dictionary) {
  if (dictionary == nullptr) return;
  std::vector<Entry> old;
  // Emptied by the swap first, so a destructor run by these releases finds no half-released
  // entries.
  old.swap(EntriesOf(dictionary));
  for (const Entry& entry : old) {
    CFRelease(entry.first);
    CFRelease(entry.second);
  }
}

}  // namespace cf
