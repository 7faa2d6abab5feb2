// What a bundle's host.plist names: the host, the sim root, and the service
// addresses that take the bundled ones' place only under a simulated host
// with a sim root.
#include "Darwin/Source/HostConfiguration.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "tests/support/CaseNames.h"
#include "tests/support/TempRoots.h"

namespace {

// One host.plist to write and what is expected of it. An empty host or simRoot leaves the key out
// of the file, which is not the same as writing an empty value.
struct HostCase {
  const char* name;
  const char* host;     // "" : no Host key
  const char* simRoot;  // "" : no SimRoot key
  bool servicesTaken;
};
// GoogleTest finds this by argument type and prints the case's name instead of the bytes of the
// struct.
void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }

class HostConfigurationTest : public test::TempRootsTest, public ::testing::WithParamInterface<HostCase> {};

// The service keys are the same in each case; only Host and SimRoot vary, so a difference in the
// services can come from those two alone.
TEST_P(HostConfigurationTest, ServicesAreTakenOnlyForASimulatedRun) {
  const HostCase& c = GetParam();
  std::string keys;
  if (*c.host) keys += std::string("<key>Host</key><string>") + c.host + "</string>";
  if (*c.simRoot) keys += std::string("<key>SimRoot</key><string>") + c.simRoot + "</string>";
  // The last key is a decoy: it is not a service address and must stay out of the map even when
  // the services are taken.
  keys += "<key>InternetCheckUrl</key><string>http://127.0.0.81/check.html</string>"
          "<key>RedirectServiceScheme</key><string>http</string>"
          "<key>RouterDefaultAdminPassword</key><string>not a service</string>";
  const std::string folder = roots.Root() + "/Resources";
  ASSERT_TRUE(test::WriteFileAt(folder + "/host.plist",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + keys +
                                      "</dict></plist>\n"));
  const HostConfiguration configuration = ReadHostConfiguration(folder);
  // A key left out of the file has to read as an empty string, which is also how the case spells
  // it.
  EXPECT_EQ(configuration.host, c.host);
  EXPECT_EQ(configuration.simRoot, c.simRoot);
  const std::map<std::string, std::string> expected =
      c.servicesTaken ? std::map<std::string, std::string>{{"InternetCheckUrl", "http://127.0.0.81/check.html"},
                                                           {"RedirectServiceScheme", "http"}}
                      : std::map<std::string, std::string>{};
  // Compares whole maps, so an extra entry fails as surely as a lost one.
  EXPECT_EQ(configuration.services, expected);
}

// One case has both keys, and each of the others lacks one of them, which shows that neither is
// enough alone.
INSTANTIATE_TEST_SUITE_P(Files, HostConfigurationTest,
                         ::testing::Values(HostCase{"SimulatedRun", "Simulated", "/tmp/run/sim", true},
                                           HostCase{"SimulatedWithoutRoot", "Simulated", "", false},
                                           HostCase{"NoHost", "", "/tmp/run/sim", false}),
                         test::NameBy(&HostCase::name));

// A folder without the file gives empty values, not a failure.
TEST(HostConfiguration, AMissingFileNamesNothing) {
  const HostConfiguration configuration = ReadHostConfiguration("/nonexistent/Resources");
  EXPECT_TRUE(configuration.host.empty());
  EXPECT_TRUE(configuration.services.empty());
}

}  // namespace
