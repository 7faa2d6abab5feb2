#include "platform/networking/MacCoreWLan2Proxy.h"

namespace Ryx::Networking {

bool MacCoreWLan2Proxy::IsAvailable() { return true; }
bool MacCoreWLan2Proxy::IsPoweredOn() { return false; }
int MacCoreWLan2Proxy::GetSupportedPhyModes() { return 0; }
Array<WLanSecurity> MacCoreWLan2Proxy::GetSupportedSecurities() { return {}; }
bool MacCoreWLan2Proxy::Supports24GHzBand() { return false; }
bool MacCoreWLan2Proxy::Supports5GHzBand() { return false; }
bool MacCoreWLan2Proxy::GetRememberRecentNetworks() { return false; }
bool MacCoreWLan2Proxy::SetPower(bool) { return false; }
bool MacCoreWLan2Proxy::SetRememberRecentNetworks(bool) { return false; }
bool MacCoreWLan2Proxy::ConnectAndSave(const WLanConnectionProfile&) { return false; }
bool MacCoreWLan2Proxy::Connect(const WLanConnectionProfile&) { return false; }
bool MacCoreWLan2Proxy::Disconnect() { return false; }
Array<WLanBeacon> MacCoreWLan2Proxy::Scan(const String&, const MacAddress&, bool) { return {}; }
WLanBeacon MacCoreWLan2Proxy::GetCurrentNetwork() { return {}; }
int MacCoreWLan2Proxy::GetProfileCount() { return 0; }
Array<WLanConnectionProfile> MacCoreWLan2Proxy::GetProfiles() { return {}; }
WLanConnectionProfile MacCoreWLan2Proxy::FindProfile(const String&) { return {}; }
WLanConnectionProfile MacCoreWLan2Proxy::GetProfileAt(int) { return {}; }
bool MacCoreWLan2Proxy::DeleteProfile(const WLanConnectionProfile& profile) { return DeleteEqualProfiles(profile); }
bool MacCoreWLan2Proxy::DeleteProfileAt(int) { return false; }
bool MacCoreWLan2Proxy::DeleteProfilesWithSsid(const String&) { return false; }
bool MacCoreWLan2Proxy::InsertProfile(const WLanConnectionProfile&, int) { return false; }
int MacCoreWLan2Proxy::IndexOfProfile(const WLanConnectionProfile& profile) { return IndexOfEqualProfile(profile); }

}  // namespace Ryx::Networking
