/*
 * Drives one run of the setup application and answers its questions about languages, folders,
 * bundled settings and support pages. Execute publishes the object as the current instance, then
 * Run opens settings and logging, installs the bundled keys, reads the command line, takes the
 * single-instance lock, picks a locale and hands over to RunApplication. The order matters: later
 * steps write to the log, and bindings, documents and support links depend on the chosen locale.
 * Paths are composed on request from the folders the bundle locator reports, and the kit's log
 * lines come back through a static callback that finds the object by the published pointer.
 */
#include "app/ApplicationBase.h"

#include <vector>

#include "kit/core/Http.h"
#include "kit/core/Log.h"
#include "platform/core/Guid.h"
#include "platform/networking/DaemonProtocol.h"
#include "platform/system/Blowfish.h"
#include "platform/system/File.h"
#include "platform/system/Folder.h"
#include "platform/system/ListFilesInFolder.h"
#include "platform/system/Path.h"
#include "platform/system/System.h"
#include "platform/system/Trace.h"
#include "platform/system/Version.h"
#include "codes/SetupError.h"

namespace {

// OnKitLog reads this because it is registered with a null context and has no other way to reach
// the object. ScopedInstance is what changes it.
std::atomic<ApplicationBase*> g_instance{nullptr};

using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;
using Ryx::LogLevel::Verbose;
using Ryx::Path;
using Ryx::String;

// The folder name of an LCID: the Spanish of Spain (3082) lives in 1034.
int FolderLcid(unsigned long lcid) { return lcid == 3082 ? 1034 : static_cast<int>(lcid); }

}  // namespace

// The lock object is only prepared here; Run is what tries to take it. A default locator is in
// place from the start, so path getters work without SetBundleLocator.
ApplicationBase::ApplicationBase()
    : m_lock(Ryx::Guid::Parse(kSingleInstanceGuid)), m_locator(std::make_unique<BundleLocator>()) {}

ApplicationBase::~ApplicationBase() = default;

ApplicationBase* ApplicationBase::Instance() { return g_instance.load(); }

// The exchange publishes the new object and remembers the former one in a single step, so nested
// scopes must end in reverse order for each to restore the right pointer.
ApplicationBase::ScopedInstance::ScopedInstance(ApplicationBase* application)
    : m_previous(g_instance.exchange(application)) {}

ApplicationBase::ScopedInstance::~ScopedInstance() { g_instance.store(m_previous); }

// Null brings back the default locator. Paths follow the new locator at once, but the locale list
// is read a single time, so set the locator before the first GetAvailableLocales.
void ApplicationBase::SetBundleLocator(std::unique_ptr<BundleLocator> locator) {
  m_locator = locator ? std::move(locator) : std::make_unique<BundleLocator>();
}

// Replaces and destroys the former client, so references handed out by GetDaemonClient must no
// longer be in use. After a null client, the next GetDaemonClient builds a default one.
void ApplicationBase::SetDaemonClient(std::unique_ptr<Ryx::Networking::DaemonClient> client) {
  std::lock_guard<std::mutex> lock(m_daemonClientLock);
  m_daemonClient = std::move(client);
}

// The client is built on first use with the log and daemon folder of that moment. The mutex covers
// creation and lookup only, not what the caller then does with the reference.
Ryx::Networking::DaemonClient& ApplicationBase::GetDaemonClient() {
  std::lock_guard<std::mutex> lock(m_daemonClientLock);
  if (!m_daemonClient) m_daemonClient = std::make_unique<Ryx::Networking::DaemonClient>(m_log, GetDaemonFolder());
  return *m_daemonClient;
}

// ---- The run

int ApplicationBase::Execute(const String& commandLine) {
  // Lives until Run has returned, so the kit's callback finds this object during the run, and
  // ShutdownLogging has removed that callback before the former pointer comes back.
  ScopedInstance published(this);
  return Run(commandLine);
}

