// The 10.5 Wi-Fi tools as the library runs them: networksetup and the
// wireless tool, through the program map, over a simulated air.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/core/ByteArray.h"
#include "platform/networking/WLanBeaconIE.h"
#include "platform/system/Task.h"
#include "port/cf/CFBoolean.h"
#include "port/cf/CFData.h"
#include "port/sc/SystemConfiguration.h"
#include "sim/world/PlistValues.h"
#include "tests/support/SimHostFixture.h"

namespace sim {
namespace {

using cf::Owned;
using Ryx::Networking::WLanBeaconIE;
using Ryx::Networking::WLanSecurity;

// One finished run. Both streams are kept apart so that tests can require silence on one while
// reading the other.
struct ToolRun {
  int exitCode;
  std::string out, err;
};

using test::Utf8;

// Runs the program to its end before reading the exit code and the output, which are then copied
// out as UTF-8 because the task dies with this call.
ToolRun RunTool(const char* program, const std::vector<std::string>& arguments) {
  std::vector<Ryx::String> list;
  for (const std::string& argument : arguments) list.push_back(Ryx::String(argument.c_str()));
  Ryx::Io::Task task{Ryx::String(program), Ryx::Array<Ryx::String>(list)};
  task.Run();
  return ToolRun{task.GetExitCode(), Utf8(task.GetStandardOutput()), Utf8(task.GetStandardError())};
}

ToolRun Airport(const std::vector<std::string>& arguments) { return RunTool(kAirportTool, arguments); }
ToolRun Networksetup(const std::vector<std::string>& arguments) { return RunTool(kNetworksetupTool, arguments); }

std::set<std::string> Keys(cf::CFDictionaryRef dictionary) {
  std::set<std::string> keys;
  for (const auto& [key, value] : dictionary->Entries()) keys.insert(sim::Utf8(key));
  return keys;
}

// A null array gives an empty list. A network without a WPA or RSN dictionary therefore compares
// equal to a case with no selectors.
std::vector<int64_t> Integers(cf::CFArrayRef array) {
  std::vector<int64_t> values;
  for (cf::CFTypeRef value : array ? array->Values() : std::vector<cf::CFTypeRef>{}) {
    int64_t number = 0;
    cf::CFNumberGetValue(static_cast<cf::CFNumberRef>(value), cf::kCFNumberSInt64Type, &number);
    values.push_back(number);
  }
  return values;
}

class WifiTools : public test::SimHostTest {
 protected:
  // Sets up five networks, one for each kind the tests tell apart: open, WEP, WPA2, hidden WPA2
  // and mixed. The scan test expects them in this order, so a network added or moved here needs
  // the same change in its table. The wired en0 is there to be refused as a Wi-Fi interface. Start
  // is left to the tests, which may still change the world.
  void SetUp() override {
    builder.Lan("home", "127.20.1.0/24");
    builder.Ethernet("en0");
    wifi = &builder.Wifi("en1");
    // Signal and channel are set only where a test needs them to differ. The others are expected
    // to scan with -50 and channel 6.
    WorldBss& open = builder.Bss("02:7f:14:01:00:02", "Tovel7AB3C");
    open.lan = "home";
    open.rssi = -45;
    builder.Bss("02:7f:14:01:00:03", "CafeWep", "wep").key = "0123456789";
    WorldBss& wpa2 = builder.Bss("02:7f:14:01:00:04", "IEEE", "wpa2");
    wpa2.key = "password";
    wpa2.channel = 11;
    wpa2.rssi = -70;
    wpa2.lan = "home";
    WorldBss& hidden = builder.Bss("02:7f:14:01:00:05", "Secret", "wpa2");
    hidden.key = "hidden passphrase";
    // A plain scan lists this network with an empty name; a scan for its name reveals it.
    hidden.hidden = true;
    builder.Bss("02:7f:14:01:00:06", "Mixed", "wpa+wpa2").key = "mixed passphrase";
  }

