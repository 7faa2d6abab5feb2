// Whole runs with every step real that fail, are cancelled or go back,
// against the simulated world, router and peers: the WAN cable with the
// error report and its upload by the next run, three wrong router
// passwords, a cancel and a Back after the router changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codes/SetupError.h"
#include "platform/system/File.h"
#include "platform/system/PlistSettings.h"
#include "tests/support/SimulatedWorld.h"

namespace {

using namespace SetupError;
using router_test::json;
using sim::router::Isp;
using test::HasLogLine;
using test::Utf8;

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

class EndToEndFailureTest : public test::SimulatedWorld {
 protected:
  // A PPPoE line whose account the first credentials typed do not fit.
  void PppoeLine() {
    config.isp = Isp::Pppoe;
    config.wanDetectMs = 0;
    config.wanConnectMs = 2000;
    config.ispPassword = "right-secret";
  }
  void TypeCredentials(const std::string& password) {
    driver->On("PppoeCredentialsPage").AfterMessage(Message::GetPppoeCredentials)
        .Type("PppoeUsername", "isp-user").Type("PppoePassword", password).Next();
  }
  size_t Count(const std::vector<std::string>& list, const std::string& item) {
    return static_cast<size_t>(std::count(list.begin(), list.end(), item));
  }
};

// ---- The WAN cable

TEST_F(EndToEndFailureTest, ACablePluggedInOnItsPageLetsTheRunGoOn) {
  config.wanCable = false;
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  driver->On("WanCableInstructionsPage").Do([this](test::HeadlessSetup&) { Core().SetWanCable(true); }).Next();
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(FinishedCode(), S_OK);
  const std::vector<std::string> pages = Pages();
  EXPECT_EQ(Count(pages, "WanCableInstructionsPage"), 1u);
  EXPECT_TRUE(Contains(pages, "ConfigureLanPage"));
  EXPECT_EQ(pages.back(), "SuccessPage");
  EXPECT_TRUE(ErrorReports().empty());
}

TEST_F(EndToEndFailureTest, ACableNeverPluggedInFailsTheRunAndTheNextRunUploadsItsReport) {
  config.wanCable = false;
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  for (int i = 0; i < 3; ++i) driver->On("WanCableInstructionsPage").Next();
  EXPECT_EQ(RunToTheErrorPage(true), S_E_WAN_CABLE_UNPLUGGED);
  EXPECT_EQ(FinishedCode(), S_E_WAN_CABLE_UNPLUGGED);
  EXPECT_EQ(Count(setup->Sheets(), "SendErrorLogs"), 1u);
  EXPECT_EQ(Pages().back(), "ErrorPage");
  // Nothing was written: nothing to undo.
  EXPECT_TRUE(RouterWrites().empty());
  EXPECT_EQ(ErrorReports(), std::vector<std::string>{"S_E_WAN_CABLE_UNPLUGGED.zip"});
  // The answer is kept; a failed run sends no usage report.
  EXPECT_EQ(app.GetSettingsList().GetInt("SendErrorLogs"), 1);
  EXPECT_TRUE(redirect.Reports().empty());

  // The next launch, with the cable in, succeeds and sends the report.
  Core().SetWanCable(true);
  NewRun();
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(FinishedCode(), S_OK);
  const std::vector<sim::upload::Upload> uploads = upload.Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  const sim::upload::Upload& sent = uploads[0];
  EXPECT_EQ(sent.answered, 200);
  EXPECT_TRUE(sent.signatureValid);
  EXPECT_EQ(sent.accessId, test::kWorldUploadAccessId);
  EXPECT_EQ(sent.serviceType, "TCLOG");
  EXPECT_EQ(sent.fileName, "S_E_WAN_CABLE_UNPLUGGED.zip");
  // "errorcode" is the name up to its first blank: all of it here.
  EXPECT_EQ(sent.query.at("errorcode"), "S_E_WAN_CABLE_UNPLUGGED.zip");
  EXPECT_EQ(sent.query.at("model"), "KV430");
  EXPECT_EQ(sent.query.at("sn"), config.serialNumber);
  bool current = false;
  for (const std::string& entry : sent.zipEntries) current = current || entry.find("-current.") != std::string::npos;
  EXPECT_TRUE(current) << "the archive holds the failed run's log";
  EXPECT_TRUE(ErrorReports().empty());
  // The usage report counts the failed run.
  ASSERT_EQ(redirect.Reports().size(), 1u);
  EXPECT_EQ(redirect.Reports()[0].Field("en"), "S_E_WAN_CABLE_UNPLUGGED");
  EXPECT_EQ(redirect.Reports()[0].Field("ef"), "1");
  EXPECT_FALSE(LogMentions(test::kWorldUploadSigningKey));
}

TEST_F(EndToEndFailureTest, AReportTheServiceRefusesIsKeptForLater) {
  config.wanCable = false;
  uploadSettings.status = 500;
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  for (int i = 0; i < 3; ++i) driver->On("WanCableInstructionsPage").Next();
  EXPECT_EQ(RunToTheErrorPage(true), S_E_WAN_CABLE_UNPLUGGED);
  Core().SetWanCable(true);
  NewRun();
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(FinishedCode(), S_OK);
  ASSERT_EQ(upload.Uploads().size(), 1u);
  EXPECT_EQ(upload.Uploads()[0].answered, 500);
  EXPECT_EQ(ErrorReports(), std::vector<std::string>{"S_E_WAN_CABLE_UNPLUGGED.zip"});
  EXPECT_TRUE(HasLogLine(Log(), "SendErrorLog : Http error - 500"));
}

// ---- Router passwords

TEST_F(EndToEndFailureTest, ThreeWrongRouterPasswordsFailTheRunWithoutAReset) {
  config.adminPassword = "s3cret";
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  for (const char* typed : {"guess-1", "guess-2", "guess-3"})
    driver->On("WrongRouterPasswordPage").Type("WrongRouterPasswordPassword", typed).Next();
  EXPECT_EQ(RunToTheErrorPage(false), S_E_WRONG_ROUTER_PASSWORD);
  EXPECT_EQ(FinishedCode(), S_E_WRONG_ROUTER_PASSWORD);
  const std::vector<std::string> methods = Methods();
  EXPECT_FALSE(Contains(methods, "FactoryReset"));
  EXPECT_TRUE(RouterWrites().empty());
  EXPECT_FALSE(Contains(Pages(), "ConfigureLanPage"));
  EXPECT_EQ(Core().State().adminPassword, "s3cret");
  // Asked "no": no archive, the answer kept.
  EXPECT_TRUE(ErrorReports().empty());
  EXPECT_EQ(app.GetSettingsList().GetInt("SendErrorLogs"), 0);
  for (const char* typed : {"guess-1", "guess-2", "guess-3", "s3cret"}) EXPECT_FALSE(LogMentions(typed)) << typed;
}

// ---- Cancel and Back after the router changed

TEST_F(EndToEndFailureTest, ACancelAfterTheRouterChangedResetsItAndCloses) {
  PppoeLine();
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  TypeCredentials("wrong");
  // Shown again after the wrong account was written: the user gives up.
  driver->On("PppoeCredentialsPage").AfterMessage(Message::GetPppoeCredentials).Close();
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(FinishedCode(), S_E_OPERATION_CANCELLED_BY_USER);
  EXPECT_EQ(setup->Sheets().front(), "ConfirmCancel");
  EXPECT_EQ(Pages().back(), "CancellingPage");
  const std::vector<std::string> writes = RouterWrites();
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.front(), "SetWANSettings");
  EXPECT_EQ(writes.back(), "FactoryReset");
  EXPECT_EQ(app.Terminations(), 1);
  EXPECT_FALSE(Contains(Pages(), "ConfigureLanPage"));
  EXPECT_TRUE(redirect.Reports().empty());
}

