#include "platform/system/Keychain.h"

#include <cstring>
#include <vector>

#include "platform/core/ByteArray.h"
#include "platform/system/FileSystemInternal.h"
#include "platform/system/System.h"
#include "platform/system/Trace.h"
#include "port/cf/CFArray.h"
#include "port/cf/CFOwned.h"
#include "port/host/Identity.h"
#include "port/sec/SecAccess.h"
#include "port/sec/SecKeychain.h"

namespace Ryx {

using MacOsX::Authorization::KeychainPassword;
using MacOsX::Authorization::KeychainWirelessPassword;

namespace {

using KeychainRef = cf::Owned<sec::SecKeychainRef>;
using ItemRef = cf::Owned<sec::SecKeychainItemRef>;

constexpr const char* kLoginKeychain = "/Library/Keychains/login.keychain";

// The Security framework takes the path as ASCII: one outside ASCII opens nothing.
bool OpenKeychain(const String& path, KeychainRef& keychain) {
  const ByteArray ascii = path.ToAscii();
  sec::SecKeychainRef opened = nullptr;
  const sec::OSStatus status =
      sec::SecKeychainOpen(ascii.IsEmpty() ? nullptr : reinterpret_cast<const char*>(ascii.ConstData()), &opened);
  keychain = KeychainRef(opened);
  return status == sec::errSecSuccess && opened;
}

bool StatusOf(const String& path, sec::SecKeychainStatus& status) {
  KeychainRef keychain;
  return OpenKeychain(path, keychain) && sec::SecKeychainGetStatus(keychain.Get(), &status) == sec::errSecSuccess;
}

bool LockedAt(const String& path) {
  sec::SecKeychainStatus status = 0;
  return StatusOf(path, status) && (status & sec::kSecUnlockStateStatus) == 0;
}

bool LockAt(const String& path) {
  if (LockedAt(path)) return true;
  KeychainRef keychain;
  return OpenKeychain(path, keychain) && sec::SecKeychainLock(keychain.Get()) == sec::errSecSuccess;
}

void Wipe(ByteArray& bytes) {
  if (uint8_t* data = bytes.Data()) std::memset(data, 0, static_cast<size_t>(bytes.Length()));
}

// Attribute values as their UTF-8 bytes without NUL, kept alive with the list.
class AttributeList {
 public:
  void Add(sec::SecKeychainAttrType tag, const String& value) {
    m_values.push_back(value.ToUtf8(EncodingFlags::NoTerminator));
    m_tags.push_back(tag);
  }
  sec::SecKeychainAttributeList* List() {
    m_attributes.clear();
    for (size_t i = 0; i < m_values.size(); ++i)
      m_attributes.push_back({m_tags[i], static_cast<uint32_t>(m_values[i].Length()),
                              const_cast<uint8_t*>(m_values[i].ConstData())});
    m_list = {static_cast<uint32_t>(m_attributes.size()), m_attributes.empty() ? nullptr : m_attributes.data()};
    return &m_list;
  }

 private:
  std::vector<ByteArray> m_values;
  std::vector<sec::SecKeychainAttrType> m_tags;
  std::vector<sec::SecKeychainAttribute> m_attributes;
  sec::SecKeychainAttributeList m_list{0, nullptr};
};

// Each generic password of the keychain that holds the attributes, until
// visit returns false; visit gets the item and its attributes.
template <class Visit>
void ForEachPassword(const String& path, AttributeList& match, Visit visit) {
  KeychainRef keychain;
  if (!OpenKeychain(path, keychain)) return;
  sec::SecKeychainSearchRef opened = nullptr;
  if (sec::SecKeychainSearchCreateFromAttributes(keychain.Get(), sec::kSecGenericPasswordItemClass, match.List(),
                                                 &opened) != sec::errSecSuccess)
    return;
  cf::Owned<sec::SecKeychainSearchRef> search(opened);
  for (;;) {
    sec::SecKeychainItemRef next = nullptr;
    if (sec::SecKeychainSearchCopyNext(search.Get(), &next) != sec::errSecSuccess) return;
    ItemRef item(next);
    const KeychainPassword found = KeychainPassword::FromItem(item.Get());
    // Items whose attributes cannot be read, or without a label, do not count.
    if (found.IsEmpty()) continue;
    if (!visit(item, found)) return;
  }
}

// Switches the effective user id to the keychain's owner for a write, and back.
class OwnerIdentity {
 public:
  explicit OwnerIdentity(int owner) : m_previous(host::EffectiveUserId()) {
    const auto ownerId = static_cast<uid_t>(owner);
    if (ownerId == m_previous) return;
    m_switched = host::SwitchEffectiveUserId(ownerId);
    m_failed = !m_switched;
  }
  OwnerIdentity(const OwnerIdentity&) = delete;
  OwnerIdentity& operator=(const OwnerIdentity&) = delete;
  ~OwnerIdentity() {
    if (m_switched) host::SwitchEffectiveUserId(m_previous);
  }
  bool Failed() const { return m_failed; }

