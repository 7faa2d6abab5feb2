#include "platform/networking/MacCoreWLan1Proxy.h"

namespace Ryx::Networking {

bool MacCoreWLan1Proxy::IsAvailable() { return true; }
bool MacCoreWLan1Proxy::IsPoweredOn() { return false; }
int MacCoreWLan1Proxy::GetSupportedPhyModes() { return 0; }
Array<WLanSecurity> MacCoreWLan1Proxy::GetSupportedSecurities() { return {}; }
bool MacCoreWLan1Proxy::Supports24GHzBand() { return false; }
bool MacCoreWLan1Proxy::Supports5GHzBand() { return false; }
bool MacCoreWLan1Proxy::GetRememberRecentNetworks() { return false; }
bool MacCoreWLan1Proxy::SetPower(bool) { return false; }
bool MacCoreWLan1Proxy::SetRememberRecentNetworks(bool) { return false; }
bool MacCoreWLan1Proxy::ConnectAndSave(const WLanConnectionProfile&) { return false; }
bool MacCoreWLan1Proxy::Connect(const WLanConnectionProfile&) { return false; }
bool MacCoreWLan1Proxy::Disconnect() { return false; }
Array<WLanBeacon> MacCoreWLan1Proxy::Scan(const String&, const MacAddress&, bool) { return {}; }
WLanBeacon MacCoreWLan1Proxy::GetCurrentNetwork() { return {}; }
int MacCoreWLan1Proxy::GetProfileCount() { return 0; }
Array<WLanConnectionProfile> MacCoreWLan1Proxy::GetProfiles() { return {}; }
WLanConnectionProfile MacCoreWLan1Proxy::FindProfile(const String&) { return {}; }
WLanConnectionProfile MacCoreWLan1Proxy::GetProfileAt(int) { return {}; }
bool MacCoreWLan1Proxy::DeleteProfile(const WLanConnectionProfile& profile) { return DeleteEqualProfiles(profile); }
bool MacCoreWLan1Proxy::DeleteProfileAt(int) { return false; }
bool MacCoreWLan1Proxy::DeleteProfilesWithSsid(const String&) { return false; }
bool MacCoreWLan1Proxy::InsertProfile(const WLanConnectionProfile&, int) { return false; }
int MacCoreWLan1Proxy::IndexOfProfile(const WLanConnectionProfile& profile) { return IndexOfEqualProfile(profile); }

}  // namespace Ryx::Networking
