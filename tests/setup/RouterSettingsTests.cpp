// The router settings operations against the simulated router on this
// process's loopback LAN, on the virtual clock: what each one sends, what the
// router holds afterwards, and the log lines they leave.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/TimeZone.h"
#include "codes/SetupError.h"
#include "setup/RouterOperations.h"
#include "setup/RouterSettings.h"
#include "tests/setup/RouterOperationsWorldFixture.h"

namespace {

using namespace SetupError;
using router_test::json;
using Ryx::Networking::Ip4Address;
using Ryx::Networking::MacAddress;
using sim::router::Isp;

using test::Utf8;

// The router operations connected to the router of the test's configuration
// with the factory password, and the requests and log lines that follow.
class RouterSettingsTest : public router_ops_test::RouterOperationsWorldTest {
 protected:
  // Starts the router, discovers it and forgets the discovery's requests.
  bool Connect() {
    // A fatal failure inside a helper ends just that helper, so it is turned into a bool here and
    // the tests stop on it with ASSERT_TRUE(Connect()). Whatever a test changes in config it sets
    // before this call, because the router is started from it.
    BeginDiscovered();
    return !HasFatalFailure();
  }

  // The body of the one request of that method.
  json Body(const std::string& method) {
    // With several requests of the method the last body wins and the count check reports the
    // surplus; with none the result is a null value. Parsing the dumped text gives the tests' own
    // json type, so bodies can be compared with parsed literals.
    json found;
    int count = 0;
    for (const auto& request : Core().Requests())
      if (request.method == method) {
        found = json::parse(request.body.dump());
        ++count;
      }
    EXPECT_EQ(count, 1) << method;
    return found;
  }
  bool Logged(const std::string& message) const { return test::HasLogLine(Log(), message); }
};

// The discovery and the reconnection after a change of the radios or LAN.
const std::vector<std::string> kRediscovery = {"GetDeviceInfo", "CheckAdminPassword", "IsAdminPasswordDefault"};

// Takes the first list by value, so the caller's list and the shared kRediscovery stay as they
// are. The result is an expected request order: first the operation's own methods, then the second
// list.
std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// ---- Host name

TEST(HostNameFromSsidTest, KeepsLettersDigitsAndHyphensFromTheFirstLetterOnWithinFifteen) {
  struct Case {
    const char* name;
    const char* hostName;
  };
  // A character that is not kept becomes one '-', whatever its length in UTF-8: the two bytes of
  // the é in "Café Wi-Fi" give one '-' and the space another, hence "Caf--Wi-Fi". Everything
  // before the first ASCII letter is dropped, so "123 abc" starts at the 'a'. The cut to 15 comes
  // before the trailing '-' is removed, which is why the row with 14 letters and a space ends with
  // 14 characters.
  const Case cases[] = {
      {"My Home Net!", "My-Home-Net"},
      {"123 abc", "abc"},
      {"Tovel12345", "Tovel12345"},
      {"abcdefghijklmnopqrst", "abcdefghijklmno"},
      {"---", ""},
      {"", ""},
      {"Caf\xC3\xA9 Wi-Fi", "Caf--Wi-Fi"},
      {"abcdefghijklmn opq", "abcdefghijklmn"},  // the 15th character is a '-' and goes
      {"\xC3\x89t\xC3\xA9 9", "t--9"},           // a non-ASCII letter is no start
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf8(HostNameFromSsid(Ryx::String::FromUtf8(c.name))), c.hostName) << c.name;
}

// Two writes with two forms of the name: the device property keeps the text as typed, the LAN
// settings get the host name derived from it. The LAN write makes the router announce a DHCP
// restart, and the discovery requests at the end of the list are the reconnection after it.
TEST_F(RouterSettingsTest, DeviceAndHostNameAreSetAndTheComputerReconnectsAfterTheDhcpRestart) {
  ASSERT_TRUE(Connect());
  // Taken before the write, since SetLANSettings also carries the address and the prefix length:
  // the comparison below shows that changing the host name leaves the DHCP settings as they were.
  const json dhcpBefore = json::parse(Core().State().dhcpSettings.dump());

  EXPECT_EQ(ops->SetDeviceName("My Home Net!"), S_OK);

  EXPECT_EQ(Methods(), Then({"GetDevices", "SetDeviceProperties", "GetLANSettings", "SetLANSettings"}, kRediscovery));
  const json properties = Body("SetDeviceProperties");
  EXPECT_EQ(properties["deviceID"], config.deviceId);
  EXPECT_EQ(properties["propertiesToModify"], json::parse(R"([{"name":"userDeviceName","value":"My Home Net!"}])"));
  const sim::router::RouterState state = Core().State();
  EXPECT_EQ(state.hostName, "My-Home-Net");
  EXPECT_EQ(json::parse(state.dhcpSettings.dump()), dhcpBefore);
  EXPECT_TRUE(state.dhcpEnabled);
  const json lan = Body("SetLANSettings");
  EXPECT_EQ(lan["ipAddress"], gateway);
  EXPECT_EQ(lan["networkPrefixLength"], 24);
  EXPECT_TRUE(ops->routerChanged);
  EXPECT_TRUE(Logged("HostNameFromSsid: My Home Net! --> My-Home-Net"));
  EXPECT_TRUE(Logged("SideEffects: DHCPRestart"));
}

// "---" holds no letter, so the derived host name is empty. The LAN settings are still read, but
// no write follows, and without a write there is no restart and no rediscovery in the list.
TEST_F(RouterSettingsTest, ANameWithoutLettersNamesTheDeviceButSendsNoLanRequest) {
  ASSERT_TRUE(Connect());
  const std::string hostName = Core().State().hostName;
  EXPECT_EQ(ops->SetDeviceName("---"), S_OK);
  EXPECT_EQ(Methods(), (std::vector<std::string>{"GetDevices", "SetDeviceProperties", "GetLANSettings"}));
  EXPECT_EQ(Body("SetDeviceProperties")["propertiesToModify"][0]["value"], "---");
  EXPECT_EQ(Core().State().hostName, hostName);
  // Nothing follows the arrow, as the host name is empty.
  EXPECT_TRUE(Logged("HostNameFromSsid: --- --> "));
}

TEST_F(RouterSettingsTest, WithoutItsOwnDeviceEntryOnlyTheHostNameIsSet) {
  config.ownDeviceEntry = false;
  // The device list holds another client and not the router itself. That entry must not be renamed
  // in its place: SetDeviceProperties is left out, and the call still goes on to the host name and
  // succeeds.
  config.clients = {{"3f2504e0-4f89-11d3-9a0c-0305e82c3301", "02:00:00:00:00:10", "laptop", ""}};
  ASSERT_TRUE(Connect());
  EXPECT_EQ(ops->SetDeviceName("Garden"), S_OK);
  EXPECT_EQ(Methods(), Then({"GetDevices", "GetLANSettings", "SetLANSettings"}, kRediscovery));
  EXPECT_EQ(Core().State().hostName, "Garden");
}

// ---- Time zone

class TimeZoneTest : public RouterSettingsTest {
 protected:
  // The computer at +09:00 all year round.
  TimeZoneTest() { EXPECT_TRUE(Ryx::TimeZone::SetDefaultName("Asia/Tokyo")); }
  // The default zone is set through a static call and outlives the test object, so it is replaced
  // again here; otherwise Asia/Tokyo would reach the tests that run later in the same process.
  ~TimeZoneTest() override { Ryx::TimeZone::SetDefaultName(Ryx::String()); }
};

// Two zones have the computer's offset of 540 minutes (9 * 60), and the order of the router's list
// decides: Yakutsk comes before Tokyo and is taken, although the computer's zone is Asia/Tokyo.
// The match is by offset, not by name.
TEST_F(TimeZoneTest, TheFirstZoneWithTheComputersOffsetIsWrittenWithItsDaylightRule) {
  // A row is the zone's ID, its offset from GMT in minutes (negative to the west), whether it has
  // daylight saving time, and its label.
  config.timeZones = {{"GMT0", 0, false, "(GMT)"},
                      {"YAK-9YAKST", 540, true, "(GMT+09:00) Yakutsk"},
                      {"JST-9", 540, false, "(GMT+09:00) Tokyo"}};
  config.timeZoneId = "GMT0";
  config.autoAdjustForDst = false;
  ASSERT_TRUE(Connect());

  EXPECT_EQ(ops->SetTimeZoneFromComputer(), S_OK);
  EXPECT_EQ(Methods(), (std::vector<std::string>{"GetTimeSettings", "SetTimeSettings"}));
  // The daylight flag is the chosen zone's, not the router's earlier setting, which was false.
  EXPECT_EQ(Body("SetTimeSettings"), json::parse(R"({"timeZoneID":"YAK-9YAKST","autoAdjustForDST":true})"));
  EXPECT_EQ(Core().State().timeZoneId, "YAK-9YAKST");
  EXPECT_TRUE(ops->routerChanged);
}

// ID and daylight flag both agree with what the router holds, so the read is the one request and
// routerChanged stays false.
TEST_F(TimeZoneTest, AZoneAlreadyInUseIsNotWrittenAgain) {
  config.timeZoneId = "JST-9";
  config.autoAdjustForDst = false;
  ASSERT_TRUE(Connect());
  EXPECT_EQ(ops->SetTimeZoneFromComputer(), S_OK);
  EXPECT_EQ(Methods(), (std::vector<std::string>{"GetTimeSettings"}));
  EXPECT_FALSE(ops->routerChanged);
}

// An equal ID is not enough to skip the write: the router adjusts for daylight saving time and the
// zone in its list does not, so the flag alone brings about the request.
TEST_F(TimeZoneTest, TheSameZoneWithAnotherDaylightRuleIsWritten) {
  config.timeZones = {{"JST-9", 540, false, "(GMT+09:00) Tokyo"}};
  config.timeZoneId = "JST-9";
  config.autoAdjustForDst = true;
  ASSERT_TRUE(Connect());
  EXPECT_EQ(ops->SetTimeZoneFromComputer(), S_OK);
  EXPECT_EQ(Body("SetTimeSettings"), json::parse(R"({"timeZoneID":"JST-9","autoAdjustForDST":false})"));
  EXPECT_FALSE(Core().State().autoAdjustForDst);
}

// The offsets on offer are -480 and 0, none of them 540. That counts as success, not as an error;
// the caller can tell it from a match just by the log line and the unchanged router.
TEST_F(TimeZoneTest, WithoutAZoneOfTheComputersOffsetNothingIsSentAndTheZoneStays) {
  config.timeZones = {{"PST8PDT", -480, true, "(GMT-08:00) Pacific"}, {"GMT0", 0, false, "(GMT)"}};
  config.timeZoneId = "PST8PDT";
  config.autoAdjustForDst = true;
  ASSERT_TRUE(Connect());

  EXPECT_EQ(ops->SetTimeZoneFromComputer(), S_OK);
  EXPECT_EQ(Methods(), (std::vector<std::string>{"GetTimeSettings"}));
  EXPECT_EQ(Core().State().timeZoneId, "PST8PDT");
  EXPECT_TRUE(Core().State().autoAdjustForDst);
  EXPECT_FALSE(ops->routerChanged);
  EXPECT_TRUE(Logged("SetTimeZoneFromComputer: no time zone of the router has the offset 540, keeping PST8PDT"));
}

TEST_F(RouterSettingsTest, ARefusedWriteFailsWithoutMarkingTheRouterChanged) {
  ASSERT_TRUE(Connect());
  // The router answers this write with a refusal, so the outcome is known and routerChanged stays
  // false, unlike the lost answers below. The cast is needed because the literal does not fit a
  // signed 32-bit integer and the operations return negative codes.
  EXPECT_EQ(ops->SetTimeSettings("Nowhere", false), static_cast<int32_t>(0x82BF0306));
  EXPECT_EQ(Methods(), (std::vector<std::string>{"SetTimeSettings"}));
  EXPECT_FALSE(ops->routerChanged);
}

// A write the router carried out whose answers were lost on both attempts
// (the restart it announced cut the link) may have changed the router: a
// later revert must reset it.
struct LostAnswerRow {
  const char* name;
  // The request whose answers are lost; the operation in write has to reach it.
  const char* method;
  // False in the Lan row. With an own entry SetDeviceName would send SetDeviceProperties first,
  // and that write could set routerChanged before SetLANSettings is reached.
  bool ownDeviceEntry;
  // A plain function pointer, which the captureless lambdas of the rows convert to. The return
  // values are dropped, as the test reads ops->lastResult.
  void (*write)(RouterOperations& ops);
};

// GoogleTest finds this overload through the type of its argument and prints the row's name in
// messages instead of its raw bytes.
void PrintTo(const LostAnswerRow& row, std::ostream* out) { *out << row.name; }

class LostAnswerTest : public RouterSettingsTest, public ::testing::WithParamInterface<LostAnswerRow> {};

TEST_P(LostAnswerTest, AnAppliedWriteWhoseAnswersAreLostCountsAsAChange) {
  const LostAnswerRow& row = GetParam();
  // GMT0 is the zone in use and JST-9 the one the TimeSettings row writes, so the router has to
  // know both for the write to be carried out.
  config.timeZones = {{"GMT0", 0, false, "(GMT)"}, {"JST-9", 540, false, "(GMT+09:00) Tokyo"}};
  config.timeZoneId = "GMT0";
  config.ownDeviceEntry = row.ownDeviceEntry;
  ASSERT_TRUE(Connect());
  // Two faults, one for the first attempt and one for the repetition. With one fault the second
  // attempt would be answered and the outcome would be known.
  Core().InjectFault(row.method, sim::router::RouterFault::Of(sim::router::RouterFault::Kind::ApplyThenDrop), 2);
  row.write(*ops);
  EXPECT_TRUE(Failed(ops->lastResult));
  const std::vector<std::string> methods = Methods();
  EXPECT_EQ(std::count(methods.begin(), methods.end(), row.method), 2);
  // This flag sets the case apart from a refusal: the call failed in both, but here the router may
  // hold the new settings, so routerChanged has to be set as well.
  EXPECT_TRUE(ops->lastOutcomeUnknown);
  EXPECT_TRUE(ops->routerChanged);
}

// Operations that read before they write get their reads answered, since the fault is bound to the
// method named in the row. The last argument turns the row's name into the test's name, so names
// have to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryWrite, LostAnswerTest,
    ::testing::Values(
        LostAnswerRow{"TimeSettings", "SetTimeSettings", true,
                      [](RouterOperations& ops) { ops.SetTimeSettings("JST-9", false); }},
        LostAnswerRow{"Wan", "SetWANSettings", true,
                      [](RouterOperations& ops) { ops.SetPppoeCredentials("isp-user", "isp-secret"); }},
        LostAnswerRow{"MacClone", "SetMACAddressCloneSettings", true,
                      [](RouterOperations& ops) { ops.CloneMacAddress(MacAddress::Parse("00:1b:63:84:45:e6")); }},
        LostAnswerRow{"Guest", "SetGuestNetworkSettings", true,
                      [](RouterOperations& ops) {
                        // The guest network is written before the radios, so this row ends at
                        // SetGuestNetworkSettings and the radios are not reached.
                        ops.SetWirelessSettings("Home Net", "correct horse", "Home Guest", "guestpass1");
                      }},
        LostAnswerRow{"DeviceProperties", "SetDeviceProperties", true,
                      [](RouterOperations& ops) { ops.SetDeviceName("Garden"); }},
        LostAnswerRow{"Lan", "SetLANSettings", false, [](RouterOperations& ops) { ops.SetDeviceName("Garden"); }},
        LostAnswerRow{"RemoteSetting", "SetRemoteSetting", true,
                      [](RouterOperations& ops) { ops.SetRemoteSetting(true); }},
        LostAnswerRow{"FirmwareUpdateSettings", "SetFirmwareUpdateSettings", true,
                      [](RouterOperations& ops) { ops.SetFirmwareUpdateSettings(true, 180, 90); }}),
    [](const ::testing::TestParamInfo<LostAnswerRow>& info) { return std::string(info.param.name); });

