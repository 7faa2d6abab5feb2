/*
 * Drives the setup window: it owns one handler per step plus a default one, routes window events
 * and setup thread messages to them, and passes the user's decisions back to the thread. An event
 * goes to the current step's handler first and to the default one when that declines. The thread
 * posts a message and stays parked until ResumeSetupThread lets it go on; m_pendingMessage records
 * that state, and Back, Cancel and Exit all depend on it. Bindings and handlers must exist before
 * the window is created.
 */
#include "setup/Setup.h"

#include "app/ApplicationBase.h"
#include "platform/system/System.h"
#include "setup/DefaultSetupUI.h"
#include "setup/SetupLog.h"
#include "setup/SetupThread.h"

namespace {

using Ryx::LogLevel::Info;
using Ryx::String;

constexpr const char* kStarLine =
    "*********************************************************************************";

// Gives an empty text while there is no application object, so callers need no check of their own.
String Localized(const String& name) {
  ApplicationBase* application = ApplicationBase::Instance();
  return application != nullptr ? application->GetLocalizedString(name) : String();
}

}  // namespace

Setup::Setup(std::shared_ptr<SetupStepFactory> steps, std::shared_ptr<SetupServices> services)
    : m_steps(std::move(steps)), m_services(std::move(services)) {}

// The thread is let go before the handlers are destroyed, because its messages are dispatched to
// them.
Setup::~Setup() {
  ReleaseThread();
  DeleteStepHandlers();
}

void Setup::OnLaunched() {
  InitializeBindings();
  CreateStepHandlers();
  CreateMainWindow();
}

// ---- Step handlers

void Setup::CreateStepHandlers() {
  // A repeated call starts from empty maps, so no page keeps a pointer to a handler of the earlier
  // set.
  DeleteStepHandlers();
  m_handlersByName[String(kDefaultHandlerName)] = std::make_unique<DefaultSetupUI>(this);
  for (SetupStep step : kSetupSteps) {
    // A step without a factory or without a handler gets no entry; while it is current,
    // GetCurrentStepHandler falls back to the default handler.
    std::unique_ptr<SetupUI> handler = m_steps ? m_steps->CreateHandler(step, this) : nullptr;
    if (handler) m_handlersByName[GetSetupStepName(step)] = std::move(handler);
  }
  // Pages are registered only once every handler is in the name map, since RegisterPage looks the
  // handler up there and would store null for one not yet added.
  for (auto& [name, handler] : m_handlersByName) handler->RegisterPages();
  m_currentHandlerName = GetSetupStepName(SetupStep::Prepare);
}

void Setup::RegisterPage(const String& handlerName, SetupPage page) {
  // A page registered twice keeps the later handler. An unknown handler name stores null, which
  // GetPageHandler returns just as it does for a page never registered.
  m_handlersByPage[page] = FindStepHandler(handlerName);
}

SetupUI* Setup::FindStepHandler(const String& name) const {
  if (name.IsEmpty()) return nullptr;
  const auto found = m_handlersByName.find(name);
  return found == m_handlersByName.end() ? nullptr : found->second.get();
}

SetupUI* Setup::GetDefaultStepHandler() const { return FindStepHandler(String(kDefaultHandlerName)); }

SetupUI* Setup::GetCurrentStepHandler() const {
  SetupUI* handler = FindStepHandler(m_currentHandlerName);
  return handler != nullptr ? handler : GetDefaultStepHandler();
}

SetupUI* Setup::GetPageHandler(SetupPage page) const {
  const auto found = m_handlersByPage.find(page);
  return found == m_handlersByPage.end() ? nullptr : found->second;
}

void Setup::DeleteStepHandlers() {
  // The page map holds plain pointers to handlers the name map owns, so it is emptied first.
  m_handlersByPage.clear();
  m_handlersByName.clear();
}