int ApplicationBase::Run(const String& commandLine) {
  OpenSettings();
  InitializeLogging();
  InstallBundledDefaults();
  // This value stands when the command line is refused; in that case the lock is never tried and
  // only the logging is closed.
  int result = SetupError::E_FAIL;
  if (ParseCommandLine(commandLine)) {
    m_lock.TryLock();
    // Another process holds the lock: it is brought forward and 1 is returned, without choosing a
    // locale or calling RunApplication.
    if (!m_lock.IsLocked()) {
      m_log.Write(Info, "Detected another instance of the application already running. Activating it...");
      ActivateOtherInstance();
      result = 1;
    } else {
      // Turns the requested locale, possibly null when no -lcid was given, into one that has a
      // resource folder. It must come before the properties are published, since the licence path
      // and layout direction are taken from m_locale.
      m_locale = ChooseUsableLocale(m_locale);
      if (m_locale.IsNull()) {
        m_log.Write(Error, "No usable locales found!");
        result = SetupError::E_FAIL;
      } else {
        PublishApplicationProperties();
        // RunApplication goes ahead even if this fails; the result is kept only so that cleanup is
        // paired with a successful start.
        const bool curl = VASK_CLIENT_Init();
        result = RunApplication();
        if (curl) VASK_CLIENT_Cleanup();
      }
      // RunApplication may have released the lock already; the second call then finds it unlocked
      // and just empties it again.
      ReleaseSingleInstanceLock();
    }
  }
  ShutdownLogging();
  return result;
}

void ApplicationBase::Shutdown() {
  // The exchange returns the old flag, so only the first caller gets through to Terminate, even if
  // several threads ask at once.
  if (m_shutdownStarted.exchange(true)) return;
  m_log.Write(Info, "Beginning shutdown...");
  Terminate();
}

void ApplicationBase::OpenSettings() {
  m_settings = Ryx::PlistSettings::Open(GetSettingsFile());
  m_debugList = Ryx::PlistSettings::Open(GetDebugFile());
}

void ApplicationBase::InitializeLogging() {
  m_log = Ryx::LogFile::Create(kCompanyName, kProductName, "setup", Info,
                               Ryx::LogFile::DefaultSingleLogLimit, Ryx::LogFile::DefaultTotalLogLimit);
  if (!m_log.IsNull()) {
    m_log.Write(Verbose, "Logging to file: \"%1\".", m_log.GetPath());
    Ryx::SetTraceLog(m_log);
  }
  Ryx::LogFile::SetFlushEveryLine();
  VASK_CLIENT_SetLogCallback(&ApplicationBase::OnKitLog, nullptr);
  VASK_XML_SetLogCallback(&ApplicationBase::OnKitLog, nullptr);
  // A client set before the run started was made without this log, so it is given it now. One
  // created later by GetDaemonClient receives m_log in its constructor.
  std::lock_guard<std::mutex> lock(m_daemonClientLock);
  if (m_daemonClient) m_daemonClient->SetLog(m_log);
}

void ApplicationBase::InstallBundledDefaults() {
  const String path = GetBundledDefaultsFile();
  const Ryx::PlistFile defaults = Ryx::PlistFile::Load(path, false);
  // An unreadable file and a missing key both end as an empty array, which the callers pass on to
  // clear the key. Only the key's name and the file's path are logged, not the value.
  const auto read = [&](const char* key) {
    const Ryx::ByteArray value = defaults.IsNull() ? Ryx::ByteArray() : defaults.GetData(key);
    if (value.IsEmpty())
      m_log.Write(Error, "The bundled defaults \"%1\" hold no data \"%2\"; that key stays unset.", path, key);
    else
      m_log.Write(Info, "Installed the key \"%1\" of the bundled defaults.", key);
    return value;
  };
  // An empty value clears the key: nothing is built in.
  Ryx::Crypto::Blowfish::SetDefaultKey(read("BlowfishDefaultKey"));
  Ryx::Networking::SetDaemonClientKey(read(Ryx::Networking::kDaemonClientKeySetting));
}

// Switches may start with "-" or "/" and ignore ASCII case, so "/LCID 1031" equals "-lcid 1031".
// Stray words and unknown switches are logged and skipped; only an -lcid with nothing after it
// makes the result false and stops the run.
bool ApplicationBase::ParseCommandLine(const String& commandLine) {
  m_log.Write(Info, "Parsing command line: %1", commandLine);
  const Ryx::Array<String> parts = commandLine.SplitWhiteSpace(Ryx::SplitFlags::SkipEmpty);
  for (int i = 0; i < parts.Size(); ++i) {
    const String& part = parts[i];
    if (!part.StartsWith(U'-') && !part.StartsWith(U'/')) {
      m_log.Write(Error, "Ignoring command-line parameter \"%1\" because it does not begin with \"-\" or \"/\".",
                  part);
      continue;
    }
    const String name = part.Substring(1);
    const String lower = name.ToLowerAscii();
    if (lower == String("lcid")) {
      if (i + 1 >= parts.Size()) {
        m_log.Write(Error, "Command-line parameter \"-%1\" is missing its argument.", "lcid");
        return false;
      }
      int lcid = 0;
      // The increment consumes the argument, so the loop doesn't report it as a stray word. With
      // "-lcid abc" the word is consumed too, but m_locale keeps its former value.
      if (parts[++i].ToInt(lcid)) m_locale = Ryx::Locale::FromLcid(static_cast<unsigned long>(lcid));
    } else if (lower == String("isupdate")) {
      m_isUpdate = true;
      m_log.Write(Info, "Running as update since command-line switch \"%1\" is present.", "isupdate");
    } else if (lower == String("verbose")) {
      // This also lets more of the kit's messages through, because OnKitLog filters by this log's
      // level.
      m_log.SetLevel(Verbose);
      m_log.Write(Info, "Enabling verbose logging since command-line switch \"%1\" is present.", "verbose");
    } else {
      m_log.Write(Info, "Ignoring unknown command-line parameter \"%1\".", name);
    }
  }
  return true;
}

