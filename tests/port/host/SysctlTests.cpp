/*
 * Checks how sysctl answers the ARP query, using a fake host that returns fixed bytes as its
 * routing table. The fixture installs the fake before a test and takes it out afterwards, so
 * sysctl reaches it through the installed host and not through an argument. The tests compare the
 * bytes, length and errno that come back, and the fake's call count tells whether a request got as
 * far as the backend.
 */
#include "port/host/Sysctl.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "port/host/HostBackend.h"

namespace host {
namespace {

const int kArpQuery[] = {kCtlNet, kPfRoute, 0, kAfInet, kNetRtFlags, kRtfLlinfo};

class FakeRoutingHost final : public HostBackend, public RoutingTableBackend {
 public:
  const char* Name() const override { return "FakeRoutingHost"; }
  bool IsSimulated() const override { return true; }
  // An error is an errno value and is returned before messages is touched; sysctl turns it into -1
  // and errno.
  int CopyRoutingTable(const int*, unsigned, std::vector<uint8_t>& messages) override {
    ++calls;
    if (error != 0) return error;
    messages = answer;
    return 0;
  }
  std::vector<uint8_t> answer{1, 2, 3, 4, 5, 6, 7, 8};
  int error = 0;
  int calls = 0;
};

class SysctlTest : public testing::Test {
 protected:
  void SetUp() override { InstallHost(fake); }
  void TearDown() override { InstallHost(nullptr); }
  std::shared_ptr<FakeRoutingHost> fake = std::make_shared<FakeRoutingHost>();
};

TEST_F(SysctlTest, SizeFirstThenTheMessages) {
  size_t size = 0;
  ASSERT_EQ(sysctl(kArpQuery, 6, nullptr, &size, nullptr, 0), 0);
  EXPECT_EQ(size, 8u);
  std::vector<uint8_t> buffer(16, 0xEE);
  // size goes in as the room in the buffer and comes back as the bytes written: 16 in, 8 out. The
  // 0xEE right behind them must survive.
  size = buffer.size();
  ASSERT_EQ(sysctl(kArpQuery, 6, buffer.data(), &size, nullptr, 0), 0);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 8), fake->answer);
  EXPECT_EQ(buffer[8], 0xEE);
}

TEST_F(SysctlTest, ABufferTooSmallGetsWhatFitsAndENOMEM) {
  std::vector<uint8_t> buffer(5, 0);
  size_t size = buffer.size();
  errno = 0;
  EXPECT_EQ(sysctl(kArpQuery, 6, buffer.data(), &size, nullptr, 0), -1);
  EXPECT_EQ(errno, ENOMEM);
  // The length reports the 5 bytes that were copied, not the 8 that the whole answer needs.
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(buffer, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

TEST_F(SysctlTest, RefusalsAndTheBackendsError) {
  struct Case {
    const char* what;
    std::vector<int> name;
    bool withLength;
    bool withNewValue;
    int error;
  };
  const std::vector<int> arp(std::begin(kArpQuery), std::end(kArpQuery));
  const Case cases[] = {
      {"another query", {kCtlNet, kPfRoute, 0, kAfInet, 1, 0}, true, false, ENOENT},
      {"a short name", {kCtlNet, kPfRoute, 0, kAfInet, kNetRtFlags}, true, false, ENOENT},
      {"no length", arp, false, false, EINVAL},
      {"a value to set", arp, true, true, EPERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t size = 77;
    const int value = 1;
    errno = 0;
    EXPECT_EQ(sysctl(c.name.data(), static_cast<unsigned>(c.name.size()), nullptr, c.withLength ? &size : nullptr,
                     c.withNewValue ? &value : nullptr, c.withNewValue ? sizeof value : 0),
              -1);
    EXPECT_EQ(errno, c.error);
    // A refusal leaves the caller's length as it was. The call count of 0 after the loop shows
    // that these requests are turned down before the backend is asked.
    EXPECT_EQ(size, 77u);
  }
  EXPECT_EQ(fake->calls, 0);
  fake->error = EIO;
  size_t size = 0;
  EXPECT_EQ(sysctl(kArpQuery, 6, nullptr, &size, nullptr, 0), -1);
  EXPECT_EQ(errno, EIO);
}

// This test does without the fixture, so no fake is installed, and the missing table is reported
// like an unknown query.
TEST(SysctlNullHost, HasNoRoutingTable) {
  size_t size = 0;
  errno = 0;
  EXPECT_EQ(sysctl(kArpQuery, 6, nullptr, &size, nullptr, 0), -1);
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace host
