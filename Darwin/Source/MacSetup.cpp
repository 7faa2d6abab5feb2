/*
 * Connects the setup logic of the base class to a window built from markup, and runs the
 * application's main loop. Element helpers look an element up by id on each call and do nothing,
 * or return a default, when there is no window; binding values live in a map of their own and so
 * outlast a window that is replaced. RunApplication sets the order: display, assertion handler,
 * daemon and markup framework, then the loop, which performs the launch step, and last the
 * termination step. Sheets and pages report back to the base through the return values and
 * handlers used here.
 */
#include "Darwin/Source/MacSetup.h"

#include "Darwin/Source/MacSetupThread.h"
#include "Darwin/Source/TovelConnectSheetRunners.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "codes/SetupError.h"
#include "codes/SetupPage.h"
#include "lib/public/WEXInitialize.h"
#include "lib/public/WEXParser.h"
#include "app/TovelConnectWifiAdapter.h"
#include "platform/system/System.h"
#include "platform/system/Path.h"
#include "platform/system/PlistSettings.h"
#include "setup/RouterOperations.h"
#include "port/appkit/Alert.h"
#include "port/appkit/Application.h"
#include "port/appkit/Workspace.h"

using Ryx::String;
using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;

namespace {

const char* BoolText(bool value) { return value ? "true" : "false"; }

String Direction(const Ryx::Locale& locale) { return locale.IsRightToLeft() ? "RightToLeft" : "LeftToRight"; }

}  // namespace

// The initialization result starts as "did not elevate" and keeps that value when
// InstallDaemonAtStart skips the installation, which is not a reason to end the run.
MacSetup::MacSetup(std::shared_ptr<SetupStepFactory> steps, std::shared_ptr<SetupServices> services)
    : Setup(std::move(steps), std::move(services)),
      m_callback(std::make_shared<MacSetupCallbackObject>(this)),
      m_delegate(*this),
      m_resources(*this),
      m_initializationResult(SetupError::S_E_DID_NOT_ELEVATE_UNEXPECTED) {
  auto animator = std::make_unique<MacProgressAnimator>(MacProgressAnimator::Bindings{
      [this](const String& name, const String& value) { SetStringBinding(name, value); },
      [this](const String& name, int value) { SetIntBinding(name, value); }});
  // Ownership moves to the base on the next line; this pointer is kept because Configure is not
  // reached through the base's interface.
  m_animator = animator.get();
  SetProgressAnimator(std::move(animator));
}

// In this order; the daemon client, a member of the base, goes last and
// removes the daemon this run installed.
MacSetup::~MacSetup() {
  ClearCaptiveNetworkSsids();
  RestoreRememberRecentNetworks();
  {
    std::lock_guard<std::mutex> lock(m_callbackLock);
    // The callback object is shared, so a reference held elsewhere can outlive this one. Detaching
    // it first cuts its way back to the object being destroyed.
    m_callback->Detach();
    // The handler was registered as a plain pointer, so it must be cleared before the object goes.
    // A handler that someone else has set since then is left alone.
    if (&ns::AssertionHandler::currentHandler() == m_callback.get()) ns::AssertionHandler::setCurrentHandler(nullptr);
    m_callback.reset();
  }
  if (m_wizard) m_wizard->invalidate();
  m_wizard.reset();
  m_sheets.reset();
  ReleaseSingleInstanceLock();
  // Comes after the window and the sheets have been released, and only if InstallDaemonAtStart
  // initialized the framework.
  if (m_frameworkInitialized) wex::WEXUninitialize();
}

// ---- Elements

wex::WEXElement* MacSetup::Find(const String& id) {
  // A non-null result therefore proves that m_wizard is set, and callers use m_wizard without a
  // test of their own once they have an element.
  if (!m_wizard || !m_wizard->rootElement()) return nullptr;
  return m_wizard->rootElement()->findElementWithId(id);
}

void MacSetup::SetProperty(const String& id, const String& property, const String& value, bool update) {
  wex::WEXElement* element = Find(id);
  if (!element) return;
  element->setPropertyForName(value, property);
  // SetDisabled and SetVisible pass false and schedule no update here; changes of text and of
  // check marks do.
  if (update) m_wizard->scheduleUpdate();
}

// Any element takes the focus: an edit's focus starts its validation.
void MacSetup::SetFocus(const String& id) {
  if (wex::WEXElement* element = Find(id)) element->setFocus();
}

void MacSetup::SetDisabled(const String& id, bool disabled) { SetProperty(id, "Disabled", BoolText(disabled), false); }

