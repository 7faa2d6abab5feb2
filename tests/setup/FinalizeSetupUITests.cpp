// The finalize step's page handler through the script driver, with a worker
// of the test's that sends what the real one sends.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "setup/FinalizeSetup.h"
#include "setup/RouterOperations.h"
#include "tests/setup/SetupFlowFixture.h"

namespace {

using test::HeadlessSetup;

// Runs the finalize page handler on a scripted headless setup while a substitute worker on the
// setup thread sends it records. The worker sends FinalizeStarted, a first success record, an
// account record and the success record again, and copies out what the pages wrote after each
// Notify returns. A test scripts its page answers and sets the fixture's flags first, then
// launches, runs to termination and waits for the thread before it looks at the copied answers.
class FinalizeSetupUITest : public test::SetupFlowTest {
 protected:
  FinalizeSetupUITest() {
    app.strings["IDS_LAUNCHTOVELCONNECT"] = "Launch";
    app.strings["IDS_CONTINUE"] = "Continue";
    app.strings["IDS_SUCCESS_SSID_TITLE"] = "Network name";
    router.supportsLocalUi = true;
    steps->handlers[SetupStep::FinalizeSetup] = [this](::Setup* owner) {
      return std::make_unique<FinalizeSetupUI>(owner, &router);
    };
    steps->workers[SetupStep::FinalizeSetup] = [this](SetupThread& thread) {
      // A nonzero answer to the start message ends the worker with that code, so no page record is
      // sent.
      if (const int32_t sent = thread.NotifyForegroundThread(Message::FinalizeStarted, nullptr); sent != 0)
        return test::Result(sent);
      ShowSuccessRecord success;
      success.firstShowing = true;
      success.internetConnected = true;
      success.alreadyConfigured = alreadyConfigured;
      success.networkName = "HomeNet";
      success.wirelessPassword = "wifi-key";
      success.routerPassword = "admin-pw";
      thread.Notify(success);
      // This copy is taken before the same record goes out again, so the second showing can't
      // change the answers the tests check.
      first = success;
      ShowCreateAccountRecord account;
      thread.Notify(account);
      declined = account.declined;
      success.firstShowing = false;
      thread.Notify(success);
      return test::Result(0);
    };
    AcceptLicence();
  }

  RouterOperations router;
  bool alreadyConfigured = false;
  ShowSuccessRecord first;
  bool declined = false;
};

TEST_F(FinalizeSetupUITest, SuccessTwiceWithTheAccountPageBetweenAndCloseOnlyAtTheEnd) {
  std::vector<std::string> closeAnswers;
  driver->On("SuccessPage").Do([&](HeadlessSetup& s) {
    EXPECT_EQ(s.Binding("SuccessSsid"), "HomeNet");
    EXPECT_EQ(s.Binding("SuccessSsidTitle"), "Network name");
    EXPECT_EQ(s.Binding("InternetConnected"), "true");
    EXPECT_EQ(s.Binding("SuccessSecondTimeShown"), "false");
    EXPECT_EQ(s.Binding("AllowUserToClose"), "false");
    EXPECT_EQ(s.Binding("BackButtonVisible"), "false");
    // The answer is collected rather than checked here: a single "stays" at the end also proves
    // that this step ran exactly once.
    closeAnswers.push_back(s.HandleSetupClose() ? "closes" : "stays");
  }).Check("SuccessEnableAutomaticUpdates", true).Next();
  driver->On("CreateAccountPage").Do([&](HeadlessSetup& s) {
    EXPECT_EQ(s.Binding("NextButtonText"), "Continue");
    EXPECT_EQ(s.Binding("AllowUserToClose"), "false");
  }).Check("DeclinedAccountCreation", true).Next();
  // Both showings use the same page name, so AfterMessage ties this step to the later one.
  driver->On("SuccessPage").AfterMessage(Message::ShowSuccess).Do([&](HeadlessSetup& s) {
    EXPECT_EQ(s.Binding("SuccessSecondTimeShown"), "true");
    EXPECT_EQ(s.Binding("NextButtonText"), "Close");
    EXPECT_EQ(s.Binding("AllowUserToClose"), "true");
  }).Next();
  driver->Launch();
  EXPECT_TRUE(driver->RunUntilTerminated());
  // The worker thread writes first and declined, so it must have ended before they are read.
  EXPECT_TRUE(driver->WaitForThreadEnd());
  EXPECT_EQ(closeAnswers, std::vector<std::string>{"stays"});
  EXPECT_TRUE(first.enableAutomaticUpdates);
  EXPECT_TRUE(declined);
}

TEST_F(FinalizeSetupUITest, AlreadyConfiguredRouterLeavesTheUpdateChoiceUnreadAndNoUiServiceShowsLaunch) {
  // The worker reads this flag when it builds its record, so it has to be set before Launch.
  alreadyConfigured = true;
  router.supportsLocalUi = false;
  std::string caption;
  driver->On("SuccessPage").Do([&](HeadlessSetup& s) { caption = s.Binding("NextButtonText"); })
      .Check("SuccessEnableAutomaticUpdates", true)
      .Next();
  driver->On("CreateAccountPage").Next();
  driver->On("SuccessPage").AfterMessage(Message::ShowSuccess).Next();
  driver->Launch();
  EXPECT_TRUE(driver->RunUntilTerminated());
  EXPECT_TRUE(driver->WaitForThreadEnd());
  EXPECT_EQ(caption, "Launch");
  // The box was ticked as in the test above, yet the record must still hold false.
  EXPECT_FALSE(first.enableAutomaticUpdates);
}

}  // namespace
