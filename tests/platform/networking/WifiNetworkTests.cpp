// Scan results read into beacons: the 10.5 tool's dictionaries and the
// CoreWLAN 1 and 2 network objects, all made from networks of the simulated
// air (so the information elements are the ones a beacon of that security
// sends). Every world here is Mac OS X 10.8.5: the OS version is read once
// per process.
#include "platform/networking/WifiNetwork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/networking/WifiCodes.h"
#include "platform/networking/WifiNativeValues.h"
#include "platform/networking/WifiProxy.h"
#include "port/cf/CFBoolean.h"
#include "port/cw/CoreWLAN.h"
#include "sim/world/Air.h"
#include "sim/world/PlistValues.h"
#include "tests/platform/networking/NetworkingTestSupport.h"
#include "tests/platform/networking/WifiTestSupport.h"

namespace Ryx::Networking {
namespace {

using test::Plain;
using List = std::vector<WLanSecurity>;
using Strings = std::vector<std::string>;

constexpr int u = WLanUnknown;
constexpr int kUnknown = 0x7fffffff;

// The defaults describe a network on channel 6 without explicit modes, so a test names only what
// it is about. The text of the security is the one ParseSecurity reads.
sim::WorldBss Bss(const std::string& ssid, const std::string& security, int64_t channel = 6,
                  const std::string& phyModes = std::string(), const std::string& bssid = "02:7f:14:01:00:02") {
  sim::WorldBss bss;
  bss.ssid = ssid;
  bss.bssid = bssid;
  bss.security = security;
  bss.channel = channel;
  bss.phyModes = phyModes;
  // Every network made here has this level, which is why the tests expect a signal of 127: 30 *
  // 255 / 60 = 127.5, cut to 127.
  bss.rssi = -65;
  // WEP gets ten hexadecimal digits and the personal kinds a passphrase. Open and enterprise
  // networks keep an empty key.
  if (security == "wep") bss.key = "0123456789";
  else if (security != "open" && security.find("enterprise") == std::string::npos) bss.key = "password1";
  return bss;
}

sim::SecuritySpec Spec(const std::string& text) {
  sim::SecuritySpec spec;
  // A text that cannot be parsed is recorded as a failure, but the function goes on and returns
  // the spec. The ASSERT form cannot be used here, because it returns without a value.
  EXPECT_TRUE(sim::ParseSecurity(text, spec)) << text;
  return spec;
}

Array<WLanBeaconIE> Elements(const std::vector<uint8_t>& bytes) {
  Array<WLanBeaconIE> elements;
  WLanBeaconIE::ParseElements(elements, bytes.data(), static_cast<unsigned>(bytes.size()));
  return elements;
}

cf::Owned<cf::CFArrayRef> Numbers(const std::vector<int>& values) {
  cf::Owned<cf::CFMutableArrayRef> array = sim::NewArray();
  for (int value : values) cf::CFArrayAppendValue(array.Get(), Native::MakeNumber(value).Get());
  // Take hands the reference over to the immutable type, so the array itself is not copied.
  return cf::Owned<cf::CFArrayRef>(array.Take());
}

// One network as the 10.5 wireless tool lists it.
sim::Dictionary ToolResult(const sim::WorldBss& bss) {
  // The security text is parsed once, and the capability field, the WEP flag and the selector
  // lists are all derived from it. The parts of the dictionary therefore agree with each other
  // until a test changes one of them.
  const sim::SecuritySpec spec = Spec(bss.security);
  sim::Dictionary result = sim::NewDictionary();
  sim::SetString(result.Get(), "SSID_STR", bss.ssid);
  sim::SetString(result.Get(), "BSSID", bss.bssid);
  sim::SetInteger(result.Get(), "RSSI", bss.rssi);
  sim::SetInteger(result.Get(), "CHANNEL", bss.channel);
  const std::vector<uint8_t> elements = sim::BuildElements(bss, true);
  cf::Owned<cf::CFDataRef> data(cf::CFDataCreate(nullptr, elements.data(), static_cast<cf::CFIndex>(elements.size())));
  sim::SetValue(result.Get(), "IE", data.Get());
  sim::SetInteger(result.Get(), "CAPABILITIES", sim::CapabilityField(spec));
  sim::SetBoolean(result.Get(), "WEP", spec.kind == sim::SecuritySpec::Kind::Wep);
  // The selector dictionaries exist only for elements the security really sends, so an open or WEP
  // network has neither and plain WPA2 has only RSN_IE.
  if (spec.wpaElement) {
    sim::Dictionary wpa = sim::NewDictionary();
    sim::SetValue(wpa.Get(), "IE_KEY_WPA_AUTHSELS", Numbers(sim::WpaAuthSelectors(spec)).Get());
    sim::SetValue(result.Get(), "WPA_IE", wpa.Get());
  }
  if (spec.rsnElement) {
    sim::Dictionary rsn = sim::NewDictionary();
    sim::SetValue(rsn.Get(), "IE_KEY_RSN_AUTHSELS", Numbers(sim::RsnAuthSelectors(spec)).Get());
    sim::SetValue(result.Get(), "RSN_IE", rsn.Get());
  }
  return result;
}

// Replaces the whole dictionary of that element, so selectors written by ToolResult do not survive
// next to the new ones. An element that was absent is added.
void SetSelectors(cf::CFMutableDictionaryRef result, const char* element, const char* key, const std::vector<int>& values) {
  sim::Dictionary dictionary = sim::NewDictionary();
  sim::SetValue(dictionary.Get(), key, Numbers(values).Get());
  sim::SetValue(result, element, dictionary.Get());
}

void Remove(cf::CFMutableDictionaryRef result, const char* key) {
  cf::CFDictionaryRemoveValue(result, Native::MakeString(key).Get());
}

// The list starts empty, so the result holds only what the network itself adds.
List SecuritiesOf(WifiNetwork& network) {
  Array<WLanSecurity> list;
  network.AddSecurities(list);
  return Plain(list);
}

TEST(CWSecurityFromElements, ReadsTheElementsTheSecuritySends) {
  struct Case {
    const char* security;
    int code;
  };
  const Case cases[] = {
      {"wpa+wpa2", 3},  {"wpa2", 4}, {"wpa", 2}, {"wpa2-enterprise", 9}, {"wpa-enterprise", 7},
      {"wpa+wpa2-enterprise", 8}, {"wpa2-tkip+ccmp", 4}, {"wpa-ccmp", 2},
  };
  for (const Case& c : cases) {
    const Array<WLanBeaconIE> elements = Elements(sim::SecurityElements(Spec(c.security)));
    // The two flags are the privacy bit and WEP. With privacy set and no WEP, the elements decide,
    // and the ciphers do not matter: "wpa2-tkip+ccmp" gives 4 like "wpa2".
    EXPECT_EQ(CWSecurityFromElements(elements, true, false), c.code) << c.security;
    // Without privacy the network counts as open, even though its elements announce WPA.
    EXPECT_EQ(CWSecurityFromElements(elements, false, false), 0) << c.security;
    // WEP is decided before the elements are looked at, so it wins over whatever they say.
    EXPECT_EQ(CWSecurityFromElements(elements, true, true), 1) << c.security;
  }
  // Privacy without any security element leaves the kind undecided, and the result is the unknown
  // code rather than open.
  EXPECT_EQ(CWSecurityFromElements(Array<WLanBeaconIE>(), true, false), kUnknown);
  // Elements that are not security elements decide nothing.
  EXPECT_EQ(CWSecurityFromElements(Elements(sim::BuildElements(Bss("Cafe", "open"), true)), true, false), kUnknown);
}

// ---- The dictionary way (no loader)

TEST(ToolResults, TheSecurityComesFromPrivacyWepSelectorsAndLastTheElements) {
  struct Case {
    const char* what;
    const char* security;
    // What is changed in the tool's dictionary before it is read.
    void (*change)(cf::CFMutableDictionaryRef);
    List securities;
  };
  // The order of the rules shows in the changes: privacy first, then WEP, then the selectors, and
  // the raw elements only when no selector is known. The capability value 0x0401 has the privacy
  // bit 0x0010 clear, so that network is open. In the list {5, 1, 2} the 5 is skipped and 1
  // decides, although 2 follows.
  const Case cases[] = {
      {"open", "open", nullptr, {{0, 0, 0}}},
      {"WEP", "wep", nullptr, {{0, 1, 1}}},
      {"WPA and WPA2 personal", "wpa+wpa2", nullptr, {{2, 2, 2}, {5, 3, 3}}},
      {"WPA2 enterprise", "wpa2-enterprise", nullptr, {{6, u, u}}},
      {"WPA and WPA2 enterprise", "wpa+wpa2-enterprise", nullptr, {{3, u, u}, {6, u, u}}},
      {"without the privacy bit it is open, WPA elements or not", "wpa+wpa2",
       [](cf::CFMutableDictionaryRef d) { sim::SetInteger(d, "CAPABILITIES", 0x0401); }, {{0, 0, 0}}},
      {"no capability field counts as privacy", "wep", [](cf::CFMutableDictionaryRef d) { Remove(d, "CAPABILITIES"); },
       {{0, 1, 1}}},
      {"WPA selector 2 and RSN selector 2", "wpa2",
       [](cf::CFMutableDictionaryRef d) {
         // Selector 2 stands for a pre-shared key and 1 for 802.1X. Both lists say 2 here, so each
         // generation is read as personal.
         SetSelectors(d, "WPA_IE", "IE_KEY_WPA_AUTHSELS", {2});
         SetSelectors(d, "RSN_IE", "IE_KEY_RSN_AUTHSELS", {2});
       },
       {{2, 2, 2}, {5, 3, 3}}},
      {"only RSN selector 1", "wpa2",
       [](cf::CFMutableDictionaryRef d) { SetSelectors(d, "RSN_IE", "IE_KEY_RSN_AUTHSELS", {1}); }, {{6, u, u}}},
      {"WPA selector 2 then RSN selector 1", "wpa+wpa2",
       [](cf::CFMutableDictionaryRef d) {
         // The two generations are not judged apart: the 1 in the RSN list makes the WPA part
         // enterprise too, so the result is {3, u, u} and not {2, 2, 2}.
         SetSelectors(d, "WPA_IE", "IE_KEY_WPA_AUTHSELS", {2});
         SetSelectors(d, "RSN_IE", "IE_KEY_RSN_AUTHSELS", {1});
       },
       {{3, u, u}, {6, u, u}}},
      {"the first known WPA selector counts", "wpa",
       [](cf::CFMutableDictionaryRef d) { SetSelectors(d, "WPA_IE", "IE_KEY_WPA_AUTHSELS", {5, 1, 2}); },
       {{3, u, u}}},
      {"unknown selectors leave it to the elements", "wpa2",
       [](cf::CFMutableDictionaryRef d) { SetSelectors(d, "RSN_IE", "IE_KEY_RSN_AUTHSELS", {9}); }, {{5, 3, 3}}},
      {"no selectors: the elements decide", "wpa",
       [](cf::CFMutableDictionaryRef d) { Remove(d, "WPA_IE"); }, {{2, 2, 2}}},
      {"nothing usable at all", "wpa2",
       [](cf::CFMutableDictionaryRef d) {
         // Both sources have to go. With RSN_IE alone removed, the raw elements would still give
         // the security, as in the case before.
         Remove(d, "RSN_IE");
         Remove(d, "IE");
       },
       {{u, u, u}}},
  };
  for (const Case& c : cases) {
    sim::Dictionary result = ToolResult(Bss("Home", c.security));
    // A null change leaves the dictionary as ToolResult built it.
    if (c.change) c.change(result.Get());
    // The null loader is what selects the dictionary way of reading.
    WifiNetwork network(result.Get(), nullptr);
    EXPECT_EQ(SecuritiesOf(network), c.securities) << c.what;
  }
}

TEST(ToolResults, PhyModesComeFromTheBandAndTheErpAndHtElements) {
  struct Case {
    const char* what;
    int64_t channel;
    const char* phyModes;
    int expected;
  };
  // The expected numbers are sums of mode bits: a is 1, b is 2, g is 4 and n is 8. So 14 is b, g
  // and n, and 9 is a and n. The channel decides whether the base is a or b, and the elements add
  // g and n.
  const Case cases[] = {
      {"2.4 GHz with ERP and HT", 6, "bgn", 14}, {"5 GHz with HT only", 36, "an", 9}, {"b alone", 1, "b", 2},
      {"b and g", 11, "bg", 6},                  {"a alone", 149, "a", 1},
  };
  for (const Case& c : cases) {
    sim::Dictionary result = ToolResult(Bss("Home", "wpa2", c.channel, c.phyModes));
    WifiNetwork network(result.Get(), nullptr);
    EXPECT_EQ(network.GetPhyModes(), c.expected) << c.what;
  }
  // The walk ends at the HT element when g is known, and at ERP once n is.
  struct Order {
    const char* what;
    int64_t channel;
    std::vector<uint8_t> elements;
    int expected;
  };
  // Element 45 is HT and 42 is ERP, each followed by its length, so {45, 0, 42, 1, 0} is an empty
  // HT element and then an ERP element of one byte. On channel 36 ERP adds g when it comes first,
  // 1 + 4 + 8 = 13, but is no longer reached after HT, which leaves 1 + 8 = 9.
  const Order orders[] = {
      {"HT then ERP on 2.4 GHz", 6, {45, 0, 42, 1, 0}, 14},
      {"ERP then HT on 5 GHz", 36, {42, 1, 0, 45, 0}, 13},
      {"HT then ERP on 5 GHz: the walk ended", 36, {45, 0, 42, 1, 0}, 9},
      {"no elements", 6, {}, 2},
  };
  for (const Order& o : orders) {
    sim::Dictionary result = ToolResult(Bss("Home", "open", o.channel));
    cf::Owned<cf::CFDataRef> data(cf::CFDataCreate(nullptr, o.elements.data(), static_cast<cf::CFIndex>(o.elements.size())));
    // Takes the place of the elements ToolResult had put in, so only the bytes of this case are
    // walked.
    sim::SetValue(result.Get(), "IE", data.Get());
    WifiNetwork network(result.Get(), nullptr);
    EXPECT_EQ(network.GetPhyModes(), o.expected) << o.what;
  }
}

TEST(ToolResults, KeysFitTheSecurity) {
  const String hex64("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
  const String wep10("0123456789");
  struct Case {
    const char* security;
    String key;
    bool accepted;
  };
  // A WPA passphrase needs at least eight characters, so "passwor" with seven is refused, and 64
  // hexadecimal digits are taken as well. The ten digits fit WEP as hexadecimal and WPA2 as a
  // passphrase, while the five letters "abcde" do not fit WEP. An empty key fits only the open
  // network, and an enterprise network takes no passphrase.
  const Case cases[] = {
      {"wpa2", String(), false},      {"wpa2", hex64, true},          {"wpa2", String("password1"), true},
      {"wpa2", String("passwor"), false}, {"wpa", String("password1"), true}, {"wpa2", wep10, true},
      {"wep", wep10, true},           {"wep", String("abcde"), false}, {"wep", String(), false},
      {"open", String(), true},       {"open", String("password1"), false},
      {"wpa2-enterprise", String("password1"), false},
  };
  for (const Case& c : cases) {
    sim::Dictionary result = ToolResult(Bss("Home", c.security));
    WifiNetwork network(result.Get(), nullptr);
    EXPECT_EQ(network.AcceptsKey(c.key), c.accepted) << c.security << " '" << test::Utf8(c.key) << "'";
  }
}

class ToolBeacons : public test::NetworkingTest {};

TEST_F(ToolBeacons, BecomeBeaconsWithTheirFieldsOrNothing) {
  // The address is written without leading zeros, and the beacon has to read it as
  // 02:7F:14:01:00:0A.
  sim::Dictionary result = ToolResult(Bss("Home", "wpa+wpa2", 11, "bgn", "2:7f:14:1:0:a"));
  WifiNetwork network(result.Get(), nullptr);
  const WLanBeacon beacon = network.ToBeacon();
  ASSERT_FALSE(beacon.IsNull());
  EXPECT_EQ(beacon.GetSsid(), String("Home"));
  EXPECT_EQ(test::Utf8(beacon.GetBssid().ToString()), "02:7F:14:01:00:0A");
  EXPECT_EQ(beacon.GetChannel(), 11);
  EXPECT_EQ(beacon.GetSignal(), 127);
  EXPECT_EQ(beacon.GetPhyModes(), 14);
  EXPECT_EQ(Plain(beacon.GetSecurities()), (List{{2, 2, 2}, {5, 3, 3}}));
  // Only the number of elements is compared, so it does not matter that this network has the
  // default address and not the one above.
  EXPECT_EQ(beacon.GetElements().Size(), Elements(sim::BuildElements(Bss("Home", "wpa+wpa2", 11, "bgn"), true)).Size());
  EXPECT_TRUE(messages.empty());

  // An SSID holds at most 32 bytes, so this is the shortest name that is too long. The string has
  // to outlive the table below, which keeps a pointer into it.
  const std::string longName(33, 'x');
  // One bad field is enough for a null beacon: an empty name, an address of zeros, text that is no
  // address, or a name that is too long.
  const char* none[][2] = {{"", "02:7f:14:01:00:02"}, {"Home", "00:00:00:00:00:00"}, {"Home", "not a mac"},
                           {longName.c_str(), "02:7f:14:01:00:02"}};
  for (const auto& [ssid, bssid] : none) {
    sim::Dictionary other = ToolResult(Bss(ssid, "open", 6, "", bssid));
    WifiNetwork refused(other.Get(), nullptr);
    EXPECT_TRUE(refused.ToBeacon().IsNull()) << ssid << " " << bssid;
  }
}

TEST_F(ToolBeacons, ATruncatedElementBufferIsTracedAndItsCompleteElementsKept) {
  sim::Dictionary result = ToolResult(Bss("Home", "wpa2"));
  std::vector<uint8_t> elements = sim::BuildElements(Bss("Home", "wpa2"), true);
  // Counted before the broken element is added, so it is the number the beacon must still have
  // afterwards.
  const size_t complete = Elements(elements).Size();
  elements.push_back(221);  // an element that says 10 bytes follow and has 2
  elements.push_back(10);
  elements.push_back(0);
  elements.push_back(0x50);
  cf::Owned<cf::CFDataRef> data(cf::CFDataCreate(nullptr, elements.data(), static_cast<cf::CFIndex>(elements.size())));
  sim::SetValue(result.Get(), "IE", data.Get());
  WifiNetwork network(result.Get(), nullptr);
  const WLanBeacon beacon = network.ToBeacon();
  EXPECT_EQ(static_cast<size_t>(beacon.GetElements().Size()), complete);
  EXPECT_EQ(Plain(beacon.GetSecurities()), (List{{5, 3, 3}}));
  // The damage is reported once, although the beacon needs both its elements and its securities.
  EXPECT_EQ(Traces(), (Strings{"0 Incomplete buffer of IE elements parsed from wireless beacon!"}));
}

// ---- The CoreWLAN ways: networks of a scan of the simulated interface

class CoreWLanNetworks : public test::NetworkingTest {
 protected:
  // A 10.8.5 world with a Wi-Fi interface en1 and the networks; version 0
  // means a framework without its version number (CoreWLAN 1, version 105).
  void StartWith(double version, const std::vector<sim::WorldBss>& air) {
    // The function returns nothing because the ASSERT macros below require that. They leave only
    // this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE; otherwise a test would
    // go on with no loaded framework or a null interface.
    builder.Base().coreWlan.present = true;
    builder.Base().coreWlan.hasVersion = version != 0;
    builder.Base().coreWlan.version = version;
    builder.Wifi("en1");
    builder.Base().air = air;
    ASSERT_TRUE(Start());
    ASSERT_TRUE(loader.Load());
    interface = cw::CWInterface::interfaceWithName(Native::MakeString("en1").Get());
    ASSERT_TRUE(interface);
  }
  void TearDown() override {
    // The interface is an object of the framework, so it is released before the framework is
    // unloaded, and both go before the base class tears down.
    interface = {};
    loader.Unload();
    NetworkingTest::TearDown();
  }

  // Every network in range, as the framework's own scan gives them.
  cf::Owned<cf::CFArrayRef> ScanAll() {
    // The two generations scan through different methods. A null name asks for all networks, and
    // the second null means that no error object is wanted.
    if (loader.GetVersion() >= 200) return interface.Get()->scanForNetworksWithName(nullptr, nullptr);
    // Empty parameters put no limit on a CoreWLAN 1 scan, so it lists the same networks as the
    // call above.
    sim::Dictionary parameters = sim::NewDictionary();
    return interface.Get()->scanForNetworksWithParameters(parameters.Get(), nullptr);
  }

  // The network of that name in a full scan.
  cf::CFTypeRef Find(const cf::Owned<cf::CFArrayRef>& results, const std::string& ssid) {
    // The network returned still belongs to the array and is not retained here, so the caller must
    // keep the results alive while it uses it.
    for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(results.Get()); ++i) {
      cf::CFTypeRef network = cf::CFArrayGetValueAtIndex(results.Get(), i);
      if (WifiNetwork(network, &loader).GetSsid() == String::FromUtf8(ssid.c_str())) return network;
    }
    // The failure is recorded, but the test goes on with a null network; the message names the one
    // that was not found.
    ADD_FAILURE() << "no network " << ssid;
    return nullptr;
  }

  WifiApiLoader loader;
  cf::Owned<const cw::CWInterface*> interface;
};

// The five networks cover open, WEP, mixed, WPA2 and enterprise security on both bands, so the
// tests for the two framework generations can expect the same values from the same air. The
// addresses differ only in the last byte.
const std::vector<sim::WorldBss> kAir = {
    Bss("Open", "open", 1, "bg", "02:00:00:00:01:01"),
    Bss("Wep", "wep", 6, "b", "02:00:00:00:01:02"),
    Bss("Mixed", "wpa+wpa2", 11, "bgn", "02:00:00:00:01:03"),
    Bss("Wpa2", "wpa2", 36, "an", "02:00:00:00:01:04"),
    Bss("Office", "wpa2-enterprise", 44, "a", "02:00:00:00:01:05"),
};

struct Expected {
  const char* ssid;
  List securities;
  int phyModes;
  int channel;
};

TEST_F(CoreWLanNetworks, Version2AsksTheNetworkObject) {
  ASSERT_NO_FATAL_FAILURE(StartWith(200.18, kAir));
  const cf::Owned<cf::CFArrayRef> results = ScanAll();
  const Expected expected[] = {
      {"Open", {{0, 0, 0}}, 6, 1},
      {"Wep", {{0, 1, 1}}, 2, 6},
      {"Mixed", {{2, 2, 2}, {5, 3, 3}}, 14, 11},
      {"Wpa2", {{5, 3, 3}}, 9, 36},
      {"Office", {{6, u, u}}, 1, 44},
  };
  for (const Expected& e : expected) {
    WifiNetwork network(Find(results, e.ssid), &loader);
    const WLanBeacon beacon = network.ToBeacon();
    ASSERT_FALSE(beacon.IsNull()) << e.ssid;
    EXPECT_EQ(Plain(beacon.GetSecurities()), e.securities) << e.ssid;
    EXPECT_EQ(beacon.GetPhyModes(), e.phyModes) << e.ssid;
    EXPECT_EQ(beacon.GetChannel(), e.channel) << e.ssid;
    // Channels below 15 belong to the 2.4 GHz band, so 11 expects 2400 and 36 expects 5000.
    EXPECT_EQ(network.GetBand(), e.channel < 15 ? 2400 : 5000) << e.ssid;
    EXPECT_EQ(beacon.GetSignal(), 127) << e.ssid;
  }
  // The network is asked about the code of the security, whatever the ciphers.
  WifiNetwork mixed(Find(results, "Mixed"), &loader);
  // {5, 2, 2} is not in the list read above, but it maps to code 4, which the network supports.
  // {2, 3, 3} passes in the same way through code 2.
  EXPECT_TRUE(mixed.SupportsSecurity({5, 2, 2}));
  EXPECT_TRUE(mixed.SupportsSecurity({2, 3, 3}));
  EXPECT_FALSE(mixed.SupportsSecurity({0, 0, 0}));
  EXPECT_TRUE(mixed.AcceptsKey(String("password1")));
  EXPECT_FALSE(mixed.AcceptsKey(String()));
  EXPECT_TRUE(messages.empty());
}

TEST_F(CoreWLanNetworks, Version2BssidTextMayComeInBrackets) {
  // The air is empty because the networks are built by hand below; the world is needed only to
  // load the framework.
  ASSERT_NO_FATAL_FAILURE(StartWith(200.18, {}));
  cw::detail::NetworkData data;
  data.ssid = "Home";
  data.bssid = "<02:7f:14:01:00:02>";
  data.securities = {4};
  const cf::Owned<cw::CWNetworkRef> network(new cw::CWNetwork(200, data));
  EXPECT_EQ(test::Utf8(WifiNetwork(network.Get(), &loader).GetBssid().ToString()), "02:7F:14:01:00:02");
  // One pair of brackets is taken off, not all of them. What is left is still bracketed and does
  // not parse, so the address is empty.
  data.bssid = "<<02:7f:14:01:00:02>>";
  const cf::Owned<cw::CWNetworkRef> doubled(new cw::CWNetwork(200, data));
  EXPECT_TRUE(WifiNetwork(doubled.Get(), &loader).GetBssid().IsEmpty());
}

TEST_F(CoreWLanNetworks, Version1ReadsTheElementsAndTheSecurityMode) {
  ASSERT_NO_FATAL_FAILURE(StartWith(0, kAir));
  // The framework carries no version number, and the loader settles on 105, which is below 200 and
  // so leads to the CoreWLAN 1 way.
  ASSERT_EQ(loader.GetVersion(), 105.0);
  const cf::Owned<cf::CFArrayRef> results = ScanAll();
  const Expected expected[] = {
      {"Open", {{0, 0, 0}}, 6, 1},
      {"Wep", {{0, 1, 1}}, 2, 6},
      {"Mixed", {{2, 2, 2}, {5, 3, 3}}, 14, 11},  // n: g on 2.4 GHz, then b
      {"Wpa2", {{5, 3, 3}}, 9, 36},               // n: a on 5 GHz
      {"Office", {{6, u, u}}, 1, 44},
  };
  for (const Expected& e : expected) {
    WifiNetwork network(Find(results, e.ssid), &loader);
    const WLanBeacon beacon = network.ToBeacon();
    ASSERT_FALSE(beacon.IsNull()) << e.ssid;
    EXPECT_EQ(Plain(beacon.GetSecurities()), e.securities) << e.ssid;
    EXPECT_EQ(beacon.GetPhyModes(), e.phyModes) << e.ssid;
    EXPECT_EQ(beacon.GetChannel(), e.channel) << e.ssid;
    // These 15 characters are the five bytes shared by all networks of kAir; the last byte is left
    // out, so one check fits every row.
    EXPECT_EQ(test::Utf8(beacon.GetBssid().ToString()).substr(0, 15), "02:00:00:00:01:") << e.ssid;
  }
  // Without usable elements the security mode decides.
  cw::detail::NetworkData data;
  data.ssid = "Home";
  data.bssid = "02:7f:14:01:00:02";
  // Mode 3 of CoreWLAN 1 is not code 3 of CoreWLAN 2: it maps to code 4, which gives {5, 3, 3}
  // alone and not the mixed pair.
  data.securityMode = 3;  // WPA2 personal
  const cf::Owned<cw::CWNetworkRef> bare(new cw::CWNetwork(100, data));
  WifiNetwork network(bare.Get(), &loader);
  EXPECT_EQ(SecuritiesOf(network), (List{{5, 3, 3}}));
  EXPECT_TRUE(network.SupportsSecurity({5, 3, 3}));
  // CoreWLAN 2 would accept this, since it asks by code. Here the security must match an entry of
  // the list exactly, so other ciphers are refused.
  EXPECT_FALSE(network.SupportsSecurity({5, 2, 2}));  // the list, all three fields
}

}  // namespace
}  // namespace Ryx::Networking