TEST_F(EndToEndFailureTest, ACancelDuringTheRadioChangeWaitsForTheSectionThenResetsTheRouter) {
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  // A second after Next the radios are being changed.
  driver->On("ConfigureLanPage").Do([this](test::HeadlessSetup&) { driver->At(1000).Close(); }).Next();
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(FinishedCode(), S_E_OPERATION_CANCELLED_BY_USER);
  const std::vector<std::string> writes = RouterWrites();
  ASSERT_GE(writes.size(), 5u);
  // The section (guest, radios, device name, LAN) ends before the cancel acts.
  EXPECT_EQ(std::vector<std::string>(writes.begin(), writes.begin() + 4),
            (std::vector<std::string>{"SetGuestNetworkSettings", "SetRadioSettings", "SetDeviceProperties",
                                      "SetLANSettings"}));
  EXPECT_EQ(writes.back(), "FactoryReset");
  EXPECT_FALSE(Contains(writes, "SetAdminPassword"));
  EXPECT_FALSE(Contains(Pages(), "SuccessPage"));
  EXPECT_EQ(app.Terminations(), 1);
}

TEST_F(EndToEndFailureTest, BackAfterTheRouterChangedResetsItAndStartsAgainFromThePrepareStep) {
  PppoeLine();
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  TypeCredentials("wrong");
  int64_t backAt = 0;
  driver->On("PppoeCredentialsPage").AfterMessage(Message::GetPppoeCredentials).Do([&](test::HeadlessSetup&) {
    backAt = Now();
  }).Back();
  // The second run: the right account, and the proposals of that run.
  TypeCredentials("right-secret");
  std::vector<std::string> proposals;
  driver->On("ConfigureLanPage").Do([&](test::HeadlessSetup& s) {
    proposals.push_back(Utf8(s.ElementOf("ConfigureLanWirelessPassword").text));
  });
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(FinishedCode(), S_OK);
  EXPECT_EQ(setup->Sheets().front(), "ConfirmBack");

  // Reset, then a run from the prepare step: the update check again, not the licence.
  const std::vector<sim::router::RequestRecord> requests = Core().Requests();
  int64_t resetAt = -1, firstAfterWait = -1;
  for (const sim::router::RequestRecord& request : requests) {
    if (request.method == "FactoryReset" && resetAt < 0) resetAt = request.at;
    else if (resetAt >= 0 && firstAfterWait < 0 && request.outcome == "answered") firstAfterWait = request.at;
  }
  ASSERT_GE(resetAt, backAt);
  ASSERT_GE(firstAfterWait, 0);
  EXPECT_GE(firstAfterWait - resetAt, 30000) << "the engine waits 30 s after the reset";
  EXPECT_EQ(update.Checks().size(), 2u);
  const std::vector<std::string> pages = Pages();
  EXPECT_EQ(Count(pages, "PrepareSetupPage"), 2u);
  EXPECT_EQ(Count(pages, "EulaPage"), 1u);
  EXPECT_EQ(Count(pages, "ConfigureLanPage"), 1u);
  // The second run reached the router again on its factory network and set it up.
  EXPECT_EQ(json::parse(Core().State().wanSettings.dump())["pppoeSettings"]["password"], "right-secret");
  EXPECT_TRUE(Core().WanConnected());
  ASSERT_EQ(proposals.size(), 1u);
  EXPECT_EQ(json::parse(Core().State().radios[0].settings.dump())["wpaPersonalSettings"]["passphrase"],
            proposals[0]);
  EXPECT_FALSE(LogMentions("right-secret"));

  // Between the Back and the second update check: the computer back on the
  // router's factory network.
  const std::vector<std::string> log = Log();
  const auto line = [&](size_t from, const std::string& text) {
    for (size_t i = from; i < log.size(); ++i)
      if (log[i].ends_with(text)) return i;
    return log.size();
  };
  const size_t back = line(0, "User clicked Back. Restarting setup...");
  const size_t joined = line(back, "ConnectToWirelessProfileInternal: Connected to wireless network \"Tovel7AB3C\".");
  const size_t reconnected = line(joined, "ReconnectToHotspotAfterReboot: succeeded!");
  const size_t checked = line(back, "/redir/update/dorvo/hubfront/?bt=shp\"...");
  ASSERT_LT(back, log.size());
  EXPECT_LT(joined, reconnected);
  EXPECT_LT(reconnected, checked);
  EXPECT_LT(checked, log.size());
}

}  // namespace
