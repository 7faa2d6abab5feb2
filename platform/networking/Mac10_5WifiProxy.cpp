#include "platform/networking/Mac10_5WifiProxy.h"

namespace Ryx::Networking {

bool Mac10_5WifiProxy::IsAvailable() { return true; }
bool Mac10_5WifiProxy::IsPoweredOn() { return false; }
int Mac10_5WifiProxy::GetSupportedPhyModes() { return 0; }
Array<WLanSecurity> Mac10_5WifiProxy::GetSupportedSecurities() { return {}; }
bool Mac10_5WifiProxy::Supports24GHzBand() { return false; }
bool Mac10_5WifiProxy::Supports5GHzBand() { return false; }
bool Mac10_5WifiProxy::GetRememberRecentNetworks() { return false; }
bool Mac10_5WifiProxy::SetPower(bool) { return false; }
bool Mac10_5WifiProxy::SetRememberRecentNetworks(bool) { return false; }
bool Mac10_5WifiProxy::ConnectAndSave(const WLanConnectionProfile&) { return false; }
bool Mac10_5WifiProxy::Connect(const WLanConnectionProfile&) { return false; }
bool Mac10_5WifiProxy::Disconnect() { return false; }
Array<WLanBeacon> Mac10_5WifiProxy::Scan(const String&, const MacAddress&, bool) { return {}; }
WLanBeacon Mac10_5WifiProxy::GetCurrentNetwork() { return {}; }
int Mac10_5WifiProxy::GetProfileCount() { return 0; }
Array<WLanConnectionProfile> Mac10_5WifiProxy::GetProfiles() { return {}; }
WLanConnectionProfile Mac10_5WifiProxy::FindProfile(const String&) { return {}; }
WLanConnectionProfile Mac10_5WifiProxy::GetProfileAt(int) { return {}; }
bool Mac10_5WifiProxy::DeleteProfile(const WLanConnectionProfile& profile) { return DeleteEqualProfiles(profile); }
bool Mac10_5WifiProxy::DeleteProfileAt(int) { return false; }
bool Mac10_5WifiProxy::DeleteProfilesWithSsid(const String&) { return false; }
bool Mac10_5WifiProxy::InsertProfile(const WLanConnectionProfile&, int) { return false; }
int Mac10_5WifiProxy::IndexOfProfile(const WLanConnectionProfile& profile) { return IndexOfEqualProfile(profile); }

}  // namespace Ryx::Networking
