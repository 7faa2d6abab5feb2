#pragma once
// Values describing one generic-password item of a keychain: label,
// description, account and service (the item attributes 'labl', 'desc',
// 'acct', 'svce', each stored as its UTF-8 bytes) and the password; and the
// item the operating system keeps for the password of one Wi-Fi network.
// Shared handles: copies see each other's changes.

#include "platform/core/RefCounted.h"
#include "platform/core/String.h"
#include "port/sec/SecBase.h"

namespace Ryx::MacOsX::Authorization {

class KeychainPassword {
 public:
  // The empty item.
  KeychainPassword();

  static KeychainPassword Create(const String& label, const String& description, const String& account,
                                 const String& service);
  // Also sets hasPassword.
  static KeychainPassword Create(const String& label, const String& description, const String& account,
                                 const String& service, const String& password);
  // The four attributes of a keychain item (not its password); the empty
  // item when they cannot be read.
  static KeychainPassword FromItem(sec::SecKeychainItemRef item);

  String GetLabel() const { return m_record->label; }
  String GetDescription() const { return m_record->description; }
  String GetAccount() const { return m_record->account; }
  String GetService() const { return m_record->service; }
  String GetPassword() const { return m_record->password; }
  bool HasPassword() const { return m_record->hasPassword; }
  void SetPassword(const String& password);
  // No label: what the searches give for "not found".
  bool IsEmpty() const { return m_record->label.IsEmpty(); }

 protected:
  struct Record {
    String label;
    String description;
    String account;
    String service;
    String password;
    bool hasPassword = false;
  };
  RefCounted<Record> m_record;
};

// The attributes the operating system gives a Wi-Fi network's password:
//
// | attribute   | release 7 and later                          | release 6 and earlier |
// |-------------|----------------------------------------------|-----------------------|
// | label       | the SSID                                     | the SSID              |
// | description | "AirPort network password"                   | the same              |
// | account     | "AirPort"                                    | the SSID              |
// | service     | "com.apple.network.wlan.ssid." and the SSID | the password id       |
class KeychainWirelessPassword : public KeychainPassword {
 public:
  static constexpr const char* kDescription = "AirPort network password";

  // The fixed attributes only: an empty item.
  KeychainWirelessPassword();
  explicit KeychainWirelessPassword(const String& ssid);
  KeychainWirelessPassword(const String& ssid, const String& passwordId);
  KeychainWirelessPassword(const String& ssid, const String& passwordId, const String& password);
  // An item found in a keychain, as a wireless one (shares its record).
  explicit KeychainWirelessPassword(const KeychainPassword& found) : KeychainPassword(found) {}

  // Label, and account or service by release.
  void SetSsid(const String& ssid);
  // The service on release 6 and earlier; nothing on release 7 and later.
  void SetPasswordId(const String& passwordId);
};

}  // namespace Ryx::MacOsX::Authorization
