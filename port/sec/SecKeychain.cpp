/*
 * Turns the C-style keychain calls into calls on the host's backend and converts between caller
 * memory and byte vectors. Opening a keychain stores the active backend and the path in the
 * object; searches and items carry both on, so later calls go to that same backend. A search
 * gathers item ids at once and hands them out one by one as item references, through which content
 * is copied or deleted. Secrets and attribute values leave in differently laid out heap blocks, so
 * each copy call needs its matching free call.
 */
#include "port/sec/SecKeychain.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "port/cf/CFArray.h"
#include "port/host/HostBackend.h"
#include "port/sec/SecObjects.h"

namespace sec {

using namespace detail;

namespace {

// Secrets do not linger in freed memory.
void Wipe(void* data, size_t length) {
  if (!data) return;
  // Writing through a volatile pointer keeps the compiler from dropping these stores as dead just
  // before the memory is freed.
  volatile uint8_t* bytes = static_cast<volatile uint8_t*>(data);
  for (size_t i = 0; i < length; ++i) bytes[i] = 0;
}

// A malloc'd copy (the callers free what they are given with our Free calls).
void* CopyOut(const std::vector<uint8_t>& bytes) {
  // At least one byte is requested, because malloc(0) may return null, and null here has to mean
  // out of memory.
  void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
  if (copy && !bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  return copy;
}

// A secret handed out keeps its length in front of it, so that freeing it
// can wipe it.
constexpr size_t kSecretHeader = alignof(std::max_align_t);

// The header is as large as the strictest alignment, so the pointer returned is aligned like one
// from malloc. With a 16-byte header a 5-byte secret takes 21 bytes: the length 5 sits at offset 0
// and the caller gets offset 16. That pointer is not the start of the block, so it must go back
// through FreeSecret, not plain free. An empty secret still yields a non-null pointer.
void* CopyOutSecret(const std::vector<uint8_t>& bytes) {
  auto* block = static_cast<uint8_t*>(std::malloc(kSecretHeader + (bytes.empty() ? 1 : bytes.size())));
  if (!block) return nullptr;
  const size_t length = bytes.size();
  std::memcpy(block, &length, sizeof length);
  if (!bytes.empty()) std::memcpy(block + kSecretHeader, bytes.data(), bytes.size());
  return block + kSecretHeader;
}

void FreeSecret(void* data) {
  if (!data) return;
  // Steps back to the true start of the block. In the 5-byte case this reads the length 5, wipes
  // all 21 bytes and then frees them, so any pointer not made by CopyOutSecret would corrupt
  // memory here.
  uint8_t* block = static_cast<uint8_t*>(data) - kSecretHeader;
  size_t length = 0;
  std::memcpy(&length, block, sizeof length);
  Wipe(block, kSecretHeader + length);
  std::free(block);
}

const StoredAttribute* FindAttribute(const StoredItem& item, SecKeychainAttrType tag) {
  for (const StoredAttribute& attribute : item.attributes)
    if (attribute.tag == tag) return &attribute;
  return nullptr;
}

// Copies the caller's attributes into owned bytes, so nothing points into the caller's list
// afterwards. A null or empty list is valid and gives no attributes; a missing array or a length
// without data gives false. Used for both search criteria and new items.
bool ReadAttributes(const SecKeychainAttributeList* list, std::vector<StoredAttribute>& attributes) {
  attributes.clear();
  if (!list || list->count == 0) return true;
  if (!list->attr) return false;
  for (uint32_t i = 0; i < list->count; ++i) {
    const SecKeychainAttribute& attribute = list->attr[i];
    if (attribute.length > 0 && !attribute.data) return false;
    const auto* bytes = static_cast<const uint8_t*>(attribute.data);
    StoredAttribute stored{attribute.tag, std::vector<uint8_t>(bytes, bytes + attribute.length)};
    // One value per tag: the last one given.
    bool replaced = false;
    for (StoredAttribute& earlier : attributes)
      if (earlier.tag == stored.tag) {
        // The later value takes the earlier one's place in the order: account "a", label "x",
        // account "b" ends as account "b", label "x".
        earlier = stored;
        replaced = true;
      }
    if (!replaced) attributes.push_back(std::move(stored));
  }
  return true;
}

void FreeAttributeData(SecKeychainAttributeList* list) {
  if (!list || !list->attr) return;
  for (uint32_t i = 0; i < list->count; ++i) {
    // Attribute values are plain malloc blocks without a length header, so free takes them
    // directly. Clearing the pointer and length makes a second pass over the same list harmless.
    std::free(list->attr[i].data);
    list->attr[i].data = nullptr;
    list->attr[i].length = 0;
  }
}

// Copies the item's values of the list's tags into it; false when out of memory.
bool FillAttributes(const StoredItem& item, SecKeychainAttributeList* list) {
  for (uint32_t i = 0; i < list->count; ++i) {
    SecKeychainAttribute& attribute = list->attr[i];
    attribute.data = nullptr;
    attribute.length = 0;
    const StoredAttribute* stored = FindAttribute(item, attribute.tag);
    // A value that is missing and one that is stored empty look the same to the caller: null data
    // and length 0.
    if (!stored || stored->bytes.empty()) continue;
    attribute.data = CopyOut(stored->bytes);
    if (!attribute.data) {
      FreeAttributeData(list);
      return false;
    }
    attribute.length = static_cast<uint32_t>(stored->bytes.size());
  }
  return true;
}

// Shared by both copy calls; the item's own backend, path and id are used, whichever backend is
// active now.
OSStatus CopyItem(SecKeychainItemRef itemRef, bool withData, StoredItem& item) {
  if (!itemRef) return errSecInvalidItemRef;
  const ItemObject* object = Impl(itemRef);
  return object->backend->CopyItem(object->path, object->id, withData, item);
}

// The secret as the caller's length and data; false when out of memory.
bool HandOutData(StoredItem& item, uint32_t* length, void** outData) {
  if (outData) {
    *outData = CopyOutSecret(item.data);
    // The temporary copy is wiped as soon as the caller's copy has been tried, on failure too.
    // Wiping zeroes the bytes but leaves the vector's size, so the length below is still right.
    Wipe(item.data.data(), item.data.size());
    if (!*outData) return false;
  }
  if (length) *length = static_cast<uint32_t>(item.data.size());
  return true;
}

}  // namespace

OSStatus SecKeychainOpen(const char* pathName, SecKeychainRef* keychain) {
  if (!keychain) return errSecParam;
  *keychain = nullptr;
  auto backend = host::ActiveFacility<Backend>();
  if (!backend) return errSecNotAvailable;
  // Checked after the backend, so without keychains even a bad path answers errSecNotAvailable.
  if (!pathName || !*pathName) return errSecParam;
  *keychain = new KeychainObject(std::move(backend), pathName);
  return errSecSuccess;
}

OSStatus SecKeychainGetStatus(SecKeychainRef keychain, SecKeychainStatus* keychainStatus) {
  if (!keychain || !keychainStatus) return errSecParam;
  SecKeychainStatus status = 0;
  const OSStatus result = Impl(keychain)->backend->GetKeychainStatus(Impl(keychain)->path, status);
  // The caller's status is left untouched when the backend fails.
  if (result == errSecSuccess) *keychainStatus = status;
  return result;
}

OSStatus SecKeychainLock(SecKeychainRef keychain) {
  if (!keychain) return errSecParam;
  return Impl(keychain)->backend->LockKeychain(Impl(keychain)->path);
}

OSStatus SecKeychainUnlock(SecKeychainRef keychain, uint32_t, const void*, bool usePassword) {
  if (!keychain) return errSecParam;
  // A supplied password is refused before the backend is reached, so no prompt appears in that
  // case.
  if (usePassword) return errSecUnimplemented;
  return Impl(keychain)->backend->UnlockKeychain(Impl(keychain)->path);
}

OSStatus SecKeychainSearchCreateFromAttributes(cf::CFTypeRef keychainOrArray, SecItemClass itemClass,
                                               const SecKeychainAttributeList* attrList,
                                               SecKeychainSearchRef* searchRef) {
  if (!searchRef) return errSecParam;
  *searchRef = nullptr;
  auto backend = host::ActiveFacility<Backend>();
  if (!backend) return errSecNotAvailable;
  std::vector<const KeychainObject*> keychains;
  // The argument's real type decides: a keychain object stands for itself, an array must hold
  // nothing but keychains. An empty array is accepted and gives a search that finds nothing.
  if (const auto* keychain = dynamic_cast<const KeychainObject*>(keychainOrArray)) {
    keychains.push_back(keychain);
  } else if (cf::CFGetTypeID(keychainOrArray) == cf::CFArrayGetTypeID()) {
    for (cf::CFTypeRef element : static_cast<cf::CFArrayRef>(keychainOrArray)->Values()) {
      const auto* keychain = dynamic_cast<const KeychainObject*>(element);
      if (!keychain) return errSecParam;
      keychains.push_back(keychain);
    }
  } else {
    return errSecParam;
  }
  std::vector<StoredAttribute> match;
  if (!ReadAttributes(attrList, match)) return errSecParam;
  auto* search = new SearchObject;
  for (const KeychainObject* keychain : keychains) {
    std::vector<uint64_t> ids;
    // All keychains are searched now, in the order given, and their results are joined in that
    // order. If one fails, the whole search is dropped, including what earlier keychains found.
    const OSStatus result = keychain->backend->FindItems(keychain->path, itemClass, match, ids);
    if (result != errSecSuccess) {
      cf::CFRelease(search);
      return result;
    }
    for (uint64_t id : ids) search->found.push_back({keychain->backend, keychain->path, id});
  }
  *searchRef = search;
  return errSecSuccess;
}

OSStatus SecKeychainSearchCopyNext(SecKeychainSearchRef searchRef, SecKeychainItemRef* itemRef) {
  if (!itemRef) return errSecParam;
  *itemRef = nullptr;
  if (!searchRef) return errSecInvalidSearchRef;
  SearchObject* search = Impl(searchRef);
  if (search->next >= search->found.size()) return errSecItemNotFound;
  // The position lives in the search object and only moves forward; starting over needs a new
  // search. An item deleted since the search was made still gets a reference here, and using it
  // then fails in the backend.
  const SearchObject::Found& found = search->found[search->next++];
  *itemRef = new ItemObject(found.backend, found.path, found.id);
  return errSecSuccess;
}

OSStatus SecKeychainItemCopyAttributesAndData(SecKeychainItemRef itemRef, SecKeychainAttributeInfo* info,
                                              SecItemClass* itemClass, SecKeychainAttributeList** attrList,
                                              uint32_t* length, void** outData) {
  if (attrList) *attrList = nullptr;
  if (outData) *outData = nullptr;
  if (info && info->count > 0 && !info->tag) return errSecParam;
  StoredItem item;
  // The secret is requested only when the caller has somewhere to put it, so reading attributes
  // alone does not ask the backend for it.
  const OSStatus result = CopyItem(itemRef, outData != nullptr, item);
  if (result != errSecSuccess) return result;
  if (itemClass) *itemClass = item.itemClass;
  if (attrList && info) {
    auto* list = static_cast<SecKeychainAttributeList*>(std::calloc(1, sizeof(SecKeychainAttributeList)));
    // Room for at least one entry is requested, since calloc with a count of 0 may return null and
    // would be taken for lack of memory.
    auto* attributes = static_cast<SecKeychainAttribute*>(
        std::calloc(info->count ? info->count : 1, sizeof(SecKeychainAttribute)));
    if (!list || !attributes) {
      std::free(list);
      std::free(attributes);
      Wipe(item.data.data(), item.data.size());
      return errSecAllocate;
    }
    list->count = info->count;
    list->attr = attributes;
    // The tags must be in place first, because FillAttributes looks up each value by the tag
    // already in the list.
    for (uint32_t i = 0; i < info->count; ++i) attributes[i].tag = info->tag[i];
    if (!FillAttributes(item, list)) {
      SecKeychainItemFreeAttributesAndData(list, nullptr);
      Wipe(item.data.data(), item.data.size());
      return errSecAllocate;
    }
    *attrList = list;
  }
  // The list has already been handed over at this point, so a failure here must free it and null
  // the caller's pointer again.
  if (!HandOutData(item, length, outData)) {
    if (attrList) {
      SecKeychainItemFreeAttributesAndData(*attrList, nullptr);
      *attrList = nullptr;
    }
    return errSecAllocate;
  }
  return errSecSuccess;
}

OSStatus SecKeychainItemFreeAttributesAndData(SecKeychainAttributeList* attrList, void* data) {
  // Either argument may be null. The list, its array and its values are separate blocks made by
  // the copy call, so the values go first, while the array can still be walked.
  FreeSecret(data);
  if (attrList) {
    FreeAttributeData(attrList);
    std::free(attrList->attr);
    std::free(attrList);
  }
  return errSecSuccess;
}

OSStatus SecKeychainItemCopyContent(SecKeychainItemRef itemRef, SecItemClass* itemClass,
                                    SecKeychainAttributeList* attrList, uint32_t* length, void** outData) {
  if (outData) *outData = nullptr;
  if (attrList && attrList->count > 0 && !attrList->attr) return errSecParam;
  StoredItem item;
  const OSStatus result = CopyItem(itemRef, outData != nullptr, item);
  if (result != errSecSuccess) return result;
  if (itemClass) *itemClass = item.itemClass;
  // The list belongs to the caller; only the data and length of each entry are written, and the
  // tags choose what is looked up.
  if (attrList && !FillAttributes(item, attrList)) {
    Wipe(item.data.data(), item.data.size());
    return errSecAllocate;
  }
  if (!HandOutData(item, length, outData)) {
    FreeAttributeData(attrList);
    return errSecAllocate;
  }
  return errSecSuccess;
}

OSStatus SecKeychainItemFreeContent(SecKeychainAttributeList* attrList, void* data) {
  FreeSecret(data);
  // Frees the values but not the list or its array, which the caller supplied and may keep on the
  // stack.
  FreeAttributeData(attrList);
  return errSecSuccess;
}

OSStatus SecKeychainItemCreateFromContent(SecItemClass itemClass, SecKeychainAttributeList* attrList,
                                          uint32_t length, const void* data, SecKeychainRef keychainRef,
                                          SecAccessRef initialAccess, SecKeychainItemRef* itemRef) {
  if (itemRef) *itemRef = nullptr;
  // A null keychain has two answers: errSecNoDefaultKeychain when the host has keychains,
  // errSecNotAvailable when it has none.
  if (!keychainRef) return host::ActiveFacility<Backend>() ? errSecNoDefaultKeychain : errSecNotAvailable;
  if (length > 0 && !data) return errSecParam;
  StoredItem item;
  item.itemClass = itemClass;
  if (!ReadAttributes(attrList, item.attributes)) return errSecParam;
  const auto* bytes = static_cast<const uint8_t*>(data);
  item.data.assign(bytes, bytes + length);
  // Without an access object the item is stored with an empty description and no applications.
  const ItemAccess access = initialAccess ? Impl(initialAccess)->access : ItemAccess();
  const KeychainObject* keychain = Impl(keychainRef);
  uint64_t id = 0;
  const OSStatus result = keychain->backend->AddItem(keychain->path, item, access, id);
  // Wiped before the result is looked at, so the local copy of the secret is cleared whether or
  // not the item was added. The caller's own buffer is not touched.
  Wipe(item.data.data(), item.data.size());
  if (result == errSecSuccess && itemRef) *itemRef = new ItemObject(keychain->backend, keychain->path, id);
  return result;
}

OSStatus SecKeychainItemDelete(SecKeychainItemRef itemRef) {
  if (!itemRef) return errSecInvalidItemRef;
  // Removes the stored item, not the reference object, which the caller still has to release.
  return Impl(itemRef)->backend->DeleteItem(Impl(itemRef)->path, Impl(itemRef)->id);
}

}  // namespace sec
