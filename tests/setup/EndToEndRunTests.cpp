// Whole runs with every step real through the script driver, against the
// simulated world, router and peers: the happy path, PPPoE, the skips and a
// router configured before.

#include <gtest/gtest.h>
#include <sys/stat.h>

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

  // The update check asked once, nothing downloaded.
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

}  // namespace