// ---- WAN

struct WanRow {
  const char* name;
  Isp isp;
  bool cable;
  // Detection time of the simulated router; -1 leaves it detecting even after the 20 s the test
  // lets pass.
  int64_t detectMs;
  const char* wanType;    // the stored WAN settings
  const char* password;   // of the stored PPPoE account
  // As the rows have it: 0 for a connected DHCP line, 1 for PPPoE, 2 for a limited or
  // indeterminate connection, 3 for disconnected and 4 while detection is running.
  int32_t expectedType;
};

class WanConnectionTypeTest : public RouterSettingsTest, public ::testing::WithParamInterface<WanRow> {};

TEST_P(WanConnectionTypeTest, TheStatusGivesTheConnectionType) {
  const WanRow& row = GetParam();
  config.isp = row.isp;
  config.wanCable = row.cable;
  config.wanDetectMs = row.detectMs;
  config.wanType = row.wanType;
  config.ispPassword = "isp-secret";
  // The account's name is the provider's own and the password comes from the row, so the password
  // alone decides whether the provider accepts it: "isp-secret" matches ispPassword, "wrong" does
  // not.
  if (std::string(row.wanType) == "PPPoE") {
    config.pppoeUsername = config.ispUsername;
    config.pppoePassword = row.password;
  }
  ASSERT_TRUE(Connect());
  clock.Advance(20000);  // past detection and connection

  // -1 is none of the expected types, so a call that succeeds without writing its result fails the
  // comparison.
  int32_t type = -1;
  EXPECT_EQ(ops->GetWanConnectionType(type), S_OK);
  EXPECT_EQ(type, row.expectedType);
  EXPECT_EQ(ops->wanConnectionType, row.expectedType);
}

