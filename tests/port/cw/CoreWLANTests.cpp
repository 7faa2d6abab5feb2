/*
 * Runs the CoreWLAN classes against a simulated host and checks what they report. Each fixture
 * test starts from the same five wireless networks, picks a framework version through the builder
 * and calls Start(); the classes resolve only while a LoadedFramework holds the framework open.
 * From there control runs from an interface to a scan, from the scan's array to a network, and
 * back into the interface to join it. Results are read from the interface, the running host or the
 * dynamic store. The builder describes the world before Start(), and simHost changes it
 * afterwards.
 */
#include "port/cw/CoreWLAN.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/cf/CFBoolean.h"
#include "port/host/Frameworks.h"
#include "port/sc/SystemConfiguration.h"
#include "sim/world/PlistValues.h"
#include "tests/support/SimHostFixture.h"

namespace cw {
namespace {

using cf::Owned;

// The framework as the library loads it, closed again at the end.
class LoadedFramework {
 public:
  // The handle stays null when the framework cannot be opened, so tests that depend on it assert
  // Handle() first.
  LoadedFramework() : m_handle(host::OpenFramework(kCoreWLANFrameworkPath, RTLD_LAZY | RTLD_LOCAL)) {}
  ~LoadedFramework() { Close(); }
  // Two copies would close the same handle twice, so the object cannot be copied.
  LoadedFramework(const LoadedFramework&) = delete;
  LoadedFramework& operator=(const LoadedFramework&) = delete;
  void* Handle() const { return m_handle; }
  // Clearing the handle makes a second call do nothing, so an explicit Close() followed by the
  // destructor still closes the framework once.
  void Close() {
    if (m_handle) host::CloseFramework(m_handle);
    m_handle = nullptr;
  }

 private:
  void* m_handle;
};

Owned<cf::CFStringRef> Str(const std::string& text) { return sim::Text(text); }
// A missing string reads as "<nil>", which keeps it apart from an empty one in comparisons and in
// failure messages.
std::string Utf8(const Owned<cf::CFStringRef>& text) { return text ? cf::CFStringGetUTF8String(text.Get()) : "<nil>"; }

// A nil number gives -999, a value no test expects, so it cannot pass for a real code such as 0.
long NumberOf(const Owned<cf::CFNumberRef>& number) {
  long value = -999;
  if (number) cf::CFNumberGetValue(number.Get(), cf::kCFNumberLongType, &value);
  return value;
}

// Elements of another class become null entries rather than being dropped, so positions match the
// array. The pointers are borrowed: keep the array alive while using them.
std::vector<const CWNetwork*> Networks(const Owned<cf::CFArrayRef>& array) {
  std::vector<const CWNetwork*> networks;
  for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(array.Get()); ++i)
    networks.push_back(dynamic_cast<const CWNetwork*>(cf::CFArrayGetValueAtIndex(array.Get(), i)));
  return networks;
}

// Returns the first network with this name, or null. A hidden network has no ssid and reads as
// "<nil>", so it never matches a real name. The result is borrowed from the array.
const CWNetwork* Named(const Owned<cf::CFArrayRef>& array, const std::string& ssid) {
  for (const CWNetwork* network : Networks(array))
    if (network && Utf8(network->ssid()) == ssid) return network;
  return nullptr;
}

// Gives failure messages and comparisons a readable text even when the call set no error.
std::string Text(const Owned<NSErrorRef>& error) { return error ? Utf8(error->description()) : "<no error>"; }

// The five addresses differ only in their last octet. Tests compare them as lower-case text,
// except where the first family returns raw bytes: there the sixth byte of kWpa2 must be 0x04.
const char* const kOpen = "02:7f:14:01:00:02";
const char* const kWep = "02:7f:14:01:00:03";
const char* const kWpa2 = "02:7f:14:01:00:04";
const char* const kHidden = "02:7f:14:01:00:05";
const char* const kMixed = "02:7f:14:01:00:06";
// The IEEE 802.11i test vector: passphrase "password", SSID "IEEE".
const char* const kIeeePsk = "f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e";

// SetUp only describes the world. A test can still adjust it through the builder or the wifi
// pointer, and must then call Start() before it looks for any class.
class CoreWlanTest : public test::SimHostTest {
 protected:
  void SetUp() override {
    // The lease arrives one second after a join. The lease test relies on this: it finds no
    // address at first and one after advancing the clock by 1000 ms.
    builder.Lan("home", "127.20.1.0/24").dhcp.leaseDelayMs = 1000;
    wifi = &builder.Wifi("en1");
    // No channel is set here or for "Mixed", and no signal strength for "CafeWep" or "Mixed". The
    // scan test therefore also pins the defaults, channel 6 and -45's counterpart -50.
    sim::WorldBss& open = builder.Bss(kOpen, "Tovel7AB3C");
    open.rssi = -45;
    open.lan = "home";
    // The owner is the name under which SetBsses later replaces this network; the router test
    // depends on it.
    open.owner = "router";
    sim::WorldBss& wep = builder.Bss(kWep, "CafeWep", "wep");
    wep.key = "0123456789";
    wep.channel = 1;
    sim::WorldBss& wpa2 = builder.Bss(kWpa2, "IEEE", "wpa2");
    wpa2.key = "password";
    wpa2.channel = 11;
    wpa2.rssi = -70;
    wpa2.lan = "home";
    // A general scan lists this network without a name, while a scan for "Secret" finds it with
    // one. Channel 36 also makes it the one network that reports band 2.
    sim::WorldBss& hidden = builder.Bss(kHidden, "Secret", "wpa2");
    hidden.key = "hidden passphrase";
    hidden.hidden = true;
    hidden.channel = 36;
    // A mixed network must answer to several security codes: the scan test expects 2, 3 and 4
    // where plain "wpa2" gives 4 alone.
    sim::WorldBss& mixed = builder.Bss(kMixed, "Mixed", "wpa+wpa2");
    mixed.key = "mixed passphrase";
  }

