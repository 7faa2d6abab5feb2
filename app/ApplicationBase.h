#pragma once
// The platform-neutral half of the application object. Run performs the
// whole life of the process in a fixed order (settings lists, log, command
// line, single-instance lock, language, published properties, HTTP library,
// the platform's event loop, the orderly end); the object also gives every
// other part of the system its shared services: the log, the language, the
// resource, document and per-user folders, the model name, the version,
// localized error texts, and an inert debug-value store.
//
// Every part reaches it through Instance(), which is set only while Run
// executes. Its platform operations are implemented by the platform's
// application object; all of it runs on the main thread except OnKitLog.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/BundleLocator.h"
#include "platform/core/Array.h"
#include "platform/core/Locale.h"
#include "platform/core/String.h"
#include "platform/networking/DaemonClient.h"
#include "platform/system/LogFile.h"
#include "platform/system/NamedMutex.h"
#include "platform/system/PlistSettings.h"

class ApplicationBase {
 public:
  static constexpr const char* kCompanyName = "Tovel Systems";
  static constexpr const char* kProductName = "Tovel Connect Setup";
  static constexpr const char* kBundleIdentifier = "com.tovelsystems.TovelConnectSetup";
  static constexpr const char* kSingleInstanceGuid = "720FB1FF-9101-4CFE-A7AE-E1421B05918A";

  ApplicationBase();
  ApplicationBase(const ApplicationBase&) = delete;
  ApplicationBase& operator=(const ApplicationBase&) = delete;
  virtual ~ApplicationBase();

  // The application object while Run executes; null before and after.
  static ApplicationBase* Instance();

  // ---- Platform operations
  virtual bool IsOperatingSystemSupported() = 0;
  virtual void LaunchOSUpdate() = 0;
  virtual int32_t GetInitializationResult() = 0;
  virtual Ryx::String GetLocalizedString(const Ryx::String& name) = 0;
  virtual void OpenUrl(const Ryx::String& url) = 0;
  virtual void OpenFile(const Ryx::String& path, const Ryx::String& application) = 0;
  // The documents, found by language.
  virtual void LaunchFaq(const Ryx::String& topic);
  virtual void ShowAdditionalLicenseInfo();
  virtual void ShowDisable3rdPartyWirelessDocument();
  virtual void RelaunchUpdatedApplication(const Ryx::String& folder) = 0;
  virtual void SetBoolBinding(const Ryx::String& name, bool value) = 0;
  virtual void SetIntBinding(const Ryx::String& name, int value) = 0;
  virtual void SetStringBinding(const Ryx::String& name, const Ryx::String& value) = 0;
  // The platform's event loop: returns when the application has ended.
  virtual int RunApplication() = 0;
  // Asks the event loop to end; the orderly end follows when it has returned.
  virtual void Terminate() = 0;
  virtual void ActivateOtherInstance() = 0;

  // ---- The run
  // Publishes the instance for the length of Run; Run's result.
  int Execute(const Ryx::String& commandLine);
  int Run(const Ryx::String& commandLine);
  // Once only: "Beginning shutdown..." and Terminate.
  void Shutdown();

  // The steps of Run, in its order.
  void OpenSettings();
  void InitializeLogging();
  // The keys of the bundled defaults (GetBundledDefaultsFile): the cipher's
  // default key and the daemon client's key. An entry that is missing or no
  // data leaves that key unset; the log names the key, never its value.
  // Before the daemon client is first used: it is keyed when it is made.
  void InstallBundledDefaults();
  // False when an option lacks its argument.
  bool ParseCommandLine(const Ryx::String& commandLine);
  void PublishApplicationProperties();
  void ReleaseSingleInstanceLock();
  // Takes the lock again after a release (a relaunch that did not start);
  // false when another instance holds it meanwhile.
  bool RetakeSingleInstanceLock();
  void ShutdownLogging();

  // ---- Language
  // The locales of the numbered folders under lcid/ (1034 read as 3082), by
  // folder name; folders that name no usable locale are left out. Read once.
  Ryx::Array<Ryx::Locale> GetAvailableLocales();
  // The available locale equal to the requested one, else the best match for
  // the user, else en_US.
  Ryx::Locale ChooseUsableLocale(const Ryx::Locale& requested);
  // The application locale's LCID, 3082 reported as 1034 (the folder name).
  int GetLcid() const;
  Ryx::Locale GetLocale() const { return m_locale; }

  // ---- Facts
  Ryx::String GetVersion() const;
  // model.txt, each byte 1..127 as that character and any other as U+FFFD,
  // trimmed; empty when missing.
  Ryx::String ReadModelName() const;
  Ryx::String GetModelName() const { return ReadModelName(); }
  Ryx::String GetCustomerSupportUrl() const;
  static Ryx::String GetCustomerSupportBaseUrl();
  static Ryx::String GetOsSupportBaseUrl();
  bool IsUpdate() const { return m_isUpdate; }
  Ryx::LogFile GetLog() const { return m_log; }
  Ryx::PlistSettings GetSettingsList() const { return m_settings; }
  Ryx::PlistSettings GetDebugList() const { return m_debugList; }