// A refused PPPoE account still gives 1, the same as a connected one: the type tells which kind of
// line it is, not whether the login worked. The Detecting and Disconnected rows differ from
// ConnectedDhcp in just the detection time and the cable, which shows that DHCP is reported once
// the line is up.
INSTANTIATE_TEST_SUITE_P(
    Rows, WanConnectionTypeTest,
    ::testing::Values(WanRow{"ConnectedPppoe", Isp::Pppoe, true, 5000, "PPPoE", "isp-secret", 1},
                      WanRow{"ConnectingPppoeWrongAccount", Isp::Pppoe, true, 5000, "PPPoE", "wrong", 1},
                      WanRow{"LimitedConnection", Isp::Limited, true, 5000, "DHCP", "", 2},
                      WanRow{"Indeterminate", Isp::Indeterminate, true, 5000, "DHCP", "", 2},
                      WanRow{"Detecting", Isp::Dhcp, true, -1, "DHCP", "", 4},
                      WanRow{"Disconnected", Isp::Dhcp, false, 5000, "DHCP", "", 3},
                      WanRow{"ConnectedDhcp", Isp::Dhcp, true, 5000, "DHCP", "", 0}),
    [](const ::testing::TestParamInfo<WanRow>& info) { return std::string(info.param.name); });

