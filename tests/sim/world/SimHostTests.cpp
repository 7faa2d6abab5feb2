/*
 * Runs a simulated Mac and checks it through the interfaces that client code uses:
 * SystemConfiguration calls, sysctl, launched tools and loaded frameworks. The usual path is to
 * describe a world through the fixture's builder, call Start to install the host, advance the
 * simulated clock and read the state back. Lease delays run on that clock, so they can be tested
 * to the millisecond. The installed host is state of the whole process, which is why a test that
 * wants a second world removes the first one before installing it.
 */
#include "sim/world/SimHost.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kit/core/LoopbackGuard.h"
#include "platform/system/DynLib.h"
#include "platform/system/Task.h"
#include "port/cf/CFOwned.h"
#include "port/host/Frameworks.h"
#include "port/host/Identity.h"
#include "port/host/Programs.h"
#include "port/host/Sysctl.h"
#include "port/sc/SystemConfiguration.h"
#include "sim/world/PlistValues.h"
#include "tests/support/SimHostFixture.h"

namespace sim {
namespace {

using cf::Owned;

const char* const kLan = "127.20.1.0/24";

// The dynamic store's value at a key, as the library reads it.
Owned<cf::CFPropertyListRef> StoreValue(const std::string& key) {
  // A new store session is opened for each read, so a test sees the state of that moment. Create
  // and Copy calls hand over a reference that the caller must release, hence Owned around both. A
  // missing key gives an empty Owned, which the tests use as the sign that there is no such state.
  Owned<sc::SCDynamicStoreRef> store(sc::SCDynamicStoreCreate(nullptr, Text("test").Get(), nullptr, nullptr));
  if (!store) return Owned<cf::CFPropertyListRef>();
  return Owned<cf::CFPropertyListRef>(sc::SCDynamicStoreCopyValue(store.Get(), Text(key).Get()));
}

// The result is borrowed from value and must not be used after value is gone. A value of another
// type gives nullptr.
cf::CFDictionaryRef AsDictionary(const Owned<cf::CFPropertyListRef>& value) {
  return cf::CFGetTypeID(value.Get()) == cf::CFDictionaryGetTypeID() ? static_cast<cf::CFDictionaryRef>(value.Get())
                                                                     : nullptr;
}

std::vector<std::string> StringsAt(const Owned<cf::CFPropertyListRef>& value, const std::string& key) {
  // The marker text makes a missing or wrongly typed list fail the comparison with a readable
  // message; an empty list in its place could pass for a real empty one.
  return StringsOf(ArrayOf(AsDictionary(value), key)).value_or(std::vector<std::string>{"<not strings>"});
}

// IPv4 and DNS state is filed under the service's id, but the link under the device name, so a
// cable can be active while its service has no address.
std::string Ipv4Key(const WorldService& service) { return "State:/Network/Service/" + service.id + "/IPv4"; }
std::string DnsKey(const WorldService& service) { return "State:/Network/Service/" + service.id + "/DNS"; }
std::string LinkKey(const std::string& device) { return "State:/Network/Interface/" + device + "/Link"; }

bool LinkIsActive(const std::string& device) {
  Owned<cf::CFPropertyListRef> link = StoreValue(LinkKey(device));
  // A link without an Active entry counts as inactive.
  return BooleanOf(AsDictionary(link), "Active").value_or(false);
}

// Nothing of a simulated world leaves loopback: the HTTP layer's guard is on
// from the host's install to its removal, whatever the guard's switch says.
class SimHostGuard : public test::SimHostTest {};

TEST_F(SimHostGuard, TheLoopbackGuardIsOnWhileTheHostIsInstalled) {
  // The switch is global to the process, so its value is kept and put back at the end for the
  // tests that follow.
  const bool before = VASK_CLIENT_GetLoopbackOnly();
  VASK_CLIENT_SetLoopbackOnly(false);
  EXPECT_FALSE(VASK_CLIENT_GetLoopbackOnly());
  ASSERT_TRUE(Start());
  EXPECT_TRUE(VASK_CLIENT_GetLoopbackOnly());
  VASK_CLIENT_SetLoopbackOnly(false);
  EXPECT_TRUE(VASK_CLIENT_GetLoopbackOnly()) << "the switch cannot turn it off meanwhile";
  SimHost::Uninstall();
  EXPECT_FALSE(VASK_CLIENT_GetLoopbackOnly());
  SimHost::Uninstall();  // removed twice: the second gives back nothing it did not take
  // Had the second removal released a hold that was not its own, this new hold could merely make
  // up for it and the next check would find the guard off.
  VASK_CLIENT_HoldLoopbackOnly();
  EXPECT_TRUE(VASK_CLIENT_GetLoopbackOnly());
  VASK_CLIENT_ReleaseLoopbackOnly();
  VASK_CLIENT_SetLoopbackOnly(before);
}

// Gives each test a LAN named home with a lease delay of 2000 ms and one DNS server. The host is
// not started here, because a test still has to add its services and other settings to the builder
// before Start.
class SimHostDhcp : public test::SimHostTest {
 protected:
  void SetUp() override {
    WorldLan& lan = builder.Lan("home", kLan);
    lan.dhcp.leaseDelayMs = 2000;
    lan.dns = {"127.20.1.1"};
  }
};

TEST_F(SimHostDhcp, ALeaseArrivesAfterTheLeaseDelay) {
  WorldService& wired = builder.Ethernet("en0");
  wired.link = "home";
  ASSERT_TRUE(Start());
  EXPECT_TRUE(LinkIsActive("en0"));
  EXPECT_FALSE(StoreValue(Ipv4Key(wired)));
  // One millisecond short of the delay there must be no address and no DNS; the single millisecond
  // added below completes the 2000.
  clock.Advance(1999);
  EXPECT_FALSE(StoreValue(Ipv4Key(wired)));
  EXPECT_FALSE(StoreValue(DnsKey(wired)));
  clock.Advance(1);
  Owned<cf::CFPropertyListRef> ipv4 = StoreValue(Ipv4Key(wired));
  ASSERT_TRUE(ipv4);
  // The pool begins at .100. The mask follows from the /24 of the LAN, and the router is its .1
  // address.
  EXPECT_EQ(StringsAt(ipv4, "Addresses"), std::vector<std::string>{"127.20.1.100"});
  EXPECT_EQ(StringsAt(ipv4, "SubnetMasks"), std::vector<std::string>{"255.255.255.0"});
  EXPECT_EQ(StringOf(AsDictionary(ipv4), "Router"), "127.20.1.1");
  // The signature joins the router's address and its MAC. The MAC repeats the LAN's first three
  // octets in hex: 127, 20 and 1 become 7f, 14 and 01.
  EXPECT_EQ(StringOf(AsDictionary(ipv4), "NetworkSignature"),
            "IPv4.Router=127.20.1.1;IPv4.RouterHardwareAddress=02:7f:14:01:00:01");
  EXPECT_EQ(StringsAt(StoreValue(DnsKey(wired)), "ServerAddresses"), std::vector<std::string>{"127.20.1.1"});
}

TEST_F(SimHostDhcp, EachMacKeepsItsAddress) {
  WorldService& first = builder.Ethernet("en0");
  first.link = "home";
  WorldService& second = builder.Ethernet("en2");
  second.link = "home";
  ASSERT_TRUE(Start());
  clock.Advance(2000);
  EXPECT_EQ(StringsAt(StoreValue(Ipv4Key(first)), "Addresses"), std::vector<std::string>{"127.20.1.100"});
  // Both services ask at the same moment and must not share an address, so the second one gets the
  // next in the pool.
  EXPECT_EQ(StringsAt(StoreValue(Ipv4Key(second)), "Addresses"), std::vector<std::string>{"127.20.1.101"});
  // Unplugged: no state, the link inactive; plugged again: the same address after the delay.
  ASSERT_TRUE(simHost->SetLink("en0", ""));
  EXPECT_FALSE(LinkIsActive("en0"));
  EXPECT_FALSE(StoreValue(Ipv4Key(first)));
  ASSERT_TRUE(simHost->SetLink("en0", "home"));
  EXPECT_FALSE(StoreValue(Ipv4Key(first)));
  clock.Advance(2000);
  EXPECT_EQ(StringsAt(StoreValue(Ipv4Key(first)), "Addresses"), std::vector<std::string>{"127.20.1.100"});
}

TEST_F(SimHostDhcp, WithoutADhcpServerTheAddressIsSelfAssigned) {
  builder.Lan("bare", "127.21.1.0/24").dhcp.enabled = false;
  WorldService& wired = builder.Ethernet("en0");
  wired.link = "bare";
  wired.mac = "02:00:00:00:12:34";
  ASSERT_TRUE(Start());
  // No lease has to be waited for on this LAN, so advancing by zero is enough for the address to
  // appear.
  clock.Advance(0);
  Owned<cf::CFPropertyListRef> ipv4 = StoreValue(Ipv4Key(wired));
  ASSERT_TRUE(ipv4);
  // The last two bytes of the MAC are 0x12 and 0x34, or 18 and 52; the address ends in 19 and 53,
  // each one higher. Setting the MAC above is what makes this result predictable.
  EXPECT_EQ(StringsAt(ipv4, "Addresses"), std::vector<std::string>{"169.254.19.53"});
  EXPECT_EQ(StringsAt(ipv4, "SubnetMasks"), std::vector<std::string>{"255.255.0.0"});
  // Without a router there is nothing to build a network signature from, so both entries are
  // absent rather than empty.
  EXPECT_FALSE(ValueOf(AsDictionary(ipv4), "Router"));
  EXPECT_FALSE(ValueOf(AsDictionary(ipv4), "NetworkSignature"));
  EXPECT_FALSE(StoreValue(DnsKey(wired)));
}

// The clock is not advanced here, since manual values are there as soon as the host starts. The
// three services differ in their router: the LAN's own gateway gives a signature with its MAC, an
// address where no router answers gives one without it, and no router gives no signature.
TEST_F(SimHostDhcp, AManualServiceShowsItsValuesAndTheRoutersMacOnlyWhenThatRouterIsThere) {
  WorldService& onGateway = builder.Ethernet("en0");
  onGateway.link = "home";
  onGateway.method = "Manual";
  onGateway.address = "127.20.1.20";
  onGateway.subnetMask = "255.255.255.0";
  onGateway.router = "127.20.1.1";
  onGateway.dns = {"127.20.1.53"};
  WorldService& elsewhere = builder.Ethernet("en2");
  elsewhere.link = "home";
  elsewhere.method = "Manual";
  elsewhere.address = "127.20.1.21";
  elsewhere.subnetMask = "255.255.255.0";
  elsewhere.router = "127.20.1.254";
  WorldService& noRouter = builder.Ethernet("en3");
  noRouter.link = "home";
  noRouter.method = "Manual";
  noRouter.address = "127.20.1.22";
  noRouter.subnetMask = "255.255.0.0";
  ASSERT_TRUE(Start());
  Owned<cf::CFPropertyListRef> first = StoreValue(Ipv4Key(onGateway));
  EXPECT_EQ(StringsAt(first, "Addresses"), std::vector<std::string>{"127.20.1.20"});
  EXPECT_EQ(StringOf(AsDictionary(first), "NetworkSignature"),
            "IPv4.Router=127.20.1.1;IPv4.RouterHardwareAddress=02:7f:14:01:00:01");
  EXPECT_EQ(StringsAt(StoreValue(DnsKey(onGateway)), "ServerAddresses"), std::vector<std::string>{"127.20.1.53"});
  // The temporary that StoreValue returns lives until the end of the whole expression, which is
  // long enough for the dictionary borrowed from it.
  EXPECT_EQ(StringOf(AsDictionary(StoreValue(Ipv4Key(elsewhere))), "NetworkSignature"), "IPv4.Router=127.20.1.254");
  Owned<cf::CFPropertyListRef> third = StoreValue(Ipv4Key(noRouter));
  EXPECT_EQ(StringsAt(third, "SubnetMasks"), std::vector<std::string>{"255.255.0.0"});
  EXPECT_FALSE(ValueOf(AsDictionary(third), "NetworkSignature"));
}

TEST_F(SimHostDhcp, ChangesReachTheRunningStateOnlyWhenApplied) {
  WorldService& wired = builder.Ethernet("en0");
  wired.link = "home";
  ASSERT_TRUE(Start());
  clock.Advance(2000);
  ASSERT_TRUE(StoreValue(Ipv4Key(wired)));
  // Committed, not applied: still running as before.
  Owned<sc::SCPreferencesRef> prefs(sc::SCPreferencesCreate(nullptr, Text("test").Get(), nullptr));
  // The order is lock, change, commit, apply. Commit alone stores the change, and the running
  // state moves only with apply.
  ASSERT_TRUE(sc::SCPreferencesLock(prefs.Get(), true));
  // The service belongs to this preferences session, so a change to it is what the commit on prefs
  // picks up.
  Owned<sc::SCNetworkServiceRef> service(sc::SCNetworkServiceCopy(prefs.Get(), Text(wired.id).Get()));
  ASSERT_TRUE(sc::SCNetworkServiceSetEnabled(service.Get(), false));
  ASSERT_TRUE(sc::SCPreferencesCommitChanges(prefs.Get()));
  EXPECT_TRUE(StoreValue(Ipv4Key(wired)));
  ASSERT_TRUE(sc::SCPreferencesApplyChanges(prefs.Get()));
  EXPECT_FALSE(StoreValue(Ipv4Key(wired)));
  // Enabled again, the interface asks anew.
  ASSERT_TRUE(sc::SCNetworkServiceSetEnabled(service.Get(), true));
  // The lock from the first round has not been released, so this round goes on without taking it
  // again.
  ASSERT_TRUE(sc::SCPreferencesCommitChanges(prefs.Get()));
  ASSERT_TRUE(sc::SCPreferencesApplyChanges(prefs.Get()));
  EXPECT_FALSE(StoreValue(Ipv4Key(wired)));
  clock.Advance(2000);
  EXPECT_TRUE(StoreValue(Ipv4Key(wired)));
  EXPECT_EQ(simHost->Counter("Commits"), 2);
  EXPECT_EQ(simHost->Counter("Applies"), 2);
}

TEST_F(SimHostDhcp, ARenewalAsksAgain) {
  WorldService& wired = builder.Ethernet("en0");
  wired.link = "home";
  ASSERT_TRUE(Start());
  clock.Advance(2000);
  ASSERT_TRUE(StoreValue(Ipv4Key(wired)));
  Owned<sc::SCPreferencesRef> prefs(sc::SCPreferencesCreate(nullptr, Text("test").Get(), nullptr));
  Owned<sc::SCNetworkServiceRef> service(sc::SCNetworkServiceCopy(prefs.Get(), Text(wired.id).Get()));
  // The interface is borrowed from the service, which must stay alive during the call. A refresh
  // needs neither lock nor commit: it drops the address at once, and the lease comes back after
  // the usual delay.
  ASSERT_TRUE(sc::SCNetworkInterfaceForceConfigurationRefresh(sc::SCNetworkServiceGetInterface(service.Get())));
  EXPECT_FALSE(StoreValue(Ipv4Key(wired)));
  clock.Advance(2000);
  EXPECT_EQ(StringsAt(StoreValue(Ipv4Key(wired)), "Addresses"), std::vector<std::string>{"127.20.1.100"});
  EXPECT_EQ(simHost->Counter("Refreshes"), 1);
  // The injected fault hits the next refresh. SCError is read straight after it, before another
  // call can replace the status.
  ASSERT_TRUE(simHost->InjectFault("RefreshFails", 1));
  EXPECT_FALSE(sc::SCNetworkInterfaceForceConfigurationRefresh(sc::SCNetworkServiceGetInterface(service.Get())));
  EXPECT_EQ(sc::SCError(), sc::kSCStatusFailed);
}

TEST_F(SimHostDhcp, DroppedLeasesStayGoneUntilRenewed) {
  WorldService& wired = builder.Ethernet("en0");
  wired.link = "home";
  WorldService& elsewhere = builder.Ethernet("en2");
  elsewhere.link = "other";
  builder.Lan("other", "127.21.1.0/24");
  ASSERT_TRUE(Start());
  clock.Advance(2000);
  // Only services on the named LAN lose their lease, and their link stays active. An unknown LAN
  // name gives false.
  ASSERT_TRUE(simHost->DropLeases("home"));
  EXPECT_FALSE(simHost->DropLeases("nowhere"));
  EXPECT_TRUE(LinkIsActive("en0"));
  EXPECT_FALSE(StoreValue(Ipv4Key(wired)));
  EXPECT_TRUE(StoreValue(Ipv4Key(elsewhere)));
  // Ten simulated minutes pass without a new lease, which shows that nothing renews by itself; the
  // explicit refresh below is what brings the address back.
  clock.Advance(600000);
  EXPECT_FALSE(StoreValue(Ipv4Key(wired)));
  Owned<sc::SCPreferencesRef> prefs(sc::SCPreferencesCreate(nullptr, Text("test").Get(), nullptr));
  Owned<sc::SCNetworkServiceRef> service(sc::SCNetworkServiceCopy(prefs.Get(), Text(wired.id).Get()));
  ASSERT_TRUE(sc::SCNetworkInterfaceForceConfigurationRefresh(sc::SCNetworkServiceGetInterface(service.Get())));
  clock.Advance(2000);
  EXPECT_EQ(StringsAt(StoreValue(Ipv4Key(wired)), "Addresses"), std::vector<std::string>{"127.20.1.100"});
}

TEST_F(SimHostDhcp, ALanThatGoesDownTakesLinkAndLeaseWithIt) {
  WorldService& wired = builder.Ethernet("en0");
  wired.link = "home";
  ASSERT_TRUE(Start());
  clock.Advance(2000);
  // Unlike a dropped lease, a LAN that goes down makes the link inactive as well. Once it is up
  // again, the service asks for a lease without being told to.
  ASSERT_TRUE(simHost->SetLanUp("home", false));
  EXPECT_FALSE(LinkIsActive("en0"));
  EXPECT_FALSE(StoreValue(Ipv4Key(wired)));
  ASSERT_TRUE(simHost->SetLanUp("home", true));
  clock.Advance(2000);
  EXPECT_TRUE(StoreValue(Ipv4Key(wired)));
  EXPECT_FALSE(simHost->SetLanUp("nowhere", true));
  EXPECT_FALSE(simHost->SetLink("en0", "nowhere"));
}

TEST_F(SimHostDhcp, OverridesReplaceAndRemoveKeys) {
  WorldService& wired = builder.Ethernet("en0");
  wired.link = "home";
  Dictionary replaced = NewDictionary();
  SetStrings(replaced.Get(), "Addresses", {"127.20.1.77", "127.20.1.78"});
  builder.Override(Ipv4Key(wired), replaced.Get());
  // As an override, a plain false is not stored as a value: it takes the key out of the store,
  // whereas a dictionary replaces what is there.
  builder.Override(LinkKey("en0"), cf::kCFBooleanFalse);
  ASSERT_TRUE(Start());
  // The clock has not moved, so no lease has arrived yet and these addresses can only come from
  // the override.
  EXPECT_EQ(StringsAt(StoreValue(Ipv4Key(wired)), "Addresses"),
            (std::vector<std::string>{"127.20.1.77", "127.20.1.78"}));
  EXPECT_FALSE(StoreValue(LinkKey("en0")));
}

// ---- the routing table

struct Message {
  uint16_t length;
  std::string address;
  uint8_t linkLength;
  std::vector<uint8_t> mac;
  uint16_t index;
};

// Reads the ARP entries as a BSD program does: one sysctl call without a buffer asks for the size,
// a second one fills the buffer and sets size to the bytes written. The buffer is a run of
// messages, each with a header, an IPv4 address and a link address. An empty table gives size 0
// and an empty list.
std::vector<Message> RoutingTable() {
  const int name[] = {host::kCtlNet, host::kPfRoute, 0, host::kAfInet, host::kNetRtFlags, host::kRtfLlinfo};
  size_t size = 0;
  EXPECT_EQ(host::sysctl(name, 6, nullptr, &size, nullptr, 0), 0);
  std::vector<uint8_t> buffer(size);
  EXPECT_EQ(host::sysctl(name, 6, buffer.data(), &size, nullptr, 0), 0);
  std::vector<Message> messages;
  for (size_t at = 0; at + sizeof(host::rt_msghdr) <= size;) {
    host::rt_msghdr header;
    // The structures are copied out because a message can start at an offset that does not suit
    // their alignment.
    std::memcpy(&header, buffer.data() + at, sizeof header);
    host::bsd_sockaddr_in destination;
    host::bsd_sockaddr_dl link;
    std::memcpy(&destination, buffer.data() + at + sizeof header, sizeof destination);
    // The link address follows the IPv4 one, which takes 16 bytes; sin_len is checked against the
    // same number below.
    std::memcpy(&link, buffer.data() + at + sizeof header + 16, sizeof link);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", destination.sin_addr[0], destination.sin_addr[1],
                  destination.sin_addr[2], destination.sin_addr[3]);
    messages.push_back({header.rtm_msglen, text, link.sdl_alen,
                        std::vector<uint8_t>(link.sdl_data + link.sdl_nlen, link.sdl_data + link.sdl_nlen + link.sdl_alen),
                        link.sdl_index});
    EXPECT_EQ(header.rtm_version, host::kRtmVersion);
    EXPECT_EQ(destination.sin_len, 16);
    EXPECT_EQ(destination.sin_family, host::kAfInet);
    EXPECT_EQ(link.sdl_family, host::kAfLink);
    EXPECT_TRUE(header.rtm_flags & host::kRtfLlinfo);
    // A length of 0 would keep the loop on the same message for ever.
    if (header.rtm_msglen == 0) break;
    at += header.rtm_msglen;
  }
  return messages;
}

TEST_F(SimHostDhcp, TheRoutingTableHoldsTheGatewayOnceLeasedAndTheWorldsEntries) {
  builder.Ethernet("en0").link = "home";
  builder.Arp("127.20.1.50", "00:1b:63:aa:bb:cc", "en0");
  builder.Arp("127.20.1.51", "", "en0");
  ASSERT_TRUE(Start());
  std::vector<Message> before = RoutingTable();
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[0].address, "127.20.1.50");
  EXPECT_EQ(before[0].mac, (std::vector<uint8_t>{0x00, 0x1b, 0x63, 0xaa, 0xbb, 0xcc}));
  EXPECT_EQ(before[0].index, 1);
  // The header takes 92 bytes, the IPv4 address 16 and the link address 20, so a message is 128
  // bytes long.
  EXPECT_EQ(before[0].length, 92 + 16 + 20);
  // The entry was added with an empty MAC; it stays in the table with a hardware address of length
  // 0.
  EXPECT_EQ(before[1].linkLength, 0);
  clock.Advance(2000);
  std::vector<Message> after = RoutingTable();
  ASSERT_EQ(after.size(), 3u);
  // The gateway enters the table with the lease and stands before the world's own entries. Its MAC
  // is the one that appears in the network signature.
  EXPECT_EQ(after[0].address, "127.20.1.1");
  EXPECT_EQ(after[0].mac, (std::vector<uint8_t>{0x02, 0x7f, 0x14, 0x01, 0x00, 0x01}));
}

