// Whole runs with every step real through the script driver, against the
// simulated world, router and peers: the happy path, PPPoE, the skips and a
// router configured before.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codes/SetupError.h"
#include "platform/core/TimeZone.h"
#include "platform/system/File.h"
#include "platform/system/Folder.h"
#include "platform/system/Path.h"
#include "setup/FinalizeSetup.h"
#include "tests/support/SimulatedWorld.h"

namespace {

using namespace SetupError;
using router_test::json;
using test::HasLogLine;
using test::Utf8;

class EndToEndRunTest : public test::SimulatedWorld {
 protected:
  // The computer at +09:00 all year round.
  EndToEndRunTest() { EXPECT_TRUE(Ryx::TimeZone::SetDefaultName("Asia/Tokyo")); }
  ~EndToEndRunTest() override { Ryx::TimeZone::SetDefaultName(Ryx::String()); }

  // The texts on the network settings page when Next was pressed.
  void RememberProposals() {
    driver->On("ConfigureLanPage").Do([this](test::HeadlessSetup& s) {
      wirelessPassword = Utf8(s.ElementOf("ConfigureLanWirelessPassword").text);
      routerPassword = Utf8(s.ElementOf("ConfigureLanRouterPassword").text);
    }).Type("ConfigureLanSsid", "Garden Net").Next();
  }

