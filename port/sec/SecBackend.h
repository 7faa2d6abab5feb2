#pragma once
// What the keychain stand-in needs of the host behind it. A host backend
// (port/host/HostBackend.h) offers it by deriving from sec::Backend; without
// one (NullHost) every call of the stand-in answers errSecNotAvailable.
//
// Keychains are named by their path. The backend decides who may do what,
// by the calling process's (simulated) effective user id.

#include <cstdint>
#include <string>
#include <vector>

#include "port/sec/SecBase.h"

namespace sec {

struct StoredAttribute {
  SecKeychainAttrType tag = 0;
  std::vector<uint8_t> bytes;
};

struct StoredItem {
  SecItemClass itemClass = 0;
  std::vector<StoredAttribute> attributes;
  // The secret; filled only when asked for.
  std::vector<uint8_t> data;
};

// Recorded with an item; nothing checks it.
struct ItemAccess {
  std::string description;
  std::vector<std::string> trustedApplications;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // errSecNoSuchKeychain for a path that names no keychain.
  virtual OSStatus GetKeychainStatus(const std::string& path, SecKeychainStatus& status) = 0;
  virtual OSStatus LockKeychain(const std::string& path) = 0;
  // The system's own unlock prompt (the user types the password, or not).
  virtual OSStatus UnlockKeychain(const std::string& path) = 0;
  // The items of the class whose attributes hold exactly the bytes of every
  // attribute of match (a missing attribute counts as empty), in the
  // keychain's order.
  virtual OSStatus FindItems(const std::string& path, SecItemClass itemClass,
                             const std::vector<StoredAttribute>& match, std::vector<uint64_t>& ids) = 0;
  // errSecInvalidItemRef when the item is gone.
  virtual OSStatus CopyItem(const std::string& path, uint64_t id, bool withData, StoredItem& item) = 0;
  virtual OSStatus AddItem(const std::string& path, const StoredItem& item, const ItemAccess& access,
                           uint64_t& id) = 0;
  virtual OSStatus DeleteItem(const std::string& path, uint64_t id) = 0;
};

}  // namespace sec