// ---- the tool stand-ins

Ryx::Io::Task RunTool(const char* program, const std::vector<const char*>& arguments) {
  std::vector<Ryx::String> list;
  for (const char* argument : arguments) list.push_back(Ryx::String(argument));
  Ryx::Io::Task task{Ryx::String(program), Ryx::Array<Ryx::String>(list)};
  // Callers read the exit code and the output straight from the returned task, so the tool must
  // have finished by then.
  task.Run();
  return task;
}


// Here the LAN's broadcast address is answered only once en0 has its own address. Exit code 2
// stands for no answer, whether the lease is missing, the address lies on another network or a
// fault was injected.
TEST_F(SimHostDhcp, PingAnswersFromTheWorldAndLogsItsArguments) {
  builder.Ethernet("en0").link = "home";
  ASSERT_TRUE(Start());
  // No address on the LAN yet: nobody answers.
  EXPECT_EQ(RunTool("/sbin/ping", {"-t", "1", "127.20.1.255"}).GetExitCode(), 2);
  clock.Advance(2000);
  Ryx::Io::Task answered = RunTool("/sbin/ping", {"-t", "2", "127.20.1.255"});
  EXPECT_GT(answered.GetProcessId(), 0);
  EXPECT_EQ(answered.GetExitCode(), 0);
  EXPECT_EQ(RunTool("/sbin/ping", {"-t", "1", "127.21.9.255"}).GetExitCode(), 2);
  ASSERT_TRUE(simHost->InjectFault("PingFails", 1));
  EXPECT_EQ(RunTool("/sbin/ping", {"-t", "1", "127.20.1.255"}).GetExitCode(), 2);
  // The log holds the tool's bare name instead of its path and includes the pings that got no
  // answer, as does the counter.
  EXPECT_EQ(simHost->ToolLog(), (std::vector<std::vector<std::string>>{{"ping", "-t", "1", "127.20.1.255"},
                                                                       {"ping", "-t", "2", "127.20.1.255"},
                                                                       {"ping", "-t", "1", "127.21.9.255"},
                                                                       {"ping", "-t", "1", "127.20.1.255"}}));
  EXPECT_EQ(simHost->Counter("Pings"), 4);
}

