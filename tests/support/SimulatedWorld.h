#pragma once
// The whole simulated world for runs of the engine with every step real
// (EngineSteps and EngineServices over the fixture's router operations),
// through the headless setup and its script driver on the virtual clock:
// the computer's Wi-Fi (en1) in a world with the router on its LAN, and every
// peer of the maker's on this process's own loopback /24: the Internet-check
// page (.80, reached while the router's WAN is connected), the redirect host
// with the usage metrics and the update check (.81, its check sent on to the
// update service), the update service (.82, "no update" unless the test says
// otherwise) and the log-upload service (.83). The bundle holds the shipped
// defaults, word lists and model name, with every service address pointing
// at the peers; the upload's address and keys come from debug.plist.
//
// The test changes the builder, config and peer settings, calls StartWorld,
// adds its rules to the driver (the licence is accepted already) and runs.
// NewRun begins another launch of the application in the same folders (its
// logs, archives, metrics and settings kept), as after a quit.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "setup/EngineSteps.h"
#include "sim/internet/InternetCheckPeer.h"
#include "sim/redirect/RedirectPeer.h"
#include "sim/update/UpdatePackage.h"
#include "sim/update/UpdatePeer.h"
#include "sim/upload/UploadPeer.h"
#include "tests/setup/EngineStepFixture.h"

namespace test {

class SimulatedWorld : public engine_step_test::EngineStepTest {
 protected:
  SimulatedWorld();
  ~SimulatedWorld() override;

  // The world, the router and the peers started, the bundle and settings
  // written, and the first run ready to launch.
  void StartWorld();
  // Another launch of the application: new router operations, steps,
  // services, setup object and driver; the licence accepted again.
  void NewRun();

  // Adds the default answers (below) after the test's rules and launches.
  void Launch();
  // Whether this run's application was asked to terminate (or, after the
  // first run, its window's close accepted).
  bool Terminated() const;
  // Launches and runs until the application was asked to terminate and the
  // setup thread ended; false when the flow got stuck.
  bool RunToTheEnd();
  // Launches, answers the error page's report question (agree: make the
  // archive) and closes the page; the code shown, 0 when there was none.
  int32_t RunToTheErrorPage(bool sendReports = false);

  // ---- What the run left
  // The last SetupFinished record's code (1 when none was handed over).
  int32_t FinishedCode() const;
  // The pages shown, a page shown again at once counted once.
  std::vector<std::string> Pages() const;
  // The methods asked that write, in order.
  std::vector<std::string> RouterWrites();
  std::vector<std::string> ErrorReports() const;  // the archives' file names, sorted
  std::string DesktopSummary() const;             // "" when there is none
  // Forgets the requests the router has seen so far.
  void ForgetRequests();

  // Signs and serves an update package of the entries (the bundle by default).
  void ServeUpdate(const std::vector<sim::update::PackageEntry>& entries = sim::update::BundleEntries());

  // ---- The peers; their settings may change before and between runs
  std::atomic<bool> internetThrough{true};  // the Internet lies behind a connected WAN
  std::unique_ptr<sim::internet::InternetCheckPeer> internet;
  sim::redirect::RedirectPeer redirect;
  sim::update::UpdatePeer update;
  sim::update::PeerSettings updateSettings;  // set on the peer by StartWorld and ServeUpdate
  sim::update::SigningKey signingKey;
  sim::upload::UploadPeer upload;
  sim::upload::UploadSettings uploadSettings;  // set on the peer by StartWorld

  // ---- This run
  std::shared_ptr<EngineSteps> engine;
  std::shared_ptr<EngineServices> services;
  // Rules the fixture adds after the test's own at launch (so the test's
  // take precedence): Next on the wiring, network settings, success and
  // account pages. Off, the test answers every page.
  bool defaultAnswers = true;

 private:
  void WriteBundle();
  void WriteSettings();
  void MakeRun();
  // Waits for the last run's setup thread; a stuck one is cancelled and its
  // messages resumed unseen until it ends (a failure of the test).
  void EndThread();

  int terminationsBefore = 0;
};

// The upload settings the world's debug.plist gives (values of the tests').
inline constexpr const char* kWorldUploadAccessId = "6B29FC40-CA47-1067-B31D-00DD010662DA";
inline constexpr const char* kWorldUploadSigningKey = "q83vEjRWeJCrze8SNFZ4kA==";

}  // namespace test