TEST_F(RouterSettingsTest, TheWanStatusComesAsPositionsInTheProtocolsLists) {
  config.isp = Isp::Pppoe;
  config.wanType = "PPPoE";
  config.pppoeUsername = config.ispUsername;
  // The same password on both sides lets the PPPoE login succeed, which the Connected status below
  // depends on.
  config.ispPassword = config.pppoePassword = "isp-secret";
  ASSERT_TRUE(Connect());
  clock.Advance(20000);
  // The three results start with values other than the expected ones, so each has to be written by
  // the call.
  bool detecting = true;
  int status = -1, detected = -1;
  EXPECT_EQ(ops->GetWanStatus(detecting, status, detected), S_OK);
  EXPECT_FALSE(detecting);
  EXPECT_EQ(status, 4);    // Connected
  EXPECT_EQ(detected, 1);  // PPPoE

  Ip4Address address;
  EXPECT_EQ(ops->GetWanIpAddress(address), S_OK);
  EXPECT_EQ(Utf8(address.ToString()), config.wanAddress);
}

// The clock is not advanced by hand here; the poll's own waiting moves it. Detection and
// connection take 5 s + 3 s = 8 s, longer than the 5 s between two questions, so the first
// question finds no address and at least two are needed.
TEST_F(RouterSettingsTest, TheWanAddressPollFindsTheAddressOnceTheWanIsUp) {
  config.wanDetectMs = 5000;
  config.wanConnectMs = 3000;
  ASSERT_TRUE(Connect());
  Ip4Address address;
  EXPECT_EQ(ops->PollForWanIpAddress(address), S_OK);
  EXPECT_EQ(Utf8(address.ToString()), "127.254.0.20");
  EXPECT_EQ(ops->wanIpAddress, address);
  EXPECT_GE(Methods().size(), 2u);
  EXPECT_TRUE(Logged("PollForWanIpAddress: found IP address 127.254.0.20"));
}

