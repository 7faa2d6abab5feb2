/*
 * Checks how a setup thread hands a record to the main thread and waits for the answer, and when
 * the progress animation may move. Notify, called on a second thread, posts the record and blocks;
 * the main run loop makes it pending, the test changes it in place, and ResumeSetupThread lets
 * Notify return. Notify reaches the application through the published instance, so ScopedInstance
 * must come first.
 */
#include "Darwin/Source/MacSetupThread.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>

#include "Darwin/Source/MacSetup.h"
#include "codes/SetupError.h"
#include "port/cf/CFDate.h"
#include "tests/support/ScriptedSteps.h"
#include "tests/support/TempRoots.h"

namespace {

using test::Utf8;

// The application object, published as the process's one, with a setup
// thread that a test thread plays the part of.
class MacSetupThreadTest : public ::testing::Test {
 protected:
  MacSetupThreadTest()
      : steps(std::make_shared<test::ScriptedSteps>()),
        setup(steps, steps),
        thread(std::make_shared<MacSetupThread>(steps, steps)) {
    setup.SetBundleLocator(
        std::make_unique<FixedBundleLocator>(Ryx::String::FromUtf8((roots.Root() + "/Setup.app/Contents/MacOS/Setup").c_str())));
    setup.AttachThread(thread);
  }
  // Undoes the AttachThread of the constructor while setup and thread both still exist.
  ~MacSetupThreadTest() override { setup.ReleaseThread(); }

  // Runs the main run loop in the mode until the thread's message is pending
  // (a real-time bound: a thread delivers it).
  bool RunUntilPending(ns::RunLoopMode mode) {
    const double limit = cf::CFAbsoluteTimeGetCurrent() + 10.0;
    // Runs in slices of 0.1 seconds so that the condition is looked at again, and gives up after
    // 10 seconds.
    while (setup.GetPendingMessage() == Message::None && cf::CFAbsoluteTimeGetCurrent() < limit)
      ns::RunLoop::mainRunLoop().runModeBeforeDate(mode, cf::CFAbsoluteTimeGetCurrent() + 0.1);
    return setup.GetPendingMessage() != Message::None;
  }

  test::TempRoots roots;
  std::shared_ptr<test::ScriptedSteps> steps;
  MacSetup setup;
  std::shared_ptr<MacSetupThread> thread;
};

struct ModeCase {
  const char* name;
  ns::RunLoopMode mode;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class MacSetupThreadModeTest : public MacSetupThreadTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(MacSetupThreadModeTest, TheMessageIsAnsweredOnTheMainThreadBeforeTheThreadGoesOn) {
  ApplicationBase::ScopedInstance published(&setup);
  WrongSsidOrPasswordRecord record;
  std::string seenByThread;
  // The async policy forces a real second thread. A deferred call would run only inside get(), and
  // no message would arrive before that.
  auto answer = std::async(std::launch::async, [&] {
    const int32_t code = thread->Notify(record);
    seenByThread = Utf8(record.ssid);
    return code;
  });
  ASSERT_TRUE(RunUntilPending(GetParam().mode));
  WrongSsidOrPasswordRecord* pending = setup.PendingRecord<WrongSsidOrPasswordRecord>();
  // The pending record is the thread's own object, not a copy, so the write below reaches it while
  // it waits in Notify.
  ASSERT_EQ(pending, &record);
  pending->ssid = "Home";
  EXPECT_EQ(setup.GetBindingValue("Working").value_or(""), Ryx::String("false"));
  setup.ResumeSetupThread();
  // get() also waits for the lambda to end, so seenByThread may be read only after it.
  EXPECT_EQ(answer.get(), SetupError::S_OK);
  EXPECT_EQ(seenByThread, "Home");
  EXPECT_EQ(setup.GetPendingMessage(), Message::None);
}

// Messages are posted in the common modes: one arrives inside a sheet's modal run.
INSTANTIATE_TEST_SUITE_P(Modes, MacSetupThreadModeTest,
                         ::testing::Values(ModeCase{"Default", ns::DefaultRunLoopMode},
                                           ModeCase{"ModalPanel", ns::ModalPanelRunLoopMode}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(MacSetupThreadTest, WithoutAnApplicationObjectNothingIsSent) {
  WrongSsidOrPasswordRecord record;
  EXPECT_EQ(thread->Notify(record), SetupError::E_UNEXPECTED);
  // One short turn of the loop gives a wrongly posted message the chance to show up.
  ns::RunLoop::mainRunLoop().runModeBeforeDate(ns::DefaultRunLoopMode, cf::CFAbsoluteTimeGetCurrent() + 0.05);
  EXPECT_EQ(setup.GetPendingMessage(), Message::None);
}

TEST_F(MacSetupThreadTest, TheProgressTicksOnlyWhileTheSetupWorksOutsideAModalRun) {
  ns::VirtualTime time;
  setup.OnLaunched();
  MacProgressAnimator& animator = setup.GetAnimator();
  animator.Animate(0, 50, 5, "Scanning");  // 100 ms per tenth
  setup.SetBoolBinding("Working", false);
  time.advance(1000);
  EXPECT_EQ(animator.Position(), 0);
  setup.SetBoolBinding("Working", true);
  // Working is true now, so only the modal mode can be what holds the animation back.
  time.advance(1000, ns::ModalPanelRunLoopMode);
  EXPECT_EQ(animator.Position(), 0);
  time.advance(1000);
  EXPECT_GT(animator.Position(), 0);
}

}  // namespace