void ApplicationBase::PublishApplicationProperties() {
  const String model = GetModelName();
  SetStringBinding("OperatingSystem", Ryx::System::GetOsDescription());
  SetIntBinding("OperatingSystemBitness", Ryx::System::Is64BitOs() ? 64 : 32);
  SetStringBinding("Version", GetVersion());
  SetStringBinding("Flavor", "shp");
  SetStringBinding("Title", model);
  SetStringBinding("EulaFile", String("file:") + GetLicenseAgreement());
  SetStringBinding("ModelName", model);
  SetStringBinding("BrandedModelName", String::Format("Kestrun %1", model));
  SetBoolBinding("IsUpdate", m_isUpdate);
  SetStringBinding("CustomerSupportUrl", GetCustomerSupportUrl());
  SetStringBinding("OSSupportUrl", GetOsSupportBaseUrl());
  SetStringBinding("LayoutDirection", m_locale.IsRightToLeft() ? "RightToLeft" : "LeftToRight");
}

// Besides unlocking, it replaces the mutex with an empty one, which is why
// RetakeSingleInstanceLock has to build a new one from the GUID.
void ApplicationBase::ReleaseSingleInstanceLock() {
  if (m_lock.IsLocked()) m_lock.Unlock();
  m_lock = Ryx::SystemMutex();
}

// True means the lock is held on return, whether it was kept all along or taken again. False means
// it couldn't be taken, for instance because another instance got it in between.
bool ApplicationBase::RetakeSingleInstanceLock() {
  if (m_lock.IsLocked()) return true;
  m_lock = Ryx::SystemMutex(Ryx::Guid::Parse(kSingleInstanceGuid));
  return m_lock.TryLock();
}

void ApplicationBase::ShutdownLogging() {
  // The kit's callbacks are removed first, so its messages stop arriving before the trace log and
  // m_log are emptied.
  VASK_CLIENT_SetLogCallback(nullptr, nullptr);
  VASK_XML_SetLogCallback(nullptr, nullptr);
  Ryx::SetTraceLog(Ryx::LogFile());
  m_log = Ryx::LogFile();
}

// ---- Language

Ryx::Array<Ryx::Locale> ApplicationBase::GetAvailableLocales() {
  // The folders are scanned once and the list is kept, so language folders added later are not
  // noticed.
  std::call_once(m_localesOnce, [this] {
    Ryx::Array<String> folders = Ryx::Folder::List(GetLocaleRootFolder(), String(), Ryx::ListFlags::Folders);
    // Sorting makes the order of the locales independent of the order in which the file system
    // lists the folders.
    folders.Sort([](const String& a, const String& b) { return a.Compare(b) < 0; });
    for (const String& folder : folders) {
      // A folder that is no number, or names no locale we know, is no
      // language of ours (it would be the null locale, which "matches" an
      // empty request).
      int lcid = 0;
      if (!Path::GetFileName(folder).ToInt(lcid) || lcid <= 0) continue;
      // The reverse of FolderLcid: folder 1034 is offered as locale 3082, and
      // GetLocaleResourceFolder turns 3082 back into 1034 to find the files.
      if (lcid == 1034) lcid = 3082;
      const Ryx::Locale locale = Ryx::Locale::FromLcid(static_cast<unsigned long>(lcid));
      if (!locale.IsNull()) m_availableLocales.Append(locale);
    }
  });
  return Ryx::Array<Ryx::Locale>(std::vector<Ryx::Locale>(m_availableLocales.begin(), m_availableLocales.end()));
}

