#pragma once
// The one application object of the process: the wizard controller (Setup)
// and the application (ApplicationBase) at once. It reaches the markup
// elements of the wizard window by id, keeps the binding dictionary the
// markup reads (every value a string), switches pages, fills the language
// and network lists, runs the sheets, installs the privileged daemon before
// the event loop, and opens addresses and files through the workspace.
// Main thread only.

#include <functional>
#include <map>
#include <mutex>
#include <memory>

#include "Darwin/Source/LocalizedResources.h"
#include "Darwin/Source/MacProgressAnimator.h"
#include "Darwin/Source/MacSetupCallbackObject.h"
#include "Darwin/Source/MenuLocalizer.h"
#include "Darwin/Source/TovelConnectApp.h"
#include "Darwin/Source/TovelConnectWizard.h"
#include "Darwin/Source/WizardWindow.h"
#include "app/ApplicationBase.h"
#include "setup/Setup.h"
#include "setup/SetupThread.h"

// The router's facts on the error-details sheet; empty texts when unknown.
struct ErrorDetailsRouterFacts {
  Ryx::String firmwareVersion;
  Ryx::String modelDescription;
  Ryx::String serialNumber;
  Ryx::String computerIpAddress;
  Ryx::String lanIpAddress;
  Ryx::String wanIpAddress;  // empty for 0.0.0.0
  int wanType = -1;          // 0 DHCP, 1 PPPoE, 3 disconnected
};

class MacSetup : public Setup, public ApplicationBase, public WizardOwner {
 public:
  using WindowFactory =
      std::function<std::unique_ptr<WizardWindow>(const Ryx::String& framePath, const Ryx::String& contentPath)>;

  MacSetup(std::shared_ptr<SetupStepFactory> steps, std::shared_ptr<SetupServices> services);
  ~MacSetup() override;

  // ---- The window and the sheets (given before CreateMainWindow; by
  // default the wizard window over the locale's frame and content markup)
  void SetWindowFactory(WindowFactory factory) { m_windowFactory = std::move(factory); }
  void SetSheetRunners(std::unique_ptr<SheetRunners> sheets) { m_sheets = std::move(sheets); }
  WizardWindow* GetWizard() const { return m_wizard.get(); }
  // Tests: a window of their own without CreateMainWindow.
  void SetWizard(std::unique_ptr<WizardWindow> wizard) { m_wizard = std::move(wizard); }
  // The router's cached facts; read only while the setup thread waits or has ended.
  void SetRouterFactsSource(std::function<ErrorDetailsRouterFacts()> source) { m_routerFacts = std::move(source); }
  // The daemon installation's code (InstallDaemon of the daemon client by default).
  void SetDaemonInstaller(std::function<int()> installer) { m_installDaemon = std::move(installer); }
  // Whether this system is supported (the release rule by default).
  void SetSystemCheck(std::function<bool()> check) { m_isSupported = std::move(check); }
  // Where the event loop is run (RunApplication) and asked to end
  // (Terminate); the toolkit's application loop by default.
  // Opens the display before anything else of the run; false: one Error
  // line and result 1 (no window).
  void SetDisplayOpener(std::function<bool()> opener) { m_openDisplay = std::move(opener); }
  void SetEventLoop(std::function<int()> run, std::function<void()> quit) {
    m_runLoop = std::move(run);
    m_quitLoop = std::move(quit);
  }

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
  void OnLaunched() override;

  // ---- ApplicationBase
  bool IsOperatingSystemSupported() override;
  void LaunchOSUpdate() override;
  int32_t GetInitializationResult() override { return m_initializationResult; }
  Ryx::String GetLocalizedString(const Ryx::String& name) override;
  void OpenUrl(const Ryx::String& url) override;
  void OpenFile(const Ryx::String& path, const Ryx::String& application) override;
  void RelaunchUpdatedApplication(const Ryx::String& folder) override;
  int RunApplication() override;
  void Terminate() override;
  void ActivateOtherInstance() override;

  // ---- Its own
  // The value stored for the name; nothing when none is.
  std::optional<Ryx::String> GetBindingValue(const Ryx::String& name) const;
  void SetBindingValue(const Ryx::String& name, const Ryx::String& value);
  std::optional<Ryx::String> LookupLocalizedString(const Ryx::String& key) {
    return m_resources.LookupLocalizedString(key);
  }
  Ryx::String FindLocalizedResource(const Ryx::String& name, const Ryx::String& extension) override {
    return m_resources.FindLocalizedResource(name, extension);
  }