bool MacSetup::IsVisible(const String& id) {
  wex::WEXElement* element = Find(id);
  return element && element->boolPropertyWithName("Visible");
}

void MacSetup::SetVisible(const String& id, bool visible) { SetProperty(id, "Visible", BoolText(visible), false); }

void MacSetup::SetElementBinding(const String& id, const String& binding, bool value) {
  wex::WEXElement* element = Find(id);
  if (!element) return;
  element->setValueForBinding(String(BoolText(value)), binding);
  m_wizard->scheduleUpdate();
}

String MacSetup::GetText(const String& id) {
  wex::WEXElement* element = Find(id);
  return element ? element->stringPropertyWithName("Text") : String();
}

void MacSetup::SetText(const String& id, const String& text) { SetProperty(id, "Text", text, true); }

bool MacSetup::IsCheckBoxChecked(const String& id) {
  wex::WEXElement* element = Find(id);
  return element && element->boolPropertyWithName("Checked");
}

void MacSetup::SetCheckBoxChecked(const String& id, bool checked) {
  SetProperty(id, "Checked", BoolText(checked), true);
}

bool MacSetup::IsRadioButtonChecked(const String& id) { return IsCheckBoxChecked(id); }

void MacSetup::SetRadioButtonChecked(const String& id, bool checked) { SetCheckBoxChecked(id, checked); }

bool MacSetup::IsEditElement(const String& id) {
  wex::WEXElement* element = Find(id);
  return element && element->elementName() == String("Edit");
}

// ---- Bindings

std::optional<String> MacSetup::GetBindingValue(const String& name) const {
  const auto found = m_bindings.find(name);
  if (found == m_bindings.end()) return std::nullopt;
  return found->second;
}

void MacSetup::SetBindingValue(const String& name, const String& value) {
  // Stored even without a window, so values set beforehand are kept for the window that is created
  // later.
  m_bindings[name] = value;
  if (m_wizard) m_wizard->scheduleUpdate();
}

void MacSetup::SetBoolBinding(const String& name, bool value) { SetBindingValue(name, BoolText(value)); }

void MacSetup::SetIntBinding(const String& name, int value) { SetBindingValue(name, String::FromInt(value)); }

void MacSetup::SetStringBinding(const String& name, const String& value) { SetBindingValue(name, value); }

bool MacSetup::GetBoolBinding(const String& name) {
  const std::optional<String> value = GetBindingValue(name);
  // Just the text "true" counts, as BoolText writes it; a missing binding or a value such as "1"
  // reads as false.
  return value && *value == String("true");
}

// ---- Window and pages

void MacSetup::LocalizeMenus() {
  ns::Application& application = ns::Application::sharedApplication();
  // The menu is built once. Later calls, such as for a new window in another language, put new
  // texts on the menu that is already there.
  if (!application.mainMenu()) application.setMainMenu(m_delegate.BuildMainMenu());
  MenuLocalizer::LocalizeMenus(
      *application.mainMenu(), [this](const String& key) { return LookupLocalizedString(key); }, GetBundleName(),
      m_delegate.CharacterPaletteItem(), GetLog());
}

String MacSetup::GetBundleName() const {
  // The bundle's Info.plist lies beside the resources folder, in their common parent.
  const String contents = Ryx::Path::GetParent(GetResourcesFolder());
  return Ryx::PlistFile::GetString(Ryx::Path::Combine(contents, "Info.plist"), "CFBundleName", String());
}

void MacSetup::CreateMainWindow() {
  LocalizeMenus();
  // Set before the window is made, so that the value is already in the map when the markup is
  // loaded.
  SetStringBinding("LayoutDirection", Direction(GetLocale()));
  // This method can replace an existing window: the old one is invalidated before the reference to
  // it is dropped.
  if (m_wizard) m_wizard->invalidate();
  m_wizard.reset();
  const String frame = FindLocalizedResource("QuenDialogFrame", "wex");
  const String content = FindLocalizedResource("Setup", "wex");
  m_wizard = m_windowFactory ? m_windowFactory(frame, content) : MakeWizardWindow(frame, content);
  if (!m_wizard) {
    // No window and no way to quit it: the run ends here.
    GetLog().Write(Error, "The wizard window could not be created.");
    // RunApplication returns this code in preference to the loop's own result, so the failure
    // reaches the caller.
    m_exitResult = SetupError::E_FAIL;
    Shutdown();
    return;
  }
  // The sheet runners are made once and stay in use when the window is replaced.
  if (!m_sheets) m_sheets = TovelConnectSheetRunners::createForSetup(*this);
  // Panes are hidden and the first page chosen before the window is shown, so it appears with a
  // single page. The page's shown handler has therefore run before the window is on the screen.
  m_wizard->hideAllPanes();
  ShowPage(Page::PrepareSetupPage);
  m_wizard->showWindowCentered();
  m_wizard->present();
}

