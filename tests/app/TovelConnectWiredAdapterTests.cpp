// The application's wired adapter: its four changes are daemon commands
// (recorded), true only when the daemon answers 0; copies make new records.
#include "app/TovelConnectWiredAdapter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/networking/Adapter.h"
#include "tests/app/AdapterTestSupport.h"

namespace {

using test::SentCommand;

class WiredAdapter : public test::AdapterTest {
 protected:
  // The PPP service is built on the same en0 as the Ethernet one, so the two differ by service id,
  // which is what the commands must carry.
  WiredAdapter() {
    ethernet = &builder.Ethernet("en0");
    ppp = &builder.Ppp("en0");
  }

  sim::WorldService* ethernet = nullptr;
  sim::WorldService* ppp = nullptr;
};

TEST_F(WiredAdapter, EveryChangeIsOneCommandWithTheServiceIdAndTrueOnlyForZero) {
  ASSERT_TRUE(Begin());
  struct Case {
    const char* what;
    std::function<bool(TovelConnectWiredAdapter&)> call;
    int command;
    std::vector<std::string> flag;
  };
  // The flag column holds only what follows the service id. The id is added in the loop, because
  // the same table runs for two services.
  const Case cases[] = {
      {"EnableDhcp", [](auto& a) { return a.EnableDhcp(); }, 0, {}},
      {"RefreshDhcp", [](auto& a) { return a.RefreshDhcp(); }, 1, {}},
      {"FlushDnsCache", [](auto& a) { return a.FlushDnsCache(); }, 2, {}},
      {"SetEnabled on", [](auto& a) { return a.SetEnabled(true); }, 4, {"1"}},
      {"SetEnabled off", [](auto& a) { return a.SetEnabled(false); }, 4, {"0"}},
  };
  // The Ethernet service, and a PPP service wrapped from a plain adapter as
  // the setup engine does.
  TovelConnectWiredAdapter wired = TovelConnectWiredAdapter::FromServiceId(Id(ethernet));
  TovelConnectWiredAdapter overPpp(Ryx::Networking::Adapter::FromServiceId(Id(ppp)));
  ASSERT_FALSE(overPpp.IsNull());
  // Both adapters go through all five calls with each answer. 373 stands for any failure and has
  // to come back as false, yet the command must have been sent all the same.
  for (TovelConnectWiredAdapter* adapter : {&wired, &overPpp}) {
    const std::string id = test::Utf8(adapter->GetId());
    for (int answer : {0, 373}) {
      client->answer = [answer](const SentCommand&) { return answer; };
      for (const Case& c : cases) {
        // Emptied before each call, so the comparison below also fails on a second command.
        client->sentCommands.clear();
        EXPECT_EQ(c.call(*adapter), answer == 0) << c.what << " answered " << answer;
        std::vector<std::string> arguments{id};
        arguments.insert(arguments.end(), c.flag.begin(), c.flag.end());
        EXPECT_EQ(Sent(), (std::vector<SentCommand>{{c.command, arguments}})) << c.what;
      }
    }
  }
}

TEST_F(WiredAdapter, WithoutTheApplicationObjectNothingIsSent) {
  ASSERT_TRUE(Begin());
  TovelConnectWiredAdapter wired = TovelConnectWiredAdapter::FromServiceId(Id(ethernet));
  {
    // No application object exists in this block, so there is no daemon client to ask; the calls
    // report failure.
    ApplicationBase::ScopedInstance none(nullptr);
    EXPECT_FALSE(wired.EnableDhcp());
    EXPECT_FALSE(wired.SetEnabled(true));
  }
  EXPECT_TRUE(Sent().empty());
}

TEST_F(WiredAdapter, CopiesKeepTheServiceAndItsType) {
  ASSERT_TRUE(Begin());
  const TovelConnectWiredAdapter wired = TovelConnectWiredAdapter::FromServiceId(Id(ethernet));
  EXPECT_EQ(wired.GetType(), 0x41);
  const TovelConnectWiredAdapter copy(wired);
  // Only the id and type are compared here: a copy names the same service, whether or not it
  // shares the record.
  EXPECT_EQ(copy.GetId(), wired.GetId());
  EXPECT_EQ(copy.GetType(), 0x41);
  TovelConnectWiredAdapter assigned;
  assigned = wired;
  EXPECT_EQ(assigned.GetId(), wired.GetId());
  const TovelConnectWiredAdapter made(0x41, "00000000-0000-4000-8000-000000000009");
  // The type is the one handed to the constructor.
  EXPECT_EQ(made.GetType(), 0x41);
  EXPECT_TRUE(TovelConnectWiredAdapter(TovelConnectWiredAdapter()).IsNull());
}

}  // namespace