TEST_F(SimHostDhcp, ArpClearsWhatItIsToldOnlyForRoot) {
  builder.Ethernet("en0").link = "home";
  builder.Ethernet("en2");
  builder.Arp("127.20.1.50", "00:1b:63:aa:bb:cc", "en2");
  ASSERT_TRUE(Start(Role::User));
  clock.Advance(2000);
  Ryx::Io::Task refused = RunTool("/usr/sbin/arp", {"-d", "-a"});
  EXPECT_EQ(refused.GetExitCode(), 1);
  EXPECT_EQ(test::Utf8(refused.GetStandardError()), "arp: cannot delete entries: Operation not permitted\n");
  // The two entries are the leased gateway on en0 and the world's entry on en2; the refused call
  // removed neither.
  EXPECT_EQ(RoutingTable().size(), 2u);

  // The role can change while the host runs, and tools launched from now on see the new one.
  simHost->SetRole(Role::Root);
  Ryx::Io::Task one = RunTool("/usr/sbin/arp", {"-d", "-i", "en0", "-a"});
  EXPECT_EQ(one.GetExitCode(), 0);
  EXPECT_EQ(test::Utf8(one.GetStandardOutput()), "127.20.1.1 (127.20.1.1) deleted\n");
  EXPECT_EQ(test::Utf8(one.GetStandardError()), "");
  // With -i en0 only that interface's gateway was cleared, so the entry on en2 is left.
  ASSERT_EQ(RoutingTable().size(), 1u);
  EXPECT_EQ(RoutingTable()[0].address, "127.20.1.50");

  ASSERT_TRUE(simHost->InjectFault("ArpWritesError", 1));
  Ryx::Io::Task warned = RunTool("/usr/sbin/arp", {"-d", "-a"});
  // This fault separates the two signs of trouble: the tool writes to standard error, yet exits
  // with 0 and clears the table.
  EXPECT_EQ(warned.GetExitCode(), 0);
  EXPECT_NE(test::Utf8(warned.GetStandardError()), "");
  EXPECT_TRUE(RoutingTable().empty());
  ASSERT_TRUE(simHost->InjectFault("ArpExitsWithError", 1));
  EXPECT_EQ(RunTool("/usr/sbin/arp", {"-d", "-a"}).GetExitCode(), 1);
  // Only the two runs that exited with 0 count; the refused one and the one that failed do not.
  EXPECT_EQ(simHost->Counter("ArpClears"), 2);
}

