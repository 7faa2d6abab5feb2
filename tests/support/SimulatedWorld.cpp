/*
 * Builds a complete run against local peers and reports what it left behind. StartWorld starts the
 * peers, writes their addresses into the bundled defaults and the debug settings, and has MakeRun
 * create the engine, services, setup and driver. Launch puts the default answers behind the test's
 * own rules, and the two RunToThe... methods then drive the flow until it terminates and its
 * thread ends. Teardown and NewRun both go through EndThread first, because the setup thread must
 * not outlive the objects it works with.
 */
#include "tests/support/SimulatedWorld.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/ApplicationBase.h"
#include "platform/system/Folder.h"
#include "platform/system/Path.h"
#include "platform/system/PlistSettings.h"
#include "setup/FinalizeSetup.h"
#include "tests/support/RawHttp.h"

namespace test {

namespace {

Ryx::String Text(const std::string& text) { return Ryx::String::FromUtf8(text.c_str()); }

// The peers' addresses on this process's own loopback /24.
std::string PeerAddress(int host) { return ProcessNetwork(3) + "." + std::to_string(host); }

// A whole run takes seconds of real time under the sanitizers, more on a
// loaded machine: the bound only catches a flow that is stuck.
constexpr int64_t kRealBoundMs = 180000;

// The edits of every step's pages.
constexpr const char* kEdits[] = {
    "ConfigureLanSsid",        "ConfigureLanWirelessPassword",        "ConfigureLanRouterPassword",
    "PppoeUsername",           "PppoePassword",                       "WrongSsidOrPasswordSsid",
    "WrongSsidOrPasswordWirelessPassword", "WrongRouterPasswordPassword"};

}  // namespace

SimulatedWorld::SimulatedWorld() : redirect(PeerAddress(81)), update(PeerAddress(82)), upload(PeerAddress(83)) {
  updateSettings.answer = sim::update::CheckAnswer::NoUpdate;
  uploadSettings = {kWorldUploadAccessId, kWorldUploadSigningKey, 200, ""};
  signingKey = sim::update::MakeSigningKey(true);
  // ASSERT_ macros return from their function and cannot be used in a constructor, so a missing
  // key is recorded here and construction goes on.
  EXPECT_FALSE(signingKey.publicPem.empty()) << "no signing key";
  // Short restarts keep the runs' virtual time small; tests change them.
  config.restart = {20000, 5000};
}

SimulatedWorld::~SimulatedWorld() {
  // The thread ends first, while the setup, engine and peers still exist. The driver goes before
  // the setup, because its destructor closes the setup's queue. The internet peer is null when
  // StartWorld did not get as far as making it.
  EndThread();
  driver.reset();
  setup.reset();
  services.reset();
  engine.reset();
  if (internet) internet->Stop();
  redirect.Stop();
  update.Stop();
  upload.Stop();
}

void SimulatedWorld::StartWorld() {
  Begin();
  // A failed ASSERT_ in a called function leaves only that function, so each step that can fail
  // this way is checked before the next one.
  if (HasFatalFailure()) return;
  // The page is reachable only when the test's switch is on and the router's WAN is connected. The
  // switch is atomic, so a test can flip it while a run is going on.
  internet = std::make_unique<sim::internet::InternetCheckPeer>(
      [this] { return internetThrough.load() && Core().WanConnected(); }, sim::internet::Offline::Refuse,
      PeerAddress(80));
  ASSERT_TRUE(internet->Start()) << "the Internet-check page does not start";
  ASSERT_TRUE(update.Start()) << "the update service does not start";
  ASSERT_TRUE(redirect.Start()) << "the redirect host does not start";
  ASSERT_TRUE(upload.Start()) << "the upload service does not start";
  redirect.SetUpdateEndpoint(update.EndpointUrl());
  update.Set(updateSettings);
  upload.Set(uploadSettings);
  WriteBundle();
  if (HasFatalFailure()) return;
  WriteSettings();
  if (HasFatalFailure()) return;
  MakeRun();
}

void SimulatedWorld::WriteBundle() {
  namespace fs = std::filesystem;
  std::error_code error;
  // The error code overload turns a failed copy into a test failure instead of an exception.
  // WriteSettings edits this copy, so it has to run afterwards or its values would be overwritten.
  fs::copy_file(TCS_DEFAULTS_PLIST, Utf8(app.GetBundledDefaultsFile()), fs::copy_options::overwrite_existing, error);
  ASSERT_FALSE(error) << "the bundled defaults: " << error.message();
  ASSERT_TRUE(app.UseEnglishTexts(TCS_WORLD_RESOURCES_DIR)) << "the word lists of the network proposals";
  std::ofstream(Utf8(app.GetModelFile())) << config.modelNumber << "\n";
}

void SimulatedWorld::WriteSettings() {
  const Ryx::String defaults = app.GetBundledDefaultsFile();
  ASSERT_TRUE(Ryx::PlistFile::SetString(defaults, "InternetCheckUrl", Text(internet->Url())));
  // The loopback peers speak plain http (allowed to loopback only).
  ASSERT_TRUE(Ryx::PlistFile::SetString(defaults, "RedirectServiceScheme", "http"));
  ASSERT_TRUE(Ryx::PlistFile::SetString(defaults, "UpdateSigningPublicKey", Text(signingKey.publicPem)));
  ASSERT_TRUE(Ryx::Folder::Create(ApplicationBase::GetApplicationSupportFolder()));
  const Ryx::String debug = ApplicationBase::GetDebugFile();
  ASSERT_TRUE(Ryx::PlistFile::SetString(debug, "RedirDomainOverride", Text(redirect.Domain())));
  ASSERT_TRUE(Ryx::PlistFile::SetString(debug, "UploadServiceHostOverride", Text(upload.HostUrl())));
  ASSERT_TRUE(Ryx::PlistFile::SetString(debug, "UploadAccessIdOverride", kWorldUploadAccessId));
  ASSERT_TRUE(Ryx::PlistFile::SetString(debug, "UploadSigningKeyOverride", kWorldUploadSigningKey));
}

void SimulatedWorld::MakeRun() {
  // Engine and services get a raw pointer to the router operations, so ops must exist before them
  // and outlast them.
  engine = std::make_shared<EngineSteps>(ops.get());
  services = std::make_shared<EngineServices>(ops.get());
  setup = std::make_unique<HeadlessSetup>(engine, services);
  for (const char* edit : kEdits) setup->DeclareEdit(edit);
  driver = std::make_unique<SetupDriver>(*setup, app);
  // The baseline for Terminated: if the application has already counted 1 termination, this run
  // needs the count to reach 2.
  terminationsBefore = app.Terminations();
  // As the driver's first rule, this one wins over any EulaPage rule a test adds later.
  driver->On("EulaPage").Check("AcceptedEula", true).Next();
}

void SimulatedWorld::EndThread() {
  if (!setup) return;
  const std::shared_ptr<SetupThread> thread = setup->LastThread();
  // No thread means the flow never got as far as starting one, so there is nothing to wait for.
  if (!thread || thread->WaitUntilFinished(30000)) return;
  // A stuck flow (already a failure): cancelled and abandoned, so that the
  // thread ends before the world it uses goes.
  ADD_FAILURE() << "the setup thread did not end, on page " << setup->CurrentPageName();
  setup->Cancel();
  // Every message it still hands over is taken and resumed unseen.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!thread->WaitUntilFinished(0)) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the cancelled setup thread did not end either";
      return;
    }
    MainThreadQueue::Item item;
    // The short wait brings the loop back to check the thread and the deadline even when nothing
    // arrives.
    if (!setup->Queue().Pop(item, 100)) continue;
    if (item.timer)
      setup->Queue().TimerHandled();
    else
      thread->Resume();
  }
}

