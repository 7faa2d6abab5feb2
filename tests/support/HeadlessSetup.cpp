/*
 * Answers the platform calls of Setup from memory and records them for the test to read back; each
 * first checks that it runs on the thread that built the object. StartSetupThread starts a real
 * thread, whose messages and due timers go into a MainThreadQueue. The main thread takes them with
 * Pop, and after a timer it must call TimerHandled, because the setup thread is held inside its
 * sleep until then. The queue is shared with the thread, and the destructor closes it to let a
 * waiting thread go on.
 */
#include "tests/support/HeadlessSetup.h"

#include <gtest/gtest.h>

#include "port/clock/Clock.h"
#include "tests/support/TempRoots.h"

namespace test {

namespace {

// The list is shared with HeadlessSetup because the animator itself is handed over to Setup. The
// text comes last in a record, as it may hold spaces itself.
class RecordingProgress : public ProgressAnimator {
 public:
  explicit RecordingProgress(std::shared_ptr<std::vector<std::string>> calls) : m_calls(std::move(calls)) {}
  void AnimateFromMessage(const StartProgressRecord& record) override {
    m_calls->push_back("Animate " + std::to_string(record.fromPercent) + " " + std::to_string(record.toPercent) +
                       " " + std::to_string(record.seconds) + " " + Utf8(record.text));
  }
  void Stop() override { m_calls->push_back("Stop"); }

 private:
  std::shared_ptr<std::vector<std::string>> m_calls;
};

// The setup thread of the headless setup: its messages go to the queue, and
// each of its sleeps gives the test's timed injections their chance.
class HeadlessSetupThread : public SetupThread {
 public:
  HeadlessSetupThread(std::shared_ptr<SetupStepFactory> steps, std::shared_ptr<SetupServices> services,
                      std::shared_ptr<MainThreadQueue> queue)
      : SetupThread(std::move(steps), std::move(services)), m_queue(std::move(queue)) {}

  void Sleep(int32_t milliseconds) override {
    // The sleep comes first, so that a timer falling due during it is found right after it and not
    // one sleep later.
    SetupThread::Sleep(milliseconds);
    m_queue->OnSlept();
  }

 protected:
  bool PostToMainThread(SetupMessage message, void* data) override {
    // The pointer is passed on as it is, and nothing here frees it. A message counts as posted
    // once it is queued, even if no one takes it.
    m_queue->Post(message, data);
    return true;
  }

 private:
  std::shared_ptr<MainThreadQueue> m_queue;
};

}  // namespace

// ---- MainThreadQueue

void MainThreadQueue::Post(SetupMessage id, void* data) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_items.push_back({false, id, data, -1});
  m_itemAdded.notify_all();
}

// Fires the due timers one at a time, in the order they were added. With the time at 1500 and
// timers at 1000, 1200 and 2000, the first two fire, each waiting to be handled, and the third
// stays for a later sleep. The time is read once, so a timer that falls due meanwhile also waits
// for the next sleep.
void MainThreadQueue::OnSlept() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_closed) return;
  const int64_t now = host::MonotonicMilliseconds();
  // Goes by index and reads the size anew each round: the wait below releases the lock, and
  // AddTimer may then grow the lists.
  for (size_t i = 0; i < m_timers.size(); ++i) {
    if (m_fired[i] || m_timers[i] > now) continue;
    // Marked before the wait, so a timer fires just once. The pending flag must be set before it
    // too, or the wait would end at once.
    m_fired[i] = true;
    m_timerPending = true;
    m_items.push_back({true, Message::None, nullptr, static_cast<int>(i)});
    m_itemAdded.notify_all();
    m_timerDone.wait(lock, [this] { return !m_timerPending || m_closed; });
    if (m_closed) return;
  }
}

bool MainThreadQueue::Pop(Item& item, int64_t realMilliseconds) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The bound is real time, not the clock that times the injections. When it runs out, item is
  // left unchanged.
  if (!m_itemAdded.wait_for(lock, std::chrono::milliseconds(realMilliseconds), [this] { return !m_items.empty(); }))
    return false;
  item = m_items.front();
  m_items.pop_front();
  return true;
}

int MainThreadQueue::AddTimer(int64_t monotonicMilliseconds) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_timers.push_back(monotonicMilliseconds);
  m_fired.push_back(false);
  // Timers are not removed after firing, so an index stays valid for the life of the queue.
  return static_cast<int>(m_timers.size()) - 1;
}

// Must follow the handling of each timer item, as the setup thread stays blocked without it. One
// flag is enough because OnSlept has a single timer outstanding.
void MainThreadQueue::TimerHandled() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_timerPending = false;
  m_timerDone.notify_all();
}

void MainThreadQueue::Close() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Items already queued stay, and messages can still be posted and taken; just the timers stop.
  m_closed = true;
  m_timerDone.notify_all();
}

