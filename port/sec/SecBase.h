#pragma once
// Result codes and object kinds of the Security stand-in (the keychain part).
// Results are the Mac's OSStatus values; callers compare them and print them.
// Objects are values of the Core Foundation stand-in: cf::CFRelease frees them.

#include <cstdint>

#include "port/cf/CFBase.h"
#include "port/host/Identity.h"

namespace sec {

using OSStatus = int32_t;

inline constexpr OSStatus errSecSuccess = 0;
inline constexpr OSStatus errSecUnimplemented = -4;
inline constexpr OSStatus errSecIO = -36;
inline constexpr OSStatus errSecParam = -50;
inline constexpr OSStatus errSecWrPerm = -61;
inline constexpr OSStatus errSecAllocate = -108;
inline constexpr OSStatus errSecUserCanceled = -128;
inline constexpr OSStatus errSecNotAvailable = -25291;
inline constexpr OSStatus errSecAuthFailed = -25293;
inline constexpr OSStatus errSecNoSuchKeychain = -25294;
inline constexpr OSStatus errSecDuplicateItem = -25299;
inline constexpr OSStatus errSecItemNotFound = -25300;
inline constexpr OSStatus errSecInvalidItemRef = -25304;
inline constexpr OSStatus errSecInvalidSearchRef = -25305;
inline constexpr OSStatus errSecNoDefaultKeychain = -25307;
inline constexpr OSStatus errSecInteractionNotAllowed = -25308;

using SecItemClass = uint32_t;
using SecKeychainAttrType = uint32_t;
using SecKeychainStatus = uint32_t;

inline constexpr SecItemClass kSecGenericPasswordItemClass = host::FourCharCode("genp");

inline constexpr SecKeychainAttrType kSecLabelItemAttr = host::FourCharCode("labl");
inline constexpr SecKeychainAttrType kSecDescriptionItemAttr = host::FourCharCode("desc");
inline constexpr SecKeychainAttrType kSecAccountItemAttr = host::FourCharCode("acct");
inline constexpr SecKeychainAttrType kSecServiceItemAttr = host::FourCharCode("svce");
inline constexpr SecKeychainAttrType kSecCommentItemAttr = host::FourCharCode("icmt");

inline constexpr SecKeychainStatus kSecUnlockStateStatus = 1;
inline constexpr SecKeychainStatus kSecReadPermStatus = 2;
inline constexpr SecKeychainStatus kSecWritePermStatus = 4;

struct SecKeychainAttribute {
  SecKeychainAttrType tag;
  uint32_t length;
  void* data;
};

struct SecKeychainAttributeList {
  uint32_t count;
  SecKeychainAttribute* attr;
};

// The attributes to read; format is accepted and ignored (every value is bytes).
struct SecKeychainAttributeInfo {
  uint32_t count;
  uint32_t* tag;
  uint32_t* format;
};

namespace detail {
class KeychainBase : public cf::Object {};
class ItemBase : public cf::Object {};
class SearchBase : public cf::Object {};
class AccessBase : public cf::Object {};
class TrustedApplicationBase : public cf::Object {};
}  // namespace detail

using SecKeychainRef = const detail::KeychainBase*;
using SecKeychainItemRef = const detail::ItemBase*;
using SecKeychainSearchRef = const detail::SearchBase*;
using SecAccessRef = const detail::AccessBase*;
using SecTrustedApplicationRef = const detail::TrustedApplicationBase*;

}  // namespace sec