TEST_F(SimHostDhcp, ArpOnMacOsX105HasNoInterfaceOption) {
  builder.Base().osVersion = "10.5.8";
  builder.Ethernet("en0").link = "home";
  ASSERT_TRUE(Start());
  // These arguments work in the test above; the version set in the world is what makes the tool
  // reject -i.
  Ryx::Io::Task task = RunTool("/usr/sbin/arp", {"-d", "-i", "en0", "-a"});
  EXPECT_EQ(task.GetExitCode(), 1);
  EXPECT_EQ(test::Utf8(task.GetStandardError()), "arp: illegal option -- i\n");
}

TEST_F(SimHostDhcp, TheDnsCacheFlushCountsAndNeedsRoot) {
  // Start without a role runs as root, as the first flush shows: the same command fails once the
  // role is User.
  ASSERT_TRUE(Start());
  EXPECT_EQ(RunTool("/usr/bin/dscacheutil", {"-flushcache"}).GetExitCode(), 0);
  ASSERT_TRUE(simHost->InjectFault("DnsFlushFails", 1));
  EXPECT_EQ(RunTool("/usr/bin/dscacheutil", {"-flushcache"}).GetExitCode(), 1);
  simHost->SetRole(Role::User);
  EXPECT_EQ(RunTool("/usr/bin/dscacheutil", {"-flushcache"}).GetExitCode(), 1);
  EXPECT_EQ(RunTool("/usr/bin/dscacheutil", {"-cachedump"}).GetExitCode(), 1);
  // Of the four runs only the first one flushed anything, so failed runs leave the counter alone.
  EXPECT_EQ(simHost->Counter("DnsFlushes"), 1);
}

