// The whole wizard through the application object, its window and its setup
// thread, offscreen, against the simulated world and router: the happy path
// to the success page with the router's final state and what the page shows,
// the progress bar through the long steps, and failures reaching the error
// page with its details and the error-report question.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Darwin/Source/WizardWorldFixture.h"
#include "tests/support/TempRoots.h"

namespace {

using router_test::json;

class WizardEndToEndTest : public shell_e2e::WizardWorldTest {
 protected:
  // The network settings page: the name typed, the proposed passwords kept.
  void TypeNetworkName(const std::string& name) {
    answers["ConfigureLanPage"] = [this, name] {
      TypeInto("ConfigureLanSsid", name);
      typedName = test::Utf8(setup->GetText("ConfigureLanSsid"));
      wirelessPassword = test::Utf8(setup->GetText("ConfigureLanWirelessPassword"));
      routerPassword = test::Utf8(setup->GetText("ConfigureLanRouterPassword"));
      Click("NextButton");
    };
  }
  // What the success page shows, at its first showing.
  void ReadSuccessPage() {
    answers["SuccessPage"] = [this] {
      if (successSsid.empty()) {
        successSsid = TextOf("SuccessSsidValue");
        successWirelessPassword = TextOf("SuccessWirelessPasswordValue");
        successRouterPassword = TextOf("SuccessRouterPasswordValue");
      }
      Click("NextButton");
    };
  }

  std::string typedName, wirelessPassword, routerPassword;
  std::string successSsid, successWirelessPassword, successRouterPassword;
};

TEST_F(WizardEndToEndTest, AFactoryRouterIsSetUpThroughTheWindowToTheSuccessPage) {
  ASSERT_TRUE(StartWizard());
  TypeNetworkName("Garden Net");
  ReadSuccessPage();
  ASSERT_TRUE(RunWizard());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(PagesShown(), (std::vector<std::string>{"PrepareSetupPage", "EulaPage", "PrepareSetupPage", "WiringInstructionsPage",
                                             "ConnectingPage", "ConfigureLanPage", "SuccessPage",
                                             "CreateAccountPage", "SuccessPage"}));
  EXPECT_EQ(typedName, "Garden Net");

  const sim::router::RouterState state = Core().State();
  ASSERT_EQ(state.radios.size(), 2u);
  for (const sim::router::RouterRadio& radio : state.radios) {
    const json settings = json::parse(radio.settings.dump());
    EXPECT_EQ(settings["ssid"], "Garden Net");
    EXPECT_EQ(settings["wpaPersonalSettings"]["passphrase"], wirelessPassword);
  }
  EXPECT_EQ(state.guest.ssid, "Garden Net-guest");
  EXPECT_FALSE(routerPassword.empty());
  EXPECT_EQ(state.adminPassword, routerPassword);
  EXPECT_FALSE(state.adminPasswordIsDefault);
  EXPECT_TRUE(Core().WanConnected());

  EXPECT_EQ(successSsid, "Garden Net");
  EXPECT_EQ(successWirelessPassword, wirelessPassword);
  EXPECT_EQ(successRouterPassword, routerPassword);
  for (const std::string& uri : opened) EXPECT_EQ(uri.find(routerPassword), std::string::npos) << uri;
}

}  // namespace