  // The scan's property list, one dictionary per network, by BSSID.
  std::vector<cf::CFDictionaryRef> ScanEntries(const ToolRun& run) {
    std::string error;
    // The parsed list is kept in the fixture because the returned entries are bare references into
    // it. The next call replaces it, so entries of an earlier scan must not be used after that.
    scanned = FromXml(run.out, error);
    EXPECT_TRUE(scanned) << error << "\n" << run.out;
    std::vector<cf::CFDictionaryRef> entries;
    // Anything but an array gives no entries, the same result as an empty scan. A test that cares
    // about the difference checks the type of scanned itself.
    if (cf::CFGetTypeID(scanned.Get()) != cf::CFArrayGetTypeID()) return entries;
    for (cf::CFTypeRef value : static_cast<cf::CFArrayRef>(scanned.Get())->Values())
      entries.push_back(static_cast<cf::CFDictionaryRef>(value));
    return entries;
  }

  Owned<cf::CFPropertyListRef> scanned;
  WorldService* wifi = nullptr;  // the builder keeps it where it is
};

TEST_F(WifiTools, NetworksetupReportsAndSwitchesThePower) {
  ASSERT_TRUE(Start());
  ToolRun power = Networksetup({"-getairportpower"});
  EXPECT_EQ(power.exitCode, 0);
  EXPECT_EQ(power.out, "AirPort Power: On\n");
  EXPECT_EQ(power.err, "");

  // No interface is named, so the tool has to find the Wi-Fi one itself. The radio of en1 and both
  // forms of the query below confirm which one it took.
  ToolRun off = Networksetup({"-setairportpower", "off"});
  EXPECT_EQ(off.exitCode, 0);
  EXPECT_EQ(off.out + off.err, "");
  EXPECT_FALSE(simHost->RadioOf("en1").power);
  EXPECT_EQ(Networksetup({"-getairportpower"}).out, "AirPort Power: Off\n");
  EXPECT_EQ(Networksetup({"-getairportpower", "en1"}).out, "AirPort Power: Off\n");

  EXPECT_EQ(Networksetup({"-setairportpower", "en1", "on"}).exitCode, 0);
  EXPECT_EQ(Networksetup({"-getairportpower"}).out, "AirPort Power: On\n");

  // The word is matched by case: "off" was accepted alone above, while "On" is refused with a
  // message on the error stream only.
  ToolRun wrong = Networksetup({"-setairportpower", "On"});
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_EQ(wrong.out, "");
  EXPECT_NE(wrong.err, "");
  ToolRun wired = Networksetup({"-getairportpower", "en0"});
  EXPECT_EQ(wired.exitCode, 1);
  EXPECT_EQ(wired.err, "en0 is not a Wi-Fi interface.\n");
}

TEST_F(WifiTools, TheScanListsEveryNetworkWithTheDictionaryKeys) {
  ASSERT_TRUE(Start());
  ToolRun run = Airport({"--scan", "--xml"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  std::vector<cf::CFDictionaryRef> entries = ScanEntries(run);
  // Must stop the test on a mismatch, since the loop below uses the entry's index to pick its
  // case.
  ASSERT_EQ(entries.size(), 5u);

  struct Case {
    const char* bssid;
    const char* ssid;
    int64_t rssi, channel, capabilities;
    bool wep;
    std::vector<int64_t> wpaSelectors, rsnSelectors;  // empty: no such dictionary
    // What the library's own parser makes of the raw elements. It is empty for the open and the
    // WEP network, which have no WPA or RSN dictionary either.
    std::vector<WLanSecurity> read;
  };
  // The tool writes each BSSID byte without its leading zero, so 02:7f:14:01:00:02 becomes
  // 2:7f:14:1:0:2. Capabilities are 0x01 for the open network and 0x11 for the four with a key,
  // while the WEP flag is true for the WEP one alone.
  const Case cases[] = {
      {"2:7f:14:1:0:2", "Tovel7AB3C", -45, 6, 0x01, false, {}, {}, {}},
      {"2:7f:14:1:0:3", "CafeWep", -50, 6, 0x11, true, {}, {}, {}},
      {"2:7f:14:1:0:4", "IEEE", -70, 11, 0x11, false, {}, {2}, {{5, 3, 3}}},
      {"2:7f:14:1:0:5", "", -50, 6, 0x11, false, {}, {2}, {{5, 3, 3}}},
      {"2:7f:14:1:0:6", "Mixed", -50, 6, 0x11, false, {2}, {2}, {{5, 3, 2}, {2, 2, 2}}},
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    const Case& c = cases[i];
    cf::CFDictionaryRef entry = entries[i];
    SCOPED_TRACE(c.bssid);
    // The whole key set is compared, so an extra key fails as well as an absent one. Open and WEP
    // networks have these seven, WPA2 ones eight with RSN_IE, and the mixed one nine.
    std::set<std::string> keys{"SSID_STR", "BSSID", "RSSI", "CHANNEL", "IE", "CAPABILITIES", "WEP"};
    if (!c.wpaSelectors.empty()) keys.insert("WPA_IE");
    if (!c.rsnSelectors.empty()) keys.insert("RSN_IE");
    EXPECT_EQ(Keys(entry), keys);
    EXPECT_EQ(StringOf(entry, "BSSID"), c.bssid);
    EXPECT_EQ(StringOf(entry, "SSID_STR"), c.ssid);
    EXPECT_EQ(IntegerOf(entry, "RSSI"), c.rssi);
    EXPECT_EQ(IntegerOf(entry, "CHANNEL"), c.channel);
    EXPECT_EQ(IntegerOf(entry, "CAPABILITIES"), c.capabilities);
    EXPECT_EQ(BooleanOf(entry, "WEP"), c.wep);
    EXPECT_EQ(Integers(ArrayOf(DictionaryOf(entry, "WPA_IE"), "IE_KEY_WPA_AUTHSELS")), c.wpaSelectors);
    EXPECT_EQ(Integers(ArrayOf(DictionaryOf(entry, "RSN_IE"), "IE_KEY_RSN_AUTHSELS")), c.rsnSelectors);
    cf::CFTypeRef ie = ValueOf(entry, "IE");
    // The type is asserted first because the cast below does not check it.
    ASSERT_EQ(cf::CFGetTypeID(ie), cf::CFDataGetTypeID());
    auto data = static_cast<cf::CFDataRef>(ie);
    std::vector<WLanBeaconIE> elements;
    // The parser returns how many bytes it used. Equality with the full size shows that the
    // elements fill the data exactly, with no torn element at the end.
    EXPECT_EQ(WLanBeaconIE::ParseElements(elements, data->Bytes().data(), static_cast<unsigned>(data->Bytes().size())),
              data->Bytes().size());
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements[0].id, 0);  // the name element, empty for the hidden network
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(elements[0].data), elements[0].length), c.ssid);
    // Collects over all security elements of the network, so the mixed one ends with two entries,
    // in the order the parser meets them.
    std::vector<WLanSecurity> read;
    for (const WLanBeaconIE& element : elements)
      if (WLanBeaconIE::IsWellFormedSecurityElement(element)) WLanBeaconIE::AddSecuritiesFromElement(element, read);
    EXPECT_EQ(read, c.read);
  }
}

TEST_F(WifiTools, AScanForANameFindsTheHiddenNetwork) {
  ASSERT_TRUE(Start());
  // Only the network asked for comes back, one entry instead of five, and now with its name filled
  // in.
  std::vector<cf::CFDictionaryRef> entries = ScanEntries(Airport({"--scan=Secret", "--xml"}));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(StringOf(entries[0], "SSID_STR"), "Secret");
  EXPECT_EQ(StringOf(entries[0], "BSSID"), "2:7f:14:1:0:5");
}

TEST_F(WifiTools, AssociateIsSilentOnSuccessAndSaysWhyOtherwise) {
  ASSERT_TRUE(Start());
  // Both failures come before the successful join, so they start from a radio that has joined
  // nothing.
  ToolRun wrong = Airport({"--associate=IEEE", "--password=not the key"});
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err, "Error: The network \"IEEE\" did not accept the key\n");
  ToolRun missing = Airport({"--associate=Nobody"});
  EXPECT_EQ(missing.err, "Error: Could not find the network \"Nobody\"\n");