// ---- install

TEST_F(SimHostDhcp, InstallSetsTheIdentityAndUninstallPutsItBack) {
  // These values are invented for the world, so finding them below proves that the answers do not
  // come from the machine running the test.
  builder.Base().osVersion = "10.6.8";
  builder.Base().user.name = "anna";
  builder.Base().user.uid = 502;
  builder.Base().user.gid = 20;
  ASSERT_TRUE(Start(Role::User));
  EXPECT_STREQ(host::ActiveHost()->Name(), "SimHost");
  EXPECT_TRUE(host::HostIsSimulated());
  EXPECT_EQ(host::ProductVersion(), "10.6.8");
  EXPECT_EQ(host::UserName(), "anna");
  EXPECT_EQ(host::EffectiveUserId(), 502u);
  std::vector<std::string> members;
  EXPECT_TRUE(host::GroupMembers(host::AdminGroupName(), members));
  EXPECT_EQ(members, std::vector<std::string>{"anna"});
  // The simulated Mac's user database and login.
  EXPECT_EQ(host::LoginName(), "anna");
  host::UserEntry user;
  ASSERT_TRUE(host::FindUserByName("anna", user));
  EXPECT_EQ(user.uid, 502u);
  EXPECT_EQ(user.home, "/Users/anna");
  // The world names only anna, but root can be looked up as well.
  ASSERT_TRUE(host::FindUserById(0, user));
  EXPECT_EQ(user.name, "root");
  EXPECT_EQ(user.home, "/var/root");
  // A change of role moves the effective user and group ids; anna's own entry had uid 502.
  simHost->SetRole(Role::Root);
  EXPECT_EQ(host::EffectiveUserId(), 0u);
  EXPECT_EQ(host::EffectiveGroupId(), 0u);

  SimHost::Uninstall();
  EXPECT_STREQ(host::ActiveHost()->Name(), "NullHost");
  // With the host removed, the id is that of the real process again, and frameworks and programs
  // resolve to an empty path.
  EXPECT_EQ(host::EffectiveUserId(), geteuid());
  EXPECT_EQ(host::ResolveFramework(kSystemConfigurationFramework), "");
  EXPECT_EQ(host::ResolveProgram("/sbin/ping"), "");
}

