// The kit's generated client calls against the simulated router: every method
// the setup sends, in the order of a setup, as the router operations build
// their requests (settings read, then written back changed), each answered
// with success; the router's own errors and its faults come back as the kit's
// codes. The two sides are written independently, so this shows they agree.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "kit/core/Device.h"
#include "kit/modules/ClientCall.h"
#include "kit/modules/OmraStructs.h"
#include "tests/sim/router/RouterTestSupport.h"

namespace router_test {
namespace {

namespace core = Vask::Tovel_omra_core;
namespace devicelist = Vask::Tovel_omra_devicelist;
namespace firmware = Vask::Tovel_omra_firmwareupdate;
namespace guest = Vask::Tovel_omra_guestnetwork;
namespace locale = Vask::Tovel_omra_locale;
namespace owned = Vask::Tovel_omra_ownednetwork;
namespace omrarouter = Vask::Tovel_omra_router;
namespace ui = Vask::Tovel_omra_ui;
namespace ap = Vask::Tovel_omra_wirelessap;

constexpr int kTimeout = 10;

// The index of a value in a method's result enumeration, by name.
int ResultIndex(int method, const char* name) {
  // The loop has no upper limit of its own and relies on the kit returning null past the last
  // value. An unknown name gives -2, which differs from the -1 the kit reports for a result it
  // does not know, so a misspelt name in a test cannot match by accident.
  for (int i = 0;; ++i) {
    const char* text = VASK_CLIENT_Method_GetResultText(VASK_Module_Tovel_omra(), method, i);
    if (!text) return -2;
    if (std::strcmp(text, name) == 0) return i;
  }
}

// Null entries are skipped before the comparison, and an empty list gives false.
bool Lists(const Vask::StringArray<VASK_Tovel_omra_core_string>& list, const std::string& wanted) {
  for (auto it = list.Begin(); it != list.End(); it++)
    if (*it && wanted == *it) return true;
  return false;
}

// A kit device is pointed at the simulated router with the administrator's credentials already
// set, so tests can go straight to the generated calls. Those return 0 for success, and the
// method's own result comes back separately through the result member.
class KitAgainstRouter : public RouterTest {
 protected:
  void SetUp() override {
    config.availableFirmware = "1.0.03.200";
    ASSERT_TRUE(StartRouter());
    uint8_t octets[4];
    // The gateway is kept as text while the kit wants four octets. Asserting a count of 4 catches
    // an address that was read only in part.
    ASSERT_EQ(std::sscanf(gateway.c_str(), "%hhu.%hhu.%hhu.%hhu", &octets[0], &octets[1], &octets[2], &octets[3]), 4);
    ASSERT_TRUE(device.SetHost(Vask::IPAddress(octets[0], octets[1], octets[2], octets[3])));
    device.SetPort(80);
    ASSERT_TRUE(device.SetUserName("admin"));
    ASSERT_TRUE(device.SetPassword("pelto"));
  }