// The first failing test picks the page: operating system, then administrator rights, then the
// application's own start. Without an application object only the administrator test is made, and
// the licence page follows if it passes.
void Setup::ShowFirstPage() {
  ApplicationBase* application = ApplicationBase::Instance();
  if (application != nullptr && !application->IsOperatingSystemSupported()) {
    ShowPage(Page::UnsupportedOperatingSystemPage);
  } else if (!Ryx::System::IsUserAdmin()) {
    ShowPage(Page::AdministratorRequiredPage);
  } else if (application != nullptr && application->GetInitializationResult() != 0) {
    // Stored before the page is shown, so the code is already in place when the error page comes
    // up.
    m_errorCode = application->GetInitializationResult();
    ShowPage(Page::ErrorPage);
  } else {
    FillLocaleList();
    ShowPage(Page::EulaPage);
  }
}

// Gives the bindings their starting values: Next is usable, while Cancel and Back are visible but
// disabled until a page enables them.
void Setup::InitializeBindings() {
  SetBoolBinding("IsPopupShowing", false);
  SetBoolBinding("NextButtonEnabled", true);
  SetBoolBinding("NextButtonVisible", true);
  SetStringBinding("NextButtonText", GetButtonText(ButtonTextKind::Next));
  SetBoolBinding("CancelButtonEnabled", false);
  SetBoolBinding("CancelButtonVisible", true);
  SetStringBinding("CancelButtonText", GetButtonText(ButtonTextKind::Cancel));
  SetBoolBinding("BackButtonEnabled", false);
  SetBoolBinding("BackButtonVisible", true);
  SetBoolBinding("AllowUserToClose", true);
  SetBoolBinding("Working", false);
  SetBoolBinding("ProgressUpdatingFirmware", false);
  SetIntBinding("ProgressBarProgress", 0);
  SetBoolBinding("ProgressBarTextVisible", false);
  SetStringBinding("ProgressBarPercentageText", String());
  SetStringBinding("ProgressBarTitleText", String());
  SetStringBinding("LaunchTovelConnect", Localized("IDS_LAUNCHTOVELCONNECT"));
  SetStringBinding("ContinueText", Localized("IDS_CONTINUE"));
  SetStringBinding("NextText", Localized("IDS_NEXT"));
  SetBoolBinding("ProblemStillNotFixed", false);
  SetBoolBinding("FutureUnsupportedOperatingSystem", false);
  for (const char* name :
       {"ShowUpArrowInputValidation", "Show1To32CountInputValidation", "Fulfilled1To32CountInputValidation",
        "Require1To32CountInputValidation", "Show8To63CountInputValidation", "Fulfilled8To63CountInputValidation",
        "Require8To63CountInputValidation", "Show1To63CountInputValidation", "Fulfilled1To63CountInputValidation",
        "Require1To63CountInputValidation", "ShowAlphabetInputValidation", "FulfilledAlphabetInputValidation",
        "RequireAlphabetInputValidation", "ShowNumbersInputValidation", "FulfilledNumbersInputValidation",
        "RequireNumbersInputValidation"})
    SetBoolBinding(name, false);
}

// ---- Events

template <class Ask>
bool Setup::Dispatch(Ask ask) {
  // A handler's true ends the search; false means it did not deal with the event, and the default
  // handler is asked. The result tells the caller whether either one took it.
  if (SetupUI* current = GetCurrentStepHandler(); current != nullptr && ask(*current)) return true;
  SetupUI* fallback = GetDefaultStepHandler();
  return fallback != nullptr && ask(*fallback);
}

void Setup::LogEvent(const String& line) {
  Ryx::LogFile log = SetupLog();
  log.Write(Info, kStarLine);
  // The line goes in as an argument and not as the format, so a percent sign inside an element id
  // is not read as a placeholder.
  log.Write(Info, "%1", line);
  log.Write(Info, kStarLine);
}

void Setup::HandleSetupPageShown() {
  Dispatch([](SetupUI& handler) { return handler.OnPageShown(); });
}

void Setup::HandleSetupBack() {
  LogEvent(String::Format("HandleSetupBack from page '%1'", GetSetupPageName(GetCurrentPage())));
  Dispatch([](SetupUI& handler) { return handler.OnBack(); });
}