Ryx::Locale ApplicationBase::ChooseUsableLocale(const Ryx::Locale& requested) {
  const Ryx::Array<Ryx::Locale> available = GetAvailableLocales();
  // The request counts only if it equals an available locale. Otherwise the choice is left to
  // BestMatch with US English, and Run treats a null result as having no usable language.
  for (const Ryx::Locale& locale : available)
    if (locale == requested) return locale;
  return Ryx::Locale::BestMatch(available, Ryx::Locale::EnUS());
}

// This is the folder number, not always the locale's own: for 3082 it gives 1034, in document
// paths and in support links alike.
int ApplicationBase::GetLcid() const { return FolderLcid(m_locale.Lcid()); }

// ---- Facts

String ApplicationBase::GetVersion() const {
  return Ryx::System::GetBundleVersion(m_locator->GetBundleFolder()).ToString();
}

String ApplicationBase::ReadModelName() const {
  const Ryx::ByteArray bytes = Ryx::File::ReadAll(GetModelFile());
  if (bytes.IsEmpty()) return String();
  // The length is passed because the bytes read carry no terminating zero. Trim drops a line end
  // after the name, which would otherwise end up in titles and in the support URL.
  return String(reinterpret_cast<const char*>(bytes.ConstData()), bytes.Length()).Trim();
}

// The model is appended with no separator, so the base URL must already end in one.
String ApplicationBase::GetCustomerSupportUrl() const { return GetCustomerSupportBaseUrl() + GetModelName(); }

String ApplicationBase::GetCustomerSupportBaseUrl() { return String(TCS_CUSTOMER_SUPPORT_URL); }

String ApplicationBase::GetOsSupportBaseUrl() { return String(TCS_OS_SUPPORT_URL); }

// Codes 5 and 6 need a minimum patch: (5, 7) is refused and (5, 8) accepted. Codes 7 and 8 pass
// with any patch, and a code not listed, including newer ones, is refused until it is added here.
bool ApplicationBase::IsSupportedOsVersion(int releaseCode, int patch) {
  switch (releaseCode) {
    case 5:
      return patch >= 8;
    case 6:
      return patch >= 2;
    case 7:
    case 8:
      return true;
    default:
      return false;
  }
}

// ---- Folders and files

String ApplicationBase::GetResourcesFolder() const { return m_locator->GetResourcesFolder(); }

String ApplicationBase::GetLocaleRootFolder() const { return Path::Combine(GetResourcesFolder(), "lcid"); }

String ApplicationBase::GetLocaleResourceFolder(const Ryx::Locale& locale) const {
  // Without a locale the root of the language folders is returned, so a localized name is then
  // looked up directly in "lcid".
  if (locale.IsNull()) return GetLocaleRootFolder();
  return Path::Combine(GetLocaleRootFolder(), String::FromInt(FolderLcid(locale.Lcid())));
}

String ApplicationBase::GetLocalizedResourcePath(const String& name) const {
  return Path::Combine(GetLocaleResourceFolder(m_locale), name);
}

String ApplicationBase::GetImagesFolder() const { return Path::Combine(GetResourcesFolder(), "images"); }

String ApplicationBase::GetModelFile() const { return Path::Combine(GetResourcesFolder(), "model.txt"); }

// Built from the bundle's parent folder, not from the resources folder like images and language
// files, so the documents must be shipped beside the bundle.
String ApplicationBase::GetDocumentationFolder() const {
  return Path::Combine(m_locator->GetBundleParentFolder(), "Documentation");
}

String ApplicationBase::GetFaqDocument() const {
  const String help = Path::Combine(GetDocumentationFolder(), "Help");
  return Path::Combine(Path::Combine(help, String::FromInt(GetLcid())), "FAQ.html");
}

String ApplicationBase::GetWirelessSoftwareDocument() const {
  const String help = Path::Combine(GetDocumentationFolder(), "Help");
  return Path::Combine(Path::Combine(help, String::FromInt(GetLcid())), "Disable3rdPartyWireless.pdf");
}

String ApplicationBase::GetLicenseAgreement() const {
  const String eula = Path::Combine(Path::Combine(GetDocumentationFolder(), "Legal"), "Eula");
  return Path::Combine(Path::Combine(eula, String::FromInt(GetLcid())), "eula.rtf");
}

String ApplicationBase::GetAdditionalLicenseNotice() const {
  return Path::Combine(Path::Combine(GetDocumentationFolder(), "Legal"), "license.notice.html");
}

