// The Internet-check page answers with the marker only while the router's WAN
// is connected; otherwise it refuses or shows a captive-network page.
#include <gtest/gtest.h>

#include "sim/internet/InternetCheckPeer.h"
#include "tests/sim/router/RouterTestSupport.h"

namespace router_test {
namespace {

using Outcome = test::RawHttpAnswer::Outcome;
using sim::internet::InternetCheckPeer;
using sim::internet::Offline;

// Places the check page beside a simulated router and lets the router's WAN state decide what the
// page answers.
class InternetCheckPeerTest : public RouterTest {
 protected:
  void Begin(Offline offline) {
    ASSERT_TRUE(StartRouter());
    // The peer gets a function and not a value, so it can ask for the WAN state again whenever it
    // needs it.
    peer = std::make_unique<InternetCheckPeer>([this] { return Core().WanConnected(); }, offline,
                                               test::ProcessNetwork(3) + ".80");
    ASSERT_TRUE(peer->Start());
  }
  void TearDown() override {
    // Begin may have failed before the peer was made, and TearDown runs even then.
    if (peer) peer->Stop();
  }
  test::RawHttpAnswer Get() {
    return test::RawRequest(test::ProcessNetwork(3) + ".80", Port(), "GET", "/", {{"Host", "check"}}, "");
  }
  uint16_t Port() const {
    const std::string url = peer->Url();
    return static_cast<uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
  }
  bool HasMarker(const test::RawHttpAnswer& answer) const {
    return answer.body.find("The answer is 42") != std::string::npos;
  }

  // Belongs to the derived class and so is destroyed before the router that its function reads.
  std::unique_ptr<InternetCheckPeer> peer;
};

TEST_F(InternetCheckPeerTest, RefusesUntilTheWanIsUpAndAgainWhenItGoes) {
  Begin(Offline::Refuse);
  EXPECT_EQ(Get().outcome, Outcome::Refused);  // still detecting the WAN
  // Eight seconds on the virtual clock are enough for the router to finish detecting its WAN.
  clock.Advance(8000);
  test::RawHttpAnswer online = Get();
  ASSERT_EQ(online.outcome, Outcome::Answered);
  EXPECT_EQ(online.status, 200);
  EXPECT_TRUE(HasMarker(online));
  Core().SetWanCable(false);
  // No time passes after the cable is pulled, so the peer is told directly to look at the WAN
  // state again.
  peer->Sync();
  EXPECT_EQ(Get().outcome, Outcome::Refused);
  Core().SetWanCable(true);
  clock.Advance(8000);
  EXPECT_TRUE(HasMarker(Get()));
}

TEST_F(InternetCheckPeerTest, ACaptivePageHasNoMarker) {
  Begin(Offline::CaptivePage);
  test::RawHttpAnswer captive = Get();
  ASSERT_EQ(captive.outcome, Outcome::Answered);
  // The captive page also answers 200, so the status cannot tell it from the real page; only the
  // marker can.
  EXPECT_EQ(captive.status, 200);
  EXPECT_FALSE(HasMarker(captive));
  clock.Advance(8000);
  EXPECT_TRUE(HasMarker(Get()));
  // A router restarting takes the Internet away with it.
  Core().Restart();
  EXPECT_FALSE(HasMarker(Get()));
}

// Needs no router: the function always reports a connected WAN, so the address alone must be what
// makes Start fail.
TEST(InternetCheckPeerAddress, OnlyLoopbackIsServed) {
  InternetCheckPeer peer([] { return true; }, Offline::Refuse, "192.0.2.1");
  EXPECT_FALSE(peer.Start());
}

}  // namespace
}  // namespace router_test