  // The result is empty when the framework is not loaded or the host has no such interface. The
  // temporary string lives until the call returns, so passing its bare pointer is fine.
  Owned<CWInterfaceRef> Interface(const char* name = "en1") { return CWInterface::interfaceWithName(Str(name).Get()); }

  sim::WorldService* wifi = nullptr;  // the builder keeps it where it is
};

// A plain TEST without the fixture, so no simulated host has been started. Every lookup must come
// back empty instead of failing hard.
TEST(CoreWlanNullHost, NoClassExistsAndNothingAnswers) {
  EXPECT_EQ(NSClassFromString("CWInterface"), nullptr);
  EXPECT_EQ(NSClassFromString("CWNetworkProfile"), nullptr);
  EXPECT_FALSE(CWInterface::interfaceWithName(sim::Text("en1").Get()));
  EXPECT_FALSE(CWMutableNetworkProfile::networkProfile());
  EXPECT_EQ(host::OpenFramework(kCoreWLANFrameworkPath, RTLD_LAZY | RTLD_LOCAL), nullptr);
}

TEST_F(CoreWlanTest, ClassesExistOnlyWhileTheFrameworkIsLoaded) {
  builder.CoreWlan(200.18);
  ASSERT_TRUE(Start());
  // The world has the framework at this point but nothing has opened it, so the classes must still
  // be unknown.
  EXPECT_EQ(NSClassFromString("CWInterface"), nullptr);
  EXPECT_FALSE(Interface());
  {
    // The inner scope sets the lifetime: its closing brace closes the framework, and the checks
    // after it expect the classes to be gone again.
    LoadedFramework framework;
    ASSERT_NE(framework.Handle(), nullptr);
    for (const char* name : {"CWInterface", "CWNetwork", "CWChannel", "CWConfiguration", "CWMutableConfiguration",
                             "CWNetworkProfile", "CWMutableNetworkProfile"})
      EXPECT_NE(NSClassFromString(name), nullptr) << name;
    EXPECT_EQ(NSClassFromString("CWWirelessProfile"), nullptr);
    EXPECT_TRUE(Interface());
    EXPECT_FALSE(Interface("en0"));  // no such interface
    // The symbol is the address of a double inside the framework, so it is read through a pointer
    // and only while the framework is open. Exact comparison works because both sides come from
    // the literal 200.18.
    auto* version = static_cast<const double*>(host::FrameworkSymbol(framework.Handle(), kCoreWLANVersionSymbol));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(*version, 200.18);
  }
  EXPECT_EQ(NSClassFromString("CWInterface"), nullptr);
  EXPECT_FALSE(Interface());
}

TEST_F(CoreWlanTest, TheFirstFamilyHasItsOwnClassesAndSelectors) {
  // Versions 150.0 and 108, and a framework with no version symbol, all behave as the first family
  // in these tests; 200.18 behaves as the second.
  builder.CoreWlan(150.0);
  ASSERT_TRUE(Start());
  LoadedFramework framework;
  EXPECT_NE(NSClassFromString("CWInterface"), nullptr);
  EXPECT_NE(NSClassFromString("CWNetwork"), nullptr);
  EXPECT_EQ(NSClassFromString("CWNetworkProfile"), nullptr);
  EXPECT_EQ(NSClassFromString("CWChannel"), nullptr);
  EXPECT_FALSE(CWMutableNetworkProfile::networkProfile());
  Owned<CWInterfaceRef> interface = Interface();
  ASSERT_TRUE(interface);
  EXPECT_TRUE(interface.Get()->power());
  // The radio is on, as power() has just shown. The false answer here therefore means that the
  // selector does not exist in this version, not that the radio is off.
  EXPECT_FALSE(interface.Get()->powerOn());  // a selector of the second version
  EXPECT_FALSE(interface.Get()->configuration());
  EXPECT_TRUE(interface.Get()->supportsWPA2());
  EXPECT_TRUE(interface.Get()->supportsAES_CCM());
  Owned<cf::CFArrayRef> modes = interface.Get()->supportedPHYModes();
  // This must be an ASSERT, because the loop below reads exactly four elements.
  ASSERT_EQ(cf::CFArrayGetCount(modes.Get()), 4);
  std::vector<long> codes;
  // The array hands out borrowed references. Retain takes one of its own for each number, which
  // Owned can then release without taking the array's.
  for (cf::CFIndex i = 0; i < 4; ++i)
    codes.push_back(NumberOf(Owned<cf::CFNumberRef>::Retain(
        static_cast<cf::CFNumberRef>(cf::CFArrayGetValueAtIndex(modes.Get(), i)))));
  EXPECT_EQ(codes, (std::vector<long>{0, 1, 2, 3}));
}

TEST_F(CoreWlanTest, TheFrameworkShowsOnlyTheSymbolsTheWorldGivesIt) {
  builder.CoreWlanWithoutVersion();
  // The symbol list is part of the world, so it has to be set before Start().
  builder.Base().coreWlan.missingSymbols = {"kCWScanKeySSID"};
  ASSERT_TRUE(Start());
  LoadedFramework framework;
  ASSERT_NE(framework.Handle(), nullptr);
  EXPECT_EQ(host::FrameworkSymbol(framework.Handle(), kCoreWLANVersionSymbol), nullptr);
  EXPECT_EQ(host::FrameworkSymbol(framework.Handle(), "kCWScanKeySSID"), nullptr);
  for (const char* name : {"kCWScanKeyMerge", "kCWScanKeyScanType", "kCWAssocKeyPassphrase"}) {
    // The exported symbol is a variable that holds a string reference, hence the extra
    // dereference. Each constant's text must equal its own name.
    auto* constant = static_cast<const cf::CFStringRef*>(host::FrameworkSymbol(framework.Handle(), name));
    ASSERT_NE(constant, nullptr) << name;
    EXPECT_EQ(cf::CFStringGetUTF8String(*constant), name);
  }
  // A framework without its version is the first one.
  EXPECT_NE(NSClassFromString("CWInterface"), nullptr);
  EXPECT_EQ(NSClassFromString("CWConfiguration"), nullptr);
}

TEST_F(CoreWlanTest, AScanShowsTheNetworksInRangeWithTheirSecurities) {
  builder.CoreWlan(200.18);
  ASSERT_TRUE(Start());
  LoadedFramework framework;
  Owned<CWInterfaceRef> interface = Interface();
  ASSERT_TRUE(interface);
  // Nothing has been scanned yet, so the cache is empty, not null.
  EXPECT_EQ(cf::CFArrayGetCount(interface.Get()->cachedScanResults().Get()), 0);
  Owned<NSErrorRef> error;
  // A null name asks for every network in range, including the hidden one; that makes five
  // results, one more than the table below lists.
  Owned<cf::CFArrayRef> results = interface.Get()->scanForNetworksWithSSID(nullptr, &error);
  ASSERT_TRUE(results) << Text(error);
  ASSERT_EQ(cf::CFArrayGetCount(results.Get()), 5);

  struct Case {
    const char* ssid;
    const char* bssid;
    long channel, band, rssi;
    std::vector<long> supported;
  };
  // Columns are channel, band, signal strength and the security codes the network must accept. The
  // open network answers to 0, WEP to 1, WPA2 to 4, and the mixed one to 2, 3 and 4.
  const Case cases[] = {
      {"Tovel7AB3C", kOpen, 6, 1, -45, {0}},
      {"CafeWep", kWep, 1, 1, -50, {1}},
      {"IEEE", kWpa2, 11, 1, -70, {4}},
      {"Mixed", kMixed, 6, 1, -50, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    const CWNetwork* network = Named(results, c.ssid);
    ASSERT_NE(network, nullptr) << c.ssid;
    EXPECT_EQ(Utf8(network->bssid()), c.bssid);
    Owned<CWChannelRef> channel = network->wlanChannel();
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel.Get()->channelNumber(), c.channel);
    EXPECT_EQ(channel.Get()->channelBand(), c.band);
    EXPECT_EQ(network->rssiValue(), c.rssi);
    std::vector<long> supported;
    // Collecting every code that answers true and comparing the whole list catches a code too many
    // as well as one missing. For "IEEE" the list must be exactly {4}, so 2, 3, 7, 8 and 9 have to
    // answer false.
    for (long code : {0, 1, 2, 3, 4, 7, 8, 9})
      if (network->supportsSecurity(code)) supported.push_back(code);
    EXPECT_EQ(supported, c.supported) << c.ssid;
    EXPECT_TRUE(network->supportsPHYMode(2) && network->supportsPHYMode(3) && network->supportsPHYMode(4));
    EXPECT_FALSE(network->supportsPHYMode(1));
    // Version-1 selectors answer as nil would.
    EXPECT_FALSE(network->bssidData());
    EXPECT_FALSE(network->ieData());
  }
  // The hidden network sends no name.
  int nameless = 0;
  // The table looks networks up by name and so cannot reach the hidden one. It is found here by
  // its missing ssid and identified by its address.
  for (const CWNetwork* network : Networks(results))
    if (!network->ssid()) {
      ++nameless;
      EXPECT_EQ(Utf8(network->bssid()), kHidden);
    }
  EXPECT_EQ(nameless, 1);
  // The scan has filled the cache, and the nameless network counts there too.
  EXPECT_EQ(cf::CFArrayGetCount(interface.Get()->cachedScanResults().Get()), 5);
}

TEST_F(CoreWlanTest, AScanForANameFindsOnlyThatNetworkAlsoWhenItHidesItsName) {
  builder.CoreWlan(200.18);
  ASSERT_TRUE(Start());
  LoadedFramework framework;
  Owned<CWInterfaceRef> interface = Interface();
  Owned<NSErrorRef> error;
  Owned<cf::CFArrayRef> results = interface.Get()->scanForNetworksWithName(Str("Secret").Get(), &error);
  // The ASSERT guards the [0] on the next line: an empty result must stop the test before the
  // element is read.
  ASSERT_EQ(cf::CFArrayGetCount(results.Get()), 1) << Text(error);
  const CWNetwork* secret = Networks(results)[0];
  EXPECT_EQ(Utf8(secret->ssid()), "Secret");
  EXPECT_EQ(Utf8(secret->bssid()), kHidden);
  EXPECT_EQ(secret->wlanChannel().Get()->channelBand(), 2);
  // A name that nobody answers gives an empty array. This scan also replaces the one-element cache
  // left by "Secret", which is why the last check expects 0.
  EXPECT_EQ(cf::CFArrayGetCount(interface.Get()->scanForNetworksWithName(Str("Nobody").Get(), &error).Get()), 0);
  // The cache holds the last scan.
  ASSERT_EQ(cf::CFArrayGetCount(interface.Get()->cachedScanResults().Get()), 0);
}

TEST_F(CoreWlanTest, ARadioThatIsOffSeesAndJoinsNothing) {
  builder.CoreWlan(200.18);
  ASSERT_TRUE(Start());
  LoadedFramework framework;
  Owned<CWInterfaceRef> interface = Interface();
  Owned<NSErrorRef> error;
  // Turning the radio off succeeds and sets no error; the scan that follows is what fails.
  ASSERT_TRUE(interface.Get()->setPower(false, &error)) << Text(error);
  EXPECT_FALSE(interface.Get()->powerOn());
  Owned<cf::CFArrayRef> scanned = interface.Get()->scanForNetworksWithSSID(nullptr, &error);
  EXPECT_FALSE(scanned);
  EXPECT_EQ(Text(error), "The Wi-Fi radio is off (CoreWLAN error -3902)");
  ASSERT_TRUE(interface.Get()->setPower(true, nullptr));
  Owned<cf::CFArrayRef> results = interface.Get()->scanForNetworksWithSSID(nullptr, nullptr);
  // The network object comes from a scan made while the radio was on and is still held when it
  // goes off. The refusal below therefore comes from the radio, not from a missing network.
  const CWNetwork* open = Named(results, "Tovel7AB3C");
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(interface.Get()->setPower(false, nullptr));
  Owned<NSErrorRef> joinError;
  EXPECT_FALSE(interface.Get()->associateToNetworkPassword(open, nullptr, &joinError));
  EXPECT_EQ(Text(joinError), "The Wi-Fi radio is off (CoreWLAN error -3902)");
}

TEST_F(CoreWlanTest, AJoinChecksTheKey) {
  builder.CoreWlan(200.18);
  ASSERT_TRUE(Start());
  LoadedFramework framework;
  Owned<CWInterfaceRef> interface = Interface();
  Owned<cf::CFArrayRef> results = interface.Get()->scanForNetworksWithSSID(nullptr, nullptr);
  struct Case {
    const char* ssid;
    const char* key;  // null: none
    bool joins;
  };
  // "IEEE" accepts its passphrase and also the derived 64-digit hexadecimal key, in either letter
  // case. The two forms cannot be confused, since a WPA passphrase has at most 63 characters. One
  // changed final digit, e to f, must be refused, and so must "Password", because passphrases are
  // case-sensitive.
  const Case cases[] = {
      {"Tovel7AB3C", nullptr, true},
      {"CafeWep", "0123456789", true},
      {"CafeWep", "0123456788", false},
      {"CafeWep", nullptr, false},
      {"IEEE", "password", true},
      {"IEEE", kIeeePsk, true},
      {"IEEE", "F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E", true},
      {"IEEE", "f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12f", false},
      {"IEEE", "Password", false},
      {"IEEE", nullptr, false},
      {"Mixed", "mixed passphrase", true},
  };
  for (const Case& c : cases) {
    const CWNetwork* network = Named(results, c.ssid);
    ASSERT_NE(network, nullptr) << c.ssid;
    // A fresh error for each case, so that a message from an earlier refusal cannot leak into the
    // check that a successful join sets none.
    Owned<NSErrorRef> error;
    // The joins follow one another on one interface without leaving in between, so each success
    // must replace the network joined before. A null key means that none is offered.
    const bool joined =
        interface.Get()->associateToNetworkPassword(network, c.key ? Str(c.key).Get() : nullptr, &error);
    EXPECT_EQ(joined, c.joins) << c.ssid << " " << (c.key ? c.key : "(none)");
    if (joined) {
      EXPECT_FALSE(error);
      EXPECT_EQ(Utf8(interface.Get()->ssid()), c.ssid);
    } else {
      // A wrong key and a missing key give the same error.
      EXPECT_EQ(Text(error), std::string("The network \"") + c.ssid + "\" did not accept the key (CoreWLAN error -3906)");
    }
  }
}

TEST_F(CoreWlanTest, AJoinLeasesAnAddressOnTheNetworksLanAndLosesItWhenTheNetworkGoes) {
  builder.CoreWlan(200.18);
  ASSERT_TRUE(Start());
  LoadedFramework framework;
  // This local hides the fixture's pointer on purpose of scope: it reads the service from the
  // running host's world, and its id is needed for the store key below.
  const sim::WorldService& wifi = simHost->GetWorld().services[0];
  Owned<CWInterfaceRef> interface = Interface();
  Owned<cf::CFArrayRef> results = interface.Get()->scanForNetworksWithName(Str("IEEE").Get(), nullptr);
  ASSERT_EQ(cf::CFArrayGetCount(results.Get()), 1);
  ASSERT_TRUE(interface.Get()->associateToNetworkPassword(Networks(results)[0], Str("password").Get(), nullptr));

  EXPECT_EQ(Utf8(interface.Get()->bssid()), kWpa2);
  // These getters describe the joined network and must repeat what SetUp gave it: channel 11,
  // strength -70 and security code 4.
  EXPECT_EQ(interface.Get()->wlanChannel().Get()->channelNumber(), 11);
  EXPECT_EQ(interface.Get()->rssiValue(), -70);
  EXPECT_EQ(interface.Get()->security(), 4);
  EXPECT_EQ(interface.Get()->activePHYMode(), 4);

  Owned<sc::SCDynamicStoreRef> store(sc::SCDynamicStoreCreate(nullptr, sim::Text("test").Get(), nullptr, nullptr));
  // Reads the store anew on each call, so the same expression can show the entry absent, present
  // and absent again. The Copy function returns an owned reference, which Owned takes over.
  const auto ipv4 = [&] {
    return Owned<cf::CFPropertyListRef>(sc::SCDynamicStoreCopyValue(
        store.Get(), sim::Text("State:/Network/Service/" + wifi.id + "/IPv4").Get()));
  };
  // The join itself is done but the lease is not: the entry appears once the simulated clock
  // reaches the delay of 1000 ms.
  EXPECT_FALSE(ipv4());
  clock.Advance(1000);
  Owned<cf::CFPropertyListRef> leased = ipv4();
  ASSERT_TRUE(leased);
  EXPECT_EQ(sim::StringsOf(sim::ArrayOf(static_cast<cf::CFDictionaryRef>(leased.Get()), "Addresses")),
            std::vector<std::string>{"127.20.1.100"});

  // Taking the access point down must undo everything the join set up: the name, the address of
  // the network, the leased IPv4 entry and the radio's own record.
  ASSERT_TRUE(simHost->SetBssUp(kWpa2, false));
  EXPECT_FALSE(interface.Get()->ssid());
  EXPECT_FALSE(interface.Get()->bssid());
  EXPECT_FALSE(ipv4());
  EXPECT_TRUE(simHost->RadioOf("en1").joined.empty());
}

TEST_F(CoreWlanTest, InjectedFailuresFailTheNextJoinsWhateverTheKey) {
  builder.CoreWlan(200.18);
  // The fault counts joins. The open network needs no key, so attempts one and two can fail only
  // through the fault, and the third succeeds because the count is used up.
  builder.Fault("JoinFailures", 2);
  ASSERT_TRUE(Start());
  LoadedFramework framework;
  Owned<CWInterfaceRef> interface = Interface();
  Owned<cf::CFArrayRef> results = interface.Get()->scanForNetworksWithName(Str("Tovel7AB3C").Get(), nullptr);
  // at(0) throws on an empty result, where [0] would be undefined behaviour.
  const CWNetwork* open = Networks(results).at(0);
  for (int attempt = 0; attempt < 2; ++attempt) {
    Owned<NSErrorRef> error;
    EXPECT_FALSE(interface.Get()->associateToNetworkPassword(open, nullptr, &error));
    EXPECT_EQ(Text(error), "Joining the network \"Tovel7AB3C\" timed out (CoreWLAN error -3908)");
  }
  EXPECT_TRUE(interface.Get()->associateToNetworkPassword(open, nullptr, nullptr));
  interface.Get()->disassociate();
  EXPECT_FALSE(interface.Get()->ssid());
}

TEST_F(CoreWlanTest, InjectedFaultsFailAScanAndLandAJoinElsewhere) {
  builder.CoreWlan(200.18);
  ASSERT_TRUE(Start());
  LoadedFramework framework;
  Owned<CWInterfaceRef> interface = Interface();
  // A fault can also be injected after Start(). With a count of 1 it hits the next scan alone, so
  // the scan after it works again.
  ASSERT_TRUE(simHost->InjectFault("ScanFails", 1));
  Owned<NSErrorRef> error;
  EXPECT_FALSE(interface->scanForNetworksWithSSID(nullptr, &error));
  EXPECT_EQ(Text(error), "The scan did not complete (CoreWLAN error -3909)");
  Owned<cf::CFArrayRef> results = interface->scanForNetworksWithName(Str("IEEE").Get(), nullptr);
  ASSERT_EQ(cf::CFArrayGetCount(results.Get()), 1);

  ASSERT_TRUE(simHost->InjectFault("JoinLandsElsewhere", 1));
  // The call reports success although the radio ends up on another network. A caller learns where
  // it landed only by reading ssid() afterwards, as the next line does.
  EXPECT_TRUE(interface->associateToNetworkPassword(Networks(results)[0], Str("password").Get(), nullptr));
  EXPECT_EQ(Utf8(interface->ssid()), "Tovel7AB3C");  // the first other network in range
  // The same call with the same network now lands correctly, which shows that the fault was spent
  // on one join.
  EXPECT_TRUE(interface->associateToNetworkPassword(Networks(results)[0], Str("password").Get(), nullptr));
  EXPECT_EQ(Utf8(interface->ssid()), "IEEE");
}

TEST_F(CoreWlanTest, TheFirstFamilyScansWithParametersAndJoinsWithAPassphrase) {
  builder.CoreWlan(108);
  ASSERT_TRUE(Start());
  LoadedFramework framework;
  Owned<CWInterfaceRef> interface = Interface();
  ASSERT_TRUE(interface);
  Owned<cf::CFMutableDictionaryRef> parameters(cf::CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr));
  cf::CFDictionarySetValue(parameters.Get(), FrameworkStringConstant("kCWScanKeyMerge"), cf::kCFBooleanFalse);
  cf::CFDictionarySetValue(parameters.Get(), FrameworkStringConstant("kCWScanKeySSID"), Str("IEEE").Get());
  // The dictionary names "IEEE", so one network comes back although five are in range.
  Owned<cf::CFArrayRef> results = interface.Get()->scanForNetworksWithParameters(parameters.Get(), nullptr);
  ASSERT_EQ(cf::CFArrayGetCount(results.Get()), 1);
  const CWNetwork* network = Networks(results)[0];
  // The first family returns number objects and uses other codes than the second: this network has
  // security 3 and PHY mode 3 here, but 4 and 4 under version 200.18.
  EXPECT_EQ(NumberOf(network->channel()), 11);
  EXPECT_EQ(NumberOf(network->rssi()), -70);
  EXPECT_EQ(NumberOf(network->securityMode()), 3);
  EXPECT_EQ(NumberOf(network->phyMode()), 3);
  Owned<cf::CFDataRef> bssid = network->bssidData();
  // The length is asserted first because the next line reads the sixth byte, the last octet of
  // kWpa2.
  ASSERT_EQ(cf::CFDataGetLength(bssid.Get()), 6);
  EXPECT_EQ(cf::CFDataGetBytePtr(bssid.Get())[5], 0x04);
  EXPECT_FALSE(network->bssid());  // a selector of the second version

