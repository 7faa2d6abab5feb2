#include "setup/WiringInstructions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/setup/SetupWorldFlowFixture.h"

namespace {

using test::HasLogLine;

// The wiring step, real on both sides, in a simulated world; the steps
// before and after it give 0 at once, and the last ends on the success page.
class WiringInstructionsTest : public test::SetupWorldFlowTest {
 protected:
  WiringInstructionsTest() {
    steps->workers[SetupStep::WiringInstructions] = [](SetupThread& thread) {
      return test::Result(WiringInstructionsWorker(&thread).Execute());
    };
    steps->handlers[SetupStep::WiringInstructions] = [](::Setup* owner) {
      return std::make_unique<WiringInstructionsUI>(owner);
    };
    EndOnTheSuccessPage();
    AcceptLicence();
  }
  // Runs the flow to the end; the pages from the step's first one on. The
  // worker shows the overview, and its message shows it again.
  std::vector<std::string> Run() {
    RunToTheEnd();
    std::vector<std::string> pages = setup->PageNamesShown();
    while (!pages.empty() && pages.front() != "WiringInstructionsPage") pages.erase(pages.begin());
    return pages;
  }

  test::SetupDriver::Rule& OnOverview() {
    return driver->On("WiringInstructionsPage").AfterMessage(Message::ShowWiringInstructions);
  }

};

TEST_F(WiringInstructionsTest, EnabledPppServiceIsSwitchedOffAndOnOnceAndEveryServiceIsLogged) {
  sim::WorldService& ethernet = builder.Ethernet("en0");
  sim::WorldService& ppp = builder.Ppp("en0");
  sim::WorldService& idle = builder.Ppp("en0");
  idle.enabled = false;
  StartWorld();
  OnOverview().Next();

  EXPECT_EQ(Run(), (std::vector<std::string>{"WiringInstructionsPage", "WiringInstructionsPage", "SuccessPage"}));
  std::vector<std::vector<std::string>> enables;
  for (const test::RunDaemonCommand& command : daemon->Commands(4)) enables.push_back(command.arguments);
  EXPECT_EQ(enables, (std::vector<std::vector<std::string>>{{ppp.id, "0"}, {ppp.id, "1"}}));

  const std::vector<std::string> log = Log();
  EXPECT_TRUE(HasLogLine(log, "DisconnectPppConnections: Adapter (" + ethernet.id + ") == 00000041, ppp(no), enabled(yes)"));
  EXPECT_TRUE(HasLogLine(log, "DisconnectPppConnections: Adapter (" + ppp.id + ") == 00000008, ppp(yes), enabled(yes)"));
  EXPECT_TRUE(HasLogLine(log, "DisconnectPppConnections: Adapter (" + idle.id + ") == 00000008, ppp(yes), enabled(no)"));
  EXPECT_EQ(test::CountLogLines(log, "DisconnectPppConnections: disable/enable ppp adapter"), 1);
  EXPECT_TRUE(HasLogLine(log, "User claims to have followed setup instructions. Continuing..."));
}

TEST_F(WiringInstructionsTest, OverviewPageHasBackDisabledAndDetailedPagesEnableIt) {
  builder.Ethernet("en0");
  StartWorld();
  std::vector<std::string> backOnShow;
  OnOverview()
      .Do([&](test::HeadlessSetup& s) { backOnShow.push_back(s.Binding("BackButtonEnabled")); })
      .Back()  // nothing happens on the overview
      .Click("WanCableDetails");
  driver->On("WiringInstructionsWiredUnplugFromModemPage").Do([&](test::HeadlessSetup& s) {
    backOnShow.push_back(s.Binding("BackButtonEnabled"));
  }).Next();
  driver->On("WiringInstructionsPowerupPage").Next();
  driver->On("WiringInstructionsPlugIncludedIntoHotspotPage").Next();
  driver->On("WiringInstructionsPlugIncludedIntoModemPage").Next();

  EXPECT_EQ(Run(), (std::vector<std::string>{"WiringInstructionsPage", "WiringInstructionsPage",
                                             "WiringInstructionsWiredUnplugFromModemPage",
                                             "WiringInstructionsPowerupPage",
                                             "WiringInstructionsPlugIncludedIntoHotspotPage",
                                             "WiringInstructionsPlugIncludedIntoModemPage", "SuccessPage"}));
  EXPECT_EQ(backOnShow, (std::vector<std::string>{"false", "true"}));
  // Next on the last detailed page continues as Next on the overview does.
  EXPECT_TRUE(HasLogLine(Log(), "User claims to have followed setup instructions. Continuing..."));
  EXPECT_TRUE(daemon->Commands(4).empty());
}

// The detailed pages start with unplugging from the computer only when a
// wired service has an address; Back on the modem page follows the same rule.
struct DetailsCase {
  const char* name;
  bool wiredAddress;
  std::vector<std::string> pages;
};

// The case by its name, in test listings.
void PrintTo(const DetailsCase& c, std::ostream* os) { *os << c.name; }

class WiringDetailsTest : public WiringInstructionsTest, public ::testing::WithParamInterface<DetailsCase> {};

TEST_P(WiringDetailsTest, DetailsStartFromTheWiredAddressAndBackReturnsAlongThem) {
  const DetailsCase& c = GetParam();
  builder.Lan("home", "127.20.1.0/24");
  sim::WorldService& ethernet = builder.Ethernet("en0");
  if (c.wiredAddress) ethernet.link = "home";
  StartWorld();
  OnOverview().Click("WanCableDetails");
  driver->On("WiringInstructionsWiredUnplugFromPCPage").Next();
  driver->On("WiringInstructionsWiredUnplugFromModemPage").Back();
  // Back on the modem page led here; the second visit of the overview continues.
  OnOverview().Next();
  if (c.wiredAddress) driver->On("WiringInstructionsWiredUnplugFromPCPage").Back();
  EXPECT_EQ(Run(), c.pages);
}

INSTANTIATE_TEST_SUITE_P(
    Wiring, WiringDetailsTest,
    ::testing::Values(DetailsCase{"WiredAddress", true,
                                  {"WiringInstructionsPage", "WiringInstructionsPage", "WiringInstructionsWiredUnplugFromPCPage",
                                   "WiringInstructionsWiredUnplugFromModemPage",
                                   "WiringInstructionsWiredUnplugFromPCPage", "WiringInstructionsPage", "SuccessPage"}},
                      DetailsCase{"NoWiredAddress", false,
                                  {"WiringInstructionsPage", "WiringInstructionsPage", "WiringInstructionsWiredUnplugFromModemPage",
                                   "WiringInstructionsPage", "SuccessPage"}}),
    [](const ::testing::TestParamInfo<DetailsCase>& info) { return std::string(info.param.name); });

}  // namespace
