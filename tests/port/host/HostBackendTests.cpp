/*
 * Checks how the process-wide active host is swapped and how callers reach its optional
 * facilities. InstallHost returns the backend it replaces, and a null pointer brings NullHost
 * back.
 */
#include "port/host/HostBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace host {
namespace {

class Greeter {
 public:
  virtual ~Greeter() = default;
  virtual std::string Greet() = 0;
};

// Registers nothing: deriving from Greeter is enough for ActiveFacility to find it.
class FakeHost final : public HostBackend, public Greeter {
 public:
  const char* Name() const override { return "FakeHost"; }
  bool IsSimulated() const override { return true; }
  std::string Greet() override { return "hello"; }
};

class HostBackendTest : public testing::Test {
 protected:
  // The active host outlives a test, so each one puts NullHost back.
  void TearDown() override { InstallHost(nullptr); }
};

TEST_F(HostBackendTest, NullHostAnswersUntilAnotherIsInstalledAndOffersNoFacility) {
  EXPECT_STREQ(ActiveHost()->Name(), "NullHost");
  EXPECT_FALSE(HostIsSimulated());
  EXPECT_EQ(ActiveFacility<Greeter>(), nullptr);
}

TEST_F(HostBackendTest, AnInstalledBackendOffersItsFacilitiesUntilReplaced) {
  auto fake = std::make_shared<FakeHost>();
  const auto previous = InstallHost(fake);
  EXPECT_STREQ(previous->Name(), "NullHost");
  EXPECT_EQ(ActiveHost(), fake);
  EXPECT_TRUE(HostIsSimulated());
  auto greeter = ActiveFacility<Greeter>();
  ASSERT_NE(greeter, nullptr);
  EXPECT_EQ(greeter->Greet(), "hello");

  // A caller that holds the facility keeps it alive past the switch back.
  EXPECT_EQ(InstallHost(nullptr), fake);
  // Drops the test's own reference, leaving greeter to keep the backend alive.
  fake.reset();
  EXPECT_EQ(greeter->Greet(), "hello");
  EXPECT_STREQ(ActiveHost()->Name(), "NullHost");
  EXPECT_EQ(ActiveFacility<Greeter>(), nullptr);
}

}  // namespace
}  // namespace host