TEST_F(SimHostDhcp, InstallRefusesARootThatIsNone) {
  std::string error;
  // A failed install returns nullptr, explains itself in error and leaves the former host active.
  EXPECT_EQ(SimHost::Install(roots.Root() + "/nothing", SimHostOptions(), error), nullptr);
  EXPECT_NE(error.find("no world.plist"), std::string::npos);
  EXPECT_STREQ(host::ActiveHost()->Name(), "NullHost");
}

// ---- the virtual SystemConfiguration framework

using Refresh = bool (*)(const void*);

TEST_F(SimHostDhcp, TheVirtualFrameworkRenewsThroughTheSimulatedHost) {
  WorldService& wired = builder.Ethernet("en0");
  wired.link = "home";
  ASSERT_TRUE(Start());
  clock.Advance(2000);
  Ryx::DynLib framework(kSystemConfigurationFramework);
  // The symbol is looked up by name and called through a plain pointer, so the library object has
  // to stay open until the call is done.
  auto refresh = reinterpret_cast<Refresh>(framework.GetSymbol("SCNetworkInterfaceForceConfigurationRefresh"));
  ASSERT_NE(refresh, nullptr);
  Owned<sc::SCPreferencesRef> prefs(sc::SCPreferencesCreate(nullptr, sim::Text("test").Get(), nullptr));
  Owned<sc::SCNetworkServiceRef> service(sc::SCNetworkServiceCopy(prefs.Get(), sim::Text(wired.id).Get()));
  EXPECT_TRUE(refresh(sc::SCNetworkServiceGetInterface(service.Get())));
  // The counter and the dropped lease show that the loaded function acts on the same simulated
  // host as a direct call.
  EXPECT_EQ(simHost->Counter("Refreshes"), 1);
  EXPECT_FALSE(StoreValue(Ipv4Key(wired)));
}

