/*
 * Scripts are stored as rules holding closures, and one loop in RunUntil plays them back on the
 * calling thread. It pops an item from the setup's queue, runs the matching timer rule or hands
 * the message to the setup, and then RunRules lets the page rules react to whatever is shown now.
 * Launch has to come before RunUntil, because it registers the timers and shows the first page.
 */
#include "tests/support/SetupDriver.h"

#include <gtest/gtest.h>

#include <chrono>

#include "port/clock/Clock.h"

namespace test {

namespace {
Ryx::String Text(const std::string& text) { return Ryx::String::FromUtf8(text.c_str()); }
}  // namespace

// ---- Rule

SetupDriver::Rule& SetupDriver::Rule::Type(const std::string& id, const std::string& text) {
  // The strings are captured by value, since the action runs after the caller's arguments are
  // gone. The text is set before the handler is told, so a handler that reads the edit finds it up
  // to date.
  return Do([id, text](HeadlessSetup& setup) {
    setup.SetText(Text(id), Text(text));
    setup.HandleSetupTextChanged(Text(id), Text(text));
  });
}

SetupDriver::Rule& SetupDriver::Rule::Focus(const std::string& id, bool focused) {
  return Do([id, focused](HeadlessSetup& setup) { setup.HandleSetupFocusChanged(Text(id), focused); });
}

SetupDriver::Rule& SetupDriver::Rule::Check(const std::string& id, bool checked) {
  return Do([id, checked](HeadlessSetup& setup) {
    setup.SetCheckBoxChecked(Text(id), checked);
    setup.HandleSetupCheckBoxChecked(Text(id), checked);
  });
}

SetupDriver::Rule& SetupDriver::Rule::Next() {
  return Do([](HeadlessSetup& setup) { setup.HandleSetupNext(); });
}

SetupDriver::Rule& SetupDriver::Rule::Back() {
  return Do([](HeadlessSetup& setup) { setup.HandleSetupBack(); });
}

SetupDriver::Rule& SetupDriver::Rule::Click(const std::string& id) {
  return Do([id](HeadlessSetup& setup) { setup.HandleSetupButtonClicked(Text(id)); });
}

SetupDriver::Rule& SetupDriver::Rule::Close() {
  return Do([](HeadlessSetup& setup) { setup.RequestClose(); });
}

SetupDriver::Rule& SetupDriver::Rule::Do(std::function<void(HeadlessSetup&)> action) {
  // Returning the same rule makes Check("AcceptedEula", true).Next() one rule with two actions,
  // which run back to back with no message taken between them.
  actions.push_back(std::move(action));
  return *this;
}

SetupDriver::Rule& SetupDriver::Rule::AfterMessage(SetupMessage id) {
  message = id;
  return *this;
}

// ---- SetupDriver

SetupDriver::SetupDriver(HeadlessSetup& setup, TestApplication& app) : m_setup(setup), m_app(app) {}

// The setup is held by reference, so it must outlive the driver.
SetupDriver::~SetupDriver() { m_setup.Queue().Close(); }

SetupDriver::Rule& SetupDriver::On(const std::string& pageName) {
  // Each rule has its own heap allocation, so the returned reference and the pointers in
  // m_timerRules stay valid when m_rules grows.
  m_rules.push_back(std::make_unique<Rule>());
  m_rules.back()->page = pageName;
  return *m_rules.back();
}

SetupDriver::Rule& SetupDriver::At(int64_t milliseconds) {
  m_rules.push_back(std::make_unique<Rule>());
  Rule& rule = *m_rules.back();
  // Taken before the push, so the first timer rule gets 0 and the second 1. RunUntil uses the
  // queue's timer index to look up m_timerRules, so timers must be added to the queue in this same
  // order.
  rule.timer = static_cast<int>(m_timerRules.size());
  m_timerRules.push_back(&rule);
  m_timerOffsets.push_back(milliseconds);
  // Once launched, the time counts from now.
  if (m_launched) m_setup.Queue().AddTimer(host::MonotonicMilliseconds() + milliseconds);
  return rule;
}

void SetupDriver::Launch() {
  const int64_t start = host::MonotonicMilliseconds();
  // All offsets count from one start: with start 5000, offsets 1000 and 3000 fall due at 6000 and
  // 8000.
  for (size_t i = 0; i < m_timerOffsets.size(); ++i) m_setup.Queue().AddTimer(start + m_timerOffsets[i]);
  m_launched = true;
  m_setup.OnLaunched();
  m_setup.ShowFirstPage();
  RunRules();
}

bool SetupDriver::Waiting() const {
  return m_setup.GetThread() == nullptr || m_setup.GetPendingMessage() != Message::None;
}

void SetupDriver::RunRules() {
  // After a rule acts, the search restarts at the first rule, because its actions may have changed
  // the page or the pending message. Earlier rules therefore take precedence, and the loop ends
  // once a full pass finds nothing to run.
  for (bool acted = true; acted;) {
    acted = false;
    // By index: an action may add rules.
    for (size_t i = 0; i < m_rules.size(); ++i) {
      Rule* rule = m_rules[i].get();
      if (rule->fired || rule->timer >= 0) continue;
      if (rule->page != m_setup.CurrentPageName() || !Waiting()) continue;
      if (rule->message != Message::None && rule->message != m_lastMessage) continue;
      rule->fired = true;
      for (const auto& action : rule->actions) action(m_setup);
      acted = true;
      break;
    }
  }
}

bool SetupDriver::RunUntil(const std::function<bool()>& done, int64_t realMilliseconds) {
  if (!m_launched) ADD_FAILURE() << "the driver runs after Launch";
  // This bound is real time while the timers follow the host clock, so a stuck flow still ends
  // when virtual time stands still.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMilliseconds);
  while (!done()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    MainThreadQueue::Item item;
    if (left <= 0 || !m_setup.Queue().Pop(item, left)) {
      ADD_FAILURE() << "the flow stopped on page " << m_setup.CurrentPageName() << " after "
                    << m_messages.size() << " messages";
      return false;
    }
    if (item.timer) {
      Rule* rule = m_timerRules[static_cast<size_t>(item.timerIndex)];
      rule->fired = true;
      for (const auto& action : rule->actions) action(m_setup);
      // Reported only after the actions, so the queue does not count the timer as handled before
      // they have taken effect.
      m_setup.Queue().TimerHandled();
    } else {
      m_messages.push_back(item.id);
      m_lastMessage = item.id;
      // The code is copied before the hand-over, so the record is not needed once the setup has
      // dealt with the message.
      if (item.id == Message::SetupFinished && item.data != nullptr)
        m_finishedCodes.push_back(static_cast<const SetupFinishedRecord*>(item.data)->code);
      m_setup.OnSetupThreadMessage(item.id, item.data);
    }
    RunRules();
  }
  return true;
}

bool SetupDriver::RunUntilTerminated(int64_t realMilliseconds) {
  // Any termination the application has counted satisfies this, even one from before this driver
  // was made.
  return RunUntil([this] { return m_app.Terminations() > 0; }, realMilliseconds);
}

bool SetupDriver::WaitForThreadEnd(int64_t realMilliseconds) {
  const std::shared_ptr<SetupThread> thread = m_setup.LastThread();
  return thread == nullptr || thread->WaitUntilFinished(realMilliseconds);
}

int SetupDriver::RulesFired() const {
  int fired = 0;
  for (const std::unique_ptr<Rule>& rule : m_rules) fired += rule->fired ? 1 : 0;
  return fired;
}

}  // namespace test
