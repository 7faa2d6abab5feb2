// The router operations object: its creation, fields, reset and release, and
// the factory administrator password it resets to.

#include "setup/RouterOperations.h"

#include <mutex>

#include "app/ApplicationBase.h"
#include "platform/system/PlistSettings.h"
#include "setup/RouterText.h"

namespace {

// Builds, resets and tears down the one object that holds the router connection, and stores the
// factory password it falls back to. That password is a function-local static behind its own
// mutex, apart from the object's fields, which have no lock. The constructor first makes sure a
// password is installed if it can, then creates the device, and only then calls Reset, which
// copies the password into both the object and the device.
constexpr const char* kAdminUserName = "admin";
constexpr const char* kFactoryPasswordSetting = "RouterDefaultAdminPassword";

// Built on first use, so a caller running during another file's static initialisation still finds
// a constructed mutex.
std::mutex& FactoryPasswordMutex() {
  static std::mutex mutex;
  return mutex;
}

Ryx::String& FactoryPassword() {
  static Ryx::String password;
  return password;
}

}  // namespace

// ---- The factory password

void RouterOperations::SetFactoryAdminPassword(const Ryx::String& password) {
  std::lock_guard<std::mutex> lock(FactoryPasswordMutex());
  FactoryPassword() = password;
}

Ryx::String RouterOperations::GetFactoryAdminPassword() {
  std::lock_guard<std::mutex> lock(FactoryPasswordMutex());
  // The returned string is constructed before the lock is released.
  return FactoryPassword();
}

bool RouterOperations::LoadFactoryAdminPassword(const Ryx::String& defaultsPlist) {
  if (!Ryx::PlistFile::ContainsKey(defaultsPlist, kFactoryPasswordSetting)) return false;
  const Ryx::String password = Ryx::PlistFile::GetString(defaultsPlist, kFactoryPasswordSetting, Ryx::String());
  // An empty value counts as missing, since the constructor reads an empty password as none
  // installed.
  if (password.IsEmpty()) return false;
  SetFactoryAdminPassword(password);
  return true;
}

Ryx::String RouterOperations::DefaultSsidFromSerialNumber(const Ryx::String& serialNumber) {
  const int length = serialNumber.Length();
  // A serial of 14 units starts at 9; one of 3 units starts at 0 and is kept whole.
  const int start = length > 5 ? length - 5 : 0;
  return Ryx::String::Format("Tovel%1", serialNumber.Substring(start));
}

// ---- The object

RouterOperations& RouterOperations::Instance() {
  static RouterOperations instance;
  return instance;
}

RouterOperations::RouterOperations() {
  // Nobody installed the setting: the application's own bundled defaults hold it.
  if (GetFactoryAdminPassword().IsEmpty() && ApplicationBase::Instance() != nullptr)
    LoadFactoryAdminPassword(ApplicationBase::Instance()->GetBundledDefaultsFile());
  // The device has to exist before Reset runs: with a null device the password setter returns
  // early and the device would start without credentials.
  device = new Vask::Device();
  device->SetUrl(nullptr);
  device->SetPort(80);
  device->SetUserName(kAdminUserName);
  Reset();
}

RouterOperations::~RouterOperations() {
  ReleaseDevice();
  radioInfo.Clear();
}

void RouterOperations::Reset() {
  lastResult = 0;
  sideEffects = 0;
  adapter = Ryx::Networking::IpNetworkAdapter();
  routerAddress = Ryx::Networking::Ip4Address();
  routerSsid = Ryx::String();
  routerWirelessKey = Ryx::String();
  adminPassword = GetFactoryAdminPassword();
  SetDevicePasswordUtf8(adminPassword);
  forceDiscovery = false;
  deviceInfoValid = false;
  supportsLocalUi = false;
  modelNumber = Ryx::String();
  description = Ryx::String();
  firmwareVersion = Ryx::String();
  serialNumber = Ryx::String();
  defaultSsid = Ryx::String();
  wanConnectionType = 2;
  wanIpAddress = Ryx::Networking::Ip4Address();
  // Until a caller sets a thread again, waits use the process clock and cancel requests are not
  // seen.
  threadInterface = nullptr;
  adminPasswordWorks = false;
  adminPasswordIsDefault = false;
  routerChanged = false;
  radioInfoCached = false;
  radioInfo.Clear();
}

void RouterOperations::ReleaseDevice() {
  // Deleting null does nothing, so the destructor may follow an explicit release; the null pointer
  // also turns later password changes into no-ops.
  delete device;
  device = nullptr;
}

void RouterOperations::SetAdapter(const Ryx::String& serviceId) {
  // The service's own type flags: the wireless or wired view follows from them.
  adapter = Ryx::Networking::Adapter::FromServiceId(serviceId);
}

void RouterOperations::SetDevicePasswordUtf8(const Ryx::String& password) {
  if (device == nullptr) return;
  device->SetPassword(router_text::Utf8(password).c_str());
}

void RouterOperations::SetDevicePasswordAscii(const Ryx::String& password) {
  if (device == nullptr) return;
  device->SetPassword(router_text::Ascii(password).c_str());
}

bool RouterOperations::IsModelNumber(const Ryx::String& name) const { return modelNumber == name; }