  // ---- WizardOwner: the window's events handed to the engine
  // (MacSetupWizardOwner.cpp)
  wex::Value ResolveBinding(const Ryx::String& name) override;
  bool ShouldTerminate() override;
  bool HandleFocusChanged(const Ryx::String& id, bool focus) override;
  bool HandleTextChanged(const Ryx::String& id, const Ryx::String& text) override;
  bool HandleCheckBoxHit(wex::WEXElement* element) override;
  bool HandleButtonHit(wex::WEXElement* element) override;
  bool HandleLocaleListHit(wex::WEXElement* element) override;
  void HandleListDoubleClick(wex::WEXElement* list) override;
  void LogInfo(const Ryx::String& line) override;
  // Starts this application again in the language (the current one when
  // empty) and ends this instance; when that fails, this one goes on.
  void RelaunchWithLocale(const Ryx::Locale& locale);
  // Tests: whether a debugger watches (the system's answer by default), and
  // what starts the child (a task by default): its pid, 0 when none started.
  void SetDebuggerCheck(std::function<bool()> check) { m_debuggerCheck = std::move(check); }
  using Spawner = std::function<int(const Ryx::String& program, const Ryx::Array<Ryx::String>& arguments)>;
  void SetSpawner(Spawner spawner) { m_spawner = std::move(spawner); }
  // A toolkit alert with one button, run modally; the texts are shown as
  // they are (never used as a format).
  void ShowMessageBox(const Ryx::String& title, const Ryx::String& message, const Ryx::String& button);
  // False when the user refused the authorization (no window then).
  bool InstallDaemonAtStart();
  MacProgressAnimator& GetAnimator() { return *m_animator; }
  TovelConnectApp& GetDelegate() { return m_delegate; }
  // The menu bar, localized (CreateMainWindow does it first).
  void LocalizeMenus();
  // CFBundleName of the bundle's Info.plist.
  Ryx::String GetBundleName() const;
  // Any thread; null once the object is being destroyed.
  std::shared_ptr<MacSetupCallbackObject> GetCallbackObject() const {
    std::lock_guard<std::mutex> lock(m_callbackLock);
    return m_callback;
  }
  // Makes the callback object the process's assertion handler.
  void InstallAssertionHandler();
  // Tests: the application locale without a run.
  void UseLocale(const Ryx::Locale& locale) { SetLocale(locale); }

 private:
  // The wizard window over the two markup files; null, with an Error line,
  // when either is missing or unreadable.
  std::unique_ptr<WizardWindow> MakeWizardWindow(const Ryx::String& framePath, const Ryx::String& contentPath);
  bool IsDebuggerAttached() const;
  int SpawnSetup(const Ryx::String& program, const Ryx::Array<Ryx::String>& arguments);
  void HandBackBeforeRelaunch();
  wex::WEXElement* Find(const Ryx::String& id);
  void SetProperty(const Ryx::String& id, const Ryx::String& property, const Ryx::String& value, bool update);

  mutable std::mutex m_callbackLock;
  std::shared_ptr<MacSetupCallbackObject> m_callback;
  TovelConnectApp m_delegate;
  std::unique_ptr<WizardWindow> m_wizard;
  std::unique_ptr<SheetRunners> m_sheets;
  WindowFactory m_windowFactory;
  std::map<Ryx::String, Ryx::String> m_bindings;
  LocalizedResources m_resources;
  MacProgressAnimator* m_animator;  // owned by Setup
  int32_t m_initializationResult;
  std::function<ErrorDetailsRouterFacts()> m_routerFacts;
  std::function<int()> m_installDaemon;
  std::function<bool()> m_isSupported;
  std::function<bool()> m_openDisplay;
  std::function<bool()> m_debuggerCheck;
  Spawner m_spawner;
  std::function<int()> m_runLoop;
  bool m_frameworkInitialized = false;  // WEXInitialize called (once)
  int m_exitResult = 0;  // the run's result when the window could not be made
  std::function<void()> m_quitLoop;
};