void Setup::HandleSetupNext() {
  LogEvent(String::Format("HandleSetupNext from page '%1'", GetSetupPageName(GetCurrentPage())));
  Dispatch([](SetupUI& handler) { return handler.OnNext(); });
}

bool Setup::HandleSetupButtonClicked(const String& id) {
  LogEvent(String::Format("HandleSetupButtonClicked clicked %1 from page '%2'", id,
                          GetSetupPageName(GetCurrentPage())));
  return Dispatch([&](SetupUI& handler) { return handler.OnButtonClicked(id); });
}

bool Setup::HandleSetupCheckBoxChecked(const String& id, bool checked) {
  LogEvent(String::Format("HandleSetupCheckBoxChecked checked box %1(%2) from page '%3'", id,
                          String(checked ? "true" : "false"), GetSetupPageName(GetCurrentPage())));
  return Dispatch([&](SetupUI& handler) { return handler.OnCheckBoxChecked(id, checked); });
}

// Unlike clicks and check boxes, an edit writes no log line here, so what the user types is not
// logged by this method.
bool Setup::HandleSetupTextChanged(const String& id, const String& text) {
  return Dispatch([&](SetupUI& handler) { return handler.OnTextChanged(id, text); });
}

bool Setup::HandleSetupFocusChanged(const String& id, bool focused) {
  // An edit that gains the focus first reports its text, so that its page
  // judges what it holds.
  if (focused && IsEditElement(id)) HandleSetupTextChanged(id, GetText(id));
  return Dispatch([&](SetupUI& handler) { return handler.OnFocusChanged(id, focused); });
}

bool Setup::HandleSetupClose() {
  // Once a close is accepted, later calls agree at once, without asking the handlers or running
  // Exit again.
  if (m_closeAccepted) return true;
  // Taken before the handlers run, since they may change the page; both later log lines then name
  // the page where the close began.
  const String page = GetSetupPageName(GetCurrentPage());
  LogEvent(String::Format("HandleSetupClose from page '%1'", page));
  bool accept = m_closeAccepted;
  SetupUI* current = GetCurrentStepHandler();
  // The return value says whether the handler dealt with the close, and accept says whether to
  // close. A handler that returns true and leaves accept false therefore cancels the close, and
  // the default handler is not asked.
  if (current == nullptr || !current->OnClose(&accept)) {
    if (SetupUI* fallback = GetDefaultStepHandler()) fallback->OnClose(&accept);
  }
  if (accept) {
    // Set before Exit, so that a close event raised during the shutdown returns at the top of this
    // method.
    m_closeAccepted = true;
    LogEvent(String::Format("HandleSetupClose accepted from page '%1'", page));
    Exit();
    return true;
  }
  LogEvent(String::Format("HandleSetupClose cancelled from page '%1'", page));
  return false;
}

void Setup::OnSetupThreadMessage(SetupMessage id, void* data) {
  if (!m_thread) return;
  // Recorded before any handler runs, because ResumeSetupThread does nothing while no message is
  // pending. SetupFinished is dispatched even after a cancel or Back, so the handlers still learn
  // of the end.
  m_pendingMessage = id;
  m_pendingData = data;
  // A cancel or Back on its way: the thread must reach its own test of it.
  if ((m_thread->IsCancelRequested() || m_thread->IsBackRequested()) && id != Message::SetupFinished) {
    ResumeSetupThread();
    return;
  }
  SetBoolBinding("Working", false);
  Dispatch([&](SetupUI& handler) { return handler.OnSetupThreadMessage(id, data); });
}

// ---- Requests toward the setup thread

void Setup::ResumeSetupThread() {
  // Only a parked thread is resumed, so a second call for the same message has no effect.
  if (!m_thread || m_pendingMessage == Message::None) return;
  SetBoolBinding("Working", true);
  // The pending state is cleared before the thread runs again; clearing it afterwards could wipe
  // out the next message.
  m_pendingMessage = Message::None;
  m_pendingData = nullptr;
  m_thread->Resume();
}

