// On Mac OS X 10.5 arp has no interface option. The release is read once per
// process, so these tests run in a program of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/networking/IpNetworkAdapter.h"
#include "platform/system/System.h"
#include "tests/platform/networking/NetworkingTestSupport.h"

namespace Ryx::Networking {
namespace {

using Strings = std::vector<std::string>;

class MacOsX105 : public test::NetworkingTest {
 protected:
  void SetUp() override {
    NetworkingTest::SetUp();
    builder.Base().osVersion = "10.5.8";
    wired = &builder.Ethernet("en0");
  }
  sim::WorldService* wired = nullptr;
};

TEST_F(MacOsX105, ClearingOneInterfaceIsRefusedWithoutRunningArp) {
  ASSERT_TRUE(Start());
  ASSERT_EQ(System::GetOsRelease(), 5);
  EXPECT_FALSE(IpNetworkAdapter::ClearArpTable("en0"));
  EXPECT_FALSE(IpNetworkAdapter::FromServiceId(String::FromUtf8(wired->id.c_str())).ClearArpTable());
  EXPECT_EQ(Traces(), (Strings{"0 Clearing the ARP table for a specific adapter only supported on Mac's 10.6 or newer",
                               "0 Clearing the ARP table for a specific adapter only supported on Mac's 10.6 or newer"}));
  EXPECT_TRUE(simHost->ToolLog().empty());
  EXPECT_TRUE(IpNetworkAdapter::ClearArpTable(String()));
  EXPECT_EQ(simHost->ToolLog(), (std::vector<Strings>{{"arp", "-d", "-a"}}));
}

}  // namespace
}  // namespace Ryx::Networking