// Without a cable no address ever comes. The questions fall at 0, 5, ... 55 s, which makes 60 / 5
// = 12; at 60 s the minute is over and no thirteenth is sent.
TEST_F(RouterSettingsTest, TheWanAddressPollGivesUpAfterAMinute) {
  config.wanCable = false;
  ASSERT_TRUE(Connect());
  const int64_t start = host::MonotonicMilliseconds();
  // Starts with an address so that the check for an empty one proves that a failed poll clears its
  // result.
  Ip4Address address(1, 2, 3, 4);
  EXPECT_EQ(ops->PollForWanIpAddress(address), static_cast<int32_t>(0x82BF0112));
  EXPECT_TRUE(address.IsEmpty());
  // One question every 5 s while less than a minute has passed.
  EXPECT_EQ(Methods(), std::vector<std::string>(12, "GetWANStatus"));
  EXPECT_GE(host::MonotonicMilliseconds() - start, 60000);
  EXPECT_TRUE(Logged("PollForWanIpAddress: No IP address found"));
}

TEST_F(RouterSettingsTest, TheWanAddressPollEndsOnCancelOrBackButNotInsideAnUninterruptibleSection) {
  config.wanCable = false;
  ASSERT_TRUE(Connect());
  Ip4Address address;
  // The flag is set before the poll begins, yet one question is still sent: the poll asks first
  // and looks for a cancel while it waits. One sleep of 200 ms shows that it does not sit out the
  // whole 5 s.
  thread.cancel = true;
  EXPECT_EQ(ops->PollForWanIpAddress(address), static_cast<int32_t>(0x82BF0100));
  EXPECT_EQ(Methods(), (std::vector<std::string>{"GetWANStatus"}));
  EXPECT_EQ(thread.sleeps, std::vector<int32_t>{200});
  EXPECT_TRUE(Logged("PollForWanIpAddress: Failed with S_E_OPERATION_CANCELLED_BY_USER"));

  thread.cancel = false;
  // Back ends the poll like cancel does, but with a code of its own, so a caller can tell the two
  // apart.
  thread.back = true;
  EXPECT_EQ(ops->PollForWanIpAddress(address), static_cast<int32_t>(0x82BF0119));

  // Back is still set, and inside the uninterruptible section it has no effect: the poll runs its
  // full 12 questions and ends with the code for no address found.
  thread.uninterruptible = true;
  // Drops the questions of the two polls above, so that the count of 12 belongs to the last one.
  Core().ClearRequests();
  EXPECT_EQ(ops->PollForWanIpAddress(address), static_cast<int32_t>(0x82BF0112));
  EXPECT_EQ(Methods().size(), 12u);
}

TEST_F(RouterSettingsTest, PppoeCredentialsKeepTheServiceNameAndMtu) {
  config.wanType = "PPPoE";
  config.pppoeServiceName = "isp-service";
  config.pppoeUsername = "old-user";
  config.pppoePassword = "old-password";
  config.mtu = 1492;
  ASSERT_TRUE(Connect());

  // The settings are read first because the write replaces them as a whole: the service name and
  // the MTU of 1492 have to be sent back to survive. The user name may hold characters outside
  // ASCII, unlike the network name further down.
  EXPECT_EQ(ops->SetPppoeCredentials(Ryx::String::FromUtf8("J\xC3\xBCrgen"), "s3cret pass"), S_OK);
  EXPECT_EQ(Methods(), (std::vector<std::string>{"GetWANSettings", "SetWANSettings"}));
  EXPECT_EQ(json::parse(Core().State().wanSettings.dump()), json::parse(R"({
    "wanType": "PPPoE",
    "pppoeSettings": {"username": "J\u00fcrgen", "password": "s3cret pass", "serviceName": "isp-service",
                      "behavior": "KeepAlive", "reconnectAfterSeconds": 20, "maxIdleMinutes": 1},
    "mtu": 1492})"));
  EXPECT_TRUE(ops->routerChanged);
}

TEST_F(RouterSettingsTest, PppoeCredentialsOnADhcpRouterHaveNoServiceName) {
  ASSERT_TRUE(Connect());
  EXPECT_EQ(ops->SetPppoeCredentials("isp-user", "pw"), S_OK);
  const json sent = Body("SetWANSettings");
  // There is no stored PPPoE account to take a service name from, so the field is sent as an empty
  // text and not left out.
  EXPECT_EQ(sent["pppoeSettings"]["serviceName"], "");
  EXPECT_EQ(sent["mtu"], 1500);
}