SetupPage MacSetup::GetCurrentPage() {
  if (!m_wizard) return Page::None;
  const String id = m_wizard->currentPaneId();
  return id.IsEmpty() ? Page::None : GetSetupPageIndex(id);
}

void MacSetup::ShowPage(SetupPage page) {
  // Read before the switch below, or the log would name the new page twice.
  const String from = m_wizard ? m_wizard->currentPaneId() : String();
  const String to = GetSetupPageName(page);
  const std::string stars(81, '*');
  GetLog().Write(Info, stars.c_str());
  GetLog().Write(Info, "Transitioning from page '%1' to page '%2'", from, to);
  GetLog().Write(Info, stars.c_str());
  if (m_wizard) m_wizard->showPaneWithId(to);
  // Runs after the pane has changed, so GetCurrentPage gives the new page to code called from
  // here. It runs without a window too.
  HandleSetupPageShown();
}

bool MacSetup::RequestClose() { return HandleSetupClose(); }

void MacSetup::StartSetupThread() {
  if (!GetStepFactory() || !GetServices()) {
    GetLog().Write(Error, "The setup thread has no steps to run.");
    return;
  }
  auto thread = std::make_shared<MacSetupThread>(GetStepFactory(), GetServices());
  // Attached before it starts, so the base already has the thread when its work begins.
  AttachThread(thread);
  if (!thread->Start()) GetLog().Write(Error, "The setup thread could not be started.");
}

void MacSetup::InstallAssertionHandler() { ns::AssertionHandler::setCurrentHandler(m_callback.get()); }

// ---- Lists

void MacSetup::FillLocaleList() {
  const Ryx::Array<Ryx::Locale> locales = GetAvailableLocales();
  wex::WEXElement* list = Find("LocaleList");
  if (!list) return;
  list->removeAllChildren();
  ns::Ref<wex::WEXParser> parser = wex::WEXParser::parserWithHost(m_wizard->host());
  // The first entry is selected when the application's locale is not among those available.
  int selected = 0;
  for (int i = 0; i < locales.Size(); ++i) {
    const Ryx::Locale& locale = locales[i];
    ns::Ref<wex::WEXElement> item = parser->createElement("DropDownItem");
    if (!item) continue;
    item->setValueForBinding(String::FromInt(i), "DropDownIndex");
    // GetSelectedLocale reads this property back to turn the chosen row into a locale; the text is
    // for display alone.
    item->setPropertyForName(String::FromInt(static_cast<int>(locale.Lcid())), "Lcid");
    item->setPropertyForName(Direction(locale), "LayoutDirection");
    item->setPropertyForName(String::Format("%1 - %2", locale.LanguageDisplayName(), locale.CountryDisplayName()),
                             "Text");
    list->addChild(item.get());
    if (locale == GetLocale()) selected = i;
  }
  list->setPropertyForName(String::FromInt(selected), "SelectedIndex");
  // With exactly one locale there is nothing to choose, so the list is collapsed.
  list->setPropertyForName(String(BoolText(locales.Size() == 1)), "Collapsed");
}

Ryx::Locale MacSetup::GetSelectedLocale() {
  Ryx::Locale locale = Ryx::Locale::EnUS();
  wex::WEXElement* list = Find("LocaleList");
  if (!list) return locale;
  const int index = list->intPropertyWithName("SelectedIndex");
  // The index comes from the element and is checked against its children: with two rows, 2 or -1
  // falls back to en-US, as a missing list does.
  if (index < 0 || index >= list->childCount()) return locale;
  wex::WEXElement* child = list->childAtIndex(static_cast<unsigned>(index));
  if (!child) return locale;
  return Ryx::Locale::FromLcid(static_cast<unsigned long>(child->intPropertyWithName("Lcid")));
}

void MacSetup::FillHotspotList(const Ryx::Array<String>& names) {
  wex::WEXElement* list = Find("AvailableHotspots");
  if (!list) return;
  list->removeAllChildren();
  ns::Ref<wex::WEXParser> parser = wex::WEXParser::parserWithHost(m_wizard->host());
  const String dots = String::FromUtf8("\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F");
  for (int i = 0; i < names.Size(); ++i) {
    ns::Ref<wex::WEXElement> item = parser->createElement("ListBoxItem");
    if (!item) continue;
    item->setPropertyForName(String::Format("%1%2", dots, names[i]), "Text");
    // Rows run left to right whatever the application's locale, unlike those of the locale list.
    item->setPropertyForName(String("LeftToRight"), "LayoutDirection");
    // The index is the row's link to its entry in names, since the displayed text has the dots in
    // front.
    item->setValueForBinding(String::FromInt(i), "ListIndex");
    list->addChild(item.get());
  }
  // Index 0 is set for an empty list as well, so a selected index of 0 does not prove that there
  // is a row.
  list->setPropertyForName(String("0"), "SelectedIndex");
  m_wizard->scheduleUpdate();
}

