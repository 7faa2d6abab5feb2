#pragma once
// The operating system's keychains: a handle to one keychain file (the
// system keychain or a user's login keychain) with its lock state, its
// generic-password items, and the Wi-Fi network passwords the operating
// system keeps there, so that a network the system joins has its password
// where its own Wi-Fi tools look for it.
//
// Nothing is cached: every call opens the keychain anew. Failures are
// results (false, empty values, no item); the reasons go to the library
// trace, never a password. Saving and deleting switch the effective user id
// of the whole process for a moment (to the keychain's owner): keychain
// writes must not run on two threads at once, nor beside other code that
// depends on the effective user id.

#include <sys/types.h>

#include <utility>

#include "platform/core/Array.h"
#include "platform/core/RefCounted.h"
#include "platform/core/String.h"
#include "platform/system/KeychainPassword.h"
#include "port/sec/SecBase.h"

namespace Ryx {

class Keychain {
 public:
  static constexpr const char* kSystemKeychainPath = "/Library/Keychains/System.keychain";

  // The null keychain (no path).
  Keychain();
  Keychain(const String& path, int owner);
  // The owner is the user of that name; the null keychain for an unknown name.
  Keychain(const String& path, const String& userName);

  // "/Library/Keychains/System.keychain", owner 0.
  static Keychain System();
  // The user's home joined with "/Library/Keychains/login.keychain", owner
  // the user (the login user for an empty name); the null keychain for an
  // unknown user or one whose home is "/var/empty".
  static Keychain User(const String& userName = String());

  String GetPath() const { return m_record->path; }
  int GetOwner() const { return m_record->owner; }
  bool IsNull() const { return m_record->path.IsEmpty(); }
  bool IsSystem() const { return m_record->path == String(kSystemKeychainPath); }
  // Empty when the owner's id is unknown.
  String GetOwnerName() const;

  // Opens the keychain and reads its status; false when either fails.
  bool GetStatus(sec::SecKeychainStatus& status) const;
  // A keychain whose status cannot be read is neither locked, readable nor writable.
  bool IsLocked() const;
  bool IsReadable() const;
  bool IsWritable() const;

  // True at once when already locked.
  bool Lock();
  // True at once when not locked; else the system asks the user.
  bool Unlock();
  // Unlock, remembering that we did: when the last handle goes, the
  // keychain is locked again.
  bool UnlockIfNeeded();

  // ---- Generic passwords
  // Refused for an item without label or password, or a keychain that is
  // not writable.
  bool SavePassword(const MacOsX::Authorization::KeychainPassword& item, const Array<String>& trustedApplications);
  // The first generic password with the item's label and each of its
  // non-empty description, account and service whose attributes can be
  // read and whose label is not empty; the caller releases it (cf::CFRelease).
  // None for an item without label.
  sec::SecKeychainItemRef FindItem(const MacOsX::Authorization::KeychainPassword& item) const;
  // True when there is no such item.
  bool DeletePassword(const MacOsX::Authorization::KeychainPassword& item);
  // Empty when there is no such item or its password cannot be read.
  String GetPassword(const MacOsX::Authorization::KeychainPassword& item) const;
  // Items with a label, in the keychain's order, without passwords.
  Array<MacOsX::Authorization::KeychainPassword> GetAllPasswords() const;
  Array<MacOsX::Authorization::KeychainPassword> GetPasswordsWithLabel(const String& label) const;

  // ---- Wi-Fi network passwords
  // The SSID's item (label and description "AirPort network password"), or
  // an empty wireless item. The label is matched by the SSID's UTF-8 bytes,
  // as items are written, so SSIDs outside ASCII are found too.
  MacOsX::Authorization::KeychainWirelessPassword FindWirelessPassword(const String& ssid) const;
  Array<MacOsX::Authorization::KeychainWirelessPassword> GetAllWirelessPasswords() const;

  // In the system keychain and, only when that succeeded, the login
  // keychain; the system keychain's result.
  static bool SaveWirelessPassword(const String& ssid, const String& passwordId, const String& password);
  static bool DeleteWirelessPassword(const String& ssid);
  // From the login keychain; from the system keychain too when that gives
  // nothing and the process runs as root.
  static String GetWirelessPassword(const String& ssid);

 private:
  friend class KeychainOperation;

  struct Record {
    Record(String path, int owner) : path(std::move(path)), owner(owner) {}
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    ~Record();
    String path;
    int owner;
    bool unlockedByUs = false;
  };

  // DeletePassword that also tells whether an item was deleted.
  bool DeleteItem(const MacOsX::Authorization::KeychainPassword& item, bool& deleted);

  RefCounted<Record> m_record;
};

// One request on the Wi-Fi password of one SSID in the system or the login
// keychain. passwordId and password are the caller's: read for SetPassword,
// written by a GetPassword that succeeds.
class KeychainOperation {
 public:
  static constexpr int kGetPassword = 0;
  static constexpr int kSetPassword = 1;
  static constexpr int kDeletePassword = -1;

  KeychainOperation(int operation, bool systemKeychain, const String& ssid, String& passwordId, String& password)
      : m_operation(operation),
        m_systemKeychain(systemKeychain),
        m_ssid(ssid),
        m_passwordId(passwordId),
        m_password(password) {}

  // Unlocks the keychain when needed (and locks it again afterwards).
  // SetPassword and DeletePassword first delete every item of the SSID.
  bool Execute();

 private:
  int m_operation;
  bool m_systemKeychain;
  String m_ssid;
  String& m_passwordId;
  String& m_password;
};

}  // namespace Ryx
