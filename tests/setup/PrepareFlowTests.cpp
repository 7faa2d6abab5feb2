// The prepare step real on both sides, through the script driver, against
// the simulated update service on the redirect host's address; the wiring
// step follows it, real too.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/Folder.h"
#include "platform/system/PlistSettings.h"
#include "port/clock/Clock.h"
#include "setup/PrepareSetup.h"
#include "setup/WiringInstructions.h"
#include "sim/update/UpdatePackage.h"
#include "sim/update/UpdatePeer.h"
#include "tests/setup/SetupWorldFlowFixture.h"

namespace {

using namespace SetupError;
using test::HasLogLine;

Ryx::String Text(const std::string& text) { return Ryx::String::FromUtf8(text.c_str()); }

// Puts the real worker and page handler of the prepare and wiring steps into steps; the other
// steps stay as the base fixture sets them up.
class PrepareFlowTest : public test::SetupWorldFlowTest {
 protected:
  PrepareFlowTest() {
    steps->workers[SetupStep::Prepare] = [](SetupThread& thread) {
      PrepareSetupWorker worker(&thread);
      StepOutcome outcome = test::Result(worker.Execute());
      // The worker dies with this lambda, so the folder of an unpacked update has to leave in the
      // outcome; the relaunch is started from it.
      outcome.updateFolder = worker.updateFolder;
      return outcome;
    };
    steps->handlers[SetupStep::Prepare] = [](::Setup* owner) { return std::make_unique<PrepareSetupUI>(owner); };
    steps->workers[SetupStep::WiringInstructions] = [](SetupThread& thread) {
      return test::Result(WiringInstructionsWorker(&thread).Execute());
    };
    steps->handlers[SetupStep::WiringInstructions] = [](::Setup* owner) {
      return std::make_unique<WiringInstructionsUI>(owner);
    };
    EndOnTheSuccessPage();
    AcceptLicence();
  }

  void SetUp() override {
    builder.Ethernet("en0");
    StartWorld();
    ASSERT_TRUE(peer.Start());
    key = sim::update::MakeSigningKey();
    settings.package = sim::update::MakeZip(sim::update::BundleEntries());
    settings.signature = sim::update::SignSha256(settings.package, key.privatePem);
    peer.Set(settings);
    // The redirect host is the peer; its scheme plain http (a loopback peer).
    const Ryx::String defaults = app.GetBundledDefaultsFile();
    // Has to be the bundled defaults: a key in the debug settings is not taken. These settings are
    // all written before PrepareWithoutRun below.
    ASSERT_TRUE(Ryx::PlistFile::SetString(defaults, "UpdateSigningPublicKey", Text(key.publicPem)));
    ASSERT_TRUE(Ryx::PlistFile::SetString(defaults, "RedirectServiceScheme", "http"));
    ASSERT_TRUE(Ryx::Folder::Create(ApplicationBase::GetApplicationSupportFolder()));
    // The port is known once the peer has started. The override names host and port and leaves the
    // scheme to RedirectServiceScheme.
    ASSERT_TRUE(Ryx::PlistFile::SetString(ApplicationBase::GetDebugFile(), "RedirDomainOverride",
                                          Text("127.0.0.1:" + std::to_string(peer.Port()))));
    // 1033 is en-US, the source of the "en" and "US" that the update check is expected to carry.
    app.PrepareWithoutRun(Ryx::Locale::FromLcid(1033));
    Ryx::LogFile::SetFlushEveryLine();
  }

