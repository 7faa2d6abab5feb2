/*
 * Checks how network sets, services and their interfaces are read from and written to a
 * preferences object. A test first describes a world through the builder, then calls Start to
 * bring up the simulated host, then opens preferences and looks services up by id. Services and
 * interfaces are views on the preferences object they came from: a change shows there at once,
 * reaches the host with lock and commit, and reaches another preferences object when that one
 * synchronises.
 */
#include "port/sc/SCNetworkConfiguration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/world/NetworkModel.h"
#include "tests/port/sc/SCTestSupport.h"
#include "tests/support/SimHostFixture.h"

namespace sc {
namespace {

using cf::Owned;
using sim::Text;
using sim::Utf8;
using test::OpenPreferences;

class SCNetworkConfigurationTest : public test::SimHostTest {};

TEST_F(SCNetworkConfigurationTest, TheCurrentSetListsTheServicesInTheWorldsOrder) {
  sim::WorldService& first = builder.Ethernet("en0");
  sim::WorldService& second = builder.Wifi("en1");
  // The order is the reverse of the order of creation, so a list that merely followed creation
  // would fail. first is read after a second service was added, so the builder has to keep its
  // references valid.
  builder.Base().serviceOrder = {second.id, first.id};
  ASSERT_TRUE(Start());
  auto prefs = OpenPreferences();
  Owned<SCNetworkSetRef> set(SCNetworkSetCopyCurrent(prefs.Get()));
  ASSERT_TRUE(set);
  EXPECT_EQ(Utf8(SCNetworkSetGetSetID(set.Get())), sim::kCurrentSetId);
  EXPECT_EQ(sim::StringsOf(SCNetworkSetGetServiceOrder(set.Get())), (std::vector<std::string>{second.id, first.id}));
}

TEST_F(SCNetworkConfigurationTest, ASetThatIsNotThereIsNone) {
  ASSERT_TRUE(Start());
  // CurrentSet names a set that is gone.
  Owned<SCPreferencesRef> other = OpenPreferences();
  // The removal stays in this object's snapshot, which is enough: the current set is looked up
  // there and not in the host's stored preferences.
  ASSERT_TRUE(SCPreferencesPathRemoveValue(other.Get(), Text(std::string("/Sets/") + sim::kCurrentSetId).Get()));
  EXPECT_EQ(SCNetworkSetCopyCurrent(other.Get()), nullptr);
  EXPECT_EQ(SCError(), kSCStatusNoKey);
}

struct InterfaceCase {
  const char* type;
  const char* device;
  const char* bsdName;  // null: none
  bool hardwareAddress;
};

// The last case is a modem: its device is no network interface of the system, so both the BSD name
// and the hardware address come back null.
TEST_F(SCNetworkConfigurationTest, InterfacesTellTheirTypeBsdNameAndHardwareAddress) {
  const InterfaceCase cases[] = {
      {"IEEE80211", "en1", "en1", true},  {"Ethernet", "en0", "en0", true},  {"FireWire", "fw0", "fw0", true},
      {"Bluetooth", "en5", "en5", true},  {"PPP", "Bluetooth-Modem", nullptr, false},
  };
  std::vector<std::string> ids;
  // The ids are copied in the order of the cases, so one index serves cases, ids and constants in
  // the loop below.
  for (const InterfaceCase& c : cases) ids.push_back(builder.Service(c.type, c.device).id);
  ASSERT_TRUE(Start());
  auto prefs = OpenPreferences();
  const cf::CFStringRef constants[] = {kSCNetworkInterfaceTypeIEEE80211, kSCNetworkInterfaceTypeEthernet,
                                       kSCNetworkInterfaceTypeFireWire, kSCNetworkInterfaceTypeBluetooth,
                                       kSCNetworkInterfaceTypePPP};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].type);
    Owned<SCNetworkServiceRef> service(SCNetworkServiceCopy(prefs.Get(), Text(ids[i]).Get()));
    ASSERT_TRUE(service);
    EXPECT_EQ(Utf8(SCNetworkServiceGetServiceID(service.Get())), ids[i]);
    SCNetworkInterfaceRef interface = SCNetworkServiceGetInterface(service.Get());
    ASSERT_NE(interface, nullptr);
    EXPECT_EQ(SCNetworkServiceGetInterface(service.Get()), interface);  // one per service
    // Compares pointers, not text: the type returned has to be the constant itself, so callers may
    // test it with ==.
    EXPECT_EQ(SCNetworkInterfaceGetInterfaceType(interface), constants[i]);
    if (cases[i].bsdName)
      EXPECT_EQ(Utf8(SCNetworkInterfaceGetBSDName(interface)), cases[i].bsdName);
    else
      EXPECT_EQ(SCNetworkInterfaceGetBSDName(interface), nullptr);
    // The expected address ends in the service's place in the world counted from 1, so en0, the
    // second case, has 02:00:00:00:00:02.
    if (cases[i].hardwareAddress)
      EXPECT_EQ(Utf8(SCNetworkInterfaceGetHardwareAddressString(interface)), "02:00:00:00:00:0" + std::to_string(i + 1));
    else
      EXPECT_EQ(SCNetworkInterfaceGetHardwareAddressString(interface), nullptr);
  }
}

