/*
 * Turns a decoded command into calls on the adapter classes and folds each outcome into one result
 * code. RunCommand first handles the commands that need no adapter, then resolves the first
 * argument to an adapter, runs the general IP commands itself and passes the rest to
 * RunWirelessCommand. Connecting and saving share MakeProfile, which checks the wire values before
 * a profile is built. Arguments are read by position, so a command must arrive with as many as its
 * number calls for.
 */
#include "daemon/DaemonCommands.h"

#include "platform/core/Array.h"
#include "platform/core/String.h"
#include "platform/networking/Adapter.h"
#include "platform/networking/DaemonProtocol.h"
#include "platform/networking/IpNetworkAdapter.h"
#include "platform/networking/MacAddress.h"
#include "platform/networking/OsPopups.h"
#include "platform/networking/WLanBeacon.h"
#include "platform/networking/WLanConnectionProfile.h"
#include "platform/networking/WirelessIpAdapter.h"

namespace PrivilegedDaemon {

namespace R = Ryx::Networking::DaemonResult;
namespace C = Ryx::Networking::DaemonCommand;
using Ryx::String;
using namespace Ryx::Networking;

namespace {

String Text(const std::string& utf8) { return String::FromUtf8(utf8.data(), static_cast<int>(utf8.size())); }

// Starts from false, so text that ParseFlag leaves unconverted reads as off.
bool Flag(const std::string& text) {
  bool value = false;
  ParseFlag(text, value);
  return value;
}

int Int(const std::string& text) {
  int value = 0;
  ParseDecimalInt(text, value);
  return value;
}

// The mode arrives as a plain integer; MakeProfile turns away whatever is not listed here before
// it can reach a profile.
bool IsKnownAuthMode(int mode) {
  return mode == WLanAuthOpen || mode == WLanAuthWpaPersonal || mode == WLanAuthWpaEnterprise ||
         mode == WLanAuthWpa2Personal || mode == WLanAuthWpa2Enterprise;
}

bool IsKnownCipher(int cipher) {
  return cipher == WLanCipherNone || cipher == WLanCipherWep || cipher == WLanCipherTkip || cipher == WLanCipherCcmp;
}

// The wire carries no group cipher: open and WEP have their own; a WPA
// network takes the group cipher of the scanned network with the same
// authentication and unicast cipher, else the unicast cipher.
int GroupCipher(const WirelessIpAdapter& adapter, const String& ssid, int authMode, int unicastCipher) {
  if (unicastCipher == WLanCipherNone) return WLanCipherNone;
  if (unicastCipher == WLanCipherWep) return WLanCipherWep;
  for (const WLanBeacon& beacon : adapter.Scan(ssid, MacAddress(), true)) {
    // Compared again on the beacon itself, so that another network's ciphers are never taken for
    // this one's.
    if (beacon.GetSsid() != ssid) continue;
    // The first match wins. If WPA2 personal with unicast CCMP is asked for and the scan shows
    // that pair with group TKIP, the result is TKIP; with no match it would be CCMP.
    for (const WLanSecurity& security : beacon.GetSecurities())
      if (security.authMode == authMode && security.unicastCipher == unicastCipher) return security.groupCipher;
  }
  return unicastCipher;
}

// Commands 6 and 9: SSID, key, authentication mode, unicast cipher. 0 when
// the profile can be used.
int MakeProfile(const WirelessIpAdapter& adapter, const Command& command, WLanConnectionProfile& profile) {
  const std::string& ssid = command.arguments[1];
  // The limit of 32 counts UTF-8 bytes, not characters, so it is tested before the conversion: 16
  // two-byte characters fit, 17 make 34 bytes and are refused.
  if (ssid.empty() || ssid.size() > 32) return R::ERROR_PROFILE_INVALID_SSID;
  const int authMode = Int(command.arguments[3]);
  const int unicastCipher = Int(command.arguments[4]);
  // Both checks come before GroupCipher, so an unsupported value costs no scan.
  if (!IsKnownAuthMode(authMode)) return R::ERROR_SECURITY_UNSUPPORTED_AUTH;
  if (!IsKnownCipher(unicastCipher)) return R::ERROR_SECURITY_UNSUPPORTED_CRYPT;
  const String ssidText = Text(ssid);
  profile = WLanConnectionProfile::Make(ssidText, Text(command.arguments[2]), authMode, unicastCipher,
                                        GroupCipher(adapter, ssidText, authMode, unicastCipher));
  // The profile has been overwritten by now even if it proves invalid; callers use it only after
  // OP_SUCCESS.
  return profile.IsValid() ? R::OP_SUCCESS : R::ERROR_PROFILE_INVALID_INFO;
}

// Each case checks the adapter's kind before touching it. Where a wired adapter has an error of
// its own, that test comes first; any other unsuitable kind gets ERROR_ADAPTER_INVALID_ID.
int RunWirelessCommand(const Adapter& found, const Command& command) {
  const bool wireless = found.GetType() == kAdapterTypeWirelessIp;
  const bool wired = found.GetType() == kAdapterTypeWiredIp;
  // Built before the kind is known, but used only in cases that have already returned for a
  // non-wireless adapter.
  WirelessIpAdapter adapter(found);
  WLanConnectionProfile profile;
  switch (command.number) {
    case C::SetWirelessPower: {
      if (wired) return R::ERROR_ADAPTER_WIRED_POWEROFF;
      if (!wireless) return R::ERROR_ADAPTER_INVALID_ID;
      const bool on = Flag(command.arguments[1]);
      if (adapter.SetPower(on)) return R::OP_SUCCESS;
      // The failure code tells which direction failed, on or off.
      return on ? R::ERROR_ADAPTER_WIRELESS_POWER_ON : R::ERROR_ADAPTER_WIRELESS_POWER_OFF;
    }
    case C::SetAutoSave:
      if (!wireless) return R::ERROR_ADAPTER_INVALID_ID;
      return adapter.SetRememberRecentNetworks(Flag(command.arguments[1])) ? R::OP_SUCCESS
                                                                            : R::ERROR_ADAPTER_SETAUTOSAVE;
    case C::ConnectToNetwork: {
      if (wired) return R::ERROR_ADAPTER_CONNECT_WIRED;
      if (!wireless) return R::ERROR_ADAPTER_INVALID_ID;
      if (const int fault = MakeProfile(adapter, command, profile); fault != R::OP_SUCCESS) return fault;
      // The sixth argument is a flag here, choosing between connecting with and without saving;
      // SaveProfile reads the same position as an integer for InsertProfile.
      if (Flag(command.arguments[5]))
        return adapter.ConnectAndSave(profile) ? R::OP_SUCCESS : R::ERROR_PROFILE_CONNECTSAVE;
      return adapter.Connect(profile) ? R::OP_SUCCESS : R::ERROR_PROFILE_CONNECT;
    }
    case C::Disconnect:
      if (!wireless) return R::ERROR_ADAPTER_INVALID_ID;
      return adapter.Disconnect() ? R::OP_SUCCESS : R::ERROR_ADAPTER_DISCONNECT;
    case C::DeleteProfilesWithSsid:
      if (wired) return R::ERROR_PROFILE_WIRED;
      if (!wireless) return R::ERROR_ADAPTER_INVALID_ID;
      return adapter.DeleteProfilesWithSsid(Text(command.arguments[1])) ? R::OP_SUCCESS
                                                                          : R::ERROR_PROFILE_DELETE_SSID;
    case C::SaveProfile: {
      if (wired) return R::ERROR_PROFILE_WIRED;
      if (!wireless) return R::ERROR_ADAPTER_INVALID_ID;
      if (const int fault = MakeProfile(adapter, command, profile); fault != R::OP_SUCCESS) return fault;
      return adapter.InsertProfile(profile, Int(command.arguments[5])) ? R::OP_SUCCESS : R::ERROR_PROFILE_SAVE;
    }
    default:
      return R::ERROR_COMMAND_INVALID;
  }
}

int RunOsPopups(const std::string& setting) {
  // The exact word "disable" is a command of its own; other text is parsed as a list of settings
  // to apply.
  if (setting == "disable")
    return Ryx::OsPopups::DisableOsPopups() ? R::OP_SUCCESS : R::ERROR_SECURITY_POPUP_CHANGE;
  const Ryx::Array<Ryx::PopupKVP> settings = Ryx::OsPopups::FromString(Text(setting));
  // An empty list is reported as bad settings, and nothing is changed.
  if (settings.IsEmpty()) return R::ERROR_SECURITY_POPUP_SETTINGS;
  return Ryx::OsPopups::SetOsPopups(settings) ? R::OP_SUCCESS : R::ERROR_SECURITY_POPUP_CHANGE;
}

}  // namespace

int RunCommand(const Command& command) {
  switch (command.number) {
    case C::SetOsPopups:
      return RunOsPopups(command.arguments[0]);
    case C::UninstallDaemon:
    // Answering at all is the proof asked for, so there is nothing to run.
    case C::IsDaemonInstalled:
      return R::OP_SUCCESS;
    default:
      break;
  }
  // From here on the first argument is the adapter's service id.
  if (command.arguments.empty()) return R::ERROR_COMMAND_INVALID_NUM_PARAMS;
  // Any service the system knows; each command checks the kind it needs.
  Adapter found = Adapter::FromServiceId(Text(command.arguments[0]));
  if (found.IsNull()) return R::ERROR_ADAPTER_INVALID_ID;
  IpNetworkAdapter ip(found);
  switch (command.number) {
    case C::EnableDhcp:
      return ip.EnableDhcp() ? R::OP_SUCCESS : R::ERROR_ADAPTER_ENABLEDHCP;
    case C::RefreshDhcp:
      return ip.RefreshConfiguration() ? R::OP_SUCCESS : R::ERROR_ADAPTER_REFRESHDHCP;
    case C::FlushDnsCache:
      // The flush is static and uses no adapter, yet the command still needs a valid id to get
      // this far.
      return IpNetworkAdapter::FlushDnsCache() ? R::OP_SUCCESS : R::ERROR_ADAPTER_FLUSHDNSCACHE;
    case C::SetAdapterEnabled: {
      const bool enabled = Flag(command.arguments[1]);
      if (found.SetEnabled(enabled)) return R::OP_SUCCESS;
      return enabled ? R::ERROR_ADAPTER_ENABLE : R::ERROR_ADAPTER_DISABLE;
    }
    default:
      // Unknown numbers end up here too and get ERROR_COMMAND_INVALID, but only once their adapter
      // was found; without arguments they have already failed on the parameter count.
      return RunWirelessCommand(found, command);
  }
}

}  // namespace PrivilegedDaemon