  sim::update::UpdatePeer peer;
  sim::update::PeerSettings settings;
  sim::update::SigningKey key;
};

TEST_F(PrepareFlowTest, LaunchedAsAnUpdateItAsksNothingAndShowsTheWiringPageAfterASecond) {
  ASSERT_TRUE(app.ParseCommandLine("-isupdate"));
  const int64_t launched = host::MonotonicMilliseconds();
  // Stays -1 if the wiring page never comes, which fails the lower bound below.
  int64_t wiringAt = -1;
  // The callback runs once the page has got its message, before the script moves on, and writes to
  // a local that outlives RunToTheEnd.
  driver->On("WiringInstructionsPage").AfterMessage(Message::ShowWiringInstructions).Do([&](test::HeadlessSetup&) {
    wiringAt = host::MonotonicMilliseconds() - launched;
  }).Next();
  RunToTheEnd();
  // No request of any kind, so even the check was left out, not just the download.
  EXPECT_TRUE(peer.Requests().empty());
  EXPECT_TRUE(HasLogLine(Log(), "Skipping update check because setup was launched as an update."));
  EXPECT_GE(wiringAt, 1000);
  EXPECT_LT(wiringAt, 2000);
  EXPECT_TRUE(app.Relaunches().empty());
}

TEST_F(PrepareFlowTest, SignedPackageEndsTheRunWithTheRelaunchFromItsFolder) {
  RunToTheEnd();
  const std::vector<sim::update::CheckRequest> checks = peer.Checks();
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].target, "/redir/update/dorvo/hubfront/?bt=shp");
  EXPECT_EQ(checks[0].members.at("LanguageCode"), "en");
  EXPECT_EQ(checks[0].members.at("CountryCode"), "US");

  // The download page was shown and the wiring page was not: the relaunch takes the place of the
  // rest of the run.
  const std::vector<std::string> pages = setup->PageNamesShown();
  EXPECT_NE(std::find(pages.begin(), pages.end(), "DownloadingUpdatePage"), pages.end());
  EXPECT_EQ(std::find(pages.begin(), pages.end(), "WiringInstructionsPage"), pages.end());
  // No step after the prepare step ran.
  EXPECT_EQ(steps->CallsStartingWith("Worker "), std::vector<std::string>{"Worker PrepareSetupUI"});

  const std::vector<std::string> relaunches = app.Relaunches();
  ASSERT_EQ(relaunches.size(), 1u);
  // What the relaunch starts: the bundle's program inside the folder, executable.
  struct stat info {};
  ASSERT_EQ(stat((relaunches[0] + "/TovelConnectSetup.app/Contents/MacOS/Setup").c_str(), &info), 0);
  // All three execute bits must be set: 0755 & 0111 is 0111, while 0744 & 0111 would give 0100 and
  // fail.
  EXPECT_EQ(info.st_mode & 0111, 0111u);
  EXPECT_TRUE(Ryx::Folder::Exists(Text(relaunches[0] + "/TovelConnectSetup.app/Contents/Resources/Daemon")));
}

struct FallbackCase {
  const char* name;
  // A plain function pointer, which the rows' lambdas convert to because they capture nothing;
  // their auto& becomes PeerSettings&.
  void (*change)(sim::update::PeerSettings& settings);
  const char* logLine;
};

// The case by its name, in test listings.
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

class PrepareFallbackTest : public PrepareFlowTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(PrepareFallbackTest, FailuresGoOnToTheWiringPageWithTheRunningVersion) {
  GetParam().change(settings);
  // SetUp has already handed the peer the good settings, so the changed ones must be set again
  // before the run.
  peer.Set(settings);
  driver->On("WiringInstructionsPage").AfterMessage(Message::ShowWiringInstructions).Next();
  RunToTheEnd();
  EXPECT_TRUE(app.Relaunches().empty());
  bool found = false;
  // Matches a part of the line, as SoapFault's text stops where the response begins.
  for (const std::string& line : Log()) found = found || line.find(GetParam().logLine) != std::string::npos;
  EXPECT_TRUE(found) << GetParam().logLine;
  EXPECT_EQ(setup->PageNamesShown().back(), "SuccessPage");
}

// SoapFault and NoUpdate end at the check, CrcMismatch and BadSignature after the package was
// fetched. The name lambda turns each name into the test's suffix, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Prepare, PrepareFallbackTest,
    ::testing::Values(
        FallbackCase{"CrcMismatch", [](auto& s) { s.checksumOverride = 1; },
                     "Software update could not be downloaded and extracted. Falling back to current version of setup..."},
        FallbackCase{"BadSignature", [](auto& s) { s.signatureFile = sim::update::SignatureFile::Bad; },
                     "Downloaded software update failed its signature check."},
        FallbackCase{"SoapFault", [](auto& s) { s.answer = sim::update::CheckAnswer::Fault; },
                     "Software update check request failed with Vask client error 3, response: "},
        FallbackCase{"NoUpdate", [](auto& s) { s.answer = sim::update::CheckAnswer::NoUpdate; },
                     "No software update is available."}),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

}  // namespace
