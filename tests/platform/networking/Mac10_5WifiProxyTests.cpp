// What the Mac OS X 10.5 back end does beyond the rules every back end
// keeps: reading what networksetup and the wireless tool print, the join's
// attempts and waits, the scan's property list, and preferred networks that
// keep their identifiers. Some cases put a small shell script in place of a
// tool, to print exactly the text a case needs. Mac OS X 10.5.8 throughout.
#include "port/cf/CFBoolean.h"
#include "platform/networking/Mac10_5WifiProxy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/networking/WirelessIpAdapter.h"
#include "platform/system/Keychain.h"
#include "port/host/Programs.h"
#include "sim/world/PlistValues.h"
#include "tests/platform/networking/NetworkingTestSupport.h"
#include "tests/platform/networking/WifiTestSupport.h"
#include "tests/support/CaseNames.h"

namespace Ryx::Networking {
namespace {

using Strings = std::vector<std::string>;
using List = std::vector<WLanSecurity>;
using test::Mac;

// Short form for the table of reports, where a link auth of none gives this value in all three
// places of the security triple.
constexpr int u = WLanUnknown;
// Programs are registered under these full paths, while the tool log names them by their last
// part, so FakeTool takes the path and Runs takes the short name.
constexpr const char* kAirport = "/System/Library/PrivateFrameworks/Apple80211.framework/Resources/airport";
constexpr const char* kNetworksetup = "/usr/sbin/networksetup";

// Each test first shapes the world through the builder and the service pointer, then calls Begin,
// and only then uses the adapter. Two networks are in range: Home with WPA2 and a key, and Cafe,
// which is open.
class MacOsX105 : public test::NetworkingTest {
 protected:
  void SetUp() override {
    NetworkingTest::SetUp();
    builder.Base().osVersion = "10.5.8";
    wifi = &builder.Wifi("en1");
    // As on a Mac, the Wi-Fi service keeps an interface configuration.
    builder.AirPortValue(*wifi, "RememberRecentNetworks", cf::kCFBooleanFalse);
    builder.Bss("02:7f:14:01:00:01", "Home", "wpa2").key = "secret passphrase";
    builder.Bss("02:7f:14:01:00:02", "Cafe", "open");
  }

  // The host has to run before the adapter is looked up by the service's identifier. The result
  // tells only whether the host started, so tests assert it before going on.
  bool Begin() {
    if (!Start(sim::Role::Root)) return false;
    adapter = WirelessIpAdapter::FromServiceId(String::FromUtf8(wifi->id.c_str()));
    return true;
  }

  // The tool prints these texts on its two streams and ends with the code.
  void FakeTool(const char* tool, const std::string& out, const std::string& err = std::string(), int code = 0) {
    // The counter gives each fake its own pair of files, such as 1.out and 1.err for the first, so
    // a later fake in the same test does not overwrite the text of an earlier one.
    const std::string base = roots.Root() + "/" + std::to_string(++fakes);
    ASSERT_TRUE(test::WriteTestFile(base + ".out", out));
    ASSERT_TRUE(test::WriteTestFile(base + ".err", err));
    // The text goes through files and not into the script itself, so quotes, line breaks and
    // markup in it need no escaping for the shell.
    const std::string script =
        "cat '" + base + ".out'; cat '" + base + ".err' >&2; exit " + std::to_string(code);
    // The script is captured by value because the function is called after this helper has
    // returned. The shell takes the word after the script as its own name, and the script looks at
    // no arguments, so every run prints the same text.
    host::RegisterProgram(tool, "/bin/sh", [script] { return std::vector<std::string>{"-c", script, "tool"}; });
  }

  // The runs of one tool in the simulated tool log.
  std::vector<Strings> Runs(const char* tool) {
    // The log grows over the whole test, so the result holds all runs since the start, oldest
    // first, and not just those of the last call.
    std::vector<Strings> runs;
    for (const Strings& run : simHost->ToolLog())
      if (!run.empty() && run[0] == tool) runs.push_back(run);
    return runs;
  }

