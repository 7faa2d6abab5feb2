#pragma once
// The simulated keychains' contents, kept in the sim root apart from the
// network state (they hold test secrets, and every keychain call is its own
// short transaction):
//   keychains.plist   both keychains, replaced whole by an atomic rename (0600)
//   keychains.lock    taken for each read or change of it (0600)

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sim/world/World.h"

namespace sim {

struct StoredKeychainItem {
  int64_t id = 0;  // unique in its keychain, never reused
  uint32_t itemClass = 0;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> attributes;  // tag, bytes
  std::vector<uint8_t> secret;
  // The access made for the item; recorded, never checked.
  std::string accessDescription;
  std::vector<std::string> trustedApplications;
};

struct StoredKeychain {
  bool locked = false;
  std::string unlockAnswer = "allow";
  int64_t prompts = 0;  // unlock prompts shown
  int64_t nextId = 1;
  std::vector<StoredKeychainItem> items;
};

struct KeychainsState {
  StoredKeychain system, login;
};

inline constexpr uint32_t kGenericPasswordClass = 0x67656E70;  // 'genp'

class KeychainStore {
 public:
  explicit KeychainStore(std::string root) : m_root(std::move(root)) {}

  // The files of a new sim root, with the world's keychains.
  static bool Create(const std::string& root, const World& world);

  // One transaction under keychains.lock: shared for a read, exclusive for a
  // change, which is saved when the writer returns true.
  bool Read(const std::function<void(const KeychainsState&)>& reader) const;
  bool Update(const std::function<bool(KeychainsState&)>& writer) const;

 private:
  std::string m_root;
};

}  // namespace sim