TEST_F(RouterSettingsTest, AMacAddressIsClonedOnceAndThenLeftAlone) {
  ASSERT_TRUE(Connect());
  const MacAddress mac = MacAddress::Parse("00:1b:63:84:45:e6");

  EXPECT_EQ(ops->CloneMacAddress(mac), S_OK);
  EXPECT_EQ(Methods(), (std::vector<std::string>{"GetMACAddressCloneSettings", "SetMACAddressCloneSettings"}));
  EXPECT_TRUE(Core().State().macCloneEnabled);
  EXPECT_EQ(Core().State().macClone, "00:1b:63:84:45:e6");
  EXPECT_TRUE(ops->routerChanged);
  // The router announces an interruption here too, but of the WAN and not of the LAN or the
  // radios, and no rediscovery follows the write.
  EXPECT_TRUE(Logged("SideEffects: WANInterruption"));

  Core().ClearRequests();
  // Still set from the first clone, so it is cleared by hand to show that the second call does not
  // set it.
  ops->routerChanged = false;
  // 1 instead of S_OK is a success that tells the caller the address was already in place and
  // nothing was written.
  EXPECT_EQ(ops->CloneMacAddress(mac), 1);
  EXPECT_EQ(Methods(), (std::vector<std::string>{"GetMACAddressCloneSettings"}));
  EXPECT_FALSE(ops->routerChanged);
  EXPECT_TRUE(Logged("CloneMacAddress: addresses are already the same, nothing to do."));
}

// ---- Wireless networks

TEST_F(RouterSettingsTest, BothRadiosGetOneNameAndPassphraseAndKeepTheirOtherSettings) {
  ASSERT_TRUE(Connect());
  // Sent straight to the router, past the operations, to give the guest network values that differ
  // from those written later. broadcastGuestSSID false and 7 guests are not parameters of
  // SetWirelessSettings, so they can be kept just by reading them first.
  ASSERT_EQ(Admin("guestnetwork", "SetGuestNetworkSettings",
                  json::parse(R"({"isGuestNetworkEnabled": false, "broadcastGuestSSID": false, "guestSSID": "Old",
                                  "guestPassword": "oldguest", "maxSimultaneousGuests": 7})"))
                .Result(),
            "OK");
  clock.Advance(10000);
  const std::vector<sim::router::RouterRadio> before = Core().State().radios;
  ASSERT_EQ(before.size(), 2u);
  // Forgets the direct write above; Body() expects a single SetGuestNetworkSettings, the one of
  // the operation.
  Core().ClearRequests();

  EXPECT_EQ(ops->SetWirelessSettings("Home Net", "correct horse", "Home Guest", "guestpass1"), S_OK);

  // The guest network comes before the radios, and the reconnection follows the radio write alone,
  // the last one to be sent.
  EXPECT_EQ(Methods(), Then({"GetGuestNetworkSettings", "SetGuestNetworkSettings", "GetRadioInfo", "SetRadioSettings"},
                            kRediscovery));
  EXPECT_EQ(Body("SetGuestNetworkSettings"), json::parse(R"({"isGuestNetworkEnabled": true,
      "broadcastGuestSSID": false, "guestSSID": "Home Guest", "guestPassword": "guestpass1",
      "maxSimultaneousGuests": 7})"));
  const json radios = Body("SetRadioSettings")["radios"];
  ASSERT_EQ(radios.size(), 2u);
  const std::vector<sim::router::RouterRadio> after = Core().State().radios;
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(radios[i]["radioID"], before[i].id);
    // Starts from the radio's earlier settings and replaces three keys, so any other setting that
    // was dropped or altered on the way makes the comparison fail.
    json expected = json::parse(before[i].settings.dump());
    expected["ssid"] = "Home Net";
    expected["security"] = "WPA-Mixed-Personal";
    expected["wpaPersonalSettings"] = json{{"passphrase", "correct horse"}};
    EXPECT_EQ(json::parse(after[i].settings.dump()), expected) << i;
  }
  const sim::router::RouterGuest guest = Core().State().guest;
  EXPECT_TRUE(guest.enabled);
  EXPECT_FALSE(guest.broadcast);
  EXPECT_EQ(guest.maxGuests, 7);
  EXPECT_EQ(Utf8(ops->routerSsid), "Home Net");
  EXPECT_EQ(Utf8(ops->routerWirelessKey), "correct horse");
  // The radio information read during the operation describes the old network, so it must not be
  // left marked as current after the write.
  EXPECT_FALSE(ops->radioInfoCached);
  EXPECT_TRUE(ops->routerChanged);
  EXPECT_TRUE(Logged("SideEffects: WirelessInterruption"));
  EXPECT_TRUE(Logged("ReconnectToHotspotAfterReboot: succeeded!"));
}

TEST_F(RouterSettingsTest, AFailingGuestReadSkipsTheGuestWriteAndTheRadios) {
  ASSERT_TRUE(Connect());
  // One fault is enough: an error the router answers with is final, whereas a lost answer is tried
  // again. The guest settings cannot be written without the values to keep, so the operation ends
  // here with the radios untouched.
  Core().InjectFault("GetGuestNetworkSettings", sim::router::RouterFault::Answer("_ErrorUnauthorized"), 1);
  EXPECT_EQ(ops->SetWirelessSettings("Home Net", "correct horse", "Home Guest", "guestpass1"),
            static_cast<int32_t>(0x82BF0305));
  EXPECT_EQ(Methods(), (std::vector<std::string>{"GetGuestNetworkSettings"}));
  EXPECT_FALSE(ops->routerChanged);
}