  ToolRun joined = Airport({"--associate=IEEE", "--password=password"});
  EXPECT_EQ(joined.exitCode, 0);
  EXPECT_EQ(joined.out + joined.err, "");
  // The host keeps the BSSID as the world spells it, with leading zeros; the report below prints
  // the same address without them.
  EXPECT_EQ(simHost->RadioOf("en1").joined, "02:7f:14:01:00:04");

  ToolRun info = Airport({"--getinfo"});
  EXPECT_EQ(info.exitCode, 0);
  // The text is compared whole, so the right-aligned labels, the order of the lines and the
  // channel's "11,-1" form are all fixed by this test.
  EXPECT_EQ(info.out,
            "     agrCtlRSSI: -70\n"
            "          state: running\n"
            "    802.11 auth: open\n"
            "      link auth: wpa2-psk\n"
            "          BSSID: 2:7f:14:1:0:4\n"
            "           SSID: IEEE\n"
            "        channel: 11,-1\n");

  // Passwords never reach the tool log.
  for (const std::vector<std::string>& words : simHost->ToolLog())
    for (const std::string& word : words) EXPECT_EQ(word.find("password=p"), std::string::npos) << word;
  std::vector<std::vector<std::string>> log = simHost->ToolLog();
  // Four runs so far: the wrong key, the unknown network, the join and the report. Index 2 is
  // therefore the join, with its key replaced but the option name kept.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[2], (std::vector<std::string>{"airport", "--associate=IEEE", "--password=<redacted>"}));

