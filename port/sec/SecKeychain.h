#pragma once
// Keychains and their items, shaped like the Security framework's
// SecKeychain, SecKeychainSearch and SecKeychainItem calls.
//
// Every call answers errSecNotAvailable while the host has no keychains
// (NullHost). Objects keep the backend they were made with. The stand-in
// never prompts on its own: reading a secret, adding or deleting an item of
// a locked keychain answers errSecInteractionNotAllowed; only
// SecKeychainUnlock asks the user. Attribute values and secrets are bytes,
// compared byte for byte.

#include "port/cf/CFBase.h"
#include "port/sec/SecBase.h"

namespace sec {

// A reference to the keychain file at the path; like the Mac's it opens
// without looking whether the keychain exists (GetStatus tells). Null or
// empty path: errSecParam.
OSStatus SecKeychainOpen(const char* pathName, SecKeychainRef* keychain);

// kSecUnlockStateStatus | kSecReadPermStatus | kSecWritePermStatus, as they
// hold for the calling process.
OSStatus SecKeychainGetStatus(SecKeychainRef keychain, SecKeychainStatus* keychainStatus);
OSStatus SecKeychainLock(SecKeychainRef keychain);
// Only the system's prompt unlocks here (usePassword false, password
// ignored); a keychain that is not locked answers at once without a prompt.
// errSecUserCanceled when the user cancels, errSecAuthFailed when the
// password is wrong; usePassword true answers errSecUnimplemented.
OSStatus SecKeychainUnlock(SecKeychainRef keychain, uint32_t passwordLength, const void* password, bool usePassword);

// keychainOrArray: one keychain or a cf array of keychains (no default
// search list here: null is errSecParam). attrList null or empty matches
// every item of the class. The items are the ones present when the search
// is made.
OSStatus SecKeychainSearchCreateFromAttributes(cf::CFTypeRef keychainOrArray, SecItemClass itemClass,
                                               const SecKeychainAttributeList* attrList,
                                               SecKeychainSearchRef* searchRef);
// errSecItemNotFound after the last item.
OSStatus SecKeychainSearchCopyNext(SecKeychainSearchRef searchRef, SecKeychainItemRef* itemRef);

// The attributes named by info (an attribute the item lacks comes back with
// length 0 and data null) and, when outData is given, the secret. Freed with
// SecKeychainItemFreeAttributesAndData.
OSStatus SecKeychainItemCopyAttributesAndData(SecKeychainItemRef itemRef, SecKeychainAttributeInfo* info,
                                              SecItemClass* itemClass, SecKeychainAttributeList** attrList,
                                              uint32_t* length, void** outData);
OSStatus SecKeychainItemFreeAttributesAndData(SecKeychainAttributeList* attrList, void* data);

// Fills the data of the caller's attrList (its tags say which) and, when
// outData is given, the secret. Freed with SecKeychainItemFreeContent.
OSStatus SecKeychainItemCopyContent(SecKeychainItemRef itemRef, SecItemClass* itemClass,
                                    SecKeychainAttributeList* attrList, uint32_t* length, void** outData);
OSStatus SecKeychainItemFreeContent(SecKeychainAttributeList* attrList, void* data);

// A new item in the keychain (no default keychain here: null is
// errSecNoDefaultKeychain). errSecDuplicateItem when a generic password
// with the same account and service is there. itemRef may be null.
OSStatus SecKeychainItemCreateFromContent(SecItemClass itemClass, SecKeychainAttributeList* attrList,
                                          uint32_t length, const void* data, SecKeychainRef keychainRef,
                                          SecAccessRef initialAccess, SecKeychainItemRef* itemRef);
OSStatus SecKeychainItemDelete(SecKeychainItemRef itemRef);

}  // namespace sec