  // Scan type 2: the cached results, narrowed by the name.
  Owned<cf::CFMutableDictionaryRef> cached(cf::CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr));
  long two = 2;
  Owned<cf::CFNumberRef> type(cf::CFNumberCreate(nullptr, cf::kCFNumberLongType, &two));
  cf::CFDictionarySetValue(cached.Get(), FrameworkStringConstant("kCWScanKeyScanType"), type.Get());
  // This dictionary carries only the scan type. The count is 1, not 5, because the cache still
  // holds the earlier scan for "IEEE".
  EXPECT_EQ(cf::CFArrayGetCount(interface.Get()->scanForNetworksWithParameters(cached.Get(), nullptr).Get()), 1);

  Owned<cf::CFMutableDictionaryRef> join(cf::CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr));
  cf::CFDictionarySetValue(join.Get(), FrameworkStringConstant("kCWAssocKeyPassphrase"), Str("wrong key").Get());
  Owned<NSErrorRef> error;
  EXPECT_FALSE(interface.Get()->associateToNetworkParameters(network, join.Get(), &error));
  EXPECT_EQ(Text(error), "The network \"IEEE\" did not accept the key (CoreWLAN error -3906)");
  // Setting the same key replaces the wrong passphrase, so the dictionary can serve for the second
  // attempt.
  cf::CFDictionarySetValue(join.Get(), FrameworkStringConstant("kCWAssocKeyPassphrase"), Str("password").Get());
  ASSERT_TRUE(interface.Get()->associateToNetworkParameters(network, join.Get(), &error));
  EXPECT_EQ(Utf8(interface.Get()->ssid()), "IEEE");
  EXPECT_EQ(NumberOf(interface.Get()->channel()), 11);
  EXPECT_EQ(NumberOf(interface.Get()->securityMode()), 3);
  EXPECT_EQ(NumberOf(interface.Get()->phyMode()), 3);
}