TEST_F(SimHostDhcp, AWorldWithoutTheRefreshFunctionLoadsAFrameworkWithoutIt) {
  builder.Base().refreshSymbol = false;
  ASSERT_TRUE(Start());
  Ryx::DynLib framework(kSystemConfigurationFramework);
  // The library loads but the symbol is missing, so a handle alone does not prove that the
  // function is there. In the next test even the handle is null.
  EXPECT_NE(framework.GetHandle(), nullptr);
  EXPECT_EQ(framework.GetSymbol("SCNetworkInterfaceForceConfigurationRefresh"), nullptr);
}

TEST_F(SimHostDhcp, AWorldWithoutTheFrameworkLoadsNothing) {
  builder.Base().systemConfigurationPresent = false;
  ASSERT_TRUE(Start());
  Ryx::DynLib framework(kSystemConfigurationFramework);
  EXPECT_EQ(framework.GetHandle(), nullptr);
}

// ---- the virtual CaptiveNetwork framework

using SetSupportedSsids = bool (*)(const void*);

Owned<cf::CFArrayRef> SsidArray(const std::vector<std::string>& ssids) { return StringArray(ssids); }

TEST_F(SimHostDhcp, TheCaptiveNetworkFrameworkRecordsEachLoadAndEachList) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(simHost->Counter("CaptiveNetworkLoads"), 0);
  {
    // The inner scope closes this library before the next one is opened, which makes them two
    // separate loads.
    Ryx::DynLib framework(kCaptiveNetworkFramework);
    auto set = reinterpret_cast<SetSupportedSsids>(framework.GetSymbol(kSetSupportedSsidsFunction));
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set(SsidArray({"Tovel7AB3C"}).Get()));
    // The two escaped bytes are the UTF-8 form of an accented e; the name must come back from the
    // host byte for byte.
    EXPECT_TRUE(set(SsidArray({"Tovel7AB3C", "Caf\xC3\xA9"}).Get()));
    // An empty list is a call like the others and is recorded as an empty entry.
    EXPECT_TRUE(set(SsidArray({}).Get()));
  }
  Ryx::DynLib again(kCaptiveNetworkFramework);
  EXPECT_EQ(simHost->Counter("CaptiveNetworkLoads"), 2);
  EXPECT_EQ(simHost->Counter("CaptiveNetworkCalls"), 3);
  EXPECT_EQ(simHost->CaptiveLists(), (std::vector<std::vector<std::string>>{
                                         {"Tovel7AB3C"}, {"Tovel7AB3C", "Caf\xC3\xA9"}, {}}));
}