// ---- HeadlessSetup

HeadlessSetup::HeadlessSetup(std::shared_ptr<SetupStepFactory> steps, std::shared_ptr<SetupServices> services)
    : Setup(std::move(steps), std::move(services)),
      m_mainThread(std::this_thread::get_id()),
      m_progressCalls(std::make_shared<std::vector<std::string>>()),
      m_queue(std::make_shared<MainThreadQueue>()) {
  SetProgressAnimator(std::make_unique<RecordingProgress>(m_progressCalls));
}

// Runs before the destructor of Setup, so the thread is no longer held by a timer when the base is
// torn down.
HeadlessSetup::~HeadlessSetup() { m_queue->Close(); }

void HeadlessSetup::OnMainThread(const char* operation) const {
  // Marks the test as failed but does not stop it, so the operation still goes through.
  if (std::this_thread::get_id() != m_mainThread) ADD_FAILURE() << operation << " called off the main thread";
}

// An unknown element is created with its defaults: visible, enabled, unchecked and without text.
HeadlessSetup::Element& HeadlessSetup::Find(const Ryx::String& id) { return m_elements[Utf8(id)]; }

void HeadlessSetup::DeclareEdit(const std::string& id) { m_elements[id].edit = true; }

const HeadlessSetup::Element& HeadlessSetup::ElementOf(const std::string& id) { return m_elements[id]; }

std::string HeadlessSetup::Binding(const std::string& name) const {
  const auto found = m_bindings.find(name);
  // An unset binding and one set to an empty text look alike here; HasBinding tells them apart.
  return found == m_bindings.end() ? std::string() : found->second;
}

std::vector<std::string> HeadlessSetup::BindingValues(const std::string& name) const {
  std::vector<std::string> values;
  for (const BindingChange& change : m_bindingHistory)
    if (change.name == name) values.push_back(change.value);
  return values;
}

std::vector<std::string> HeadlessSetup::PageNamesShown() const {
  std::vector<std::string> names;
  for (SetupPage page : m_pages) names.push_back(Utf8(GetSetupPageName(page)));
  return names;
}

std::string HeadlessSetup::CurrentPageName() const { return Utf8(GetSetupPageName(m_currentPage)); }

// ---- WexPlatformInterface

void HeadlessSetup::SetFocus(const Ryx::String& id) {
  OnMainThread("SetFocus");
  m_focus.push_back(Utf8(id));
}

void HeadlessSetup::SetDisabled(const Ryx::String& id, bool disabled) {
  OnMainThread("SetDisabled");
  Find(id).disabled = disabled;
}

bool HeadlessSetup::IsVisible(const Ryx::String& id) {
  OnMainThread("IsVisible");
  return Find(id).visible;
}

void HeadlessSetup::SetVisible(const Ryx::String& id, bool visible) {
  OnMainThread("SetVisible");
  Find(id).visible = visible;
}

void HeadlessSetup::SetElementBinding(const Ryx::String& id, const Ryx::String& binding, bool value) {
  OnMainThread("SetElementBinding");
  Find(id).bindings[Utf8(binding)] = value;
}

Ryx::String HeadlessSetup::GetText(const Ryx::String& id) {
  OnMainThread("GetText");
  return Find(id).text;
}

void HeadlessSetup::SetText(const Ryx::String& id, const Ryx::String& text) {
  OnMainThread("SetText");
  Find(id).text = text;
}

bool HeadlessSetup::IsCheckBoxChecked(const Ryx::String& id) {
  OnMainThread("IsCheckBoxChecked");
  return Find(id).checked;
}

void HeadlessSetup::SetCheckBoxChecked(const Ryx::String& id, bool checked) {
  OnMainThread("SetCheckBoxChecked");
  Find(id).checked = checked;
}

bool HeadlessSetup::IsRadioButtonChecked(const Ryx::String& id) {
  OnMainThread("IsRadioButtonChecked");
  return Find(id).checked;
}

void HeadlessSetup::SetRadioButtonChecked(const Ryx::String& id, bool checked) {
  OnMainThread("SetRadioButtonChecked");
  // Does not uncheck the other buttons of a group; code that relies on that has to do it itself.
  Find(id).checked = checked;
}

// ---- Setup

void HeadlessSetup::CreateMainWindow() {
  OnMainThread("CreateMainWindow");
  ++m_windows;
}

void HeadlessSetup::RecordBinding(const Ryx::String& name, const std::string& value) {
  const std::string key = Utf8(name);
  m_bindings[key] = value;
  // Appended even when the value is the same as before, so repeated settings show in the history.
  m_bindingHistory.push_back({key, value});
}