TEST_F(CoreWlanTest, TheConfigurationIsStoredOnlyByTheAdministrator) {
  builder.CoreWlan(200.18);
  // The plain user role may read the configuration but not store it; the first commit below must
  // fail for that reason alone.
  ASSERT_TRUE(Start(sim::Role::User));
  LoadedFramework framework;
  Owned<CWInterfaceRef> interface = Interface();
  Owned<CWConfigurationRef> stored = interface.Get()->configuration();
  ASSERT_TRUE(stored);
  EXPECT_EQ(cf::CFArrayGetCount(stored.Get()->networkProfiles().Get()), 0);
  EXPECT_FALSE(stored.Get()->rememberJoinedNetworks());

  // Edits go to a mutable copy. The stored configuration changes only through a successful commit.
  Owned<CWMutableConfigurationRef> changed = stored.Get()->mutableCopy();
  Owned<CWMutableNetworkProfileRef> profile = CWMutableNetworkProfile::networkProfile();
  ASSERT_TRUE(profile);
  profile.Get()->setSecurity(4);
  // The accented letter takes two bytes in UTF-8, so the name is five bytes long for four
  // characters. The length passed below counts bytes.
  const std::string name = "Caf\xC3\xA9";
  Owned<cf::CFDataRef> ssid(cf::CFDataCreate(nullptr, reinterpret_cast<const uint8_t*>(name.data()), 5));
  profile.Get()->setSsidData(ssid.Get());
  Owned<cf::CFMutableArrayRef> list(cf::CFArrayCreateMutable(nullptr, 0, &cf::kCFTypeArrayCallBacks));
  cf::CFArrayAppendValue(list.Get(), profile.Get());
  cf::CFArrayAppendValue(list.Get(), profile.Get());  // an ordered set holds it once
  changed.Get()->setNetworkProfiles(list.Get());
  changed.Get()->setRememberJoinedNetworks(true);

  Owned<NSErrorRef> error;
  EXPECT_FALSE(interface.Get()->commitConfiguration(changed.Get(), nullptr, &error));
  EXPECT_EQ(Text(error), "Storing the Wi-Fi configuration needs administrator rights (CoreWLAN error -3930)");
  // A refused commit must leave nothing behind, so a newly read configuration still has no
  // profiles.
  EXPECT_EQ(cf::CFArrayGetCount(interface.Get()->configuration().Get()->networkProfiles().Get()), 0);

  // The role changes on the running host and the same edited object is committed again, so the
  // role is the one difference between refusal and success.
  simHost->SetRole(sim::Role::Root);
  ASSERT_TRUE(interface.Get()->commitConfiguration(changed.Get(), nullptr, &error)) << Text(error);
  Owned<CWConfigurationRef> again = interface.Get()->configuration();
  Owned<cf::CFArrayRef> profiles = again.Get()->networkProfiles();
  // One profile, although the list held it twice.
  ASSERT_EQ(cf::CFArrayGetCount(profiles.Get()), 1);
  auto* read = dynamic_cast<const CWNetworkProfile*>(cf::CFArrayGetValueAtIndex(profiles.Get(), 0));
  ASSERT_NE(read, nullptr);
  // What is read back is the immutable class. The last of these three checks shows that a mutable
  // profile also counts as a CWNetworkProfile, so that test alone cannot tell them apart.
  EXPECT_TRUE(IsKindOfClass(read, NSClassFromString("CWNetworkProfile")));
  EXPECT_FALSE(IsKindOfClass(read, NSClassFromString("CWMutableNetworkProfile")));
  EXPECT_TRUE(IsKindOfClass(profile.Get(), NSClassFromString("CWNetworkProfile")));
  EXPECT_EQ(Utf8(read->ssid()), name);
  EXPECT_EQ(read->security(), 4);
  EXPECT_TRUE(again.Get()->rememberJoinedNetworks());
  // The refused attempt is not counted.
  EXPECT_EQ(simHost->Counter("WifiCommits"), 1);
}