  // The release-code and patch rule of the supported systems: 10.5.8 and
  // later 10.5, 10.6.2 and later 10.6, 10.7, and 10.8 (the release code of
  // every later system).
  static bool IsSupportedOsVersion(int releaseCode, int patch);

  // ---- Folders and files
  Ryx::String GetResourcesFolder() const;
  Ryx::String GetLocaleRootFolder() const;
  // The locale root for an empty locale.
  Ryx::String GetLocaleResourceFolder(const Ryx::Locale& locale) const;
  Ryx::String GetLocalizedResourcePath(const Ryx::String& name) const;
  Ryx::String GetImagesFolder() const;
  Ryx::String GetModelFile() const;
  Ryx::String GetDocumentationFolder() const;
  Ryx::String GetFaqDocument() const;
  Ryx::String GetWirelessSoftwareDocument() const;
  Ryx::String GetLicenseAgreement() const;
  Ryx::String GetAdditionalLicenseNotice() const;
  static Ryx::String GetApplicationSupportFolder();
  static Ryx::String GetErrorReportsFolder();
  static Ryx::String GetSettingsFile();
  static Ryx::String GetDebugFile();
  // defaults.plist in the resources.
  Ryx::String GetBundledDefaultsFile() const;
  // A text setting of the bundled defaults (the maker's service addresses);
  // empty when the file or the key is missing.
  Ryx::String GetBundledSetting(const Ryx::String& key) const;
  // Service settings that take the bundled ones' place (a simulated host's
  // run names its peers' addresses); set before the run, read on any thread.
  void SetServiceSettings(std::map<std::string, std::string> settings) { m_serviceSettings = std::move(settings); }
  // The installer tool, its script and the daemon: Daemon in the resources.
  Ryx::String GetDaemonFolder() const;
  // The full paths of the files in the folder (and its subfolders when
  // recursive), in Ryx::Folder::List's order; empty for a missing folder.
  static Ryx::Array<Ryx::String> ListFilesInFolder(const Ryx::String& folder, bool recursive);

  // ---- The privileged daemon
  // The application's one client, kept for the object's life: made on first
  // use with the application's log and GetDaemonFolder(), and handed the log
  // again when logging starts. Never used from two threads at once (the main
  // thread before and after setup, the setup thread while it runs).
  Ryx::Networking::DaemonClient& GetDaemonClient();

  // "IDS_" and the code's name, looked up in the string table.
  Ryx::String GetErrorText(int32_t code);

  void VisitSupportSite();
  void VisitOSSupportSite();

  // ---- Debug values: inert in this system.
  bool GetDebugBool(const Ryx::String&) const { return false; }
  int GetDebugInt(const Ryx::String&) const { return -1; }
  Ryx::String GetDebugString(const Ryx::String&) const { return Ryx::String(); }
  void SetDebugBool(const Ryx::String&, bool) {}
  void SetDebugInt(const Ryx::String&, int) {}
  void SetDebugString(const Ryx::String&, const Ryx::String&) {}
  void RemoveDebugValue(const Ryx::String&) {}
  bool IsRunSilentSetup() const { return false; }
  bool IsRunStressTest() const { return false; }

  // The kit's log callback: any thread; reads only the log's level.
  static void OnKitLog(int32_t level, void* context, const char* text);

  // Test hooks.
  void SetBundleLocator(std::unique_ptr<BundleLocator> locator);
  // Replaces the daemon client (a null one: made again on next use). A
  // reference GetDaemonClient gave before is no longer valid.
  void SetDaemonClient(std::unique_ptr<Ryx::Networking::DaemonClient> client);
  const BundleLocator& GetBundleLocator() const { return *m_locator; }
  // Publishes an application object for a scope, as Execute does around Run.
  class ScopedInstance {
   public:
    explicit ScopedInstance(ApplicationBase* application);
    ScopedInstance(const ScopedInstance&) = delete;
    ScopedInstance& operator=(const ScopedInstance&) = delete;
    ~ScopedInstance();

   private:
    ApplicationBase* m_previous;
  };

 protected:
  void SetLocale(const Ryx::Locale& locale) { m_locale = locale; }

 private:
  Ryx::LogFile m_log;
  std::atomic<bool> m_shutdownStarted{false};
  Ryx::SystemMutex m_lock;
  Ryx::Locale m_locale;
  bool m_isUpdate = false;
  Ryx::PlistSettings m_settings;
  Ryx::PlistSettings m_debugList;
  std::map<std::string, std::string> m_serviceSettings;

  std::unique_ptr<BundleLocator> m_locator;
  std::once_flag m_localesOnce;
  Ryx::Array<Ryx::Locale> m_availableLocales;

  // Last: it goes first, while the rest of the object is still whole (it
  // uninstalls the daemon when this run installed it).
  std::mutex m_daemonClientLock;
  std::unique_ptr<Ryx::Networking::DaemonClient> m_daemonClient;
};
