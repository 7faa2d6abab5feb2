#pragma once
// Drives the setup flow by script. The test's thread plays the main thread:
// it takes the setup thread's messages from the headless setup's queue and
// hands each to Setup::OnSetupThreadMessage, then runs the rules whose page
// is shown while the setup thread waits for it (or while there is no setup
// thread, as on the licence page). A rule acts through the entry points the
// window uses: typing is SetText and HandleSetupTextChanged, a check box is
// SetCheckBoxChecked and HandleSetupCheckBoxChecked, and Next, Back, buttons,
// focus and Close go to their Handle... operations.
//
// Rules at a time act when the setup thread's sleeps have passed that time on
// the virtual clock (from the moment the driver launched); the thread waits
// meanwhile, so cancel and Back land exactly there. Each rule acts once.
//
//   driver.On("EulaPage").Check("AcceptedEula", true).Next();
//   driver.At(1000).Close();
//   driver.Launch();
//   ASSERT_TRUE(driver.RunUntilTerminated());

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/HeadlessSetup.h"
#include "tests/support/TestApplication.h"

namespace test {

class SetupDriver {
 public:
  class Rule {
   public:
    Rule& Type(const std::string& id, const std::string& text);
    Rule& Focus(const std::string& id, bool focused);
    Rule& Check(const std::string& id, bool checked);
    Rule& Next();
    Rule& Back();
    Rule& Click(const std::string& id);
    Rule& Close();
    Rule& Do(std::function<void(HeadlessSetup& setup)> action);
    // Only after this message was handed over last.
    Rule& AfterMessage(SetupMessage id);

   private:
    friend class SetupDriver;
    std::string page;
    SetupMessage message = Message::None;
    int timer = -1;
    bool fired = false;
    std::vector<std::function<void(HeadlessSetup&)>> actions;
  };

  SetupDriver(HeadlessSetup& setup, TestApplication& app);
  ~SetupDriver();
  SetupDriver(const SetupDriver&) = delete;
  SetupDriver& operator=(const SetupDriver&) = delete;

  Rule& On(const std::string& pageName);
  // Milliseconds of virtual time after Launch; from now when called later
  // (by a rule's action, say).
  Rule& At(int64_t milliseconds);

  // OnLaunched and ShowFirstPage, as the window does when the application has
  // launched; then the rules.
  void Launch();
  // Handles messages until the application was asked to terminate; false when
  // the real-time bound passed first (the flow is stuck).
  bool RunUntilTerminated(int64_t realMilliseconds = 20000);
  bool RunUntil(const std::function<bool()>& done, int64_t realMilliseconds = 20000);
  // After the run: waits for the last setup thread to end; false when it
  // does not (it waits for a page).
  bool WaitForThreadEnd(int64_t realMilliseconds = 20000);

  // Every message handed over, in order.
  const std::vector<SetupMessage>& Messages() const { return m_messages; }
  // The code of every SetupFinished record handed over, in order.
  const std::vector<int32_t>& FinishedCodes() const { return m_finishedCodes; }
  int RulesFired() const;

 private:
  void RunRules();
  bool Waiting() const;

  HeadlessSetup& m_setup;
  TestApplication& m_app;
  std::vector<std::unique_ptr<Rule>> m_rules;
  std::vector<Rule*> m_timerRules;  // by timer index
  std::vector<int64_t> m_timerOffsets;
  std::vector<SetupMessage> m_messages;
  std::vector<int32_t> m_finishedCodes;
  SetupMessage m_lastMessage = Message::None;
  bool m_launched = false;
};

}  // namespace test
