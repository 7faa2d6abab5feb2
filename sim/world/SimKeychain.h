#pragma once
// The simulated host's keychains, behind the Security stand-in: the system
// keychain (owner root) and the user's login keychain (owner the world's
// user), with their items, lock state and the user's answer at the unlock
// prompt, kept in the sim root (KeychainStore.h).
//
// Who may do what goes by the calling process's simulated effective user
// id (host::EffectiveUserId):
// - reading (status, search, attributes, secrets): root, the owner, and for
//   the system keychain everybody; otherwise errSecAuthFailed;
// - the write permission of the status: root and the owner;
// - adding and deleting items: the owner only (errSecWrPerm): root writes a
//   user's keychain after switching its effective id to the user, as on the Mac;
// - secrets, adding and deleting need the keychain unlocked
//   (errSecInteractionNotAllowed); the stand-in prompts only in
//   SecKeychainUnlock, which counts the prompt and gives the answer.

#include <cstdint>
#include <string>
#include <vector>

#include "port/sec/SecBackend.h"
#include "sim/world/KeychainStore.h"
#include "sim/world/World.h"

namespace sim {

enum class KeychainKind { System, Login };

inline constexpr const char* kSystemKeychainPath = "/Library/Keychains/System.keychain";

// The home of the simulated Mac's user, as its user database gives it.
std::string SimulatedHome(const WorldUser& user);

// One item as a test sees it: the four attributes and the secret as text.
struct KeychainItemView {
  std::string label, description, account, service;
  std::string password;
  std::string accessDescription;
  std::vector<std::string> trustedApplications;
};

class SimKeychain : public sec::Backend {
 public:
  SimKeychain(const std::string& root, const WorldUser& user);

  // ---- sec::Backend
  sec::OSStatus GetKeychainStatus(const std::string& path, sec::SecKeychainStatus& status) override;
  sec::OSStatus LockKeychain(const std::string& path) override;
  sec::OSStatus UnlockKeychain(const std::string& path) override;
  sec::OSStatus FindItems(const std::string& path, sec::SecItemClass itemClass,
                          const std::vector<sec::StoredAttribute>& match, std::vector<uint64_t>& ids) override;
  sec::OSStatus CopyItem(const std::string& path, uint64_t id, bool withData, sec::StoredItem& item) override;
  sec::OSStatus AddItem(const std::string& path, const sec::StoredItem& item, const sec::ItemAccess& access,
                        uint64_t& id) override;
  sec::OSStatus DeleteItem(const std::string& path, uint64_t id) override;

  // ---- For tests
  std::string KeychainPath(KeychainKind kind) const;
  // Empty when the store cannot be read.
  std::vector<KeychainItemView> KeychainItems(KeychainKind kind) const;
  bool SetKeychainLocked(KeychainKind kind, bool locked);
  bool IsKeychainLocked(KeychainKind kind) const;
  // "allow", "cancel" or "deny".
  bool SetUnlockAnswer(KeychainKind kind, const std::string& answer);
  int64_t UnlockPrompts(KeychainKind kind) const;

 private:
  struct Target;
  bool Find(const std::string& path, Target& target) const;

  KeychainStore m_store;
  uid_t m_userId;
  std::string m_loginPath;
};

}  // namespace sim