  // Error lines start with level 0. Leaving out the other levels lets a test compare the complete
  // list of errors without regard to ordinary tracing.
  Strings Errors() {
    Strings errors;
    for (const std::string& line : Traces())
      if (line[0] == '0') errors.push_back(line);
    return errors;
  }

  sim::WorldService* wifi = nullptr;
  WirelessIpAdapter adapter;
  int fakes = 0;
};

// The label must match in upper and lower case, and so must the word On. Blanks around the line
// and a missing blank after the colon do no harm, and other lines may come before it.
TEST_F(MacOsX105, ThePowerIsOnOnlyForALineEndingInOn) {
  struct Case {
    const char* output;
    bool on;
  };
  const Case cases[] = {
      {"AirPort Power: On\n", true},         {"   AirPort Power: On  \n", true},
      {"Other line\nAirPort Power: On", true}, {"AirPort Power: Off\n", false},
      {"AirPort Power: on\n", false},        {"airport power: On\n", false},
      {"AirPort Power:On\n", true},          {"", false},
  };
  ASSERT_TRUE(Begin());
  for (const Case& c : cases) {
    FakeTool(kNetworksetup, c.output);
    EXPECT_EQ(adapter.IsPoweredOn(), c.on) << c.output;
  }
  // A failed start is read as power off and not as an error of its own.
  host::UnregisterProgram(kNetworksetup);  // a tool that cannot be started
  EXPECT_FALSE(adapter.IsPoweredOn());
}

// SetPower asks for the state first and changes it only if it differs. The power is on at the
// start, so asking for on costs one run. Asking for off costs three: query, change, query again.
// Asking for off once more costs one, which makes five in total.
TEST_F(MacOsX105, APowerAlreadyAsAskedRunsNoChange) {
  ASSERT_TRUE(Begin());
  EXPECT_TRUE(adapter.SetPower(true));
  EXPECT_EQ(Runs("networksetup"), (std::vector<Strings>{{"networksetup", "-getairportpower"}}));
  EXPECT_TRUE(adapter.SetPower(false));
  EXPECT_EQ(Runs("networksetup"),
            (std::vector<Strings>{{"networksetup", "-getairportpower"},
                                  {"networksetup", "-getairportpower"},
                                  {"networksetup", "-setairportpower", "off"},
                                  {"networksetup", "-getairportpower"}}));
  EXPECT_TRUE(adapter.SetPower(false));
  EXPECT_EQ(Runs("networksetup").size(), 5u);
}

// One report of the wireless tool and the beacon expected from it. When none is true the beacon
// must be null and the fields after it are not looked at. The first field also names the test
// case.
struct Report {
  const char* what;
  std::string text;
  bool none;
  std::string ssid;
  int channel;
  int phyModes;
  List securities;
};

// Holds neither an authentication nor a channel line, so each row adds its own. The BSSID is
// written without leading zeros, as 2:7f:14:1:0:1, and must still be read as 02:7f:14:01:00:01.
const char* const kBaseReport =
    "     agrCtlRSSI: -65\n"
    "          state: running\n"
    "          BSSID: 2:7f:14:1:0:1\n"
    "           SSID: Home\n";

class ReportTable : public MacOsX105, public testing::WithParamInterface<Report> {};

TEST_P(ReportTable, TheCurrentNetworkIsReadFromTheLabelledLines) {
  const Report& r = GetParam();
  ASSERT_TRUE(Begin());
  FakeTool(kAirport, r.text);
  const WLanBeacon current = adapter.GetCurrentNetwork();
  ASSERT_EQ(current.IsNull(), r.none) << r.what;
  // A null beacon has been confirmed by now, and it has no values to compare.
  if (r.none) return;
  EXPECT_EQ(test::Utf8(current.GetSsid()), r.ssid) << r.what;
  EXPECT_EQ(current.GetBssid(), Mac("02:7f:14:01:00:01")) << r.what;
  EXPECT_EQ(current.GetChannel(), r.channel) << r.what;
  EXPECT_EQ(current.GetPhyModes(), r.phyModes) << r.what;
  // Every row that yields a network shares the agrCtlRSSI of -65 from the base report, so one
  // expected value serves them all.
  EXPECT_EQ(current.GetSignal(), 127) << r.what;
  EXPECT_EQ(test::Plain(current.GetSecurities()), r.securities) << r.what;
  EXPECT_TRUE(current.GetElements().IsEmpty());
}

// From "11,-1" only the 11 before the comma counts. Channels 1, 6 and 11 give modes 14, channels
// 36 and 149 give 9, and no channel gives 0. Where link auth is unknown, the 802.11 auth line
// decides: shared gives 0, 1, 1 and open gives 0, 0, 0. A value may hold a colon, as in "Cafe:
// upstairs", since only the first one ends the label. Without a BSSID there is no network, even if
// an SSID is given.
INSTANTIATE_TEST_SUITE_P(
    GetInfo, ReportTable,
    testing::Values(
        Report{"WPA2 in capitals", std::string(kBaseReport) + "      link auth: WPA2-PSK\n        channel: 11,-1\n", false,
               "Home", 11, 14, {{5, 3, 3}}},
        Report{"WPA", std::string(kBaseReport) + "      link auth: wpa-psk\n        channel: 6\n", false, "Home", 6, 14,
               {{2, 2, 2}}},
        Report{"WEP", std::string(kBaseReport) + "      link auth: unknown\n    802.11 auth: shared\n channel: 36\n",
               false, "Home", 36, 9, {{0, 1, 1}}},
        Report{"open", std::string(kBaseReport) + "      link auth: unknown\n    802.11 auth: open\n channel: 1\n", false,
               "Home", 1, 14, {{0, 0, 0}}},
        Report{"none", std::string(kBaseReport) + "      link auth: none\n        channel: 149\n", false, "Home", 149, 9,
               {{u, u, u}}},
        Report{"no channel: no modes", std::string(kBaseReport) + "      link auth: wpa2-psk\n", false, "Home", 0, 0,
               {{5, 3, 3}}},
        Report{"the last line of a label wins",
               std::string(kBaseReport) + "           SSID: Cafe: upstairs\n link auth: wpa2-psk\n channel: 6\n", false,
               "Cafe: upstairs", 6, 14, {{5, 3, 3}}},
        Report{"radio off", "AirPort: Off\n", true, "", 0, 0, {}},
        Report{"no BSSID", "           SSID: Home\n        channel: 6\n", true, "", 0, 0, {}},
        Report{"nothing", "", true, "", 0, 0, {}}),
                         test::NameBy(&Report::what));

// The interface is joined to Cafe in the simulated world, so it is the disabled service alone that
// makes the answer null. The wireless tool is not even run.
TEST_F(MacOsX105, ADisabledServiceHasNoCurrentNetwork) {
  wifi->enabled = false;
  wifi->wifi.joined = "02:7f:14:01:00:02";
  ASSERT_TRUE(Begin());
  EXPECT_TRUE(adapter.GetCurrentNetwork().IsNull());
  EXPECT_TRUE(Runs("airport").empty());
}

// The profile asks for WPA2 but has no key, and the Keychain holds none for it. The join still
// runs, without a password argument, and is refused. One or two attempts are accepted, but they
// must be the same command and leave a single error line.
TEST_F(MacOsX105, AKeylessProfileWithoutAStoredPasswordIsTriedWithoutOne) {
  ASSERT_TRUE(Begin());
  EXPECT_FALSE(adapter.Connect(WLanConnectionProfile::Make("Home", String(), 5, 3, 3)));
  const std::vector<Strings> runs = Runs("airport");
  ASSERT_GE(runs.size(), 1u);
  ASSERT_LE(runs.size(), 2u);
  for (const Strings& run : runs) EXPECT_EQ(run, (Strings{"airport", "--associate=Home"}));
  ASSERT_EQ(Errors().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this checks the beginning
  // of the line and leaves the tool's own wording open.
  EXPECT_EQ(Errors()[0].rfind("0 Associate failed with error: \"Error: ", 0), 0u) << Errors()[0];
}

// Success is silence: text on standard output fails the join even with exit code 0. When both
// streams have text, the error stream is the one quoted. The single error line each time shows
// that a printed answer is not tried again.
TEST_F(MacOsX105, AnythingTheJoinPrintsIsItsErrorAndEndsIt) {
  ASSERT_TRUE(Begin());
  FakeTool(kAirport, "Joined, sort of\n");
  EXPECT_FALSE(adapter.Connect(WLanConnectionProfile::Make("Cafe", String(), 0, 0, 0)));
  EXPECT_EQ(Errors(), (Strings{"0 Associate failed with error: \"Joined, sort of\n\""}));
  FakeTool(kAirport, "ignored\n", "refused\n", 1);
  // Drops the error of the first join, so the next comparison sees only that of the second.
  Clear();
  EXPECT_FALSE(adapter.Connect(WLanConnectionProfile::Make("Cafe", String(), 0, 0, 0)));
  EXPECT_EQ(Errors(), (Strings{"0 Associate failed with error: \"refused\n\""}));
}

// The wait is measured on the test's clock, as the difference in time slept: 2000 milliseconds for
// the one attempt that Home needs with the right key.
TEST_F(MacOsX105, EachAcceptedAttemptWaitsTwoSeconds) {
  ASSERT_TRUE(Begin());
  const int64_t before = clock.SleptMilliseconds();
  EXPECT_TRUE(adapter.Connect(WLanConnectionProfile::Make("Home", "secret passphrase", 5, 3, 3)));
  EXPECT_EQ(clock.SleptMilliseconds() - before, 2000);
  // The log hides the password, so this shows that one was passed but not which; the successful
  // join above shows that it was the right one.
  EXPECT_EQ(Runs("airport").front(), (Strings{"airport", "--associate=Home", "--password=<redacted>"}));
  // A tool that never starts: five attempts at once, no wait.
  host::UnregisterProgram(kAirport);
  const int64_t again = clock.SleptMilliseconds();
  // The wait belongs to attempts the tool accepted, so runs that never start must leave the slept
  // time unchanged.
  EXPECT_FALSE(adapter.Connect(WLanConnectionProfile::Make("Cafe", String(), 0, 0, 0)));
  EXPECT_EQ(clock.SleptMilliseconds(), again);
}

// Storing comes before joining. A WPA passphrase needs at least eight characters and "7 chars" has
// seven, so the profile is refused and the wireless tool never runs. The open network needs no
// key, so it is stored at the front of the list and joined.
TEST_F(MacOsX105, AProfileThatCannotBeStoredIsNeverJoined) {
  ASSERT_TRUE(Begin());
  EXPECT_FALSE(adapter.ConnectAndSave(WLanConnectionProfile::Make("Home", "7 chars", 5, 3, 3)));
  EXPECT_TRUE(Runs("airport").empty());
  EXPECT_TRUE(adapter.ConnectAndSave(WLanConnectionProfile::Make("Cafe", String(), 0, 0, 0)));
  EXPECT_EQ(adapter.GetProfileAt(0).ssid, String("Cafe"));
}

// Leaving fails both when the tool prints an error and when it cannot be started at all.
TEST_F(MacOsX105, LeavingReportsWhatTheToolPrints) {
  ASSERT_TRUE(Begin());
  FakeTool(kAirport, "", "Error: busy\n", 1);
  EXPECT_FALSE(adapter.Disconnect());
  EXPECT_EQ(Errors(), (Strings{"0 Disassociate failed with error: \"Error: busy\n\""}));
  host::UnregisterProgram(kAirport);
  EXPECT_FALSE(adapter.Disconnect());
}

// What the wireless tool lists for a network (the keys the back end reads).
sim::Dictionary ToolEntry(const char* ssid, const char* bssid) {
  // Everything but the name and the BSSID is the same in each entry, so only those two can decide
  // which entries a filtered scan keeps.
  sim::Dictionary entry = sim::NewDictionary();
  sim::SetString(entry.Get(), "SSID_STR", ssid);
  sim::SetString(entry.Get(), "BSSID", bssid);
  sim::SetInteger(entry.Get(), "RSSI", -65);
  sim::SetInteger(entry.Get(), "CHANNEL", 6);
  sim::SetInteger(entry.Get(), "CAPABILITIES", 1);
  return entry;
}

// The fake prints the same three networks for every scan, so the choice is made after the tool has
// answered. The name must match as a whole and in case: asking for Home leaves out both Homeless
// and home. The BSSID is compared by value, so 02:7f:14:01:00:04 finds the entry printed as
// 2:7f:14:1:0:4.
TEST_F(MacOsX105, AScanForAnSsidKeepsOnlyThatSsid) {
  ASSERT_TRUE(Begin());
  cf::Owned<cf::CFMutableArrayRef> list = sim::NewArray();
  cf::CFArrayAppendValue(list.Get(), ToolEntry("Home", "2:7f:14:1:0:1").Get());
  cf::CFArrayAppendValue(list.Get(), ToolEntry("Homeless", "2:7f:14:1:0:3").Get());
  cf::CFArrayAppendValue(list.Get(), ToolEntry("home", "2:7f:14:1:0:4").Get());
  FakeTool(kAirport, sim::ToXml(list.Get()));
  EXPECT_EQ(test::Ssids(adapter.Scan("Home", MacAddress(), false)), (Strings{"Home"}));
  EXPECT_EQ(test::Ssids(adapter.Scan()), (Strings{"Home", "Homeless", "home"}));
  EXPECT_EQ(test::Ssids(adapter.Scan(String(), Mac("02:7f:14:01:00:04"), true)), (Strings{"home"}));
  EXPECT_TRUE(Errors().empty());
}

// Two kinds of wrong output end in an empty scan. Text that cannot be parsed leaves two errors,
// the second quoting both streams. A valid property list that holds a dictionary in place of an
// array leaves one, which quotes the whole output.
TEST_F(MacOsX105, ScanOutputThatIsNoListOfNetworksIsTraced) {
  ASSERT_TRUE(Begin());
  FakeTool(kAirport, "garbage", "oops");
  EXPECT_TRUE(adapter.Scan().IsEmpty());
  const Strings errors = Errors();
  ASSERT_EQ(errors.size(), 2u);  // the property-list reader's, then the scan's
  EXPECT_EQ(errors[0].rfind("0 Ryx::MacOsX::CFPropertyListCreateFromXmlString - error parsing!", 0), 0u);
  EXPECT_EQ(errors[1], std::string("0 ") + kAirport +
                           " failed to return a valid PLIST to stdout and instead returned:\r\nSTDOUT: garbage\r\nSTDERR: oops");
  Clear();
  sim::Dictionary single = ToolEntry("Home", "2:7f:14:1:0:1");
  const std::string xml = sim::ToXml(single.Get());
  FakeTool(kAirport, xml);
  EXPECT_TRUE(adapter.Scan().IsEmpty());
  // The tool's path, then its output (one argument used to fill both).
  EXPECT_EQ(Errors(), (Strings{std::string("0 ") + kAirport +
                               " returned a PLIST string.  Expected was an Array, but we got the following:\r\n" + xml}));
}

// The name holds a two-byte and a three-byte UTF-8 sequence. It has to survive both directions:
// out as an argument of the tool and back in the scan's property list.
TEST_F(MacOsX105, NamesOutsideAsciiComeThroughTheTools) {
  builder.Bss("02:7f:14:01:00:05", "Caf\xC3\xA9 \xE2\x98\x95", "open");
  ASSERT_TRUE(Begin());
  const String name = String::FromUtf8("Caf\xC3\xA9 \xE2\x98\x95");
  EXPECT_EQ(test::Ssids(adapter.Scan(name, MacAddress(), false)), (Strings{"Caf\xC3\xA9 \xE2\x98\x95"}));
  EXPECT_TRUE(adapter.Connect(WLanConnectionProfile::Make(name, String(), 0, 0, 0)));
  EXPECT_TRUE(adapter.IsConnectedTo(name));
}

// Home starts second in the list with known identifiers. Storing it at position 0 moves it to the
// front and leaves two entries, so the old one was replaced. The password identifier is also the
// service name of the Keychain item, so keeping it lets the new passphrase replace the old one in
// that same item.
TEST_F(MacOsX105, StoringANetworkAgainKeepsItsIdentifiersAndOneKeychainItem) {
  builder.PreferredNetwork(*wifi, "Cafe", "Open")
      .PreferredNetwork(*wifi, "Home", "WPA2 Personal", "NETWORK-ID", "PASSWORD-ID");
  builder.SystemKeychain().items = {{"Home", "AirPort network password", "Home", "PASSWORD-ID", "old passphrase"}};
  ASSERT_TRUE(Begin());
  ASSERT_TRUE(adapter.InsertProfile(WLanConnectionProfile::Make("Home", "new passphrase", 5, 3, 3), 0));
  // Held in a variable while the array and the entries read from it are in use, since those are
  // plain references that own nothing.
  const sim::Dictionary preferences = simHost->StoredPreferences();
  cf::CFArrayRef list = sim::ArrayOf(
      sim::DictionaryOf(sim::DictionaryOf(sim::DictionaryOf(preferences.Get(), "NetworkServices"), wifi->id), "AirPort"),
      "PreferredNetworks");
  ASSERT_EQ(cf::CFArrayGetCount(list), 2);
  auto home = static_cast<cf::CFDictionaryRef>(cf::CFArrayGetValueAtIndex(list, 0));
  EXPECT_EQ(sim::StringOf(home, "SSID_STR"), "Home");
  EXPECT_EQ(sim::StringOf(home, "SecurityType"), "WPA2 Personal");
  EXPECT_EQ(sim::StringOf(home, "Unique Network ID"), "NETWORK-ID");
  EXPECT_EQ(sim::StringOf(home, "Unique Password ID"), "PASSWORD-ID");
  const std::vector<sim::KeychainItemView> items = simHost->KeychainItems(sim::KeychainKind::System);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].account, "Home");
  EXPECT_EQ(items[0].service, "PASSWORD-ID");
  EXPECT_EQ(items[0].password, "new passphrase");

  // A WPA profile is another network: new identifiers.
  ASSERT_TRUE(adapter.InsertProfile(WLanConnectionProfile::Make("Home", "new passphrase", 2, 2, 2), 0));
  // Read afresh, because the copy taken earlier still shows the list from before this second
  // insertion.
  const sim::Dictionary after = simHost->StoredPreferences();
  cf::CFArrayRef changed = sim::ArrayOf(
      sim::DictionaryOf(sim::DictionaryOf(sim::DictionaryOf(after.Get(), "NetworkServices"), wifi->id), "AirPort"),
      "PreferredNetworks");
  auto wpa = static_cast<cf::CFDictionaryRef>(cf::CFArrayGetValueAtIndex(changed, 0));
  EXPECT_EQ(sim::StringOf(wpa, "SecurityType"), "WPA Personal");
  // With the same name but another security type the old identifier must not be taken over.
  EXPECT_NE(sim::StringOf(wpa, "Unique Network ID"), "NETWORK-ID");
  // Still two: the WPA entry did not become a third one beside the others.
  EXPECT_EQ(cf::CFArrayGetCount(changed), 2);
}

}  // namespace
}  // namespace Ryx::Networking
