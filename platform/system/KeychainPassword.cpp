#include "platform/system/KeychainPassword.h"

#include "platform/system/System.h"
#include "port/sec/SecKeychain.h"

namespace Ryx::MacOsX::Authorization {

namespace {

// The keys of the operating system's own Wi-Fi items changed with release 7.
bool UsesServiceForSsid() { return Ryx::System::GetOsRelease() >= 7; }

String AttributeText(const sec::SecKeychainAttribute& attribute) {
  if (!attribute.data || attribute.length == 0) return String();
  return String::FromUtf8(static_cast<const char*>(attribute.data), static_cast<int>(attribute.length));
}

}  // namespace

KeychainPassword::KeychainPassword() : m_record(RefCounted<Record>::Make()) {}

KeychainPassword KeychainPassword::Create(const String& label, const String& description, const String& account,
                                          const String& service) {
  KeychainPassword item;
  item.m_record->label = label;
  item.m_record->description = description;
  item.m_record->account = account;
  item.m_record->service = service;
  return item;
}

KeychainPassword KeychainPassword::Create(const String& label, const String& description, const String& account,
                                          const String& service, const String& password) {
  KeychainPassword item = Create(label, description, account, service);
  item.SetPassword(password);
  return item;
}

KeychainPassword KeychainPassword::FromItem(sec::SecKeychainItemRef item) {
  uint32_t tags[] = {sec::kSecLabelItemAttr, sec::kSecDescriptionItemAttr, sec::kSecAccountItemAttr,
                     sec::kSecServiceItemAttr};
  sec::SecKeychainAttributeInfo info{4, tags, nullptr};
  sec::SecKeychainAttributeList* list = nullptr;
  if (!item || sec::SecKeychainItemCopyAttributesAndData(item, &info, nullptr, &list, nullptr, nullptr) !=
                   sec::errSecSuccess || !list || list->count != 4) {
    if (list) sec::SecKeychainItemFreeAttributesAndData(list, nullptr);
    return KeychainPassword();
  }
  KeychainPassword found = Create(AttributeText(list->attr[0]), AttributeText(list->attr[1]),
                                  AttributeText(list->attr[2]), AttributeText(list->attr[3]));
  sec::SecKeychainItemFreeAttributesAndData(list, nullptr);
  return found;
}

void KeychainPassword::SetPassword(const String& password) {
  m_record->password = password;
  m_record->hasPassword = true;
}

KeychainWirelessPassword::KeychainWirelessPassword() {
  m_record->description = kDescription;
  if (UsesServiceForSsid()) m_record->account = "AirPort";
}

KeychainWirelessPassword::KeychainWirelessPassword(const String& ssid) : KeychainWirelessPassword() { SetSsid(ssid); }

KeychainWirelessPassword::KeychainWirelessPassword(const String& ssid, const String& passwordId)
    : KeychainWirelessPassword(ssid) {
  SetPasswordId(passwordId);
}

KeychainWirelessPassword::KeychainWirelessPassword(const String& ssid, const String& passwordId,
                                                   const String& password)
    : KeychainWirelessPassword(ssid, passwordId) {
  SetPassword(password);
}

void KeychainWirelessPassword::SetSsid(const String& ssid) {
  m_record->label = ssid;
  if (UsesServiceForSsid()) m_record->service = String("com.apple.network.wlan.ssid.") + ssid;
  else m_record->account = ssid;
}

void KeychainWirelessPassword::SetPasswordId(const String& passwordId) {
  if (!UsesServiceForSsid()) m_record->service = passwordId;
}

}  // namespace Ryx::MacOsX::Authorization