void HeadlessSetup::SetBoolBinding(const Ryx::String& name, bool value) {
  OnMainThread("SetBoolBinding");
  RecordBinding(name, value ? "true" : "false");
}

void HeadlessSetup::SetIntBinding(const Ryx::String& name, int value) {
  OnMainThread("SetIntBinding");
  RecordBinding(name, std::to_string(value));
}

void HeadlessSetup::SetStringBinding(const Ryx::String& name, const Ryx::String& value) {
  OnMainThread("SetStringBinding");
  RecordBinding(name, Utf8(value));
}

bool HeadlessSetup::GetBoolBinding(const Ryx::String& name) {
  OnMainThread("GetBoolBinding");
  // An unset binding reads as false, and so does a number such as "1".
  return Binding(Utf8(name)) == "true";
}

SetupPage HeadlessSetup::GetCurrentPage() {
  OnMainThread("GetCurrentPage");
  return m_currentPage;
}

void HeadlessSetup::ShowPage(SetupPage page) {
  OnMainThread("ShowPage");
  m_currentPage = page;
  m_pages.push_back(page);
  // Comes last, so the handler already finds the new page as the current one. If it shows another
  // page itself, that page follows this one in the list.
  HandleSetupPageShown();
}

bool HeadlessSetup::RequestClose() {
  OnMainThread("RequestClose");
  ++m_closeRequests;
  return HandleSetupClose();
}

void HeadlessSetup::StartSetupThread() {
  OnMainThread("StartSetupThread");
  ++m_threadsStarted;
  auto thread = std::make_shared<HeadlessSetupThread>(GetStepFactory(), GetServices(), m_queue);
  // Attached before it starts, so Setup already knows the thread when its first message arrives.
  AttachThread(thread);
  m_lastThread = thread;
  if (!thread->Start()) ADD_FAILURE() << "the setup thread did not start";
}

void HeadlessSetup::FillLocaleList() {
  OnMainThread("FillLocaleList");
  ++localeListFills;
}

Ryx::Locale HeadlessSetup::GetSelectedLocale() {
  OnMainThread("GetSelectedLocale");
  return selectedLocale;
}

void HeadlessSetup::FillHotspotList(const Ryx::Array<Ryx::String>& names) {
  OnMainThread("FillHotspotList");
  hotspots.clear();
  for (const Ryx::String& name : names) hotspots.push_back(Utf8(name));
  // Each fill selects the first entry again, so a test that wants another one must set it
  // afterwards.
  selectedHotspot = 0;
}

int HeadlessSetup::GetSelectedHotspotIndex() {
  OnMainThread("GetSelectedHotspotIndex");
  return selectedHotspot;
}

// With the answers false and true queued and the default true, three calls give false, true, true.
bool HeadlessSetup::TakeAnswer(std::deque<bool>& answers) {
  if (answers.empty()) return defaultSheetAnswer;
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

bool HeadlessSetup::ConfirmCancel() {
  OnMainThread("ConfirmCancel");
  // Without a need to confirm, no sheet is recorded and no scripted answer is used up.
  if (!GetConfirmOnClose()) return true;
  m_sheets.push_back("ConfirmCancel");
  return TakeAnswer(confirmCancelAnswers);
}

bool HeadlessSetup::ConfirmBack() {
  OnMainThread("ConfirmBack");
  m_sheets.push_back("ConfirmBack");
  return TakeAnswer(confirmBackAnswers);
}

void HeadlessSetup::ShowEulaSheet() {
  OnMainThread("ShowEulaSheet");
  m_sheets.push_back("Eula");
}

void HeadlessSetup::ShowCustomerSupportSheet() {
  OnMainThread("ShowCustomerSupportSheet");
  m_sheets.push_back("CustomerSupport");
}

void HeadlessSetup::ShowErrorDetailsSheet(int32_t code) {
  OnMainThread("ShowErrorDetailsSheet");
  // The cast keeps the bits of a negative code, so -1 is written as eight hex digits F and not
  // with a minus sign.
  m_sheets.push_back("ErrorDetails " + Utf8(Ryx::String::FromIntHex(static_cast<uint32_t>(code), 8)));
}

bool HeadlessSetup::ShowSendErrorLogsSheet() {
  OnMainThread("ShowSendErrorLogsSheet");
  m_sheets.push_back("SendErrorLogs");
  return TakeAnswer(sendErrorLogsAnswers);
}

void HeadlessSetup::AbortSheet() {
  OnMainThread("AbortSheet");
  m_sheets.push_back("Abort");
}

bool HeadlessSetup::IsEditElement(const Ryx::String& id) {
  OnMainThread("IsEditElement");
  // Uses find and not Find, so that asking about an unknown element does not create it.
  const auto found = m_elements.find(Utf8(id));
  return found != m_elements.end() && found->second.edit;
}

}  // namespace test
