#pragma once
// The setup object without a window: every platform operation of Setup is
// answered in memory and recorded. Elements (text, checked, visible,
// disabled, their bindings, focus), the global bindings, the page shown and
// the pages shown so far, the language and network lists, the sheets (whose
// answers the test scripts) and the progress bar.
//
// It plays the platform's application object on the main thread: the thread
// that made it. Every operation checks that it runs there. StartSetupThread
// starts the real setup thread, whose messages go to a queue that the main
// thread (the script driver) takes them from.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "setup/Setup.h"
#include "setup/SetupThread.h"

namespace test {

// What the setup thread hands to the main thread: its messages, and the
// timed injections of a test. A timed injection is due when the setup
// thread's sleep has passed its time on the clock's monotonic count; the
// setup thread then waits until the main thread has handled it, so the test
// acts at that point of the flow and nowhere else.
class MainThreadQueue {
 public:
  struct Item {
    bool timer = false;
    SetupMessage id = Message::None;
    void* data = nullptr;
    int timerIndex = -1;
  };

  // Setup thread.
  void Post(SetupMessage id, void* data);
  void OnSlept();

  // Main thread. Pop waits up to the real-time bound for an item.
  bool Pop(Item& item, int64_t realMilliseconds);
  // Returns the timer's index.
  int AddTimer(int64_t monotonicMilliseconds);
  void TimerHandled();
  // Timers due from now on are dropped (the main thread no longer listens).
  void Close();

 private:
  std::mutex m_mutex;
  std::condition_variable m_itemAdded;
  std::condition_variable m_timerDone;
  std::deque<Item> m_items;
  std::vector<int64_t> m_timers;
  std::vector<bool> m_fired;
  bool m_timerPending = false;
  bool m_closed = false;
};

class HeadlessSetup : public Setup {
 public:
  HeadlessSetup(std::shared_ptr<SetupStepFactory> steps, std::shared_ptr<SetupServices> services);
  ~HeadlessSetup() override;

  // ---- Elements
  struct Element {
    Ryx::String text;
    bool checked = false;
    bool visible = true;
    bool disabled = false;
    bool edit = false;
    std::map<std::string, bool> bindings;
  };
  // Makes the element an edit (IsEditElement answers true for it).
  void DeclareEdit(const std::string& id);
  const Element& ElementOf(const std::string& id);
  std::vector<std::string> FocusHistory() const { return m_focus; }

  // ---- Bindings: the last value ("true"/"false", decimal, text); "" when never set
  std::string Binding(const std::string& name) const;
  bool HasBinding(const std::string& name) const { return m_bindings.count(name) != 0; }
  // Every value the binding took, in order.
  std::vector<std::string> BindingValues(const std::string& name) const;
  struct BindingChange {
    std::string name;
    std::string value;
  };
  const std::vector<BindingChange>& BindingHistory() const { return m_bindingHistory; }

  // ---- Pages
  const std::vector<SetupPage>& PagesShown() const { return m_pages; }
  std::vector<std::string> PageNamesShown() const;
  std::string CurrentPageName() const;

  // ---- Lists
  std::vector<std::string> hotspots;
  int selectedHotspot = 0;
  int localeListFills = 0;
  Ryx::Locale selectedLocale = Ryx::Locale::EnUS();

  // ---- Sheets: answers are taken first to last; when none is left, the default
  std::deque<bool> confirmCancelAnswers;
  std::deque<bool> confirmBackAnswers;
  std::deque<bool> sendErrorLogsAnswers;
  bool defaultSheetAnswer = true;
  // "ConfirmCancel", "ConfirmBack", "Eula", "CustomerSupport",
  // "ErrorDetails <8 hex digits>", "SendErrorLogs", "Abort", in order.
  const std::vector<std::string>& Sheets() const { return m_sheets; }

  // ---- Progress: "Animate <from> <to> <seconds> <text>" and "Stop", in order
  const std::vector<std::string>& ProgressCalls() const { return *m_progressCalls; }

  MainThreadQueue& Queue() { return *m_queue; }
  // The last thread started (also after the setup object let go of it).
  std::shared_ptr<SetupThread> LastThread() const { return m_lastThread; }

  int WindowsCreated() const { return m_windows; }
  int CloseRequests() const { return m_closeRequests; }
  int ThreadsStarted() const { return m_threadsStarted; }

  // ---- WexPlatformInterface
  void SetFocus(const Ryx::String& id) override;
  void SetDisabled(const Ryx::String& id, bool disabled) override;
  bool IsVisible(const Ryx::String& id) override;
  void SetVisible(const Ryx::String& id, bool visible) override;
  void SetElementBinding(const Ryx::String& id, const Ryx::String& binding, bool value) override;
  Ryx::String GetText(const Ryx::String& id) override;
  void SetText(const Ryx::String& id, const Ryx::String& text) override;
  bool IsCheckBoxChecked(const Ryx::String& id) override;
  void SetCheckBoxChecked(const Ryx::String& id, bool checked) override;
  bool IsRadioButtonChecked(const Ryx::String& id) override;
  void SetRadioButtonChecked(const Ryx::String& id, bool checked) override;

  // ---- Setup
  void CreateMainWindow() override;
  void SetBoolBinding(const Ryx::String& name, bool value) override;
  void SetIntBinding(const Ryx::String& name, int value) override;
  void SetStringBinding(const Ryx::String& name, const Ryx::String& value) override;
  bool GetBoolBinding(const Ryx::String& name) override;
  SetupPage GetCurrentPage() override;
  void ShowPage(SetupPage page) override;
  bool RequestClose() override;
  void StartSetupThread() override;
  void FillLocaleList() override;
  Ryx::Locale GetSelectedLocale() override;
  void FillHotspotList(const Ryx::Array<Ryx::String>& names) override;
  int GetSelectedHotspotIndex() override;
  bool ConfirmCancel() override;
  bool ConfirmBack() override;
  void ShowEulaSheet() override;
  void ShowCustomerSupportSheet() override;
  void ShowErrorDetailsSheet(int32_t code) override;
  bool ShowSendErrorLogsSheet() override;
  void AbortSheet() override;
  bool IsEditElement(const Ryx::String& id) override;

 private:
  void OnMainThread(const char* operation) const;
  Element& Find(const Ryx::String& id);
  void RecordBinding(const Ryx::String& name, const std::string& value);
  bool TakeAnswer(std::deque<bool>& answers);

  std::thread::id m_mainThread;
  std::map<std::string, Element> m_elements;
  std::vector<std::string> m_focus;
  std::map<std::string, std::string> m_bindings;
  std::vector<BindingChange> m_bindingHistory;
  SetupPage m_currentPage = Page::None;
  std::vector<SetupPage> m_pages;
  std::vector<std::string> m_sheets;
  std::shared_ptr<std::vector<std::string>> m_progressCalls;
  std::shared_ptr<MainThreadQueue> m_queue;
  std::shared_ptr<SetupThread> m_lastThread;
  int m_windows = 0;
  int m_closeRequests = 0;
  int m_threadsStarted = 0;
};

}  // namespace test
