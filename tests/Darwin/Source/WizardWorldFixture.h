#pragma once
// The whole wizard as the product runs it, offscreen: the real application
// object over the build's bundle (its markup, string tables and defaults),
// its real setup thread with the engine's own steps and services, in the
// simulated world with the router on its LAN and the Internet-check page on
// this process's loopback, on the virtual clock. The test answers the pages
// through the window's own controls and the event injector, from the loop
// the application runs; a whole run is bounded in real time only to catch a
// flow that is stuck.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "Darwin/Source/MacSetup.h"
#include "setup/RouterOperations.h"
#include "sim/internet/InternetCheckPeer.h"
#include "tests/Darwin/Source/ScopedAdmin.h"
#include "tests/sim/router/RouterTestSupport.h"
#include "tests/support/InProcessDaemonClient.h"

namespace shell_e2e {

// The control inside a view (a check box's mark, not its label); null for none.
ns::View* ControlIn(ns::View* view);

// What the progress bar showed at one moment of virtual time.
struct ProgressSample {
  int64_t at = 0;       // virtual milliseconds
  int fill = 0;         // the bar element's Progress (tenths of a percent)
  std::string title;    // the stretch's title
  std::string page;
  bool working = false;  // the setup thread at work (the bar's ticks count only then)
  // The animator's milliseconds per tenth at its stretch's start: with the
  // title, what tells one stretch from the next (two stretches may share a title).
  uint32_t baseStep = 0;
};

// Public, so that a table of cases can arrange the world and the answers.
class WizardWorldTest : public router_test::RouterWorldTest {
 public:
  WizardWorldTest();
  ~WizardWorldTest() override;

  // The world, the router, the Internet-check page and the application
  // object in the language; false (with the reason as a failure) when any
  // of them does not stand.
  bool StartWizard(unsigned long lcid = 1033);
  // The router's configuration, changed before StartWizard.
  router_test::RouterConfig& Config() { return config; }

  // A page's answer, given once per showing of the page and once per wait
  // of the setup thread on it, when it is shown and its Next button enabled.
  using PageAnswer = std::function<void()>;
  // The default answers (licence accepted, Next on the wiring, network
  // settings, success and account pages) under the test's own.
  std::map<std::string, PageAnswer> answers;
  // The pages answered while their Next is off (the answer enables it, or
  // closes the page otherwise).
  std::set<std::string> answeredWithNextOff{"EulaPage", "ErrorPage", "WrongRouterPasswordPage"};
  // Launches and runs until the application ends; false when the run got
  // stuck (the pages shown so far name where).
  bool RunWizard();
  // Before RunWizard: the setup thread's sleeps move the time in pieces no
  // longer than the progress timer's interval, the loop running at each
  // piece's end before the sleeper goes on, so that the bar can be read at
  // times inside a long step and no tick of its timer is skipped.
  void PaceSleeps() { m_paced = true; }
  // The progress timer's interval, in virtual milliseconds.
  static constexpr int64_t kProgressTick = 100;

  // ---- Acting on the window, between the loop's turns
  wex::WEXElement* Element(const char* id);
  std::string PageName();
  void Settle();
  void Click(const char* id);
  // The edit's text replaced by typing: a click into it, all selected, the text typed.
  void TypeInto(const char* id, const std::string& text);
  std::string TextOf(const char* id);  // the element's laid-out Text property
  std::string Binding(const char* name);

  // ---- What the run left
  // The pages shown, in order, as the application logged them (a page
  // shown again at once counted once).
  std::vector<std::string> PagesShown() const;
  // The progress page's bar, read at every turn (whatever page shows) and
  // kept when its fill, title, working state or stretch changed.
  std::vector<ProgressSample> progress;
  int32_t result = -1;  // RunApplication's
  std::vector<std::string> opened;  // the addresses handed to the desktop

  test::ScopedAdmin admin{true};
  test::InProcessDaemonClient* daemon = nullptr;  // the application's
  std::unique_ptr<RouterOperations> ops;
  std::unique_ptr<sim::internet::InternetCheckPeer> internet;
  // The application object, its page showings and the setup thread's
  // resumes counted (a page shown again, or waited on again, is answered
  // again).
  class CountingSetup : public MacSetup {
   public:
    using MacSetup::MacSetup;
    void ShowPage(SetupPage page) override {
      ++shows;
      MacSetup::ShowPage(page);
    }
    void SetBoolBinding(const Ryx::String& name, bool value) override {
      if (value && name == Ryx::String("Working")) ++resumes;
      MacSetup::SetBoolBinding(name, value);
    }
    int shows = 0;
    int resumes = 0;
  };
  std::unique_ptr<CountingSetup> setup;
  std::unique_ptr<ApplicationBase::ScopedInstance> published;

 private:
  void Turn();
  void AnswerWhenReady();
  void SampleProgress();
  void WaitForThreadEnd();
  void StopPacing();

  bool m_paced = false;
  bool m_pacing = false;
  bool m_quit = false;
  int m_answered = 0;  // the showing answered last
  int m_resumesAtAnswer = 0;  // the setup thread's resumes before the last answer
  bool m_nextOn = false;  // Next at the last turn
  std::string m_last;      // the page seen at the last turn
  std::weak_ptr<SetupThread> m_thread;
};

}  // namespace shell_e2e