void SimulatedWorld::NewRun() {
  // The old objects go before ops is replaced, since they were given a pointer to it. Peers and
  // settings files are left as they are, so only MakeRun is repeated.
  EndThread();
  driver.reset();
  setup.reset();
  services.reset();
  engine.reset();
  Metrics::DropForTesting();
  ops = std::make_unique<RouterOperations>();
  MakeRun();
}

void SimulatedWorld::Launch() {
  if (defaultAnswers) {
    // Enough for a run that goes back twice.
    for (int run = 0; run < 3; ++run) {
      // A rule fires once, so each round of the loop adds one more answer for these pages.
      driver->On("WiringInstructionsPage").AfterMessage(Message::ShowWiringInstructions).Next();
      driver->On("ConfigureLanPage").Next();
    }
    driver->On("SuccessPage").AfterMessage(Message::ShowSuccess).Next();
    driver->On("CreateAccountPage").AfterMessage(Message::ShowCreateAccount).Next();
    // A second rule for the same page, because the first is used up by the time the success page
    // returns after the account page.
    driver->On("SuccessPage").AfterMessage(Message::ShowSuccess).Next();
  }
  driver->Launch();
}

// The application object shuts down once per process; a later run in the
// same process ends when its window's close was accepted.
bool SimulatedWorld::Terminated() const { return app.Terminations() > terminationsBefore || setup->IsCloseAccepted(); }