 private:
  uid_t m_previous;
  bool m_switched = false;
  bool m_failed = false;
};

}  // namespace

// ---- Handles

Keychain::Record::~Record() {
  if (unlockedByUs) LockAt(path);
}

Keychain::Keychain() : m_record(RefCounted<Record>::Make(String(), -1)) {}

Keychain::Keychain(const String& path, int owner) : m_record(RefCounted<Record>::Make(path, owner)) {}

Keychain::Keychain(const String& path, const String& userName) : Keychain() {
  host::UserEntry user;
  if (host::FindUserByName(Internal::Utf8Path(userName), user)) m_record = RefCounted<Record>::Make(path, static_cast<int>(user.uid));
}

Keychain Keychain::System() { return Keychain(String(kSystemKeychainPath), 0); }

Keychain Keychain::User(const String& userName) {
  const std::string name = userName.IsEmpty() ? host::LoginName() : Internal::Utf8Path(userName);
  host::UserEntry user;
  if (name.empty() || !host::FindUserByName(name, user) || user.home.empty() || user.home == "/var/empty")
    return Keychain();
  std::string home = user.home;
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  if (home == "/") home.clear();
  return Keychain(String::FromUtf8((home + kLoginKeychain).c_str()), static_cast<int>(user.uid));
}

String Keychain::GetOwnerName() const {
  host::UserEntry user;
  if (m_record->owner < 0 || !host::FindUserById(static_cast<uid_t>(m_record->owner), user)) return String();
  return String::FromUtf8(user.name.c_str());
}

bool Keychain::GetStatus(sec::SecKeychainStatus& status) const { return StatusOf(m_record->path, status); }

bool Keychain::IsLocked() const { return LockedAt(m_record->path); }

bool Keychain::IsReadable() const {
  sec::SecKeychainStatus status = 0;
  return GetStatus(status) && (status & sec::kSecReadPermStatus) != 0;
}

bool Keychain::IsWritable() const {
  sec::SecKeychainStatus status = 0;
  return GetStatus(status) && (status & sec::kSecWritePermStatus) != 0;
}

bool Keychain::Lock() {
  if (IsLocked()) return true;
  KeychainRef keychain;
  if (!OpenKeychain(m_record->path, keychain) || sec::SecKeychainLock(keychain.Get()) != sec::errSecSuccess)
    return false;
  m_record->unlockedByUs = false;
  return true;
}

bool Keychain::Unlock() {
  if (!IsLocked()) return true;
  KeychainRef keychain;
  return OpenKeychain(m_record->path, keychain) &&
         sec::SecKeychainUnlock(keychain.Get(), 0, nullptr, false) == sec::errSecSuccess;
}

bool Keychain::UnlockIfNeeded() {
  if (!IsLocked()) return true;
  if (!Unlock()) return false;
  m_record->unlockedByUs = true;
  return true;
}

// ---- Generic passwords

bool Keychain::SavePassword(const KeychainPassword& item, const Array<String>& trustedApplications) {
  if (item.GetLabel().IsEmpty() || !item.HasPassword() || !IsWritable()) return false;
  AttributeList attributes;
  attributes.Add(sec::kSecLabelItemAttr, item.GetLabel());
  if (!item.GetDescription().IsEmpty()) attributes.Add(sec::kSecDescriptionItemAttr, item.GetDescription());
  if (!item.GetAccount().IsEmpty()) attributes.Add(sec::kSecAccountItemAttr, item.GetAccount());
  if (!item.GetService().IsEmpty()) attributes.Add(sec::kSecServiceItemAttr, item.GetService());

  cf::Owned<cf::CFMutableArrayRef> applications(cf::CFArrayCreateMutable(nullptr, 0, &cf::kCFTypeArrayCallBacks));
  for (const String& path : trustedApplications) {
    const std::string utf8 = Internal::Utf8Path(path);
    sec::SecTrustedApplicationRef application = nullptr;
    if (utf8.empty() || sec::SecTrustedApplicationCreateFromPath(utf8.c_str(), &application) != sec::errSecSuccess)
      continue;
    cf::CFArrayAppendValue(applications.Get(), application);
    cf::CFRelease(application);
  }
  sec::SecAccessRef created = nullptr;
  if (sec::SecAccessCreate(item.GetLabel().ToCFString(), applications.Get(), &created) != sec::errSecSuccess)
    return false;
  cf::Owned<sec::SecAccessRef> access(created);

  KeychainRef keychain;
  if (!OpenKeychain(m_record->path, keychain)) return false;
  const OwnerIdentity owner(m_record->owner);
  if (owner.Failed()) return false;
  ByteArray password = item.GetPassword().ToUtf8(EncodingFlags::NoTerminator);
  const sec::OSStatus status =
      sec::SecKeychainItemCreateFromContent(sec::kSecGenericPasswordItemClass, attributes.List(),
                                            static_cast<uint32_t>(password.Length()), password.ConstData(),
                                            keychain.Get(), access.Get(), nullptr);
  Wipe(password);
  if (status != sec::errSecSuccess)
    Trace(LogLevel::Error, "Ryx::Keychain::SavePassword - Create SecKeychain failed: %1", static_cast<int>(status));
  return status == sec::errSecSuccess;
}

sec::SecKeychainItemRef Keychain::FindItem(const KeychainPassword& item) const {
  if (item.GetLabel().IsEmpty()) return nullptr;
  AttributeList match;
  match.Add(sec::kSecLabelItemAttr, item.GetLabel());
  if (!item.GetDescription().IsEmpty()) match.Add(sec::kSecDescriptionItemAttr, item.GetDescription());
  if (!item.GetAccount().IsEmpty()) match.Add(sec::kSecAccountItemAttr, item.GetAccount());
  if (!item.GetService().IsEmpty()) match.Add(sec::kSecServiceItemAttr, item.GetService());
  sec::SecKeychainItemRef first = nullptr;
  ForEachPassword(m_record->path, match, [&](ItemRef& found, const KeychainPassword&) {
    first = found.Take();
    return false;
  });
  return first;
}

bool Keychain::DeletePassword(const KeychainPassword& item) {
  bool deleted = false;
  return DeleteItem(item, deleted);
}

bool Keychain::DeleteItem(const KeychainPassword& item, bool& deleted) {
  deleted = false;
  ItemRef found(FindItem(item));
  if (!found) return true;
  if (IsLocked()) return false;
  const OwnerIdentity owner(m_record->owner);
  if (owner.Failed()) return false;
  const sec::OSStatus status = sec::SecKeychainItemDelete(found.Get());
  if (status != sec::errSecSuccess) {
    Trace(LogLevel::Error, "Ryx::Keychain::DeletePassword - Delete SecKeychain failed: %1", static_cast<int>(status));
    return false;
  }
  deleted = true;
  return true;
}

String Keychain::GetPassword(const KeychainPassword& item) const {
  ItemRef found(FindItem(item));
  if (!found) return String();
  uint32_t length = 0;
  void* data = nullptr;
  if (sec::SecKeychainItemCopyContent(found.Get(), nullptr, nullptr, &length, &data) != sec::errSecSuccess) return String();
  const String password = String::FromUtf8(static_cast<const char*>(data), static_cast<int>(length));
  sec::SecKeychainItemFreeContent(nullptr, data);
  return password;
}

Array<KeychainPassword> Keychain::GetAllPasswords() const {
  Array<KeychainPassword> passwords;
  AttributeList everything;
  ForEachPassword(m_record->path, everything, [&](ItemRef&, const KeychainPassword& found) {
    passwords.Append(found);
    return true;
  });
  return passwords;
}

Array<KeychainPassword> Keychain::GetPasswordsWithLabel(const String& label) const {
  Array<KeychainPassword> passwords;
  AttributeList match;
  match.Add(sec::kSecLabelItemAttr, label);
  ForEachPassword(m_record->path, match, [&](ItemRef&, const KeychainPassword& found) {
    passwords.Append(found);
    return true;
  });
  return passwords;
}

// ---- Wi-Fi network passwords

KeychainWirelessPassword Keychain::FindWirelessPassword(const String& ssid) const {
  AttributeList match;
  match.Add(sec::kSecLabelItemAttr, ssid);
  match.Add(sec::kSecDescriptionItemAttr, String(KeychainWirelessPassword::kDescription));
  KeychainWirelessPassword first;
  ForEachPassword(m_record->path, match, [&](ItemRef&, const KeychainPassword& found) {
    first = KeychainWirelessPassword(found);
    return false;
  });
  return first;
}

Array<KeychainWirelessPassword> Keychain::GetAllWirelessPasswords() const {
  Array<KeychainWirelessPassword> passwords;
  AttributeList match;
  match.Add(sec::kSecDescriptionItemAttr, String(KeychainWirelessPassword::kDescription));
  ForEachPassword(m_record->path, match, [&](ItemRef&, const KeychainPassword& found) {
    passwords.Append(KeychainWirelessPassword(found));
    return true;
  });
  return passwords;
}

bool Keychain::SaveWirelessPassword(const String& ssid, const String& passwordId, const String& password) {
  String id = passwordId;
  String secret = password;
  const bool saved = KeychainOperation(KeychainOperation::kSetPassword, true, ssid, id, secret).Execute();
  if (saved) KeychainOperation(KeychainOperation::kSetPassword, false, ssid, id, secret).Execute();
  return saved;
}

bool Keychain::DeleteWirelessPassword(const String& ssid) {
  String id, secret;
  const bool deleted = KeychainOperation(KeychainOperation::kDeletePassword, true, ssid, id, secret).Execute();
  if (deleted) KeychainOperation(KeychainOperation::kDeletePassword, false, ssid, id, secret).Execute();
  return deleted;
}

String Keychain::GetWirelessPassword(const String& ssid) {
  String id, secret;
  KeychainOperation(KeychainOperation::kGetPassword, false, ssid, id, secret).Execute();
  if (secret.IsEmpty() && Ryx::System::IsRoot())
    KeychainOperation(KeychainOperation::kGetPassword, true, ssid, id, secret).Execute();
  return secret;
}

// ---- One request

bool KeychainOperation::Execute() {
  String name;
  switch (m_operation) {
    case kGetPassword: name = String::Format("KeychainOperation::GetPassword('%1')", m_ssid); break;
    case kSetPassword: name = String::Format("KeychainOperation::SetPassword('%1')", m_ssid); break;
    case kDeletePassword: name = String::Format("KeychainOperation::DeletePassword('%1')", m_ssid); break;
    default:
      Trace(LogLevel::Error, "KeychainOperation(%1) is not a valid operation!", m_operation);
      return false;
  }
  const char* which = m_systemKeychain ? "SYSTEM" : "USER";
  // Released at the end, which locks the keychain again when we unlocked it.
  Keychain keychain = m_systemKeychain ? Keychain::System() : Keychain::User();
  if (keychain.IsNull()) {
    Trace(LogLevel::Error, "%1: Could not open the %2 keychain!", name, which);
    return false;
  }
  if (!keychain.UnlockIfNeeded()) {
    Trace(LogLevel::Warning, "%1: Could not unlock the %2 keychain for wireless password retrieval", name, which);
    return false;
  }

  KeychainWirelessPassword found = keychain.FindWirelessPassword(m_ssid);
  if (m_operation != kGetPassword) {
    // A deletion that finds nothing to delete (an item whose attributes do
    // not read back as they are stored) ends the loop like a failed one.
    bool deleted = true;
    while (!found.IsEmpty() && keychain.DeleteItem(found, deleted) && deleted)
      found = keychain.FindWirelessPassword(m_ssid);
  }
  if (m_operation == kDeletePassword) return found.IsEmpty();

  if (m_operation == kSetPassword) {
    Array<String> trusted;
    if (Ryx::System::GetOsRelease() == 5) {
      trusted.Append(String("/System/Library/PrivateFrameworks/Apple80211.framework/Versions/Current/Resources/"
                            "AirPortNetworkPrefs.bundle/Contents/Resources/AirPortCfgTool"));
      trusted.Append(String("/usr/sbin/configd"));
    }
    trusted.Append(String("/System/Library/CoreServices/Apple80211Agent.app"));
    trusted.Append(String("/Applications/System Preferences.app"));
    trusted.Append(String("/System/Library/CoreServices/Menu Extras/AirPort.menu"));
    trusted.Append(String("/System/Library/PrivateFrameworks/Apple80211.framework/Versions/Current/Resources/airport"));
    trusted.Append(String(m_systemKeychain ? "/usr/libexec/airportd" : "/System/Library/CoreServices/SystemUIServer.app"));
    trusted.Append(Ryx::System::GetCurrentProcessPath());
    return keychain.SavePassword(KeychainWirelessPassword(m_ssid, m_passwordId, m_password), trusted);
  }

  if (found.IsEmpty()) return false;
  const String password = keychain.GetPassword(found);
  if (password.IsEmpty()) return false;
  m_password = password;
  m_passwordId = found.GetService();
  return true;
}

}  // namespace Ryx