TEST_F(CoreWlanTest, ASystemThatRemembersPutsWhatItJoinsFirstWhileTheSettingIsOn) {
  builder.CoreWlan(200.18);
  // Set through the builder's service before Start(). The system's ability to remember is separate
  // from the user's setting, which is still off, and both are needed before a join changes the
  // list.
  wifi->wifi.systemRemembers = true;
  wifi->wifi.profiles = {{"Other", 0}, {"IEEE", 1}};
  ASSERT_TRUE(Start());
  LoadedFramework framework;
  Owned<CWInterfaceRef> interface = Interface();
  // Reads the configuration anew each time and writes each profile as its name and security code,
  // so one comparison covers order and content.
  const auto names = [&] {
    std::vector<std::string> seen;
    Owned<cf::CFArrayRef> profiles = interface->configuration()->networkProfiles();
    for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(profiles.Get()); ++i) {
      auto* profile = dynamic_cast<const CWNetworkProfile*>(cf::CFArrayGetValueAtIndex(profiles.Get(), i));
      seen.push_back(Utf8(profile->ssid()) + " " + std::to_string(profile->security()));
    }
    return seen;
  };
  Owned<cf::CFArrayRef> results = interface->scanForNetworksWithName(Str("IEEE").Get(), nullptr);
  ASSERT_TRUE(interface->associateToNetworkPassword(Networks(results).at(0), Str("password").Get(), nullptr));
  EXPECT_EQ(names(), (std::vector<std::string>{"Other 0", "IEEE 1"}));  // the setting is off

  Owned<CWMutableConfigurationRef> remembering = interface->configuration()->mutableCopy();
  remembering->setRememberJoinedNetworks(true);
  // Start() was called without a role here, and this commit succeeds, unlike one made as
  // sim::Role::User.
  ASSERT_TRUE(interface->commitConfiguration(remembering.Get(), nullptr, nullptr));
  ASSERT_TRUE(interface->associateToNetworkPassword(Networks(results).at(0), Str("password").Get(), nullptr));
  // The existing "IEEE" entry moves to the front instead of appearing twice, and its security
  // changes from 1 to the 4 of the network just joined.
  EXPECT_EQ(names(), (std::vector<std::string>{"IEEE 4", "Other 0"}));
}

