/*
 * Answers the Security backend calls for two simulated keychains, keeping their state in the store
 * under the sim root; the object itself holds just the user id and the login path. A backend call
 * first turns its path into a Target, then compares the process's effective user id with the
 * keychain's owner, and then runs a callback on the stored state through m_store. The callback
 * reports through captured locals, and a failed store access replaces that result with errSecIO.
 * The methods for tests take a kind instead of a path, so they skip the lookup and the user check.
 */
#include "sim/world/SimKeychain.h"

#include <algorithm>

#include "port/host/Identity.h"

namespace sim {

using namespace sec;

namespace {

StoredKeychain& Of(KeychainsState& state, KeychainKind kind) {
  return kind == KeychainKind::System ? state.system : state.login;
}

const StoredKeychain& Of(const KeychainsState& state, KeychainKind kind) {
  return kind == KeychainKind::System ? state.system : state.login;
}

// Returns a pointer into the item, valid only while the item and its attribute list stay
// unchanged, or null when the tag is absent. If a tag occurs twice, the first one wins.
const std::vector<uint8_t>* AttributeOf(const StoredKeychainItem& item, uint32_t tag) {
  for (const auto& [itemTag, bytes] : item.attributes)
    if (itemTag == tag) return &bytes;
  return nullptr;
}

// A missing attribute equals an empty one: an item without a service matches a search for an empty
// service, but not one for "a".
bool Holds(const StoredKeychainItem& item, const StoredAttribute& wanted) {
  const std::vector<uint8_t>* bytes = AttributeOf(item, wanted.tag);
  return bytes ? *bytes == wanted.bytes : wanted.bytes.empty();
}

std::vector<uint8_t> AttributeOrEmpty(const StoredKeychainItem& item, uint32_t tag) {
  const std::vector<uint8_t>* bytes = AttributeOf(item, tag);
  return bytes ? *bytes : std::vector<uint8_t>();
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

std::string SimulatedHome(const WorldUser& user) { return "/Users/" + user.name; }

// Which keychain a path names and the user id that owns it; the permission checks need the second,
// the store access the first.
struct SimKeychain::Target {
  KeychainKind kind;
  uid_t owner;
};

// For a user named "ann" the login path becomes /Users/ann/Library/Keychains/login.keychain. It is
// built once here, and Find compares against this exact text.
SimKeychain::SimKeychain(const std::string& root, const WorldUser& user)
    : m_store(root),
      m_userId(static_cast<uid_t>(user.uid)),
      m_loginPath(SimulatedHome(user) + "/Library/Keychains/login.keychain") {}

// Compares whole strings and resolves nothing, so another spelling of the same path is unknown. On
// false the target is left unset, so callers must return before using it.
bool SimKeychain::Find(const std::string& path, Target& target) const {
  if (path == kSystemKeychainPath) target = {KeychainKind::System, 0};
  else if (path == m_loginPath) target = {KeychainKind::Login, m_userId};
  else return false;
  return true;
}

namespace {

// The last test opens root's keychain to everybody: user 501 may read the system keychain (owner
// 0) but not the login keychain of user 502.
bool MayRead(uid_t owner) {
  const uid_t self = host::EffectiveUserId();
  return self == 0 || self == owner || owner == 0;
}

bool MayWriteFile(uid_t owner) {
  const uid_t self = host::EffectiveUserId();
  return self == 0 || self == owner;
}

}  // namespace

OSStatus SimKeychain::GetKeychainStatus(const std::string& path, SecKeychainStatus& status) {
  Target target;
  if (!Find(path, target)) return errSecNoSuchKeychain;
  bool locked = false;
  // The lock state is copied out, because the state reference belongs to the callback.
  if (!m_store.Read([&](const KeychainsState& state) { locked = Of(state, target.kind).locked; })) return errSecIO;
  // The three bits are independent. User 501 asking about an unlocked system keychain gets the
  // unlock and read bits, but no write bit, since 501 is neither root nor owner 0. A user without
  // read permission still gets a status here, not an error.
  status = (locked ? 0 : kSecUnlockStateStatus) | (MayRead(target.owner) ? kSecReadPermStatus : 0) |
           (MayWriteFile(target.owner) ? kSecWritePermStatus : 0);
  return errSecSuccess;
}

// Locking asks for read permission, not write permission, so an ordinary user can lock the system
// keychain too. Locking a locked keychain succeeds again.
OSStatus SimKeychain::LockKeychain(const std::string& path) {
  Target target;
  if (!Find(path, target)) return errSecNoSuchKeychain;
  if (!MayRead(target.owner)) return errSecAuthFailed;
  const bool saved = m_store.Update([&](KeychainsState& state) {
    Of(state, target.kind).locked = true;
    return true;
  });
  return saved ? errSecSuccess : errSecIO;
}

// Plays the prompt with the stored answer instead of asking anybody. The outcome travels in
// result, apart from the callback's bool, which tells whether the state changed.
OSStatus SimKeychain::UnlockKeychain(const std::string& path) {
  Target target;
  if (!Find(path, target)) return errSecNoSuchKeychain;
  if (!MayRead(target.owner)) return errSecAuthFailed;
  OSStatus result = errSecSuccess;
  const bool saved = m_store.Update([&](KeychainsState& state) {
    StoredKeychain& keychain = Of(state, target.kind);
    // An unlocked keychain needs no prompt: the count stays as it is and result is still
    // errSecSuccess.
    if (!keychain.locked) return false;
    // Counted before the answer is looked at, so a refused or cancelled prompt counts as well.
    // That is why the callback returns true below even when the keychain stays locked.
    ++keychain.prompts;
    if (keychain.unlockAnswer == "allow") keychain.locked = false;
    else result = keychain.unlockAnswer == "cancel" ? errSecUserCanceled : errSecAuthFailed;
    return true;
  });
  return saved ? result : errSecIO;
}

// Searching does not look at the lock state, since it gives out ids and no secrets. The ids are
// cleared first, so an error leaves the caller with an empty list.
OSStatus SimKeychain::FindItems(const std::string& path, SecItemClass itemClass,
                                const std::vector<StoredAttribute>& match, std::vector<uint64_t>& ids) {
  ids.clear();
  Target target;
  if (!Find(path, target)) return errSecNoSuchKeychain;
  if (!MayRead(target.owner)) return errSecAuthFailed;
  const bool read = m_store.Read([&](const KeychainsState& state) {
    for (const StoredKeychainItem& item : Of(state, target.kind).items) {
      if (item.itemClass != itemClass) continue;
      // With an empty match list all_of is true, so the search returns the items of the whole
      // class.
      if (std::all_of(match.begin(), match.end(), [&](const StoredAttribute& wanted) { return Holds(item, wanted); }))
        ids.push_back(static_cast<uint64_t>(item.id));
    }
  });
  return read ? errSecSuccess : errSecIO;
}

OSStatus SimKeychain::CopyItem(const std::string& path, uint64_t id, bool withData, StoredItem& item) {
  Target target;
  if (!Find(path, target)) return errSecNoSuchKeychain;
  if (!MayRead(target.owner)) return errSecAuthFailed;
  // Stays in force when the loop finds no item with this id.
  OSStatus result = errSecInvalidItemRef;
  const bool read = m_store.Read([&](const KeychainsState& state) {
    const StoredKeychain& keychain = Of(state, target.kind);
    for (const StoredKeychainItem& stored : keychain.items) {
      if (static_cast<uint64_t>(stored.id) != id) continue;
      // Only the secret needs an unlocked keychain; attributes can be copied from a locked one.
      // This return comes before the caller's item is touched.
      if (withData && keychain.locked) {
        result = errSecInteractionNotAllowed;
        return;
      }
      // Reset first, so that a reused item keeps no attributes or secret from an earlier copy,
      // notably when withData is false.
      item = StoredItem();
      item.itemClass = stored.itemClass;
      for (const auto& [tag, bytes] : stored.attributes) item.attributes.push_back({tag, bytes});
      if (withData) item.data = stored.secret;
      result = errSecSuccess;
      return;
    }
  });
  return read ? result : errSecIO;
}

OSStatus SimKeychain::AddItem(const std::string& path, const StoredItem& item, const ItemAccess& access,
                              uint64_t& id) {
  Target target;
  if (!Find(path, target)) return errSecNoSuchKeychain;
  // Stricter than MayWriteFile: root passes for the system keychain, but gets errSecWrPerm for a
  // login keychain owned by another user id.
  if (host::EffectiveUserId() != target.owner) return errSecWrPerm;
  OSStatus result = errSecSuccess;
  const bool saved = m_store.Update([&](KeychainsState& state) {
    StoredKeychain& keychain = Of(state, target.kind);
    if (keychain.locked) {
      result = errSecInteractionNotAllowed;
      return false;
    }
    StoredKeychainItem stored;
    stored.itemClass = item.itemClass;
    for (const StoredAttribute& attribute : item.attributes) stored.attributes.emplace_back(attribute.tag, attribute.bytes);
    // A generic password is known by its account and service.
    if (item.itemClass == kSecGenericPasswordItemClass) {
      // Absent attributes compare as empty, so two generic passwords that both lack account and
      // service are duplicates. Label and secret play no part, and the other item classes skip
      // this test.
      for (const StoredKeychainItem& other : keychain.items) {
        if (other.itemClass == stored.itemClass &&
            AttributeOrEmpty(other, kSecAccountItemAttr) == AttributeOrEmpty(stored, kSecAccountItemAttr) &&
            AttributeOrEmpty(other, kSecServiceItemAttr) == AttributeOrEmpty(stored, kSecServiceItemAttr)) {
          result = errSecDuplicateItem;
          return false;
        }
      }
    }
    // Ids come from a stored counter and not from the list's length, so deleting an item does not
    // free its id here: with nextId 7 the item gets 7 and the counter goes to 8.
    stored.id = keychain.nextId++;
    stored.secret = item.data;
    stored.accessDescription = access.description;
    stored.trustedApplications = access.trustedApplications;
    id = static_cast<uint64_t>(stored.id);
    keychain.items.push_back(std::move(stored));
    return true;
  });
  return saved ? result : errSecIO;
}

OSStatus SimKeychain::DeleteItem(const std::string& path, uint64_t id) {
  Target target;
  if (!Find(path, target)) return errSecNoSuchKeychain;
  if (host::EffectiveUserId() != target.owner) return errSecWrPerm;
  OSStatus result = errSecInvalidItemRef;
  const bool saved = m_store.Update([&](KeychainsState& state) {
    StoredKeychain& keychain = Of(state, target.kind);
    auto found = std::find_if(keychain.items.begin(), keychain.items.end(),
                              [&](const StoredKeychainItem& item) { return static_cast<uint64_t>(item.id) == id; });
    // Tested before the lock, so an unknown id gives errSecInvalidItemRef even when the keychain
    // is locked.
    if (found == keychain.items.end()) return false;
    if (keychain.locked) {
      result = errSecInteractionNotAllowed;
      return false;
    }
    keychain.items.erase(found);
    result = errSecSuccess;
    return true;
  });
  return saved ? result : errSecIO;
}

// ---- For tests

std::string SimKeychain::KeychainPath(KeychainKind kind) const {
  return kind == KeychainKind::System ? std::string(kSystemKeychainPath) : m_loginPath;
}

// Reads secrets whatever the lock state is, so a test can look into a locked keychain without
// changing it.
std::vector<KeychainItemView> SimKeychain::KeychainItems(KeychainKind kind) const {
  std::vector<KeychainItemView> views;
  m_store.Read([&](const KeychainsState& state) {
    for (const StoredKeychainItem& item : Of(state, kind).items) {
      KeychainItemView view;
      view.label = Text(AttributeOrEmpty(item, kSecLabelItemAttr));
      view.description = Text(AttributeOrEmpty(item, kSecDescriptionItemAttr));
      view.account = Text(AttributeOrEmpty(item, kSecAccountItemAttr));
      view.service = Text(AttributeOrEmpty(item, kSecServiceItemAttr));
      view.password = Text(item.secret);
      view.accessDescription = item.accessDescription;
      view.trustedApplications = item.trustedApplications;
      views.push_back(std::move(view));
    }
  });
  return views;
}

bool SimKeychain::SetKeychainLocked(KeychainKind kind, bool locked) {
  return m_store.Update([&](KeychainsState& state) {
    Of(state, kind).locked = locked;
    return true;
  });
}

// Also false when the store cannot be read, so false alone does not prove that the keychain is
// unlocked.
bool SimKeychain::IsKeychainLocked(KeychainKind kind) const {
  bool locked = false;
  m_store.Read([&](const KeychainsState& state) { locked = Of(state, kind).locked; });
  return locked;
}

bool SimKeychain::SetUnlockAnswer(KeychainKind kind, const std::string& answer) {
  // Refuses other words before the store is touched. UnlockKeychain treats whatever is neither
  // "allow" nor "cancel" as a denial, so a misspelt answer would otherwise pass for "deny".
  if (answer != "allow" && answer != "cancel" && answer != "deny") return false;
  return m_store.Update([&](KeychainsState& state) {
    Of(state, kind).unlockAnswer = answer;
    return true;
  });
}

int64_t SimKeychain::UnlockPrompts(KeychainKind kind) const {
  int64_t prompts = 0;
  m_store.Read([&](const KeychainsState& state) { prompts = Of(state, kind).prompts; });
  return prompts;
}

}  // namespace sim
