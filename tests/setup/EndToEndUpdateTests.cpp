// Whole runs with every step real that update something, against the
// simulated world, router and peers: the application's own update (signed
// package, its refusals, a launch as the update) and the router's firmware.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "codes/SetupError.h"
#include "platform/system/Folder.h"
#include "tests/support/SimulatedWorld.h"

namespace {

using namespace SetupError;
using test::HasLogLine;
using test::Utf8;

class EndToEndUpdateTest : public test::SimulatedWorld {
 protected:
  bool Shown(const std::string& page) const {
    const std::vector<std::string> pages = setup->PageNamesShown();
    return std::find(pages.begin(), pages.end(), page) != pages.end();
  }
  bool Logged(const std::string& text) const { return LogMentions(text); }
};

// Every file under the folder whose name is the name given.
std::vector<std::string> FilesNamed(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->path().filename() == name) found.push_back(it->path().string());
  return found;
}

// ---- The application's own update

TEST_F(EndToEndUpdateTest, ASignedUpdateEndsTheRunWithTheRelaunchAndAsksTheRouterNothing) {
  ServeUpdate();
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(FinishedCode(), S_E_UPDATE_DOWNLOADED);
  // The window closes from a step page without asking: the close is the
  // unconfirmed cancel, whose page shows as the application exits.
  EXPECT_EQ(Pages(), (std::vector<std::string>{"EulaPage", "PrepareSetupPage", "DownloadingUpdatePage",
                                               "CancellingPage"}));
  EXPECT_EQ(setup->Sheets(), std::vector<std::string>{"Abort"});
  EXPECT_TRUE(Core().Requests().empty());
  // The check went to the redirect host, which sent it on to the service (a 307 keeps the POST).
  const std::vector<sim::update::CheckRequest> checks = update.Checks();
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].members.at("LanguageCode"), "en");
  bool redirected = false;
  for (const sim::HttpRequest& request : redirect.Requests())
    redirected = redirected || (request.method == "POST" && request.target.starts_with(sim::redirect::kUpdatePath));
  EXPECT_TRUE(redirected);
  EXPECT_EQ(update.Downloads(), (std::vector<std::string>{updateSettings.packagePath, updateSettings.packagePath + ".sig"}));

  const std::vector<std::string> relaunches = app.Relaunches();
  ASSERT_EQ(relaunches.size(), 1u);
  struct stat info {};
  ASSERT_EQ(stat((relaunches[0] + "/TovelConnectSetup.app/Contents/MacOS/Setup").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0111, 0111u);
  // Inside the temporary folder.
  EXPECT_TRUE(relaunches[0].starts_with(Utf8(Ryx::Folder::GetTemporary())));
  EXPECT_TRUE(redirect.Reports().empty());
}

struct FallbackCase {
  const char* name;
  void (*change)(sim::update::PeerSettings& settings, const sim::update::SigningKey& key);
};

// The case by its name, in test listings.
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

class EndToEndUpdateFallbackTest : public EndToEndUpdateTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(EndToEndUpdateFallbackTest, ARefusedUpdateLeavesNothingBehindAndTheRunGoesOnWithTheRunningVersion) {
  ServeUpdate();
  GetParam().change(updateSettings, signingKey);
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(FinishedCode(), S_OK);
  EXPECT_TRUE(app.Relaunches().empty());
  EXPECT_FALSE(update.Downloads().empty());
  const std::vector<std::string> pages = Pages();
  EXPECT_NE(std::find(pages.begin(), pages.end(), "WiringInstructionsPage"), pages.end());
  EXPECT_EQ(pages.back(), "SuccessPage");
  EXPECT_TRUE(HasLogLine(Log(),
                         "Software update could not be downloaded and extracted. Falling back to current version of setup..."));
  // Nothing of the package unpacked, inside the temporary folder or out of it.
  EXPECT_TRUE(FilesNamed(roots.Root(), "Setup").empty());
  EXPECT_TRUE(FilesNamed(roots.Root(), "escaped.txt").empty());
  EXPECT_TRUE(FilesNamed(roots.Root(), sim::update::kBundleName).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Update, EndToEndUpdateFallbackTest,
    ::testing::Values(
        FallbackCase{"CrcMismatch", [](auto& s, const auto&) { s.checksumOverride = 1; }},
        FallbackCase{"BadSignature", [](auto& s, const auto&) { s.signatureFile = sim::update::SignatureFile::Bad; }},
        FallbackCase{"NoSignature", [](auto& s, const auto&) { s.signatureFile = sim::update::SignatureFile::Missing; }},
        FallbackCase{"PackageNotFound", [](auto& s, const auto&) { s.packageStatus = 404; }},
        FallbackCase{"EntryOutsideTheFolder",
                     [](auto& s, const auto& key) {
                       std::vector<sim::update::PackageEntry> entries = sim::update::BundleEntries();
                       entries.push_back({"../escaped.txt", "written outside", 0644, false});
                       s.package = sim::update::MakeZip(entries);
                       s.signature = sim::update::SignSha256(s.package, key.privatePem);
                     }}),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

TEST_F(EndToEndUpdateTest, LaunchedAsTheUpdateItChecksForNone) {
  ServeUpdate();
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(app.ParseCommandLine("-isupdate"));
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(FinishedCode(), S_OK);
  EXPECT_TRUE(update.Requests().empty());
  for (const sim::HttpRequest& request : redirect.Requests())
    EXPECT_FALSE(request.target.starts_with(sim::redirect::kUpdatePath)) << request.target;
  EXPECT_TRUE(HasLogLine(Log(), "Skipping update check because setup was launched as an update."));
  EXPECT_TRUE(app.Relaunches().empty());
  EXPECT_EQ(Pages().back(), "SuccessPage");
}

// ---- The router's firmware

TEST_F(EndToEndUpdateTest, FirmwareFoundOnlineIsInstalledAndTheRouterRejoinedBeforeSuccess) {
  config.availableFirmware = "1.0.03.200";
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(FinishedCode(), S_OK);

  // The firmware page, then the success pages.
  const std::vector<std::string> pages = Pages();
  const auto firmware = std::find(pages.begin(), pages.end(), "FirmwareUpdatePage");
  ASSERT_NE(firmware, pages.end());
  EXPECT_EQ(std::find(pages.begin(), pages.end(), "SuccessPage") - firmware, 1);
  // Downloading, installing, rebooting, then the computer rejoined the router.
  const std::vector<std::string> log = Log();
  std::vector<size_t> at;
  for (const std::string& text : {std::string("(Downloading)"), std::string("(Installing)"), std::string("(Rebooting)"),
                                  std::string("ReconnectToHotspotAfterReboot: succeeded!"),
                                  std::string("PerformFirmwareUpdate: succeeded!"),
                                  std::string("Waiting for 10 seconds before talking to the cloud...")}) {
    size_t line = log.size();
    for (size_t i = at.empty() ? 0 : at.back(); i < log.size() && line == log.size(); ++i)
      if (log[i].find(text) != std::string::npos) line = i;
    EXPECT_LT(line, log.size()) << text << " (in order)";
    at.push_back(line);
  }
  // The new firmware runs and is what the engine knows of the router.
  EXPECT_EQ(Core().State().firmwareVersion, "1.0.03.200");
  EXPECT_EQ(Utf8(ops->firmwareVersion), "1.0.03.200");
  EXPECT_TRUE(IsConnectedToSsid(Wifi(), setup->Binding("SuccessSsid").c_str()));
  const std::vector<std::string> methods = Methods();
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "UpdateFirmwareNow"), 2);  // the check, then the update
}

}  // namespace