TEST_F(CoreWlanTest, ARouterThatRestartsItsRadioWithANewNetworkDropsItsStations) {
  builder.CoreWlan(200.18);
  ASSERT_TRUE(Start());
  LoadedFramework framework;
  Owned<CWInterfaceRef> interface = Interface();
  Owned<cf::CFArrayRef> results = interface.Get()->scanForNetworksWithName(Str("Tovel7AB3C").Get(), nullptr);
  ASSERT_TRUE(interface.Get()->associateToNetworkPassword(Networks(results).at(0), nullptr, nullptr));
  EXPECT_EQ(simHost->RadioOf("en1").joined, kOpen);

  // The new network keeps the old hardware address but changes name, security and key. The address
  // alone must not keep a station connected.
  sim::WorldBss secured;
  secured.bssid = kOpen;
  secured.ssid = "TovelHome";
  secured.security = "wpa2";
  secured.key = "new router key";
  secured.lan = "home";
  ASSERT_TRUE(simHost->SetBsses("router", {secured}));
  EXPECT_FALSE(interface.Get()->ssid());
  // The earlier array described the old network, so a new scan is needed to see the replacement.
  results = interface.Get()->scanForNetworksWithSSID(nullptr, nullptr);
  EXPECT_EQ(Named(results, "Tovel7AB3C"), nullptr);
  const CWNetwork* home = Named(results, "TovelHome");
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(home->supportsSecurity(4));
  EXPECT_TRUE(interface.Get()->associateToNetworkPassword(home, Str("new router key").Get(), nullptr));
  EXPECT_EQ(Utf8(interface.Get()->ssid()), "TovelHome");
}

}  // namespace
}  // namespace cw
