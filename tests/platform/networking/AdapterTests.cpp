/*
 * Tests how network services are turned into adapters and how an adapter reads and changes the
 * service behind it, all against a simulated world. The fixture describes the services through a
 * builder, a test may rename them, add more or plant faults, and Start then brings the world up,
 * so such changes come before it. After that the tests compare the adapters' answers with the
 * traces written and with the counts of system calls, commits and applies. The last part checks
 * that copies of an adapter share one record, and when its Wi-Fi proxy is released.
 */
#include "platform/networking/Adapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/sc/SCCallCounts.h"
#include "tests/platform/networking/NetworkingTestSupport.h"

namespace Ryx::Networking {
namespace {

using Strings = std::vector<std::string>;

String Text(const std::string& text) { return String::FromUtf8(text.c_str()); }

// One world with a service of every interface type, PPP over several devices.
class AdapterTest : public test::NetworkingTest {
 protected:
  void SetUp() override {
    NetworkingTest::SetUp();
    // PPP and Ethernet share en0 and PPP is created first, while the service order below puts
    // Ethernet first. That lets the tests tell the two orders apart.
    ppp = &builder.Ppp("en0");
    ethernet = &builder.Ethernet("en0");
    wifi = &builder.Wifi("en1");
    firewire = &builder.Service("FireWire", "fw0");
    bluetooth = &builder.Service("Bluetooth", "en3");
    // For PPP the device name decides the class. The two Bluetooth spellings differ in case on
    // purpose, and "modem" matches nothing, which gives a service without flags.
    modem = &builder.Ppp("Bluetooth-Modem");
    pan = &builder.Ppp("BLUETOOTH-pan");
    serial = &builder.Ppp("modem");
    // The user's order, not the order of creation.
    builder.Base().serviceOrder = {wifi->id, ethernet->id, ppp->id, firewire->id,
                                   bluetooth->id, modem->id, pan->id, serial->id};
  }
  std::vector<std::string> Ids(const Array<Adapter>& adapters) {
    std::vector<std::string> ids;
    for (const Adapter& adapter : adapters) ids.push_back(test::Utf8(adapter.GetId()));
    return ids;
  }
  // These point into the builder's world and are still used after a test adds further services, so
  // the builder must not move a service once it has been created.
  sim::WorldService *ppp, *ethernet, *wifi, *firewire, *bluetooth, *modem, *pan, *serial;
};

TEST_F(AdapterTest, ServicesAreClassifiedByInterfaceTypeAndPppDevice) {
  ASSERT_TRUE(Start());
  // Wi-Fi (0x81) and Ethernet (0x41) have bit 0x01 in common and one bit each of their own. PPP
  // gets 0x08 on en0, but 0x02, the same as Bluetooth, when its device name begins with
  // "bluetooth" in any case.
  const struct {
    sim::WorldService* service;
    int flags;
  } cases[] = {
      {wifi, 0x81}, {ethernet, 0x41}, {firewire, 0x04}, {bluetooth, 0x02},
      {ppp, 0x08},  {modem, 0x02},    {pan, 0x02},      {serial, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.service->device + " " + c.service->type);
    const Adapter adapter = Adapter::FromServiceId(Text(c.service->id));
    EXPECT_EQ(adapter.GetType(), c.flags);
    EXPECT_EQ(test::Utf8(adapter.GetId()), c.service->id);
  }
  // An id that matches no service gives the null adapter, the same as an empty id.
  EXPECT_TRUE(Adapter::FromServiceId("00000000-0000-4000-8000-000000000099").IsNull());
  EXPECT_TRUE(Adapter::FromServiceId(String()).IsNull());
}

TEST_F(AdapterTest, EnumerateTakesTheServicesHoldingTheMaskInServiceOrder) {
  ASSERT_TRUE(Start());
  const std::vector<std::string> every{wifi->id,      ethernet->id, ppp->id, firewire->id,
                                       bluetooth->id, modem->id,    pan->id, serial->id};
  // A service is taken when it holds all bits of the mask. Mask 0x81 leaves out Ethernet, since
  // 0x41 & 0x81 is just 0x01, while mask 0x01 takes both. No service holds all of 0x7fffffff, so
  // that value has to be treated as a request for everything, like 0.
  const struct {
    int mask;
    std::vector<std::string> ids;
  } cases[] = {
      {0x81, {wifi->id}},
      {0x41, {ethernet->id}},
      {0x01, {wifi->id, ethernet->id}},
      {0x02, {bluetooth->id, modem->id, pan->id}},
      {0x08, {ppp->id}},
      {0, every},
      {0x7fffffff, every},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(Ids(Adapter::Enumerate(c.mask)), c.ids);
  }
  const Array<Adapter> all = Adapter::Enumerate(0);
  EXPECT_EQ(all[7].GetType(), 0);  // taken although its flags are 0
  EXPECT_EQ(all[0].GetType(), 0x81);
}

TEST_F(AdapterTest, CreateGivesTheClassesCanonicalFlags) {
  ASSERT_TRUE(Start());
  // Extra bits are dropped in favour of one class: 0x83 becomes 0x81 and 0x09 becomes 0x01. With
  // both 0x80 and 0x40 set, as in 0xC1, Wi-Fi wins. The top bit alone gives a null adapter,
  // whereas 0 gives a real one without a class.
  const struct {
    int flags;
    bool null;
    int type;
  } cases[] = {
      {static_cast<int>(0x80000000u), true, 0},
      {0x04, false, 0x04},
      {0x81, false, 0x81},
      {0x83, false, 0x81},
      {0x41, false, 0x41},
      {0xC1, false, 0x81},
      {0x01, false, 0x01},
      {0x09, false, 0x01},
      {0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    const Adapter adapter = Adapter::Create("A-SERVICE", c.flags);
    EXPECT_EQ(adapter.IsNull(), c.null);
    EXPECT_EQ(adapter.GetType(), c.type);
  }
  // Create does not look the service up. "A-SERVICE" is not in this world, and the adapter is
  // still not null.
  EXPECT_EQ(sc::TotalCallCount(), 0);
}

TEST_F(AdapterTest, TheNullAdapterTouchesNothing) {
  ASSERT_TRUE(Start());
  const Adapter null;
  // The id decides: without one the adapter is null, whatever flags come with it.
  EXPECT_TRUE(Adapter(0x41, String()).IsNull());
  EXPECT_TRUE(null.GetId().IsEmpty());
  EXPECT_EQ(null.GetType(), 0);
  EXPECT_TRUE(null.Name().IsEmpty());
  EXPECT_FALSE(null.IsEnabled());
  EXPECT_TRUE(null.GetBsdName().IsEmpty());
  Adapter copy = null;
  EXPECT_FALSE(copy.SetEnabled(true));
  // Checked after all the calls above, so none of them, SetEnabled included, may reach the system
  // or write a trace.
  EXPECT_EQ(sc::TotalCallCount(), 0);
  EXPECT_TRUE(Traces().empty());
}

TEST_F(AdapterTest, NameEnabledStateAndBsdName) {
  wifi->name = "Wi-Fi (AirPort)";
  serial->enabled = false;
  ASSERT_TRUE(Start());
  const Adapter adapter = Adapter::FromServiceId(Text(wifi->id));
  EXPECT_EQ(test::Utf8(adapter.Name()), "Wi-Fi (AirPort)");
  EXPECT_TRUE(adapter.IsEnabled());
  EXPECT_EQ(adapter.GetBsdName(), String("en1"));
  EXPECT_FALSE(Adapter::FromServiceId(Text(serial->id)).IsEnabled());
  EXPECT_TRUE(Adapter::FromServiceId(Text(serial->id)).GetBsdName().IsEmpty());
  // A service that is gone.
  const Adapter gone(0x41, "00000000-0000-4000-8000-000000000099");
  EXPECT_TRUE(gone.Name().IsEmpty());
  EXPECT_FALSE(gone.IsEnabled());
  EXPECT_TRUE(gone.GetBsdName().IsEmpty());
  // Name and IsEnabled each trace a missing service, in the order of the calls, while GetBsdName
  // returns an empty text silently.
  EXPECT_EQ(Traces(), (Strings{"0 Ryx::Adapter::Name - Failed to get SCNetworkServiceRef/SCNetworkInterfaceRef for adapter!",
                               "0 Ryx::Adapter::IsEnabled - Failed to get SCNetworkServiceRef/SCNetworkInterfaceRef for adapter!"}));
}

TEST_F(AdapterTest, FindServiceIdByBsdNameTakesTheFirstExactMatch) {
  builder.Ethernet("en0");  // a second service on en0, later in no order
  ASSERT_TRUE(Start());
  EXPECT_EQ(test::Utf8(FindServiceIdByBsdName("en1")), wifi->id);
  // Three services sit on en0. PPP is passed over because it has no BSD name, and the Ethernet
  // service added above is not in the service order, so the fixture's own is found.
  EXPECT_EQ(test::Utf8(FindServiceIdByBsdName("en0")), ethernet->id);
  EXPECT_TRUE(FindServiceIdByBsdName("EN0").IsEmpty());
  EXPECT_TRUE(FindServiceIdByBsdName("Bluetooth-Modem").IsEmpty());  // PPP has no BSD name
  EXPECT_TRUE(FindServiceIdByBsdName("en9").IsEmpty());
}

// ---- SetEnabled

TEST_F(AdapterTest, SetEnabledToTheCurrentStateWritesNothing) {
  ASSERT_TRUE(Start());
  Adapter adapter = Adapter::FromServiceId(Text(ethernet->id));
  EXPECT_TRUE(adapter.SetEnabled(true));
  // The current state is compared first, so asking for what is already set neither writes nor
  // commits.
  EXPECT_EQ(sc::CallCount("SCNetworkServiceSetEnabled"), 0);
  EXPECT_EQ(sc::CallCount("SCPreferencesCommitChanges"), 0);
  EXPECT_EQ(simHost->Counter("Commits"), 0);
  EXPECT_TRUE(Traces().empty());
}

TEST_F(AdapterTest, SetEnabledCommitsAndApplies) {
  ASSERT_TRUE(Start());
  Adapter adapter = Adapter::FromServiceId(Text(ethernet->id));
  EXPECT_TRUE(adapter.SetEnabled(false));
  EXPECT_FALSE(adapter.IsEnabled());
  // Each real change makes one commit and one apply. The counters run on, so switching back brings
  // both to 2.
  EXPECT_EQ(simHost->Counter("Commits"), 1);
  EXPECT_EQ(simHost->Counter("Applies"), 1);
  EXPECT_TRUE(adapter.SetEnabled(true));
  EXPECT_TRUE(adapter.IsEnabled());
  EXPECT_EQ(simHost->Counter("Commits"), 2);
  EXPECT_EQ(simHost->Counter("Applies"), 2);
  EXPECT_TRUE(Traces().empty());
}

TEST_F(AdapterTest, SetEnabledWithoutTheLockFails) {
  ASSERT_TRUE(Start(sim::Role::User));
  Adapter adapter = Adapter::FromServiceId(Text(ethernet->id));
  EXPECT_FALSE(adapter.SetEnabled(false));
  // The lock comes before any change, so a refused lock leaves the service as it was.
  EXPECT_TRUE(adapter.IsEnabled());
  EXPECT_EQ(Traces(), Strings{"0 Failed to lock SCPreferences!\n\tSCError == 1003, SCErrorString == "
                              "\"Not permitted: the preferences can be changed only by root\""});
  // Already in the wanted state, the answer is true all the same.
  EXPECT_TRUE(adapter.SetEnabled(true));
}

TEST_F(AdapterTest, SetEnabledWithAnInjectedLockFailure) {
  builder.Fault("PrefsLockFails", 1);
  ASSERT_TRUE(Start());
  EXPECT_FALSE(Adapter::FromServiceId(Text(ethernet->id)).SetEnabled(false));
  // Takes the same path as the missing permission but with error 1001 instead of 1003, so the
  // trace must carry the error actually reported and not a fixed text.
  EXPECT_EQ(Traces(), Strings{"0 Failed to lock SCPreferences!\n\tSCError == 1001, SCErrorString == "
                              "\"The operation failed\""});
  EXPECT_EQ(simHost->Counter("Commits"), 0);
}

TEST_F(AdapterTest, SetEnabledWhoseCommitFailsIsFalseWithBothTraces) {
  builder.Fault("CommitFails", 1);
  ASSERT_TRUE(Start());
  Adapter adapter = Adapter::FromServiceId(Text(ethernet->id));
  EXPECT_FALSE(adapter.SetEnabled(false));
  EXPECT_TRUE(adapter.IsEnabled());
  // Two levels report the failure: first the commit itself, then SetEnabled, both with the same
  // error.
  EXPECT_EQ(Traces(), (Strings{"0 Failed to commit SCPreferences!\n\t  SCError == 1001, SCErrorString == "
                               "\"The operation failed\"",
                               "0 Failed to save SCPreferences when enabling/disabling an adapter!\n\t  SCError == "
                               "1001, SCErrorString == \"The operation failed\""}));
  // Apply follows a successful commit, so after a failed one it must not be tried.
  EXPECT_EQ(sc::CallCount("SCPreferencesApplyChanges"), 0);
}

TEST_F(AdapterTest, SetEnabledWhoseApplyFailsIsCommittedButTraced) {
  builder.Fault("ApplyFails", 1);
  ASSERT_TRUE(Start());
  Adapter adapter = Adapter::FromServiceId(Text(ethernet->id));
  // Stored, so the service reads as disabled; the running state did not follow.
  EXPECT_TRUE(adapter.SetEnabled(false));
  // The answer is true, yet both traces are written. A caller learns from the traces alone that
  // the running state did not follow.
  EXPECT_EQ(Traces(), (Strings{"0 Failed to apply SCPreferences!\n\t  SCError == 1001, SCErrorString == "
                               "\"The operation failed\"",
                               "0 Failed to save SCPreferences when enabling/disabling an adapter!\n\t  SCError == "
                               "1001, SCErrorString == \"The operation failed\""}));
}

// ---- the record's Wi-Fi parts

int g_released = 0;
// Counts instead of freeing, since the proxies in the test are addresses of local variables. The
// count is global because the function receives nothing but the proxy.
void ReleaseProxy(WifiProxy*) { ++g_released; }

// Opens the proxy accessors of Adapter to the test. It adds no state, so a view made from an
// adapter shares that adapter's record.
class WifiView : public Adapter {
 public:
  using Adapter::Adapter;
  explicit WifiView(const Adapter& adapter) : Adapter(adapter) {}
  using Adapter::GetWifiProxy;
  using Adapter::SetWifiProxy;
};

TEST_F(AdapterTest, CopiesShareTheWifiPartsAndTheLastCopyFreesThem) {
  ASSERT_TRUE(Start());
  // Two distinct addresses are all that is needed. They are compared but never read as a
  // WifiProxy.
  int proxy = 0, other = 0;
  g_released = 0;
  {
    WifiView view(Adapter::FromServiceId(Text(wifi->id)));
    view.SetWifiProxy(reinterpret_cast<WifiProxy*>(&proxy), &ReleaseProxy);
    const WifiView copy(view);
    EXPECT_EQ(copy.GetWifiProxy(), reinterpret_cast<WifiProxy*>(&proxy));
    // A fresh record of the same service has none.
    EXPECT_EQ(WifiView(Adapter::FromServiceId(Text(wifi->id))).GetWifiProxy(), nullptr);
    // Setting a second proxy releases the first at once, and the copy sees the new one because
    // both views use the same record.
    view.SetWifiProxy(reinterpret_cast<WifiProxy*>(&other), &ReleaseProxy);
    EXPECT_EQ(g_released, 1);  // the replaced one
    EXPECT_EQ(copy.GetWifiProxy(), reinterpret_cast<WifiProxy*>(&other));
  }
  // Leaving the block destroys both views, but the remaining proxy is released once, by the last
  // of them: 1 + 1 = 2.
  EXPECT_EQ(g_released, 2);
}

}  // namespace
}  // namespace Ryx::Networking