bool SimulatedWorld::RunToTheEnd() {
  Launch();
  const bool terminated = driver->RunUntil([this] { return Terminated(); }, kRealBoundMs);
  // The wait stands left of the && so that it happens even when the flow got stuck.
  return driver->WaitForThreadEnd(kRealBoundMs) && terminated;
}

int32_t SimulatedWorld::RunToTheErrorPage(bool sendReports) {
  setup->sendErrorLogsAnswers = {sendReports};
  // Added before Launch, which starts running rules at once.
  driver->On("ErrorPage").AfterMessage(Message::SetupFailed).Close();
  Launch();
  // ASSERT_ needs a void function, so EXPECT_ is used and the error code is returned even after a
  // stuck flow.
  EXPECT_TRUE(driver->RunUntil([this] { return Terminated(); }, kRealBoundMs));
  EXPECT_TRUE(driver->WaitForThreadEnd(kRealBoundMs));
  return setup->GetErrorCode();
}

int32_t SimulatedWorld::FinishedCode() const {
  // The fallback is not 0, so a run that handed over no record cannot pass for one that finished
  // with code 0.
  return driver && !driver->FinishedCodes().empty() ? driver->FinishedCodes().back() : 1;
}

std::vector<std::string> SimulatedWorld::Pages() const {
  std::vector<std::string> pages;
  // Only neighbours are merged: A, A, B, A becomes A, B, A, so a return to an earlier page stays
  // visible.
  for (const std::string& page : setup->PageNamesShown())
    if (pages.empty() || pages.back() != page) pages.push_back(page);
  return pages;
}

std::vector<std::string> SimulatedWorld::RouterWrites() {
  std::vector<std::string> writes;
  // Writes are recognised by name alone: the prefix "Set" or one of the two exact names. A writing
  // method named differently has to be added here to be counted.
  for (const std::string& method : Methods())
    if (method.starts_with("Set") || method == "FactoryReset" || method == "UpdateFirmwareNow")
      writes.push_back(method);
  return writes;
}

std::vector<std::string> SimulatedWorld::ErrorReports() const {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& file : std::filesystem::directory_iterator(Utf8(ApplicationBase::GetErrorReportsFolder()), error))
    names.push_back(file.path().filename().string());
  // Directory iteration has no defined order, so sorting lets tests compare the list directly.
  std::sort(names.begin(), names.end());
  return names;
}

std::string SimulatedWorld::DesktopSummary() const {
  // A file that does not open adds nothing to the text, which gives the empty result.
  std::ifstream file(Utf8(Ryx::Path::Combine(Ryx::Folder::GetDesktop(), kDesktopSettingsFileName)),
                     std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void SimulatedWorld::ForgetRequests() { Core().ClearRequests(); }

void SimulatedWorld::ServeUpdate(const std::vector<sim::update::PackageEntry>& entries) {
  updateSettings.answer = sim::update::CheckAnswer::Update;
  // The package is built first because the signature covers its exact bytes. The key is the
  // private half of the pair whose public half WriteSettings puts in the bundled defaults. Calling
  // this before StartWorld also works, since StartWorld sets updateSettings on the peer again.
  updateSettings.package = sim::update::MakeZip(entries);
  updateSettings.signature = sim::update::SignSha256(updateSettings.package, signingKey.privatePem);
  update.Set(updateSettings);
}

}  // namespace test