String ApplicationBase::GetApplicationSupportFolder() {
  return Path::Combine(Path::Combine(Ryx::Folder::GetUserApplicationSupport(), kCompanyName), kProductName);
}

String ApplicationBase::GetErrorReportsFolder() {
  return Path::Combine(GetApplicationSupportFolder(), "ErrorReports");
}

String ApplicationBase::GetSettingsFile() {
  return Path::Combine(GetApplicationSupportFolder(), String(kBundleIdentifier) + String(".settings.plist"));
}

String ApplicationBase::GetDebugFile() { return Path::Combine(GetApplicationSupportFolder(), "debug.plist"); }

String ApplicationBase::GetBundledDefaultsFile() const { return Path::Combine(GetResourcesFolder(), "defaults.plist"); }

String ApplicationBase::GetBundledSetting(const String& key) const {
  // A value in m_serviceSettings wins over the bundled file, even when it is empty. A key found in
  // neither place gives an empty string.
  const auto given = m_serviceSettings.find(key.ToUtf8String());
  if (given != m_serviceSettings.end()) return String::FromUtf8(given->second.c_str());
  return Ryx::PlistFile::GetString(GetBundledDefaultsFile(), key, String());
}

String ApplicationBase::GetDaemonFolder() const { return Path::Combine(GetResourcesFolder(), "Daemon"); }

Ryx::Array<String> ApplicationBase::ListFilesInFolder(const String& folder, bool recursive) {
  return Ryx::ListFilesInFolder(folder, recursive);
}

String ApplicationBase::GetErrorText(int32_t code) {
  return GetLocalizedString(String::Format("IDS_%1", GetSetupErrorName(code)));
}

// ---- Documents and sites

void ApplicationBase::LaunchFaq(const String& topic) {
  String path = GetFaqDocument();
  if (!Ryx::File::Exists(path)) {
    m_log.Write(Error, "FAQ document not found at %1", path);
    return;
  }
  path = path.Replace(U'\\', U'/');
  if (!path.StartsWith(U'/')) path = String("/") + path;
  const String url = String("file://") + path + U'#' + topic;
  m_log.Write(Error, "Launching FAQ at %1 with topic %2", url, topic);
  OpenUrl(url);
}

void ApplicationBase::ShowAdditionalLicenseInfo() {
  const String path = GetAdditionalLicenseNotice();
  if (!Ryx::File::Exists(path)) {
    m_log.Write(Error, "Additional license document not found at %1", path);
    return;
  }
  m_log.Write(Info, "Opening additional license document at %1...", path);
  OpenFile(path, String());
}

void ApplicationBase::ShowDisable3rdPartyWirelessDocument() {
  const String path = GetWirelessSoftwareDocument();
  if (!Ryx::File::Exists(path)) {
    m_log.Write(Error, "Disable 3rd Party Wireless document not found at %1", path);
    return;
  }
  OpenFile(path, String());
}

void ApplicationBase::VisitSupportSite() {
  // GetLcid supplies the folder number, so Spanish of Spain asks the site for "?lcid=1034".
  const String url = String::Format("%1?lcid=%2", GetCustomerSupportUrl(), String::FromInt(GetLcid()));
  m_log.Write(Info, "Opening support site at %1...", url);
  OpenUrl(url);
}

void ApplicationBase::VisitOSSupportSite() {
  const String url = String::Format("%1/?lcid=%2", GetOsSupportBaseUrl(), String::FromInt(GetLcid()));
  m_log.Write(Info, "Opening os support site at %1...", url);
  OpenUrl(url);
}

// ---- The kit's log

void ApplicationBase::OnKitLog(int32_t level, void* /*context*/, const char* text) {
  ApplicationBase* application = Instance();
  if (application == nullptr || text == nullptr) return;
  // Levels 0 to 2 are used unchanged; anything else, such as -1 or 7, counts as Verbose. A higher
  // number is less important, so the next test drops messages above the log's level.
  const int mapped = level >= 0 && level <= 2 ? level : Verbose;
  Ryx::LogFile log = application->m_log;
  if (mapped > log.GetLevel()) return;
  // The text may hold several lines; each is written separately so that every one carries the
  // prefix, and blank ones are left out.
  const Ryx::Array<String> lines = String::FromUtf8(text).SplitLines(Ryx::SplitFlags::SkipEmpty);
  for (const String& line : lines) log.Write(mapped, "VASK: %1", line);
}