TEST_F(RouterSettingsTest, ANameOutsideAsciiIsSentAsTheEmptyTextAndRefused) {
  ASSERT_TRUE(Connect());
  EXPECT_EQ(ops->SetWirelessSettings(Ryx::String::FromUtf8("Caf\xC3\xA9"), "correct horse", "Home Guest", "guestpass1"),
            static_cast<int32_t>(0x82BF0306));
  // The é cannot be sent, and the whole name gives way to the empty text, not just the one letter.
  // The router refuses it, and ops goes on holding the old name because the write did not succeed.
  EXPECT_EQ(Body("SetRadioSettings")["radios"][0]["settings"]["ssid"], "");
  // The network stays the one the radios had.
  EXPECT_EQ(Utf8(ops->routerSsid), "Tovel7AB3C");
  EXPECT_EQ(Core().State().radios[0].settings["ssid"], "Tovel7AB3C");
}

struct RadioRow {
  const char* name;
  const char* ssid;  // "" : the factory name
  const char* security;
  const char* passphrase;
  // Empty where the network has no passphrase to hand on: without security, and with
  // WPA2-Enterprise even though the row configures one.
  const char* expectedKey;
  // Depends on the name alone, as secured depends on the security mode alone; DefaultNameSecured
  // has both true.
  bool allDefault;
  bool secured;
};

class RadioInfoTest : public RouterSettingsTest, public ::testing::WithParamInterface<RadioRow> {};

TEST_P(RadioInfoTest, TheFirstRadioGivesTheNetworkAndItsKeyAndTheRadiosTheirAnswers) {
  const RadioRow& row = GetParam();
  config.ssid = row.ssid;
  config.security = row.security;
  config.passphrase = row.passphrase;
  ASSERT_TRUE(Connect());

  // Fills the cache that the two questions below are answered from, which is why one GetRadioInfo
  // is all the router sees.
  EXPECT_TRUE(ops->LoadRadioInfo());
  // Looks at the first character: an empty ssid in the row stands for the factory name.
  EXPECT_EQ(Utf8(ops->routerSsid), *row.ssid ? row.ssid : "Tovel7AB3C");
  EXPECT_EQ(Utf8(ops->routerWirelessKey), row.expectedKey);
  // Both start as the opposite of the expected answer, so an answer left unwritten is noticed.
  bool allDefault = !row.allDefault, secured = !row.secured;
  EXPECT_EQ(ops->IsDefaultSsidOnAllRadios(allDefault), S_OK);
  EXPECT_EQ(ops->IsAnyRadioSecured(secured), S_OK);
  EXPECT_EQ(allDefault, row.allDefault);
  EXPECT_EQ(secured, row.secured);
  // Asked once.
  EXPECT_EQ(Methods(), (std::vector<std::string>{"GetRadioInfo"}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RadioInfoTest,
    ::testing::Values(RadioRow{"Factory", "", "None", "", "", true, false},
                      RadioRow{"Wep", "Old Net", "WEP", "0123456789", "0123456789", false, true},
                      RadioRow{"WpaPersonal", "Net A", "WPA-Personal", "pass phrase 1", "pass phrase 1", false, true},
                      RadioRow{"Wpa2Personal", "Net B", "WPA2-Personal", "pass phrase 2", "pass phrase 2", false, true},
                      RadioRow{"WpaMixed", "Net C", "WPA-Mixed-Personal", "pass phrase 3", "pass phrase 3", false,
                               true},
                      RadioRow{"Wpa2Enterprise", "Office", "WPA2-Enterprise", "radius-key", "", false, true},
                      RadioRow{"DefaultNameSecured", "", "WPA2-Personal", "pass phrase 4", "pass phrase 4", true,
                               true}),
    [](const ::testing::TestParamInfo<RadioRow>& info) { return std::string(info.param.name); });

TEST_F(RouterSettingsTest, AKnownNetworkIsNotReplacedByTheRadiosAndADiscoveryAsksAgain) {
  config.ssid = "Net B";
  config.security = "WPA2-Personal";
  config.passphrase = "pass phrase 2";
  ASSERT_TRUE(Connect());
  // A network name that is already known wins over the radios' own, and the key then stays empty:
  // taking it from the radios would pair "Joined" with the passphrase of "Net B".
  ops->routerSsid = "Joined";
  EXPECT_TRUE(ops->LoadRadioInfo());
  EXPECT_EQ(Utf8(ops->routerSsid), "Joined");
  EXPECT_TRUE(ops->routerWirelessKey.IsEmpty());
  // Answered from the cache, and lastResult still has to say success. Together with the load after
  // Discover(), which drops the cache, this gives two GetRadioInfo requests for three loads.
  EXPECT_TRUE(ops->LoadRadioInfo());
  EXPECT_EQ(ops->lastResult, S_OK);
  EXPECT_EQ(ops->Discover(), S_OK);
  EXPECT_TRUE(ops->LoadRadioInfo());
  const std::vector<std::string> methods = Methods();
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "GetRadioInfo"), 2);
}