TEST_F(SCNetworkConfigurationTest, UnknownServicesAndIdsThatArePathsAreNone) {
  builder.Ethernet("en0");
  ASSERT_TRUE(Start());
  auto prefs = OpenPreferences();
  // The ids are an unknown one, an empty one, one that climbs out of the services and one that
  // goes on below an existing service. Ids become part of a preferences path, so without a check
  // the last two could reach a dictionary that is no service.
  for (const char* id : {"00000000-0000-4000-8000-000000000009", "", "../NetworkServices",
                         "00000000-0000-4000-8000-000000000001/Interface"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(SCNetworkServiceCopy(prefs.Get(), Text(id).Get()), nullptr);
    EXPECT_EQ(SCError(), kSCStatusNoKey);
  }
}

TEST_F(SCNetworkConfigurationTest, NameAndEnabledStateAndTheirChangeInTheSnapshot) {
  sim::WorldService& wired = builder.Ethernet("en0");
  wired.name = "Office Ethernet";
  wired.enabled = false;
  ASSERT_TRUE(Start());
  auto prefs = OpenPreferences();
  Owned<SCNetworkServiceRef> service(SCNetworkServiceCopy(prefs.Get(), Text(wired.id).Get()));
  EXPECT_EQ(Utf8(SCNetworkServiceGetName(service.Get())), "Office Ethernet");
  EXPECT_FALSE(SCNetworkServiceGetEnabled(service.Get()));
  // Neither a lock nor a commit is needed to change the snapshot; they come in when the change has
  // to reach the host.
  ASSERT_TRUE(SCNetworkServiceSetEnabled(service.Get(), true));
  EXPECT_TRUE(SCNetworkServiceGetEnabled(service.Get()));
  // Only this object sees it.
  auto other = OpenPreferences();
  Owned<SCNetworkServiceRef> seen(SCNetworkServiceCopy(other.Get(), Text(wired.id).Get()));
  EXPECT_FALSE(SCNetworkServiceGetEnabled(seen.Get()));
  ASSERT_TRUE(SCPreferencesLock(prefs.Get(), true));
  ASSERT_TRUE(SCPreferencesCommitChanges(prefs.Get()));
  // seen was made before the commit and is not looked up again: it reads through its preferences
  // object, so synchronising that object is enough to make it show the new state.
  SCPreferencesSynchronize(other.Get());
  EXPECT_TRUE(SCNetworkServiceGetEnabled(seen.Get()));
}

TEST_F(SCNetworkConfigurationTest, AWifiInterfaceKeepsItsConfigurationInTheServicesAirPortEntity) {
  sim::WorldService& wifi = builder.Wifi("en1");
  sim::Dictionary airPort = sim::NewDictionary();
  sim::SetStrings(airPort.Get(), "JoinModeFallback", {"Prompt"});
  wifi.airPort = cf::Owned<cf::CFDictionaryRef>::Retain(airPort.Get());
  // This Wi-Fi service gets no AirPort dictionary, so asking for its configuration gives null with
  // kSCStatusNoKey.
  sim::WorldService& bare = builder.Wifi("en2");
  ASSERT_TRUE(Start());
  auto prefs = OpenPreferences();
  Owned<SCNetworkServiceRef> service(SCNetworkServiceCopy(prefs.Get(), Text(wifi.id).Get()));
  SCNetworkInterfaceRef interface = SCNetworkServiceGetInterface(service.Get());
  cf::CFDictionaryRef configuration = SCNetworkInterfaceGetConfiguration(interface);
  ASSERT_NE(configuration, nullptr);
  EXPECT_EQ(sim::StringsOf(sim::ArrayOf(configuration, "JoinModeFallback")), std::vector<std::string>{"Prompt"});
  Owned<SCNetworkServiceRef> other(SCNetworkServiceCopy(prefs.Get(), Text(bare.id).Get()));
  EXPECT_EQ(SCNetworkInterfaceGetConfiguration(SCNetworkServiceGetInterface(other.Get())), nullptr);
  EXPECT_EQ(SCError(), kSCStatusNoKey);

  // Set stores a copy in the snapshot at the same place; commit makes it stay.
  sim::Dictionary changed = sim::NewDictionary();
  sim::SetStrings(changed.Get(), "JoinModeFallback", {"DoNothing"});
  ASSERT_TRUE(SCNetworkInterfaceSetConfiguration(interface, changed.Get()));
  // Changes the caller's dictionary after it was handed over. The snapshot must still say
  // DoNothing, which it would not if it had kept a reference.
  sim::SetStrings(changed.Get(), "JoinModeFallback", {"Automatic"});
  EXPECT_EQ(sim::StringsOf(sim::ArrayOf(SCPreferencesPathGetValue(prefs.Get(), Text("/NetworkServices/" + wifi.id + "/AirPort").Get()),
                                        "JoinModeFallback")),
            std::vector<std::string>{"DoNothing"});
  // Removing a configuration that is not there succeeds, unlike SCPreferencesPathRemoveValue,
  // which fails for a missing path.
  ASSERT_TRUE(SCNetworkInterfaceSetConfiguration(SCNetworkServiceGetInterface(other.Get()), nullptr));
  ASSERT_TRUE(SCPreferencesLock(prefs.Get(), true));
  ASSERT_TRUE(SCPreferencesCommitChanges(prefs.Get()));
  // Reads what the host has stored, past the preferences object, so the value must have come
  // through the commit.
  const sim::Dictionary preferences = simHost->StoredPreferences();
  cf::CFDictionaryRef stored = sim::DictionaryOf(sim::DictionaryOf(preferences.Get(), "NetworkServices"), wifi.id);
  EXPECT_EQ(sim::StringsOf(sim::ArrayOf(sim::DictionaryOf(stored, "AirPort"), "JoinModeFallback")),
            std::vector<std::string>{"DoNothing"});

  // Null removes it.
  ASSERT_TRUE(SCNetworkInterfaceSetConfiguration(interface, nullptr));
  // The interface is the one fetched at the start; it looks its configuration up anew on each
  // call, so it sees the removal.
  EXPECT_EQ(SCNetworkInterfaceGetConfiguration(interface), nullptr);
  EXPECT_FALSE(SCNetworkInterfaceSetConfiguration(nullptr, changed.Get()));
  EXPECT_EQ(SCError(), kSCStatusInvalidArgument);
}

// An Ethernet service keeps its settings under "Ethernet", while a Wi-Fi service uses "AirPort"
// and not its type name IEEE80211.
TEST_F(SCNetworkConfigurationTest, OtherInterfacesKeepTheirConfigurationUnderTheirTypesName) {
  sim::WorldService& wired = builder.Ethernet("en0");
  ASSERT_TRUE(Start());
  auto prefs = OpenPreferences();
  Owned<SCNetworkServiceRef> service(SCNetworkServiceCopy(prefs.Get(), Text(wired.id).Get()));
  sim::Dictionary configuration = sim::NewDictionary();
  sim::SetString(configuration.Get(), "MediaOptions", "full-duplex");
  ASSERT_TRUE(SCNetworkInterfaceSetConfiguration(SCNetworkServiceGetInterface(service.Get()), configuration.Get()));
  // Reads the value back by its path and not through the interface, because a wrong place used for
  // both writing and reading would go unnoticed.
  EXPECT_EQ(test::StringAtPath(prefs.Get(), "/NetworkServices/" + wired.id + "/Ethernet", "MediaOptions"), "full-duplex");
}

}  // namespace
}  // namespace sc