  std::string wirelessPassword, routerPassword;
};

TEST_F(EndToEndRunTest, AFactoryRouterIsSetUpAndEveryPeerSeesWhatItShould) {
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  RememberProposals();
  ASSERT_TRUE(RunToTheEnd());

  EXPECT_EQ(Pages(), (std::vector<std::string>{"EulaPage", "PrepareSetupPage", "WiringInstructionsPage",
                                               "ConnectingPage", "ConfigureLanPage", "SuccessPage",
                                               "CreateAccountPage", "SuccessPage"}));
  EXPECT_EQ(FinishedCode(), S_OK);

  // The router: both radios, the guest network, names, password and zone.
  const sim::router::RouterState state = Core().State();
  ASSERT_EQ(state.radios.size(), 2u);
  for (const sim::router::RouterRadio& radio : state.radios) {
    const json settings = json::parse(radio.settings.dump());
    EXPECT_EQ(settings["ssid"], "Garden Net");
    EXPECT_EQ(settings["security"], "WPA-Mixed-Personal");
    EXPECT_EQ(settings["wpaPersonalSettings"]["passphrase"], wirelessPassword);
  }
  EXPECT_TRUE(state.guest.enabled);
  EXPECT_EQ(state.guest.ssid, "Garden Net-Guest");
  EXPECT_EQ(state.hostName, "Garden-Net");
  bool named = false;
  for (const sim::router::RouterDevice& device : state.devices)
    if (device.own)
      for (const auto& [key, value] : device.properties) named = named || (key == "userDeviceName" && value == "Garden Net");
  EXPECT_TRUE(named);
  EXPECT_FALSE(routerPassword.empty());
  EXPECT_EQ(state.adminPassword, routerPassword);
  EXPECT_FALSE(state.adminPasswordIsDefault);
  EXPECT_EQ(state.timeZoneId, "JST-9");
  EXPECT_TRUE(IsConnectedToSsid(Wifi(), "Garden Net"));
  // No factory reset: nothing was undone.
  for (const std::string& write : RouterWrites()) EXPECT_NE(write, "FactoryReset");

  // The Internet check found its page; the update check asked once, nothing downloaded.
  EXPECT_FALSE(internet->Requests().empty());
  EXPECT_EQ(update.Checks().size(), 1u);
  EXPECT_TRUE(update.Downloads().empty());
  EXPECT_TRUE(app.Relaunches().empty());

  // The desktop summary, private to the user, with the new network.
  const std::string summary = DesktopSummary();
  EXPECT_NE(summary.find("Garden Net"), std::string::npos);
  EXPECT_NE(summary.find(wirelessPassword), std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat(Utf8(Ryx::Path::Combine(Ryx::Folder::GetDesktop(), kDesktopSettingsFileName)).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The account page's address carries the password in its fragment only.
  EXPECT_EQ(app.OpenedUrls(), std::vector<std::string>{"https://www.tovel.example/ui/create-account.html#rp=" +
                                                       sim::upload::Base64(routerPassword)});

  // The usage report of the completed run, decoded by the peer.
  const std::vector<sim::redirect::MetricsReport> reports = redirect.Reports();
  ASSERT_EQ(reports.size(), 1u);
  const sim::redirect::MetricsReport& report = reports[0];
  EXPECT_EQ(report.Field("appid"), "dorvosetup");
  EXPECT_EQ(report.Field("phase"), "complete");
  EXPECT_EQ(report.Field("bt"), "shp");
  EXPECT_EQ(report.Field("mn"), "KV430");
  EXPECT_EQ(report.Field("sn"), config.serialNumber);
  EXPECT_EQ(report.Field("netid"), config.serialNumber);
  EXPECT_EQ(report.Field("fv"), config.firmwareVersion);
  EXPECT_EQ(report.Field("wt"), "DHCP");
  EXPECT_EQ(report.Field("swi"), "true");
  EXPECT_EQ(report.Field("swlcid"), "1033");
  EXPECT_FALSE(report.Has("en"));
  // Sent: the store starts afresh.
  EXPECT_FALSE(Ryx::File::Exists(Metrics::GetStorePath()));

  // Nothing to upload, and no secret in the log.
  EXPECT_TRUE(upload.Uploads().empty());
  for (const std::string& secret : {wirelessPassword, routerPassword, signingKey.privatePem})
    EXPECT_FALSE(LogMentions(secret));
  EXPECT_TRUE(HasLogLine(Log(), "Setup completed successfully."));
}

// ---- PPPoE and the skips

TEST_F(EndToEndRunTest, APppoeLineIsAskedForItsAccountAgainUntilTheRightOneConnects) {
  config.isp = sim::router::Isp::Pppoe;
  config.wanDetectMs = 0;
  config.wanConnectMs = 2000;
  config.ispPassword = "right-secret";
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  std::vector<std::string> stillNotFixed;
  int64_t wrongAt = 0, askedAgainAt = 0;
  driver->On("PppoeCredentialsPage").AfterMessage(Message::GetPppoeCredentials).Do([&](test::HeadlessSetup& s) {
    stillNotFixed.push_back(s.Binding("ProblemStillNotFixed"));
    wrongAt = Now();
  }).Type("PppoeUsername", "isp-user").Type("PppoePassword", "wrong-secret").Next();
  driver->On("PppoeCredentialsPage").AfterMessage(Message::GetPppoeCredentials).Do([&](test::HeadlessSetup& s) {
    stillNotFixed.push_back(s.Binding("ProblemStillNotFixed"));
    askedAgainAt = Now();
  }).Type("PppoeUsername", "isp-user").Type("PppoePassword", "right-secret").Next();
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(FinishedCode(), S_OK);
  EXPECT_EQ(stillNotFixed, (std::vector<std::string>{"false", "true"}));
  // The wrong account got no address for 90 s before the page came again.
  EXPECT_GE(askedAgainAt - wrongAt, 90000);
  EXPECT_TRUE(Core().WanConnected());
  EXPECT_EQ(json::parse(Core().State().wanSettings.dump())["pppoeSettings"]["username"], "isp-user");
  ASSERT_EQ(redirect.Reports().size(), 1u);
  EXPECT_EQ(redirect.Reports()[0].Field("wt"), "PPPoE");
  EXPECT_EQ(redirect.Reports()[0].Field("swi"), "true");
  EXPECT_EQ(Pages().back(), "SuccessPage");
  for (const char* secret : {"right-secret", "wrong-secret"}) EXPECT_FALSE(LogMentions(secret)) << secret;
}

struct SkipCase {
  const char* name;
  bool pppoe;  // else DHCP without the Internet behind it
};

// The case by its name, in test listings.
void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class EndToEndSkipTest : public EndToEndRunTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(EndToEndSkipTest, ASkippedInternetConnectionStillSetsUpTheNetworkButReportsNothing) {
  config.wanDetectMs = 0;
  config.wanConnectMs = 0;
  if (GetParam().pppoe) {
    config.isp = sim::router::Isp::Pppoe;
    config.ispPassword = "right-secret";
  } else {
    internetThrough = false;
  }
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  if (GetParam().pppoe) {
    driver->On("PppoeCredentialsPage").AfterMessage(Message::GetPppoeCredentials)
        .Check("SkipPppoeCredentials", true).Next();
  } else {
    // The troubleshooting page each time it comes, skipped at last.
    driver->On("WanConnectionInstructionsPage").AfterMessage(Message::WanConnectionProblem).Next();
    driver->On("WanConnectionInstructionsPage").AfterMessage(Message::WanConnectionProblem)
        .Check("SkipWanConnection", true).Next();
  }
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(FinishedCode(), S_OK);
  const std::vector<std::string> pages = Pages();
  EXPECT_NE(std::find(pages.begin(), pages.end(), "ConfigureLanPage"), pages.end());
  EXPECT_EQ(pages.back(), "SuccessPage");
  EXPECT_EQ(setup->BindingValues("InternetConnected").back(), "false");
  // No Internet: no firmware check, no usage report (swi false, kept), the home page opened.
  for (const std::string& method : Methods()) EXPECT_NE(method, "UpdateFirmwareNow");
  EXPECT_TRUE(redirect.Reports().empty());
  Ryx::String swi;
  EXPECT_TRUE(Metrics::Instance().GetValue(MetricsKey::SetupInstalled, swi));
  EXPECT_EQ(Utf8(swi), "false");
  EXPECT_EQ(app.OpenedUrls(), std::vector<std::string>{"https://www.tovel.example"});
  // The network itself was set up.
  EXPECT_TRUE(Core().State().guest.enabled);
  EXPECT_FALSE(Core().State().adminPasswordIsDefault);
}

INSTANTIATE_TEST_SUITE_P(Run, EndToEndSkipTest,
                         ::testing::Values(SkipCase{"PppoeSkipped", true}, SkipCase{"DhcpWithoutInternet", false}),
                         [](const ::testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });

// ---- A router set up before

TEST_F(EndToEndRunTest, ARouterSetUpBeforeIsJoinedAndValidatedButNotChanged) {
  config.ssid = "HomeNet";
  config.security = "WPA2-Personal";
  config.passphrase = "home passphrase";
  config.adminPassword = "s3cret";
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  driver->On("NoHotspotSsidsFoundPage").Check("NoHotspotSsidsFoundAlreadyConfigured", true).Next();
  std::vector<std::string> wrongAgain;
  for (const char* passphrase : {"wrong passphrase", "home passphrase"})
    driver->On("WrongSsidOrPasswordPage").Do([&](test::HeadlessSetup& s) {
      wrongAgain.push_back(s.Binding("ProblemStillNotFixed"));
    }).Type("WrongSsidOrPasswordSsid", "HomeNet").Type("WrongSsidOrPasswordWirelessPassword", passphrase).Next();
  for (const char* typed : {"guess-1", "guess-2", "s3cret"})
    driver->On("WrongRouterPasswordPage").Type("WrongRouterPasswordPassword", typed).Next();
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(FinishedCode(), S_OK);

  EXPECT_EQ(wrongAgain, (std::vector<std::string>{"false", "true"}));
  const std::vector<std::string> pages = setup->PageNamesShown();
  EXPECT_EQ(std::count(pages.begin(), pages.end(), "WrongRouterPasswordPage"), 3);
  // The wireless-settings step is skipped: nothing of the network changes.
  EXPECT_EQ(std::find(pages.begin(), pages.end(), "ConfigureLanPage"), pages.end());
  for (const std::string& write : RouterWrites())
    for (const char* untouched : {"SetRadioSettings", "SetGuestNetworkSettings", "SetAdminPassword", "SetLANSettings",
                                  "SetFirmwareUpdateSettings", "FactoryReset"})
      EXPECT_NE(write, untouched);
  const sim::router::RouterState state = Core().State();
  EXPECT_EQ(state.adminPassword, "s3cret");
  EXPECT_EQ(state.updatePolicy, "AutomaticallyCheck");
  EXPECT_EQ(json::parse(state.radios[0].settings.dump())["ssid"], "HomeNet");
  // The success page says so.
  EXPECT_EQ(setup->Binding("IsHotspotAlreadyConfigured"), "true");
  EXPECT_EQ(setup->Binding("IsHotspotSecured"), "true");
  EXPECT_EQ(setup->Binding("SuccessSsid"), "HomeNet");
  EXPECT_TRUE(IsConnectedToSsid(Wifi(), "HomeNet"));
  for (const char* secret : {"home passphrase", "wrong passphrase", "guess-1", "s3cret"})
    EXPECT_FALSE(LogMentions(secret)) << secret;
}

}  // namespace