TEST_F(RouterSettingsTest, AFailedRadioReadLeavesTheAnswersUnwritten) {
  ASSERT_TRUE(Connect());
  // One fault for each of the two questions. The failed read is not cached, so the second question
  // asks the router again and meets the second fault.
  Core().InjectFault("GetRadioInfo", sim::router::RouterFault::Answer("_ErrorUnauthorized"), 2);
  bool allDefault = true, secured = true;
  EXPECT_EQ(ops->IsDefaultSsidOnAllRadios(allDefault), static_cast<int32_t>(0x82BF0305));
  EXPECT_EQ(ops->IsAnyRadioSecured(secured), static_cast<int32_t>(0x82BF0305));
  EXPECT_TRUE(allDefault);
  EXPECT_TRUE(secured);
  EXPECT_FALSE(ops->radioInfoCached);
}

// ---- Remote management and the owned network

TEST_F(RouterSettingsTest, TheRemoteSettingIsReadAndWritten) {
  ASSERT_TRUE(Connect());
  // Starts true because the router's answer is false; a call that wrote nothing would be noticed.
  // Reading must also leave routerChanged alone, which is checked before the write sets it.
  bool enabled = true;
  EXPECT_EQ(ops->GetRemoteSetting(enabled), S_OK);
  EXPECT_FALSE(enabled);
  EXPECT_FALSE(ops->routerChanged);
  EXPECT_EQ(ops->SetRemoteSetting(true), S_OK);
  EXPECT_TRUE(Core().State().remoteEnabled);
  EXPECT_TRUE(ops->routerChanged);
  EXPECT_EQ(ops->GetRemoteSetting(enabled), S_OK);
  EXPECT_TRUE(enabled);
}

TEST_F(RouterSettingsTest, ARouterOfNoAccountHasNoOwnedNetwork) {
  ASSERT_TRUE(Connect());
  // The operation reports whether there is an owned network, not its ID; here and in the next test
  // the flag starts as the opposite of the answer.
  bool owned = true;
  EXPECT_EQ(ops->GetOwnedNetworkId(owned), S_OK);
  EXPECT_FALSE(owned);
}

TEST_F(RouterSettingsTest, ARouterOfAnAccountHasAnOwnedNetwork) {
  config.ownedNetworkId = "network-13b10c27ab3c";
  ASSERT_TRUE(Connect());
  bool owned = false;
  EXPECT_EQ(ops->GetOwnedNetworkId(owned), S_OK);
  EXPECT_TRUE(owned);
}

// ---- Credentials and secrets

TEST_F(RouterSettingsTest, CredentialsGoOnlyWithTheMethodsThatCarryThemAndSecretsReachNoLogLine) {
  config.wanType = "PPPoE";
  config.pppoeUsername = "old-user";
  config.pppoePassword = "old-ppp-word";
  ASSERT_TRUE(Connect());
  Ip4Address address;
  int32_t type = 0;
  bool answer = false;
  // This run of operations is there for the requests and log lines it produces, so most results
  // are not looked at. The two that are checked have to succeed, as they also bring the
  // reconnections with their discovery requests.
  ops->SetTimeZoneFromComputer();
  ops->GetWanConnectionType(type);
  ops->GetWanIpAddress(address);
  ops->SetPppoeCredentials("isp-user", "ppp-Secret-7");
  ops->CloneMacAddress(MacAddress::Parse("00:1b:63:84:45:e6"));
  EXPECT_EQ(ops->SetWirelessSettings("Home Net", "wifi-Secret-8", "Home Guest", "guest-Secret-9"), S_OK);
  EXPECT_EQ(ops->SetDeviceName("Home Net"), S_OK);
  ops->GetRemoteSetting(answer);
  ops->SetRemoteSetting(false);
  ops->GetOwnedNetworkId(answer);

  // The methods that must go without credentials. One that is sent and not listed has to carry
  // them, and that includes reads such as GetWANSettings, GetGuestNetworkSettings and
  // GetRadioInfo, whose answers contain passwords.
  const std::vector<std::string> withoutCredentials = {"GetDevices",     "GetTimeSettings",  "GetOwnedNetworkID",
                                                       "GetLANSettings", "GetMACAddressCloneSettings",
                                                       "GetWANStatus",   "GetRemoteSetting", "GetDeviceInfo",
                                                       "IsAdminPasswordDefault"};
  std::vector<std::string> seen;
  for (const auto& request : Core().Requests()) {
    seen.push_back(request.method);
    const bool without =
        std::find(withoutCredentials.begin(), withoutCredentials.end(), request.method) != withoutCredentials.end();
    EXPECT_EQ(request.credentialsPresent, !without) << request.method;
    if (!without) {
      EXPECT_TRUE(request.credentialsValid) << request.method;
    }
  }
  // The other direction: a listed method that was not sent would prove nothing, so each has to
  // appear among the requests.
  for (const std::string& method : withoutCredentials)
    EXPECT_NE(std::find(seen.begin(), seen.end(), method), seen.end()) << method;

  const std::vector<std::string> lines = Log();
  // Without this an empty log would pass the search below with nothing searched.
  ASSERT_FALSE(lines.empty());
  // Three of the secrets are written by the operations above; "old-ppp-word" comes from the
  // router, in the WAN settings that SetPppoeCredentials reads before its write.
  for (const std::string& line : lines)
    for (const char* secret : {"ppp-Secret-7", "wifi-Secret-8", "guest-Secret-9", "old-ppp-word"})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

}  // namespace