int MacSetup::GetSelectedHotspotIndex() {
  wex::WEXElement* list = Find("AvailableHotspots");
  // -1 means that there is no list or no window, which differs from any row's index.
  return list ? list->intPropertyWithName("SelectedIndex") : -1;
}

// ---- Sheets

bool MacSetup::ConfirmCancel() {
  // With confirmation turned off the answer is yes without a sheet. When it is on but no sheet can
  // run, the answer is no and the setup goes on.
  if (!GetConfirmOnClose()) return true;
  return m_sheets && m_sheets->runCancelSheet();
}

bool MacSetup::ConfirmBack() { return m_sheets && m_sheets->runSimpleSheet("SetupBackPrompt.wex") == String("Ok"); }

void MacSetup::ShowEulaSheet() {
  if (m_sheets) m_sheets->runEulaSheet();
}

void MacSetup::ShowCustomerSupportSheet() {
  if (m_sheets) m_sheets->runCustomerSupportSheet();
}

void MacSetup::ShowErrorDetailsSheet(int32_t code) {
  // A negative code is shown as its 32-bit pattern: -2147467259 becomes 0x80004005. Zero and
  // positive codes leave the binding empty.
  SetBindingValue("ErrorCode", code < 0 ? String::Format("0x%1", String::FromIntHex(static_cast<unsigned>(code), 8))
                                        : String());
  SetBindingValue("ErrorDescription", GetErrorText(code));
  // The router operations' cache belongs to the setup thread while it runs:
  // read it only while the thread waits for this thread or has ended.
  ErrorDetailsRouterFacts facts;
  SetupThread* thread = GetThread();
  const bool quiet = !thread || thread->HasFinished() || GetPendingMessage() != Message::None;
  // When the cache may not be read, facts keeps its defaults. The bindings below are written all
  // the same, so nothing from an earlier error stays in them.
  if (m_routerFacts && quiet) facts = m_routerFacts();
  SetBindingValue("FirmwareVersion", facts.firmwareVersion);
  SetBindingValue("ModelDescription", facts.modelDescription);
  SetBindingValue("SerialNumber", facts.serialNumber);
  SetBindingValue("ComputerIpAddress", facts.computerIpAddress);
  SetBindingValue("LanIpAddress", facts.lanIpAddress);
  SetBindingValue("WanIpAddress", facts.wanIpAddress);
  // A type other than 0, 1 and 3 gives an empty text.
  const char* wanType = facts.wanType == 0 ? "dhcp" : facts.wanType == 1 ? "pppoe" : facts.wanType == 3 ? "disconnected" : "";
  SetBindingValue("WanType", wanType);
  // Runs last, because the sheet shows the bindings set above.
  if (m_sheets) m_sheets->runErrorDetailsSheet();
}

bool MacSetup::ShowSendErrorLogsSheet() { return m_sheets && m_sheets->runSendErrorLogsSheet(); }

// No synthetic pointer event: ending a nested loop wakes the outer one.
void MacSetup::AbortSheet() {
  if (m_sheets) m_sheets->abortRunningSheet();
}

void MacSetup::OnLaunched() {
  // The router's factory administrator password is a bundled default too.
  if (!RouterOperations::LoadFactoryAdminPassword(GetBundledDefaultsFile()))
    GetLog().Write(Error, "The bundled defaults hold no factory administrator password.");
  // The animator has to be configured before the base launches, as it ignores stretches announced
  // earlier. The action holds the callback object rather than this one, so Detach in the
  // destructor also covers ticks. At 100 milliseconds there are about ten ticks a second.
  m_animator->Configure([callback = GetCallbackObject()] { callback->TimerCallback(); }, 100);
  Setup::OnLaunched();
}

// ---- Application

bool MacSetup::IsOperatingSystemSupported() {
  // A supplied check replaces the real version test entirely.
  if (m_isSupported) return m_isSupported();
  return IsSupportedOsVersion(Ryx::System::GetOsRelease(), Ryx::System::GetOsVersion().Patch());
}

// No system updater to start here: the OS-support address instead.
void MacSetup::LaunchOSUpdate() { VisitOSSupportSite(); }

