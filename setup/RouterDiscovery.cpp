// Discovery of the router at an address, its device information, and the
// administrator password: whether it works, whether it is the factory one,
// and changing it. Passwords never reach a log line.

#include <cstring>

#include "kit/core/Members.h"
#include "codes/SetupError.h"
#include "setup/RouterOperations.h"
#include "setup/RouterText.h"
#include "setup/SetupLog.h"

namespace {

using namespace SetupError;
using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;

namespace core = Vask::Tovel_omra_core;

// The ui module's Settings service, as the router lists its services.
constexpr const char* kLocalUiService = "http://" VASK_TOVEL_PROTOCOL_HOST "/omra/ui/Settings";

// The whole service address must match, not a part of it. Null entries are skipped because strcmp
// may not be given one.
bool ListsService(const Vask::StringArray<VASK_Tovel_omra_core_string>& services, const char* wanted) {
  for (auto it = services.Begin(); it != services.End(); it++)
    if (*it != nullptr && std::strcmp(*it, wanted) == 0) return true;
  return false;
}

}  // namespace

// ---- Request wrappers

bool RouterOperations::RequestCheckAdminPassword() { return WriteOmra<core::CheckAdminPasswordResponseStruct>(VASK_Tovel_omra_Method_CheckAdminPassword); }

// Like the other wrappers, this reports success as a bool; callers take the code of a failure from
// lastResult.
bool RouterOperations::RequestGetDeviceInfo(core::GetDeviceInfoOutputStruct& output) {
  return ReadOmra<core::GetDeviceInfoResponseStruct>(VASK_Tovel_omra_Method_GetDeviceInfo, output);
}

bool RouterOperations::RequestIsAdminPasswordDefault(core::IsAdminPasswordDefaultOutputStruct& output) {
  return ReadOmra<core::IsAdminPasswordDefaultResponseStruct>(VASK_Tovel_omra_Method_IsAdminPasswordDefault, output);
}

bool RouterOperations::RequestSetAdminPassword(const core::SetAdminPasswordStruct& request) {
  return WriteOmra<core::SetAdminPasswordResponseStruct>(VASK_Tovel_omra_Method_SetAdminPassword, request);
}

// ---- Discovery

int32_t RouterOperations::Discover(const Ryx::Networking::Ip4Address& address, const Ryx::String& password) {
  // The same address and password as in the last successful discovery need no new request, unless
  // forceDiscovery asks for one. lastResult is set to S_OK so that an older failure is not
  // returned.
  if (!forceDiscovery && password == adminPassword && address == routerAddress) {
    lastResult = S_OK;
  } else {
    // Cleared before the request, so one setting of the flag forces one discovery, whether or not
    // that succeeds.
    forceDiscovery = false;
    if (device != nullptr) {
      VASK_XML_IPAddress value{};
      const bool parsed = VASK_XML_Parse_IPAddress(&value, router_text::Utf8(address.ToString()).c_str());
      device->SetHost(parsed ? Vask::IPAddress(&value) : Vask::IPAddress());
    }
    // Must come before Discover(), whose password check is made with the password now on the
    // device.
    SetDevicePasswordUtf8(password);
    Discover();
  }
  if (Failed(lastResult)) {
    SetupLog().Write(Error, "Discover: failed with %1", GetSetupErrorName(lastResult));
  } else {
    // Stored after success only, so a failed pair of address and password cannot satisfy the
    // shortcut above on the next call.
    routerAddress = address;
    adminPassword = password;
  }
  return lastResult;
}

int32_t RouterOperations::Discover() {
  SetupLog().Write(Info, "Discover: discovering device...");
  CacheDeviceInfo();
  const int32_t result = lastResult;
  // Cleared on failure too, because cached radio information may belong to the router that was
  // addressed before.
  radioInfoCached = false;
  return result;
}

bool RouterOperations::CacheDeviceInfo() {
  core::GetDeviceInfoOutputStruct info;
  // When this request fails the fields below keep their old values, and deviceInfoValid is what
  // tells that they are not current.
  deviceInfoValid = RequestGetDeviceInfo(info);
  if (!deviceInfoValid) return false;

  supportsLocalUi = ListsService(info.GetServices(), kLocalUiService);
  modelNumber = router_text::FromKit(info.GetModelNumber());
  description = router_text::FromKit(info.GetDescription());
  firmwareVersion = router_text::FromKit(info.GetFirmwareVersion());
  serialNumber = router_text::FromKit(info.GetSerialNumber());
  // Worked out from the serial number now, while the router answers. FactoryResetRouter later
  // needs the name to find the network again.
  defaultSsid = DefaultSsidFromSerialNumber(serialNumber);
  SetupLog().Write(Info, "CacheDeviceInfo: (%1 f/w %2 s/n %3)", modelNumber, firmwareVersion, serialNumber);

  // Both tests are needed: CheckAdminPassword also returns true for a refused password, with false
  // in its output. If either password request fails, this method still returns true, but
  // lastResult holds the failure and Discover returns that.
  if (CheckAdminPassword(adminPasswordWorks) && adminPasswordWorks) {
    core::IsAdminPasswordDefaultOutputStruct isDefault;
    if (RequestIsAdminPasswordDefault(isDefault)) adminPasswordIsDefault = isDefault.GetIsAdminPasswordDefault();
  }
  return deviceInfoValid;
}

// ---- The administrator password

bool RouterOperations::CheckAdminPassword(bool& works) {
  // There are three outcomes: accepted sets works to true, unauthorized sets it to false and
  // clears the code, and another failure leaves works untouched and returns false.
  if (RequestCheckAdminPassword()) {
    works = true;
  } else if (lastResult == S_E_OMRARESULT_UNAUTHORIZED) {
    // A refused password is an answer, not a failure.
    works = false;
    lastResult = S_OK;
  }
  return !Failed(lastResult);
}

int32_t RouterOperations::TestAdminPassword(const Ryx::String& password, bool& works) {
  SetDevicePasswordUtf8(password);
  bool accepted = false;
  if (CheckAdminPassword(accepted)) works = accepted;
  // Puts the stored password back whatever the test said, so a trial does not change what later
  // requests are sent with.
  SetDevicePasswordUtf8(adminPassword);
  return lastResult;
}

int32_t RouterOperations::SetRouterPassword(const Ryx::String& password) {
  core::SetAdminPasswordStruct request;
  request.SetAdminPassword(router_text::Ascii(password).c_str());
  if (!RequestSetAdminPassword(request)) {
    SetupLog().Write(Error,
                     "SetRouterPassword: SetAdminPassword failed with %1, checking to see if the new password works",
                     GetSetupErrorName(lastResult));
    // An answer lost after the router took the new password is success.
    const int32_t setResult = lastResult;
    bool works = false;
    // If the test itself fails, its code is returned. If the new password is refused, the first
    // failure's code is restored. If it is accepted, control falls through and the change is
    // recorded as made.
    if (Failed(TestAdminPassword(password, works))) return lastResult;
    if (!works) {
      // The refused test clears its own code; the password was not set.
      lastResult = setResult;
      return lastResult;
    }
  }
  // From here on RevertRouter and RevertRouterAndReconnect will reset the router.
  routerChanged = true;
  adminPassword = password;
  // Needed even after a passed test, because TestAdminPassword has put the old password back on
  // the device.
  SetDevicePasswordAscii(password);
  return lastResult;
}
