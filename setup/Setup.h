#pragma once
// The platform-neutral controller of the wizard. It owns the page handlers of
// the seven steps and the default handler, routes every page event and every
// message of the setup thread to the current step's handler and then to the
// default one, sets the initial values of the wizard's bindings, picks the
// first page, and carries the requests of the main thread to the setup
// thread (resume, back, cancel).
//
// Everything that touches the window, the elements, the bindings, the sheets
// and the thread is an abstract operation of the platform's application
// object. One Setup exists per process; all of it runs on the main thread.

#include <cstdint>
#include <map>
#include <memory>

#include "platform/core/Array.h"
#include "platform/core/Locale.h"
#include "platform/core/String.h"
#include "setup/ProgressAnimator.h"
#include "setup/SetupMessage.h"
#include "codes/SetupPage.h"
#include "setup/SetupServices.h"
#include "setup/SetupSteps.h"
#include "setup/SetupUI.h"
#include "setup/WexPlatformInterface.h"

class SetupThread;

enum class ButtonTextKind { Cancel = 0, Close = 1, Next = 2, LaunchTovelConnect = 3, Continue = 4 };

class Setup : public WexPlatformInterface {
 public:
  // The default handler's name.
  static constexpr const char* kDefaultHandlerName = "Default";

  Setup(std::shared_ptr<SetupStepFactory> steps, std::shared_ptr<SetupServices> services);
  ~Setup() override;

  // ---- Platform operations
  virtual void CreateMainWindow() = 0;
  virtual void SetBoolBinding(const Ryx::String& name, bool value) = 0;
  virtual void SetIntBinding(const Ryx::String& name, int value) = 0;
  virtual void SetStringBinding(const Ryx::String& name, const Ryx::String& value) = 0;
  virtual bool GetBoolBinding(const Ryx::String& name) = 0;
  // The page shown; -1 when none.
  virtual SetupPage GetCurrentPage() = 0;
  // Shows the page, then HandleSetupPageShown.
  virtual void ShowPage(SetupPage page) = 0;
  // Asks to close the window; ends in HandleSetupClose, whose answer it gives.
  virtual bool RequestClose() = 0;
  // Creates the platform's setup thread, makes it this object's thread
  // (AttachThread) and starts it on DoSetup.
  virtual void StartSetupThread() = 0;
  virtual void FillLocaleList() = 0;
  virtual Ryx::Locale GetSelectedLocale() = 0;
  virtual void FillHotspotList(const Ryx::Array<Ryx::String>& names) = 0;
  // -1 when none.
  virtual int GetSelectedHotspotIndex() = 0;
  // True when the user agrees to cancel; true at once without asking when
  // the confirmation on close is off.
  virtual bool ConfirmCancel() = 0;
  virtual bool ConfirmBack() = 0;
  virtual void ShowEulaSheet() = 0;
  virtual void ShowCustomerSupportSheet() = 0;
  virtual void ShowErrorDetailsSheet(int32_t code) = 0;
  // True when the user agrees to send error reports.
  virtual bool ShowSendErrorLogsSheet() = 0;
  // Closes any sheet that is open.
  virtual void AbortSheet() = 0;
  virtual bool IsEditElement(const Ryx::String& id) = 0;
  // Bindings, step handlers, then the window. The shell calls it when the
  // application has launched, and then ShowFirstPage.
  virtual void OnLaunched();

  // ---- Step handlers
  void CreateStepHandlers();
  void RegisterPage(const Ryx::String& handlerName, SetupPage page);
  // Null for an empty or unknown name.
  SetupUI* FindStepHandler(const Ryx::String& name) const;
  SetupUI* GetDefaultStepHandler() const;
  // The current step's handler, or the default one.
  SetupUI* GetCurrentStepHandler() const;
  // The handler that registered the page; null when none did.
  SetupUI* GetPageHandler(SetupPage page) const;
  void DeleteStepHandlers();
  Ryx::String GetCurrentHandlerName() const { return m_currentHandlerName; }
  void SetCurrentHandlerName(const Ryx::String& name) { m_currentHandlerName = name; }

  void ShowFirstPage();
  void InitializeBindings();