  Vask::Device device;
  // The start value 99 differs from the -1 used for no result, so a call that leaves the variable
  // alone can be noticed.
  int result = 99;
};

// The order is part of the test. The password is changed last because the earlier calls use the
// one the device already holds, and the factory reset waits until the state and the request log
// have been examined.
TEST_F(KitAgainstRouter, EveryMethodOfTheSetupSucceeds) {
  // Discovery and the password.
  core::GetDeviceInfoResponseStruct info;
  ASSERT_EQ(core::GetDeviceInfo(&device, info, &result, kTimeout), 0);
  EXPECT_STREQ(info.GetOutput().GetModelNumber(), "KV430");
  EXPECT_STREQ(info.GetOutput().GetSerialNumber(), "13B10C27AB3C");
  // The adjacent string literals are joined at compile time, so the macro has to expand to a
  // string literal.
  EXPECT_TRUE(Lists(info.GetOutput().GetServices(), "http://" TCS_TEST_PROTOCOL_HOST "/omra/ui/Settings"));
  core::CheckAdminPasswordResponseStruct check;
  EXPECT_EQ(core::CheckAdminPassword(&device, check, &result, kTimeout), 0);
  core::IsAdminPasswordDefaultResponseStruct isDefault;
  ASSERT_EQ(core::IsAdminPasswordDefault(&device, isDefault, &result, kTimeout), 0);
  EXPECT_TRUE(isDefault.GetOutput().GetIsAdminPasswordDefault());

  // The WAN: status, MAC clone, PPPoE settings.
  omrarouter::GetWANStatusResponseStruct status;
  ASSERT_EQ(omrarouter::GetWANStatus(&device, status, &result, kTimeout), 0);
  // No time has passed since the start, so the router is still detecting its connection. After
  // 8000 ms on the virtual clock the same call reports a connected WAN.
  EXPECT_TRUE(status.GetOutput().GetIsDetectingWANType());
  clock.Advance(8000);
  ASSERT_EQ(omrarouter::GetWANStatus(&device, status, &result, kTimeout), 0);
  EXPECT_EQ(status.GetOutput().GetWanStatus(), 4);  // Connected
  EXPECT_EQ(status.GetOutput().GetDetectedWANType(), 0);
  // Sixteen characters hold the longest dotted address, fifteen characters, and its terminating
  // zero.
  char address[16];
  EXPECT_STREQ(status.GetOutput().GetWanConnection().GetIpAddress().ToString(address, sizeof address), "127.254.0.20");

  omrarouter::GetMACAddressCloneSettingsResponseStruct clone;
  ASSERT_EQ(omrarouter::GetMACAddressCloneSettings(&device, clone, &result, kTimeout), 0);
  // The router has no clone address yet, and the kit shows this as a blank address instead of
  // failing to read it.
  EXPECT_TRUE(clone.GetOutput().GetMacAddress().blank);
  omrarouter::SetMACAddressCloneSettingsStruct setClone;
  setClone.SetIsMACAddressCloneEnabled(true);
  setClone.SetMacAddress(Vask::MACAddress(0x02, 0x16, 0xcb, 0x00, 0x00, 0x01));
  omrarouter::SetMACAddressCloneSettingsResponseStruct cloned;
  EXPECT_EQ(omrarouter::SetMACAddressCloneSettings(&device, setClone, cloned, &result, kTimeout), 0);

  omrarouter::GetWANSettingsResponseStruct wan;
  ASSERT_EQ(omrarouter::GetWANSettings(&device, wan, &result, kTimeout), 0);
  omrarouter::SetWANSettingsStruct setWan;
  // The generated setters take positions in an enumeration, not names. A changed order in the
  // catalogue would therefore alter the meaning of the numbers used here without a compile error.
  setWan.SetWanType(1);  // PPPoE
  omrarouter::PPPoESettingsStruct pppoe;
  pppoe.SetUsername("isp-user");
  pppoe.SetPassword("isp-password");
  pppoe.SetServiceName("");
  pppoe.SetBehavior(1);  // KeepAlive
  pppoe.SetReconnectAfterSeconds(20);
  pppoe.SetMaxIdleMinutes(1);
  setWan.SetPppoeSettings(pppoe);
  // The MTU is the value just read, so the request changes the connection type and leaves this
  // setting as it was.
  setWan.SetMtu(wan.GetOutput().GetMtu());
  omrarouter::SetWANSettingsResponseStruct wanSet;
  EXPECT_EQ(omrarouter::SetWANSettings(&device, setWan, wanSet, &result, kTimeout), 0);

  // The wireless networks: guest network, then both radios with one name and passphrase.
  guest::GetGuestNetworkSettingsResponseStruct guestNow;
  ASSERT_EQ(guest::GetGuestNetworkSettings(&device, guestNow, &result, kTimeout), 0);
  guest::SetGuestNetworkSettingsStruct setGuest;
  // Two members are carried over from the router's current settings; the name, password and
  // enabled flag are new.
  setGuest.SetBroadcastGuestSSID(guestNow.GetOutput().GetBroadcastGuestSSID());
  setGuest.SetMaxSimultaneousGuests(guestNow.GetOutput().GetMaxSimultaneousGuests());
  setGuest.SetGuestSSID("HomeNet-guest");
  setGuest.SetGuestPassword("welcome1");
  setGuest.SetIsGuestNetworkEnabled(true);
  guest::SetGuestNetworkSettingsResponseStruct guestSet;
  EXPECT_EQ(guest::SetGuestNetworkSettings(&device, setGuest, guestSet, &result, kTimeout), 0);

  ap::GetRadioInfoResponseStruct radios;
  ASSERT_EQ(ap::GetRadioInfo(&device, radios, &result, kTimeout), 0);
  ap::SetRadioSettingsStruct setRadios;
  // Setting an empty array first creates the member in the request and returns a handle to it.
  // Entries appended through that handle later become part of setRadios.
  auto entries = setRadios.SetRadios({});
  int count = 0;
  for (auto it = radios.GetOutput().GetRadios().Begin(); it != radios.GetOutput().GetRadios().End(); it++, ++count) {
    ap::RadioInfoStruct radio = *it;
    ap::RadioSettingsStruct settings;
    // The current settings are copied whole and then overridden one by one, so mode, channel and
    // the like go back unchanged. The check of "802.11an" near the end depends on this.
    ASSERT_TRUE(settings.Copy(radio.GetSettings()));
    settings.SetSsid("HomeNet");
    settings.SetSecurity(6);  // WPA-Mixed-Personal
    ap::WPAPersonalSettingsStruct wpa;
    wpa.SetPassphrase("correct horse battery");
    settings.SetWpaPersonalSettings(wpa);
    ap::NewRadioSettingsStruct entry;
    entry.SetRadioID(radio.GetRadioID());
    entry.SetSettings(settings);
    entries.Append(entry);
  }
  // Without this count an empty radio list would pass unnoticed: the loop would do nothing, and a
  // request with no radios fits the schema.
  EXPECT_EQ(count, 2);
  ap::SetRadioSettingsResponseStruct radiosSet;
  ASSERT_EQ(ap::SetRadioSettings(&device, setRadios, radiosSet, &result, kTimeout), 0);
  // Beyond the return code, the call announces that the wireless network will be interrupted,
  // which a setup has to be prepared for.
  EXPECT_STREQ(*radiosSet.GetSideEffects().Begin(), "WirelessInterruption");

  // The router's name in its device list and as host name.
  devicelist::GetDevicesStruct noInput;
  devicelist::GetDevicesResponseStruct devices;
  ASSERT_EQ(devicelist::GetDevices(&device, noInput, devices, &result, kTimeout), 0);
  // The identifier stays zero unless a device with the router's own serial number is found, and
  // the assertion after the loop depends on that.
  Vask::UUID own;
  for (auto it = devices.GetOutput().GetDevices().Begin(); it != devices.GetOutput().GetDevices().End(); it++)
    if (const char* serial = (*it).GetUnit().GetSerialNumber(); serial && std::string(serial) == "13B10C27AB3C")
      own = (*it).GetDeviceID();
  ASSERT_FALSE(own.IsZero());
  devicelist::SetDevicePropertiesStruct setName;
  setName.SetDeviceID(own);
  // As with the radios, the empty array is created first and the property is appended through the
  // returned handle.
  auto properties = setName.SetPropertiesToModify({});
  devicelist::PropertyStruct property;
  property.SetName("userDeviceName");
  property.SetValue("HomeNet");
  properties.Append(property);
  devicelist::SetDevicePropertiesResponseStruct named;
  EXPECT_EQ(devicelist::SetDeviceProperties(&device, setName, named, &result, kTimeout), 0);

  omrarouter::GetLANSettingsResponseStruct lan;
  ASSERT_EQ(omrarouter::GetLANSettings(&device, lan, &result, kTimeout), 0);
  omrarouter::SetLANSettingsStruct setLan;
  // The LAN request repeats the address, prefix length and DHCP settings it has just read, so the
  // host name is the one thing that changes.
  setLan.SetIpAddress(lan.GetOutput().GetIpAddress());
  setLan.SetNetworkPrefixLength(lan.GetOutput().GetNetworkPrefixLength());
  setLan.SetIsDHCPEnabled(lan.GetOutput().GetIsDHCPEnabled());
  setLan.SetDhcpSettings(lan.GetOutput().GetDhcpSettings());
  setLan.SetHostName("HomeNet");
  omrarouter::SetLANSettingsResponseStruct lanSet;
  EXPECT_EQ(omrarouter::SetLANSettings(&device, setLan, lanSet, &result, kTimeout), 0);

  // Time zone, remote setting, owned network.
  locale::GetTimeSettingsResponseStruct time;
  ASSERT_EQ(locale::GetTimeSettings(&device, time, &result, kTimeout), 0);
  locale::SetTimeSettingsStruct setTime;
  for (auto it = time.GetOutput().GetSupportedTimeZones().Begin(); it != time.GetOutput().GetSupportedTimeZones().End();
       it++)
    if ((*it).GetUtcOffsetMinutes() == 60) {
      setTime.SetTimeZoneID((*it).GetTimeZoneID());
      setTime.SetAutoAdjustForDST((*it).GetObservesDST());
      break;
    }
  locale::SetTimeSettingsResponseStruct timeSet;
  EXPECT_EQ(locale::SetTimeSettings(&device, setTime, timeSet, &result, kTimeout), 0);
  ui::GetRemoteSettingResponseStruct remote;
  ASSERT_EQ(ui::GetRemoteSetting(&device, remote, &result, kTimeout), 0);
  ui::SetRemoteSettingStruct setRemote;
  // The opposite of the current value is sent, so the request asks for a real change whatever the
  // default is.
  setRemote.SetIsEnabled(!remote.GetOutput().GetIsEnabled());
  ui::SetRemoteSettingResponseStruct remoteSet;
  EXPECT_EQ(ui::SetRemoteSetting(&device, setRemote, remoteSet, &result, kTimeout), 0);
  owned::GetOwnedNetworkIDResponseStruct network;
  EXPECT_EQ(owned::GetOwnedNetworkID(&device, network, &result, kTimeout), 0);

  // Firmware: settings, a check, the status it leaves.
  firmware::GetFirmwareUpdateSettingsResponseStruct updates;
  ASSERT_EQ(firmware::GetFirmwareUpdateSettings(&device, updates, &result, kTimeout), 0);
  firmware::SetFirmwareUpdateSettingsStruct setUpdates;
  setUpdates.SetUpdatePolicy(2);  // AutomaticallyCheckAndInstall
  // The policy is new, but the window is written back as it was read.
  setUpdates.SetAutoUpdateWindow(updates.GetOutput().GetAutoUpdateWindow());
  firmware::SetFirmwareUpdateSettingsResponseStruct updatesSet;
  EXPECT_EQ(firmware::SetFirmwareUpdateSettings(&device, setUpdates, updatesSet, &result, kTimeout), 0);
  firmware::UpdateFirmwareNowStruct now;
  // With onlyCheck set, the router looks for an update without installing it, which keeps it
  // reachable for the steps that follow.
  now.SetOnlyCheck(true);
  firmware::UpdateFirmwareNowResponseStruct started;
  EXPECT_EQ(firmware::UpdateFirmwareNow(&device, now, started, &result, kTimeout), 0);
  firmware::GetFirmwareUpdateStatusResponseStruct progress;
  ASSERT_EQ(firmware::GetFirmwareUpdateStatus(&device, progress, &result, kTimeout), 0);
  EXPECT_EQ(progress.GetOutput().GetPendingOperation().GetOperation(), 0);  // Checking
  clock.Advance(3000);
  ASSERT_EQ(firmware::GetFirmwareUpdateStatus(&device, progress, &result, kTimeout), 0);
  // Absence is tested on the node and not on the operation, because 0 is a real operation,
  // Checking, and could not stand for none.
  EXPECT_TRUE(progress.GetOutput().GetPendingOperation().GetNode() == nullptr);

  // The new administrator password, last.
  core::SetAdminPasswordStruct setPassword;
  setPassword.SetAdminPassword("n3w-admin");
  core::SetAdminPasswordResponseStruct passwordSet;
  EXPECT_EQ(core::SetAdminPassword(&device, setPassword, passwordSet, &result, kTimeout), 0);
  // The device still holds the old password here. The code 0x8000 means that the router answered
  // with a result other than OK, and the result variable then says which one it was.
  EXPECT_EQ(core::CheckAdminPassword(&device, check, &result, kTimeout), 0x8000);
  EXPECT_EQ(result, ResultIndex(VASK_Tovel_omra_Method_CheckAdminPassword, "_ErrorUnauthorized"));
  ASSERT_TRUE(device.SetPassword("n3w-admin"));
  EXPECT_EQ(core::CheckAdminPassword(&device, check, &result, kTimeout), 0);

  // The router's state is what the setup asked for.
  sim::router::RouterState state = Core().State();
  EXPECT_EQ(state.adminPassword, "n3w-admin");
  // The second radio is examined to show that the new settings reached every entry sent and not
  // just the first.
  EXPECT_EQ(state.radios[1].settings["ssid"], "HomeNet");
  EXPECT_EQ(state.radios[1].settings["security"], "WPA-Mixed-Personal");
  EXPECT_EQ(state.radios[1].settings["mode"], "802.11an");  // kept
  EXPECT_EQ(state.hostName, "HomeNet");
  EXPECT_EQ(state.timeZoneId, "WAT-1");
  EXPECT_EQ(state.wanSettings["pppoeSettings"]["username"], "isp-user");
  // The six bytes given to the kit as a MACAddress arrive as text in lower case with colons.
  EXPECT_EQ(state.macClone, "02:16:cb:00:00:01");
  EXPECT_EQ(state.devices[0].properties.at(0).second, "HomeNet");
  EXPECT_EQ(state.updatePolicy, "AutomaticallyCheckAndInstall");
  EXPECT_TRUE(state.guest.enabled);

  // Credentials went exactly with the methods that carry them.
  const sim::router::Catalogue& catalogue = Core().GetCatalogue();
  // A set counts each method once, however often it was called; GetWANStatus and
  // CheckAdminPassword, for example, were called several times.
  std::set<std::string> seen;
  for (const sim::router::RequestRecord& record : Core().Requests()) {
    const sim::router::CatalogueMethod* method = catalogue.Find(record.method);
    ASSERT_TRUE(method) << record.method;
    // The comparison works in both directions: credentials that are missing where they are needed
    // fail it, and so do credentials sent with a method that does not need them.
    EXPECT_EQ(record.credentialsPresent, method->NeedsCredentials()) << record.method;
    EXPECT_EQ(record.problem, "") << record.method;
    seen.insert(record.method);
  }
  // The catalogue test counts 27 methods called by the engine. FactoryReset follows after this
  // line, so a method added to the setup has to change this number too.
  EXPECT_EQ(seen.size(), 26u);  // all 27 but FactoryReset

  core::FactoryResetResponseStruct reset;
  EXPECT_EQ(core::FactoryReset(&device, reset, &result, kTimeout), 0);
}

TEST_F(KitAgainstRouter, ErrorsAndFaultsComeBackAsTheKitsCodes) {
  core::SetAdminPasswordStruct empty;
  empty.SetAdminPassword("");
  core::SetAdminPasswordResponseStruct refused;
  // The refusal comes from the router, not from the kit: its result and its explanation both pass
  // through, the latter by way of GetError().
  EXPECT_EQ(core::SetAdminPassword(&device, empty, refused, &result, kTimeout), 0x8000);
  EXPECT_EQ(result, ResultIndex(VASK_Tovel_omra_Method_SetAdminPassword, "ErrorInvalidAdminPassword"));
  EXPECT_STREQ(refused.GetError(), "the password must have 1 to 63 printable ASCII characters");

  using sim::router::RouterFault;
  using Kind = RouterFault::Kind;
  struct Case {
    RouterFault fault;
    // The code returned by the generated call, as distinct from the method's result stored through
    // the pointer.
    int code;
    const char* result;  // the result value the kit reports; null: none (-1)
  };
  // A result outside the kit's enumeration still gives 0x8000. An answer that breaks the schema
  // gives 2, whether a member is missing or there is one too many. The two HTTP statuses have
  // codes of their own.
  const Case cases[] = {
      {RouterFault::Answer("_ErrorNotReady"), 0x8000, "_ErrorNotReady"},
      {RouterFault::Answer("ErrorFromANewerFirmware"), 0x8000, nullptr},
      {RouterFault::Of(Kind::MissingMember), 2, nullptr},
      {RouterFault::Of(Kind::ExtraMember), 2, nullptr},
      {RouterFault::Of(Kind::Status401), 5, nullptr},
      {RouterFault::Of(Kind::Status500), 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault.kind));
    // Each fault is good for one call, so no case can leak into the next one.
    Core().InjectFault("GetDeviceInfo", c.fault, 1);
    core::GetDeviceInfoResponseStruct info;
    EXPECT_EQ(core::GetDeviceInfo(&device, info, &result, kTimeout), c.code);
    if (c.result) {
      EXPECT_EQ(result, ResultIndex(VASK_Tovel_omra_Method_GetDeviceInfo, c.result));
    } else if (c.code == 0x8000 && c.fault.kind == Kind::Result) {
      EXPECT_EQ(result, -1);
    }
  }
  // For these two faults the exact code is left open; it is enough that the call does not report
  // success.
  for (Kind kind : {Kind::Drop, Kind::MalformedJson}) {
    Core().InjectFault("GetDeviceInfo", RouterFault::Of(kind), 1);
    core::GetDeviceInfoResponseStruct info;
    EXPECT_NE(core::GetDeviceInfo(&device, info, &result, kTimeout), 0) << static_cast<int>(kind);
  }
  core::GetDeviceInfoResponseStruct info;
  // With all faults used up, the same device works again, so neither a dropped connection nor a
  // malformed body leaves it unusable.
  EXPECT_EQ(core::GetDeviceInfo(&device, info, &result, kTimeout), 0);
}

TEST_F(KitAgainstRouter, ARestartingRouterFailsFastThenAnswersNotReady) {
  // The router from SetUp is rebuilt with 20000 ms without service and 5000 ms of not being ready.
  // The kit device is kept and not set up again, as its address and credentials still fit the new
  // router.
  config.restart = {20000, 5000};
  router->Stop();
  router.reset();
  ASSERT_TRUE(StartRouter());
  core::FactoryResetResponseStruct reset;
  // The factory reset is answered with success first, and the restart follows it. The next call
  // therefore meets a router that no longer serves requests.
  ASSERT_EQ(core::FactoryReset(&device, reset, &result, kTimeout), 0);
  core::GetDeviceInfoResponseStruct info;
  const int refused = core::GetDeviceInfo(&device, info, &result, kTimeout);
  EXPECT_NE(refused, 0);
  // No answer means no result either, hence -1, whereas the answer given in the second phase
  // carries a result that the kit can name.
  EXPECT_EQ(result, -1);
  clock.Advance(20000);
  EXPECT_EQ(core::GetDeviceInfo(&device, info, &result, kTimeout), 0x8000);
  EXPECT_EQ(result, ResultIndex(VASK_Tovel_omra_Method_GetDeviceInfo, "_ErrorNotReady"));
  clock.Advance(5000);
  // GetDeviceInfo needs no credentials, so this last call does not depend on which password the
  // router has after the reset.
  EXPECT_EQ(core::GetDeviceInfo(&device, info, &result, kTimeout), 0);
}

}  // namespace
}  // namespace router_test
