#pragma once
// The stand-in's objects, shared by its files; not for callers.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "port/sec/SecBackend.h"
#include "port/sec/SecBase.h"

namespace sec::detail {

class KeychainObject final : public KeychainBase {
 public:
  KeychainObject(std::shared_ptr<Backend> backend, std::string path)
      : backend(std::move(backend)), path(std::move(path)) {}
  const std::shared_ptr<Backend> backend;
  const std::string path;
};

class ItemObject final : public ItemBase {
 public:
  ItemObject(std::shared_ptr<Backend> backend, std::string path, uint64_t id)
      : backend(std::move(backend)), path(std::move(path)), id(id) {}
  // Shared ownership: an item keeps the backend alive even after the keychain object it came from
  // is gone.
  const std::shared_ptr<Backend> backend;
  const std::string path;  // of its keychain
  const uint64_t id;
};

class SearchObject final : public SearchBase {
 public:
  struct Found {
    std::shared_ptr<Backend> backend;
    std::string path;  // of the item's keychain
    uint64_t id;
  };
  // Each entry carries its own backend and path, so one search can span several keychains.
  std::vector<Found> found;
  size_t next = 0;
};

class TrustedApplicationObject final : public TrustedApplicationBase {
 public:
  explicit TrustedApplicationObject(std::string path) : path(std::move(path)) {}
  const std::string path;
};

class AccessObject final : public AccessBase {
 public:
  ItemAccess access;
};

// Callers hold const references, as on the Mac.
inline const KeychainObject* Impl(SecKeychainRef object) { return static_cast<const KeychainObject*>(object); }
// The cast checks nothing at run time: null stays null, but a reference to an object of another
// class would be read with the wrong layout.
inline const ItemObject* Impl(SecKeychainItemRef object) { return static_cast<const ItemObject*>(object); }
// Drops const because found and next are filled and moved after creation; this is defined only for
// search objects that were not created const.
inline SearchObject* Impl(SecKeychainSearchRef object) {
  return const_cast<SearchObject*>(static_cast<const SearchObject*>(object));
}
inline const AccessObject* Impl(SecAccessRef object) { return static_cast<const AccessObject*>(object); }

}  // namespace sec::detail