String MacSetup::GetLocalizedString(const String& name) {
  const std::optional<String> text = LookupLocalizedString(name);
  // A missing text becomes an empty string, so callers cannot tell it from a text that is empty.
  return text ? *text : String();
}

// Only web and file addresses leave the application, each as one argument.
void MacSetup::OpenUrl(const String& url) {
  std::string text = url.ToUtf8String();
  // The search resumes three characters on, behind the "%20" just written: "file:/a b" becomes
  // "file:/a%20b". Other characters are passed on as they are.
  for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 3)) text.replace(at, 1, "%20");
  const size_t colon = text.find(':');
  // An address without a colon gets an empty scheme and is refused below.
  std::string scheme = colon == std::string::npos ? std::string() : text.substr(0, colon);
  // Only this copy is put in lower case, so "HTTPS:" is accepted and the address itself keeps its
  // spelling. The unsigned char parameter matters because tolower is undefined for negative
  // values.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme != "http" && scheme != "https" && scheme != "file") {
    GetLog().Write(Error, "Refusing to open the address '%1'.", String::FromUtf8(text.c_str()));
    return;
  }
  ns::Workspace::sharedWorkspace().openURL(String::FromUtf8(text.c_str()));
}

void MacSetup::OpenFile(const String& path, const String&) { ns::Workspace::sharedWorkspace().openFile(path); }

void MacSetup::ShowMessageBox(const String& title, const String& message, const String& button) {
  ns::Ref<ns::Panel> panel = ns::GetAlertPanel(title, message, button);
  if (!panel) return;
  ns::Application::sharedApplication().runModalForWindow(panel.get());
  // The panel from GetAlertPanel must be released by this call once the modal loop has returned.
  ns::ReleaseAlertPanel(panel.get());
}

// Returns false only for a refused authorization; other failures are kept in the result and the
// run continues. RelaunchWithLocale calls this again when no child could be started, so it has to
// work a second time.
bool MacSetup::InstallDaemonAtStart() {
  if (IsOperatingSystemSupported() && Ryx::System::IsUserAdmin()) {
    GetDaemonClient().SetLog(GetLog());
    // A supplied installer stands in for the daemon client's own and must return the same codes.
    const int code = m_installDaemon ? m_installDaemon() : GetDaemonClient().InstallDaemon();
    switch (code) {
      case 177:  // already installed: ours to use when it answers
        GetDaemonClient().SetInstalled(GetDaemonClient().IsDaemonInstalled());
        [[fallthrough]];
      case 0:
        m_initializationResult = 0;
        // Done only after a successful result; HandBackBeforeRelaunch and the destructor restore
        // the setting.
        if (Ryx::System::GetOsRelease() > 6) DisableRememberRecentNetworks();
        break;
      case 181:  // the user refused the authorization
        m_initializationResult = SetupError::E_ABORT;
        break;
      default:
        m_initializationResult = SetupError::S_E_DID_NOT_ELEVATE_UNEXPECTED;
        break;
    }
  }
  // The markup's element kinds, for the window that follows.
  if (!m_frameworkInitialized) wex::WEXInitialize();
  m_frameworkInitialized = true;
  return m_initializationResult != SetupError::E_ABORT;
}

int MacSetup::RunApplication() {
  if (m_openDisplay && !m_openDisplay()) {
    GetLog().Write(Error, "No display could be opened.");
    return 1;
  }
  InstallAssertionHandler();
  // Returns before the loop is entered, so neither the launch step nor the termination step runs.
  if (!InstallDaemonAtStart()) return 1;
  // Launch is the first thing the loop does.
  const uint64_t launch = ns::RunLoop::mainRunLoop().perform([this] { m_delegate.ApplicationDidFinishLaunching(); }, 0);
  int result = 0;
  if (m_runLoop) {
    result = m_runLoop();
  } else {
    ns::Application::sharedApplication().run();
  }
  ns::RunLoop::cancelPerform(launch);  // a loop that ended before it ran
  m_delegate.ApplicationWillTerminate();
  // A code set during the run, such as E_FAIL for a missing window, wins over the loop's result;
  // with none set, the application's own loop gives 0.
  return m_exitResult != 0 ? m_exitResult : result;
}

// Only asks the loop to end: the teardown follows when it has returned.
void MacSetup::Terminate() {
  if (m_quitLoop)
    m_quitLoop();
  else
    ns::Application::sharedApplication().stop();
}

void MacSetup::ActivateOtherInstance() {
  // Brings this instance's own window forward, and does nothing while there is none.
  if (m_wizard) m_wizard->present();
}