TEST_F(SimHostDhcp, TheCaptiveNetworkFrameworkAnswersWhatTheWorldSays) {
  builder.Base().captiveNetwork.answer = false;
  ASSERT_TRUE(Start());
  Ryx::DynLib framework(kCaptiveNetworkFramework);
  auto set = reinterpret_cast<SetSupportedSsids>(framework.GetSymbol(kSetSupportedSsidsFunction));
  ASSERT_NE(set, nullptr);
  EXPECT_FALSE(set(SsidArray({"Home"}).Get()));
  // The function answers false as the world demands, but the list it was given is still recorded.
  EXPECT_EQ(simHost->CaptiveLists(), (std::vector<std::vector<std::string>>{{"Home"}}));
}

TEST_F(SimHostDhcp, AWorldCanLeaveOutTheCaptiveNetworkFrameworkOrItsFunction) {
  builder.Base().captiveNetwork.setSupportedSsids = false;
  ASSERT_TRUE(Start());
  {
    Ryx::DynLib framework(kCaptiveNetworkFramework);
    EXPECT_NE(framework.GetHandle(), nullptr);
    EXPECT_EQ(framework.GetSymbol(kSetSupportedSsidsFunction), nullptr);
  }
  EXPECT_EQ(simHost->Counter("CaptiveNetworkLoads"), 1);

  // Only one host is installed at a time, so the first is removed and its pointer let go before
  // the changed world is written to a directory of its own and installed from there.
  SimHost::Uninstall();
  simHost.reset();
  builder.Base().captiveNetwork.present = false;
  std::string error;
  ASSERT_TRUE(builder.CreateRoot(roots.Root() + "/without", error)) << error;
  simHost = SimHost::Install(roots.Root() + "/without", SimHostOptions(), error);
  ASSERT_NE(simHost, nullptr) << error;
  Ryx::DynLib framework(kCaptiveNetworkFramework);
  EXPECT_EQ(framework.GetHandle(), nullptr);
  // The new host counts from zero, and an attempt that finds no framework is not a load.
  EXPECT_EQ(simHost->Counter("CaptiveNetworkLoads"), 0);
}

TEST_F(SimHostDhcp, TheDemoWorldPutsTheWifiOnTheRoutersLan) {
  std::string xml, error;
  // The world comes from the demo file instead of the builder, so Start is not used: the root is
  // created from the XML and installed directly. The fixture's clock still drives the lease.
  ASSERT_TRUE(ReadWholeFile(TCS_DEMO_WORLD, xml));
  ASSERT_TRUE(SimHost::CreateRootFromXml(SimRootPath(), xml, error)) << error;
  simHost = SimHost::Install(SimRootPath(), SimHostOptions(), error);
  ASSERT_NE(simHost, nullptr) << error;
  EXPECT_TRUE(LinkIsActive("en1"));
  EXPECT_FALSE(LinkIsActive("en0"));
  clock.Advance(2000);
  // The id is the one the demo world gives its Wi-Fi service, so a change of it in that file must
  // be repeated here.
  Owned<cf::CFPropertyListRef> ipv4 = StoreValue("State:/Network/Service/8A3F6C2B-1E4D-4F7A-B5C9-D0E2F4A6B812/IPv4");
  EXPECT_EQ(StringsAt(ipv4, "Addresses"), std::vector<std::string>{"127.20.1.100"});
  EXPECT_EQ(StringOf(AsDictionary(ipv4), "Router"), "127.20.1.1");
}

}  // namespace
}  // namespace sim
