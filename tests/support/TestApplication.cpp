/*
 * Stands in for the platform side of the application: requests are answered from injected members
 * and noted in lists and counters that a test reads afterwards. One mutex guards the recorded
 * state, and the getters hand out copies, so a test can look while another thread still records.
 * The injected members are written without that mutex, so set them before other threads start
 * using the object. The free functions at the end split a log file into lines and search those
 * lines.
 */
#include "tests/support/TestApplication.h"

#include <filesystem>
#include <sstream>

#include "platform/system/System.h"
#include "tests/support/TempRoots.h"

namespace test {

TestApplication::TestApplication(const std::string& bundleParent) : m_bundleParent(bundleParent) {
  SetBundleLocator(std::make_unique<FixedBundleLocator>(
      Ryx::String::FromUtf8((BundlePath() + "/Contents/MacOS/Setup").c_str())));
}

bool TestApplication::MakeBundle(const std::vector<std::string>& lcidFolders) {
  bool made = MakeTestFolder(BundlePath() + "/Contents/MacOS") && MakeTestFolder(ResourcesPath() + "/lcid");
  // The call stands before "&& made" so that the remaining folders are still created after one has
  // failed, while a single failure keeps the result false.
  for (const std::string& folder : lcidFolders) made = MakeTestFolder(ResourcesPath() + "/lcid/" + folder) && made;
  return made;
}

// Replaces the whole string table, so entries a test adds must come after this call. MakeBundle
// has to have created lcid/1033 first, because copy_file does not create parent folders.
bool TestApplication::UseEnglishTexts(const std::string& resourcesFolder) {
  strings = {{"IDS_NEXT", "Next"}, {"IDS_CANCEL", "Cancel"}, {"IDS_CLOSE", "Close"},
             {"IDS_GUEST_NETWORK_SSID_SUFFIX", "-Guest"}};
  std::error_code error;
  // A source folder that cannot be opened sets the error and gives an empty iteration, so the
  // final return reports it. A folder that is merely empty counts as success.
  for (const auto& file : std::filesystem::directory_iterator(resourcesFolder + "/lcid/1033", error)) {
    std::filesystem::copy_file(file.path(), ResourcesPath() + "/lcid/1033/" + file.path().filename().string(),
                               std::filesystem::copy_options::overwrite_existing, error);
    // Checked after each copy, since the next successful copy would clear the error.
    if (error) return false;
  }
  return !error;
}

void TestApplication::PrepareWithoutRun(const Ryx::Locale& locale) {
  OpenSettings();
  InitializeLogging();
  SetLocale(locale);
}

bool TestApplication::IsOperatingSystemSupported() {
  // An injected function decides alone, even when it answers false.
  if (operatingSystemSupported) return operatingSystemSupported();
  return IsSupportedOsVersion(Ryx::System::GetOsRelease(), Ryx::System::GetOsVersion().Patch());
}

void TestApplication::LaunchOSUpdate() {
  std::lock_guard<std::mutex> lock(m_mutex);
  ++m_osUpdates;
}

Ryx::String TestApplication::GetLocalizedString(const Ryx::String& name) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const std::string key = Utf8(name);
  // Noted before the search, so names missing from the table show up in StringLookups too.
  m_lookups.push_back(key);
  const auto found = strings.find(key);
  return found == strings.end() ? name : Ryx::String::FromUtf8(found->second.c_str());
}

// Takes the lock itself, and std::mutex is not recursive, so callers must not hold it already.
void TestApplication::Record(std::vector<std::string>& list, const Ryx::String& value) {
  std::lock_guard<std::mutex> lock(m_mutex);
  list.push_back(Utf8(value));
}

void TestApplication::OpenUrl(const Ryx::String& url) { Record(m_urls, url); }

void TestApplication::OpenFile(const Ryx::String& path, const Ryx::String&) { Record(m_files, path); }

void TestApplication::LaunchFaq(const Ryx::String& topic) {
  Record(m_faqTopics, topic);
  // Record has released the mutex by now, so the base class may call back into the recording
  // overrides without a deadlock.
  ApplicationBase::LaunchFaq(topic);
}

void TestApplication::RelaunchUpdatedApplication(const Ryx::String& folder) { Record(m_relaunches, folder); }

void TestApplication::SetBoolBinding(const Ryx::String& name, bool value) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Appends rather than replaces, so Bindings keeps the full history in order.
  m_bindings.push_back({Utf8(name), value ? "true" : "false"});
}

void TestApplication::SetIntBinding(const Ryx::String& name, int value) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bindings.push_back({Utf8(name), std::to_string(value)});
}

void TestApplication::SetStringBinding(const Ryx::String& name, const Ryx::String& value) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bindings.push_back({Utf8(name), Utf8(value)});
}

int TestApplication::RunApplication() { return runApplication ? runApplication() : 0; }

void TestApplication::Terminate() {
  std::lock_guard<std::mutex> lock(m_mutex);
  ++m_terminations;
}

void TestApplication::ActivateOtherInstance() {
  std::lock_guard<std::mutex> lock(m_mutex);
  ++m_activations;
}

std::vector<TestApplication::Binding> TestApplication::Bindings() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_bindings;
}

std::string TestApplication::BindingValue(const std::string& name) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Searches from the newest entry: after values 1 and then 2 for one name, this returns "2". A
  // name never set gives an empty string, just like one set to empty text; Bindings tells them
  // apart.
  for (auto it = m_bindings.rbegin(); it != m_bindings.rend(); ++it)
    if (it->name == name) return it->value;
  return std::string();
}

#define TCS_RECORDED(getter, member)                        \
  std::vector<std::string> TestApplication::getter() const { \
    std::lock_guard<std::mutex> lock(m_mutex);               \
    return member;                                           \
  }
TCS_RECORDED(StringLookups, m_lookups)
TCS_RECORDED(OpenedUrls, m_urls)
TCS_RECORDED(OpenedFiles, m_files)
TCS_RECORDED(FaqTopics, m_faqTopics)
TCS_RECORDED(Relaunches, m_relaunches)
#undef TCS_RECORDED

int TestApplication::OsUpdateLaunches() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_osUpdates;
}

int TestApplication::Terminations() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_terminations;
}

int TestApplication::Activations() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_activations;
}

void TestApplication::OnActivationRequested() {
  std::lock_guard<std::mutex> lock(m_mutex);
  ++m_activationRequests;
}

int TestApplication::ActivationRequests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_activationRequests;
}

std::vector<std::string> LogLines(const Ryx::LogFile& log) {
  std::vector<std::string> lines;
  if (log.IsNull()) return lines;
  std::istringstream in(ReadTestFile(Utf8(log.GetPath())));
  // A closing newline adds no empty line: "a\nb\n" gives two lines, as does "a\nb".
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

namespace {
bool EndsWith(const std::string& text, const std::string& end) {
  // The size test must come first, because the unsigned subtraction would wrap for a shorter text
  // and compare would throw.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
}  // namespace

bool HasLogLine(const std::vector<std::string>& lines, const std::string& message) {
  return CountLogLines(lines, message) > 0;
}

// Matches by line ending, so "not done" also counts for "done".
int CountLogLines(const std::vector<std::string>& lines, const std::string& message) {
  int count = 0;
  for (const std::string& line : lines)
    if (EndsWith(line, message)) ++count;
  return count;
}

bool AnyLogLineMentions(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace test