  ToolRun left = Airport({"--disassociate"});
  EXPECT_EQ(left.exitCode, 0);
  EXPECT_EQ(left.out + left.err, "");
  // After leaving, the report shrinks to the state line alone; signal, BSSID and name are gone.
  EXPECT_EQ(Airport({"--getinfo"}).out, "          state: init\n");
}

TEST_F(WifiTools, TheReportOfAWepAndAnOpenNetwork) {
  ASSERT_TRUE(Start());
  ASSERT_EQ(Airport({"--associate=CafeWep", "--password=0123456789"}).exitCode, 0);
  ToolRun wep = Airport({"--getinfo"});
  // The link authentication is unknown for WEP and for open networks alike, so the 802.11 line is
  // what separates them: shared here, open below.
  EXPECT_NE(wep.out.find("    802.11 auth: shared\n      link auth: unknown\n"), std::string::npos) << wep.out;
  // Joins straight from the WEP network without leaving it first; the new report must show only
  // the later choice.
  ASSERT_EQ(Airport({"--associate=Tovel7AB3C"}).exitCode, 0);
  ToolRun open = Airport({"--getinfo"});
  EXPECT_NE(open.out.find("    802.11 auth: open\n      link auth: unknown\n"), std::string::npos) << open.out;
  EXPECT_NE(open.out.find("           SSID: Tovel7AB3C\n"), std::string::npos) << open.out;
}

TEST_F(WifiTools, ARadioThatIsOffReportsOffAndSeesNothing) {
  ASSERT_TRUE(Start());
  ASSERT_EQ(Networksetup({"-setairportpower", "off"}).exitCode, 0);
  EXPECT_EQ(Airport({"--getinfo"}).out, "AirPort: Off\n");
  // With the radio off a scan still succeeds and prints a list, just an empty one, whereas a join
  // fails with exit code 1.
  ToolRun scan = Airport({"--scan", "--xml"});
  EXPECT_EQ(scan.exitCode, 0);
  EXPECT_TRUE(ScanEntries(scan).empty());
  // ScanEntries also returns nothing for a root of another type, so this shows that the output
  // really was an array.
  EXPECT_EQ(cf::CFGetTypeID(scanned.Get()), cf::CFArrayGetTypeID());
  ToolRun join = Airport({"--associate=Tovel7AB3C"});
  EXPECT_EQ(join.exitCode, 1);
  EXPECT_EQ(join.err, "Error: The Wi-Fi radio is off\n");
}