  // ---- Events (each asks the current step's handler, then the default one)
  void HandleSetupPageShown();
  void HandleSetupBack();
  void HandleSetupNext();
  bool HandleSetupButtonClicked(const Ryx::String& id);
  bool HandleSetupCheckBoxChecked(const Ryx::String& id, bool checked);
  // Whether the edit may take the text.
  bool HandleSetupTextChanged(const Ryx::String& id, const Ryx::String& text);
  bool HandleSetupFocusChanged(const Ryx::String& id, bool focused);
  // Whether the window may close. Once a close was accepted, every later
  // request answers true at once.
  bool HandleSetupClose();
  // A message of the setup thread, which waits until resumed.
  void OnSetupThreadMessage(SetupMessage id, void* data);

  // ---- Requests toward the setup thread
  void ResumeSetupThread();
  void GoBack();
  void ConfirmAndGoBack();
  void Cancel();
  void ConfirmAndCancel();
  // Releases the router device (once the setup thread can use it no more)
  // and shuts the application down.
  void Exit();

  // ---- The thread
  SetupThread* GetThread() const { return m_thread.get(); }
  // Called by StartSetupThread.
  void AttachThread(std::shared_ptr<SetupThread> thread);
  // Abandons the thread (never waking it) and forgets it.
  void ReleaseThread();
  std::shared_ptr<SetupStepFactory> GetStepFactory() const { return m_steps; }
  std::shared_ptr<SetupServices> GetServices() const { return m_services; }

  // ---- The message the thread waits on
  SetupMessage GetPendingMessage() const { return m_pendingMessage; }
  void* GetPendingData() const { return m_pendingData; }
  // The pending record as the type its message carries; null when another
  // message (or none) is pending.
  template <class Record>
  Record* PendingRecord() const {
    return m_pendingMessage == Record::kId ? static_cast<Record*>(m_pendingData) : nullptr;
  }

  // ---- Other state
  bool GetConfirmOnClose() const { return m_confirmOnClose; }
  void SetConfirmOnClose(bool confirm) { m_confirmOnClose = confirm; }
  int32_t GetErrorCode() const { return m_errorCode; }
  void SetErrorCode(int32_t code) { m_errorCode = code; }
  bool IsCloseAccepted() const { return m_closeAccepted; }
  // Null until the platform gives one.
  ProgressAnimator* GetProgress() const { return m_progress.get(); }
  void SetProgressAnimator(std::unique_ptr<ProgressAnimator> progress) { m_progress = std::move(progress); }

  // ---- Binding shortcuts
  void SetNextButtonEnabled(bool enabled);
  void SetNextButtonVisible(bool visible);
  void SetNextButtonText(ButtonTextKind kind);
  void SetBackButtonEnabled(bool enabled);
  void SetBackButtonVisible(bool visible);
  void SetCancelButtonEnabled(bool enabled);
  void SetCancelButtonVisible(bool visible);
  void SetCancelButtonText(ButtonTextKind kind);
  bool IsCancelButtonVisible();
  void SetPopupShowing(bool showing);
  void SetAllowUserToClose(bool allow);
  void FocusNextButton();
  void FocusCancelButton();
  // The localized caption of the kind.
  Ryx::String GetButtonText(ButtonTextKind kind) const;

 private:
  // Asks the current handler, then (when it did not handle it) the default one.
  template <class Ask>
  bool Dispatch(Ask ask);
  void LogEvent(const Ryx::String& line);

  std::shared_ptr<SetupThread> m_thread;
  bool m_confirmOnClose = true;
  std::unique_ptr<ProgressAnimator> m_progress;
  SetupMessage m_pendingMessage = Message::None;
  void* m_pendingData = nullptr;
  int32_t m_errorCode = 0;
  Ryx::String m_currentHandlerName;
  std::map<Ryx::String, std::unique_ptr<SetupUI>> m_handlersByName;
  std::map<SetupPage, SetupUI*> m_handlersByPage;
  // Set by the first accepted close and never cleared (one Setup per process).
  bool m_closeAccepted = false;

  std::shared_ptr<SetupStepFactory> m_steps;
  std::shared_ptr<SetupServices> m_services;
};
