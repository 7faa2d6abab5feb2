/*
 * Checks the settings record that groups address, mask, router and DNS servers behind a handle. A
 * handle starts out null and reads as the defaults, its first setter gives it a record, and copies
 * then refer to that same record, so a change through one shows through the others. The last table
 * covers validity, which adds the server list to the rules for a usable address, mask and router.
 */
#include "platform/networking/Ip4Settings.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/support/TempRoots.h"

using namespace Ryx;
using namespace Ryx::Networking;
using test::Utf8;

namespace {

Ip4Address A(const char* text) { return Ip4Address::Parse(String(text)); }

Array<Ip4Address> Servers(std::initializer_list<const char*> texts) {
  Array<Ip4Address> servers;
  for (const char* text : texts) servers.Append(A(text));
  return servers;
}

TEST(Ip4SettingsHandle, NullHandleGivesTheDefaults) {
  const Ip4Settings none;
  EXPECT_TRUE(none.IsNull());
  EXPECT_EQ(Utf8(none.GetAddress().ToString()), "0.0.0.0");
  // The default mask is one that the mask check calls invalid, so a record whose mask was never
  // set cannot pass IsValid.
  EXPECT_EQ(Utf8(none.GetSubnetMask().ToString()), "255.255.255.255");
  EXPECT_EQ(Utf8(none.GetRouter().ToString()), "0.0.0.0");
  EXPECT_TRUE(none.GetDnsServers().IsEmpty());
  EXPECT_FALSE(none.IsValid());
}

TEST(Ip4SettingsHandle, ASetterOnANullHandleStartsFromTheDefaults) {
  Ip4Settings settings;
  settings.SetRouter(A("192.168.1.1"));
  EXPECT_FALSE(settings.IsNull());
  EXPECT_EQ(Utf8(settings.GetAddress().ToString()), "0.0.0.0");
  EXPECT_EQ(Utf8(settings.GetSubnetMask().ToString()), "255.255.255.255");
  EXPECT_EQ(Utf8(settings.GetRouter().ToString()), "192.168.1.1");
  EXPECT_TRUE(settings.GetDnsServers().IsEmpty());
}

TEST(Ip4SettingsHandle, EverySharingHandleSeesAChange) {
  Ip4Settings first(A("192.168.1.10"), A("255.255.255.0"), A("192.168.1.1"),
                    Servers({"192.168.1.1"}));
  Ip4Settings second = first;
  Ip4Settings third;
  // Assigning to a handle that was null makes it join the existing record; the change made through
  // it below reaches the other two.
  third = second;

  // The changes are spread over all three handles, so the loop below would notice a handle that
  // had quietly kept a record to itself.
  third.SetAddress(A("192.168.1.20"));
  second.SetSubnetMask(A("255.255.0.0"));
  first.SetRouter(A("192.168.2.1"));
  first.SetDnsServers(Servers({"8.8.8.8", "8.8.4.4"}));
  for (const Ip4Settings* handle : {&first, &second, &third}) {
    EXPECT_EQ(Utf8(handle->GetAddress().ToString()), "192.168.1.20");
    EXPECT_EQ(Utf8(handle->GetSubnetMask().ToString()), "255.255.0.0");
    EXPECT_EQ(Utf8(handle->GetRouter().ToString()), "192.168.2.1");
    ASSERT_EQ(handle->GetDnsServers().Size(), 2);
    EXPECT_EQ(Utf8(handle->GetDnsServers()[1].ToString()), "8.8.4.4");
  }

  // A null handle that gets its first value has a record of its own.
  Ip4Settings separate;
  separate.SetAddress(A("10.0.0.1"));
  EXPECT_EQ(Utf8(first.GetAddress().ToString()), "192.168.1.20");
}

TEST(Ip4SettingsHandle, TheServerListIsSharedNotCopied) {
  Array<Ip4Address> servers = Servers({"192.168.1.1"});
  const Ip4Settings settings(A("192.168.1.10"), A("255.255.255.0"), A("192.168.1.1"), servers);
  // The append comes after construction and still shows in the settings. Code that wants to keep
  // its own list unchanged has to build a new array, not copy the handle.
  servers.Append(A("192.168.1.2"));
  EXPECT_EQ(settings.GetDnsServers().Size(), 2);
}

TEST(Ip4SettingsValidity, Table) {
  struct Case {
    const char* address;
    const char* mask;
    const char* router;
    // The list merely points at a temporary array. Initialised within the braces of the table
    // below, that array lives as long as the table; a list assigned to this field later would be
    // left dangling.
    std::initializer_list<const char*> servers;
    bool valid;
  };
  const Case cases[] = {
      {"192.168.1.10", "255.255.255.0", "192.168.1.1", {"192.168.1.1"}, true},
      {"192.168.1.10", "255.255.255.0", "192.168.1.1", {"192.168.1.1", "8.8.8.8"}, true},
      {"192.168.1.10", "255.255.255.0", "192.168.1.1", {}, false},
      {"192.168.1.10", "255.255.255.0", "192.168.1.1", {"0.0.0.0"}, false},
      {"192.168.1.10", "255.255.255.0", "192.168.1.1", {"127.0.0.1"}, false},
      {"192.168.1.10", "255.255.255.0", "192.168.1.1", {"8.8.8.8", "169.254.1.1"}, false},
      {"192.168.1.10", "255.255.255.0", "192.168.2.1", {"192.168.1.1"}, false},
      {"192.168.1.10", "255.255.255.255", "192.168.1.1", {"192.168.1.1"}, false},
      {"169.254.1.10", "255.255.0.0", "169.254.1.1", {"192.168.1.1"}, false},
      // A simulated LAN: its router doubles as the DNS server.
      {"127.20.1.10", "255.255.255.0", "127.20.1.1", {"127.20.1.1"}, true},
  };
  for (const Case& c : cases) {
    const Ip4Settings settings(A(c.address), A(c.mask), A(c.router), Servers(c.servers));
    EXPECT_EQ(settings.IsValid(), c.valid) << c.address << "/" << c.mask << " via " << c.router;
  }
}

}  // namespace