TEST_F(WifiTools, AddingAPreferredNetworkStoresItAtTheIndexWithoutItsKey) {
  // Added after the en1 service of SetUp, so it is the last service of the world, which the lookup
  // further down relies on.
  WorldService& second = builder.Wifi("en2");
  builder.PreferredNetwork(second, "First", "Open").PreferredNetwork(second, "Second", "WPA2 Personal");
  ASSERT_TRUE(Start(Role::User));
  // Refused for the role alone: the same arguments succeed once the running host is switched to
  // root.
  ToolRun refused = Networksetup({"-addpreferredwirelessnetworkatindex", "en2", "Home", "1", "WPA2", "secret key 1"});
  EXPECT_EQ(refused.exitCode, 1);
  simHost->SetRole(Role::Root);
  ToolRun added = Networksetup({"-addpreferredwirelessnetworkatindex", "en2", "Home", "1", "WPA2", "secret key 1"});
  EXPECT_EQ(added.exitCode, 0) << added.err;
  // An index past the end appends. The list is First, Home, Second by now, so 9 puts Cafe at
  // position 3.
  EXPECT_EQ(Networksetup({"-addpreferredwirelessnetworkatindex", "en2", "Cafe", "9", "Open"}).exitCode, 0);
  // WPA2 without a password and a negative index are both refused. Neither may leave an entry,
  // which the count of 4 below confirms.
  EXPECT_EQ(Networksetup({"-addpreferredwirelessnetworkatindex", "en2", "Bad", "0", "WPA2"}).exitCode, 1);
  EXPECT_EQ(Networksetup({"-addpreferredwirelessnetworkatindex", "en2", "Bad", "-1", "Open"}).exitCode, 1);

  // What the library reads through the SystemConfiguration stand-in.
  Owned<sc::SCPreferencesRef> prefs(sc::SCPreferencesCreate(nullptr, Text("test").Get(), nullptr));
  const WorldService& service = simHost->GetWorld().services.back();
  // The copied service is owned and must stay alive while its interface, configuration and list
  // are read, as those are borrowed from it.
  Owned<sc::SCNetworkServiceRef> found(sc::SCNetworkServiceCopy(prefs.Get(), Text(service.id).Get()));
  ASSERT_TRUE(found);
  cf::CFDictionaryRef config = sc::SCNetworkInterfaceGetConfiguration(sc::SCNetworkServiceGetInterface(found.Get()));
  ASSERT_NE(config, nullptr);
  cf::CFArrayRef list = ArrayOf(config, "PreferredNetworks");
  ASSERT_EQ(cf::CFArrayGetCount(list), 4);
  std::vector<std::string> names, types;
  for (cf::CFTypeRef value : list->Values()) {
    auto entry = static_cast<cf::CFDictionaryRef>(value);
    names.push_back(StringOf(entry, "SSID_STR").value_or("?"));
    types.push_back(StringOf(entry, "SecurityType").value_or("?"));
    // An entry without an ID becomes an empty string and fails the length check, so this also
    // proves that each entry has one.
    EXPECT_EQ(StringOf(entry, "Unique Network ID").value_or("").size(), 36u);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Home", "Second", "Cafe"}));
  // The tool takes the short "WPA2" but stores "WPA2 Personal", the same form the builder used for
  // Second.
  EXPECT_EQ(types, (std::vector<std::string>{"Open", "WPA2 Personal", "WPA2 Personal", "Open"}));
  auto home = static_cast<cf::CFDictionaryRef>(cf::CFArrayGetValueAtIndex(list, 1));
  auto cafe = static_cast<cf::CFDictionaryRef>(cf::CFArrayGetValueAtIndex(list, 3));
  const std::string passwordId = StringOf(home, "Unique Password ID").value_or("");
  EXPECT_EQ(passwordId.size(), 36u);
  // An open network has no password, so there is no item for an ID to point to.
  EXPECT_FALSE(ValueOf(cafe, "Unique Password ID"));

  // The key went to the system keychain under the password ID, as the
  // library looks it up before 10.7.
  std::vector<KeychainItemView> items = simHost->KeychainItems(KeychainKind::System);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].label, "Home");
  EXPECT_EQ(items[0].description, "AirPort network password");
  EXPECT_EQ(items[0].account, "Home");
  EXPECT_EQ(items[0].service, passwordId);
  EXPECT_EQ(items[0].password, "secret key 1");

  std::vector<std::vector<std::string>> log = simHost->ToolLog();
  ASSERT_GE(log.size(), 2u);
  // Index 0 is the run refused for its role, which is logged too. The password is a bare argument
  // here with no option name, so the whole word is replaced.
  EXPECT_EQ(log[1], (std::vector<std::string>{"networksetup", "-addpreferredwirelessnetworkatindex", "en2", "Home",
                                              "1", "WPA2", "<redacted>"}));
}