void Setup::GoBack() {
  if (!m_thread) return;
  // The request is made before the resume, so a parked thread finds it on waking. If the thread is
  // busy, the resume does nothing, and its next message other than SetupFinished is answered by
  // OnSetupThreadMessage without reaching a handler.
  m_thread->RequestBack();
  ResumeSetupThread();
  ShowPage(Page::CancellingPage);
}

void Setup::ConfirmAndGoBack() {
  if (ConfirmBack()) GoBack();
}

// Works like GoBack with the other request: a parked thread wakes at once, a busy one meets the
// request later, and the cancelling page shows meanwhile.
void Setup::Cancel() {
  if (!m_thread) return;
  m_thread->RequestCancel();
  ResumeSetupThread();
  ShowPage(Page::CancellingPage);
}

void Setup::ConfirmAndCancel() {
  if (ConfirmCancel()) Cancel();
}

void Setup::Exit() {
  // A thread that is not parked on a message may be inside a router request:
  // it lets the device go itself once it has ended.
  if (m_thread && m_pendingMessage == Message::None)
    m_thread->ReleaseDeviceWhenFinished();
  else if (m_services)
    m_services->ReleaseDevice();
  // Comes last, after the device has been released or its release handed to the thread.
  if (ApplicationBase* application = ApplicationBase::Instance()) application->Shutdown();
}

// ---- The thread

void Setup::AttachThread(std::shared_ptr<SetupThread> thread) {
  // The old thread goes first, and its pending message with it; otherwise that message could
  // resume the new thread, which is not parked on it.
  ReleaseThread();
  m_thread = std::move(thread);
}

void Setup::ReleaseThread() {
  if (!m_thread) return;
  // The thread is shared, so dropping the pointer alone may not end it; Abandon tells it first
  // that this object is done with it.
  m_thread->Abandon();
  m_thread.reset();
  m_pendingMessage = Message::None;
  m_pendingData = nullptr;
}

// ---- Binding shortcuts

void Setup::SetNextButtonEnabled(bool enabled) { SetBoolBinding("NextButtonEnabled", enabled); }
void Setup::SetNextButtonVisible(bool visible) { SetBoolBinding("NextButtonVisible", visible); }
void Setup::SetNextButtonText(ButtonTextKind kind) { SetStringBinding("NextButtonText", GetButtonText(kind)); }
void Setup::SetBackButtonEnabled(bool enabled) { SetBoolBinding("BackButtonEnabled", enabled); }
void Setup::SetBackButtonVisible(bool visible) { SetBoolBinding("BackButtonVisible", visible); }
void Setup::SetCancelButtonEnabled(bool enabled) { SetBoolBinding("CancelButtonEnabled", enabled); }
void Setup::SetCancelButtonVisible(bool visible) { SetBoolBinding("CancelButtonVisible", visible); }
void Setup::SetCancelButtonText(ButtonTextKind kind) { SetStringBinding("CancelButtonText", GetButtonText(kind)); }
// Read back from the binding, which is the only place this class keeps the state.
bool Setup::IsCancelButtonVisible() { return GetBoolBinding("CancelButtonVisible"); }
void Setup::SetPopupShowing(bool showing) { SetBoolBinding("IsPopupShowing", showing); }
void Setup::SetAllowUserToClose(bool allow) { SetBoolBinding("AllowUserToClose", allow); }
void Setup::FocusNextButton() { SetFocus("NextButton"); }
void Setup::FocusCancelButton() { SetFocus("CancelButton"); }

String Setup::GetButtonText(ButtonTextKind kind) const {
  switch (kind) {
    case ButtonTextKind::Cancel:
      return Localized("IDS_CANCEL");
    case ButtonTextKind::Close:
      return Localized("IDS_CLOSE");
    case ButtonTextKind::Next:
      return Localized("IDS_NEXT");
    case ButtonTextKind::LaunchTovelConnect:
      return Localized("IDS_LAUNCHTOVELCONNECT");
    case ButtonTextKind::Continue:
      return Localized("IDS_CONTINUE");
  }
  // Reached only by a value that has no case above.
  return Localized(String());
}
