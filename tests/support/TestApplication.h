#pragma once
// An application object for tests: its bundle lies in a folder of the test's
// (a locator with an executable path under it), its per-user folders follow
// the test's roots, and everything the platform would do is injectable and
// recorded: the string table, the actions (addresses and files opened,
// relaunches, FAQ topics, the OS update), the bindings, the event loop,
// termination and activation of another instance.
//
// Recording is guarded: the setup thread also looks up strings.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/ApplicationBase.h"

namespace test {

class TestApplication : public ApplicationBase {
 public:
  // The bundle is <bundleParent>/Setup.app; nothing is created.
  explicit TestApplication(const std::string& bundleParent);

  // Builds the bundle's folders: Contents/MacOS, Contents/Resources and
  // Resources/lcid/<n> for each name given.
  bool MakeBundle(const std::vector<std::string>& lcidFolders = {"1033"});
  std::string BundlePath() const { return m_bundleParent + "/Setup.app"; }
  std::string ResourcesPath() const { return BundlePath() + "/Contents/Resources"; }

  // The English texts the steps look up (button titles, the guest suffix),
  // and the network proposals' word lists copied from
  // <resourcesFolder>/lcid/1033 into the bundle; false when one is not copied.
  bool UseEnglishTexts(const std::string& resourcesFolder);

  // Settings lists, log and locale as Run would set them, without a run.
  void PrepareWithoutRun(const Ryx::Locale& locale = Ryx::Locale::EnUS());
  void UseLocale(const Ryx::Locale& locale) { SetLocale(locale); }

  // ---- Injected answers
  std::function<bool()> operatingSystemSupported;  // default: the rule on the simulated Mac
  int32_t initializationResult = 0;
  std::map<std::string, std::string> strings;  // a missing name answers the name itself
  std::function<int()> runApplication;         // default: answers 0 at once

  // ---- Recorded
  struct Binding {
    std::string name;
    std::string value;  // "true"/"false", decimal, or the text
  };
  std::vector<Binding> Bindings() const;
  std::string BindingValue(const std::string& name) const;  // the last value set
  std::vector<std::string> StringLookups() const;
  std::vector<std::string> OpenedUrls() const;
  std::vector<std::string> OpenedFiles() const;
  std::vector<std::string> FaqTopics() const;
  std::vector<std::string> Relaunches() const;
  int OsUpdateLaunches() const;
  int Terminations() const;
  int Activations() const;
  // "activate" received from a second instance.
  int ActivationRequests() const;

  // ---- ApplicationBase
  bool IsOperatingSystemSupported() override;
  void LaunchOSUpdate() override;
  int32_t GetInitializationResult() override { return initializationResult; }
  Ryx::String GetLocalizedString(const Ryx::String& name) override;
  void OpenUrl(const Ryx::String& url) override;
  void OpenFile(const Ryx::String& path, const Ryx::String& application) override;
  void LaunchFaq(const Ryx::String& topic) override;
  void RelaunchUpdatedApplication(const Ryx::String& folder) override;
  void SetBoolBinding(const Ryx::String& name, bool value) override;
  void SetIntBinding(const Ryx::String& name, int value) override;
  void SetStringBinding(const Ryx::String& name, const Ryx::String& value) override;
  int RunApplication() override;
  void Terminate() override;
  void ActivateOtherInstance() override;
  void OnActivationRequested() override;

 private:
  void Record(std::vector<std::string>& list, const Ryx::String& value);

  std::string m_bundleParent;
  mutable std::mutex m_mutex;
  std::vector<Binding> m_bindings;
  std::vector<std::string> m_lookups;
  std::vector<std::string> m_urls;
  std::vector<std::string> m_files;
  std::vector<std::string> m_faqTopics;
  std::vector<std::string> m_relaunches;
  int m_osUpdates = 0;
  int m_terminations = 0;
  int m_activations = 0;
  int m_activationRequests = 0;
};

// The lines of a log file, as UTF-8.
std::vector<std::string> LogLines(const Ryx::LogFile& log);
// The lines that end with the message (the part after the level tag).
bool HasLogLine(const std::vector<std::string>& lines, const std::string& message);
int CountLogLines(const std::vector<std::string>& lines, const std::string& message);
// Whether any line holds the text anywhere (for texts that must never be logged).
bool AnyLogLineMentions(const std::vector<std::string>& lines, const std::string& text);

}  // namespace test