// The preferred networks of a Wi-Fi service as the stored preferences hold them.
std::vector<std::string> PreferredNames(SimHost& host, const std::string& serviceId) {
  // Holds the stored preferences for the length of the call; the dictionaries and the list below
  // are borrowed from it.
  Dictionary stored = host.StoredPreferences();
  cf::CFDictionaryRef entity =
      DictionaryOf(DictionaryOf(DictionaryOf(stored.Get(), "NetworkServices"), serviceId), "AirPort");
  std::vector<std::string> names;
  // A service without a list gives no names. Each entry becomes the name and the security type, as
  // in "IEEE WEP", with "?" for a value that is absent.
  cf::CFArrayRef list = ArrayOf(entity, "PreferredNetworks");
  for (cf::CFTypeRef value : list ? list->Values() : std::vector<cf::CFTypeRef>{})
    names.push_back(StringOf(static_cast<cf::CFDictionaryRef>(value), "SSID_STR").value_or("?") + " " +
                    StringOf(static_cast<cf::CFDictionaryRef>(value), "SecurityType").value_or("?"));
  return names;
}

TEST_F(WifiTools, ASystemThatRemembersPutsWhatItJoinsFirstWhileTheSettingIsOn) {
  // Remembering takes two things: a system able to do it, set here, and the service's own
  // RememberRecentNetworks setting, switched on halfway through the test.
  wifi->wifi.systemRemembers = true;
  builder.PreferredNetwork(*wifi, "Other", "Open").PreferredNetwork(*wifi, "IEEE", "WEP");
  ASSERT_TRUE(Start());
  // The setting is off: nothing is added.
  ASSERT_EQ(Airport({"--associate=Tovel7AB3C"}).exitCode, 0);
  EXPECT_EQ(PreferredNames(*simHost, wifi->id), (std::vector<std::string>{"Other Open", "IEEE WEP"}));

  Owned<sc::SCPreferencesRef> prefs(sc::SCPreferencesCreate(nullptr, Text("test").Get(), nullptr));
  Owned<sc::SCNetworkServiceRef> service(sc::SCNetworkServiceCopy(prefs.Get(), Text(wifi->id).Get()));
  sc::SCNetworkInterfaceRef interface = sc::SCNetworkServiceGetInterface(service.Get());
  // Setting a configuration replaces the whole dictionary, so the change is made on a copy. A new
  // dictionary with the one key would lose the preferred networks.
  Owned<cf::CFMutableDictionaryRef> config(cf::CFDictionaryCreateMutableCopy(
      nullptr, 0, sc::SCNetworkInterfaceGetConfiguration(interface)));
  SetBoolean(config.Get(), "RememberRecentNetworks", true);
  ASSERT_TRUE(sc::SCNetworkInterfaceSetConfiguration(interface, config.Get()));
  // The lock is held from here until the change has been committed and applied. Committing writes
  // the preferences and applying makes the running system take them up.
  ASSERT_TRUE(sc::SCPreferencesLock(prefs.Get(), true));
  ASSERT_TRUE(sc::SCPreferencesCommitChanges(prefs.Get()));
  ASSERT_TRUE(sc::SCPreferencesApplyChanges(prefs.Get()));
  sc::SCPreferencesUnlock(prefs.Get());

  // IEEE was second and stored as WEP. The join moves it to the front and corrects its type to
  // that of the network actually joined, without leaving the old entry behind.
  ASSERT_EQ(Airport({"--associate=IEEE", "--password=password"}).exitCode, 0);
  // The joined network replaces the entries of its name.
  EXPECT_EQ(PreferredNames(*simHost, wifi->id), (std::vector<std::string>{"IEEE WPA2 Personal", "Other Open"}));
}

TEST_F(WifiTools, ALockedSystemKeychainStoresNoPreferredNetwork) {
  // Lock the keychain before the start, so that the add meets it locked. The network is a WEP one
  // with a key, since an open one would have nothing to store.
  builder.SystemKeychain().locked = true;
  ASSERT_TRUE(Start());
  ToolRun refused = Networksetup({"-addpreferredwirelessnetworkatindex", "en1", "Home", "0", "WEP", "0123456789"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "** Error: The password could not be stored: the system keychain is locked.\n");
  EXPECT_TRUE(simHost->KeychainItems(KeychainKind::System).empty());
  // The password is dealt with before the list counts as changed: a keychain failure must not
  // leave a preferred network whose password was lost.
  EXPECT_EQ(simHost->Counter("PreferredNetworkAdds"), 0);
}

}  // namespace
}  // namespace sim
