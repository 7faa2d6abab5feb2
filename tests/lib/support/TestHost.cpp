/*
 * Plays the host for elements under test. Each host call is recorded before its answer is worked
 * out, so refused requests and failed lookups appear in the list too, in the order they came.
 * Answers come from public fields that a test may change between calls, while file lookups also
 * ask the disk and answer an empty string when there is no regular file.
 */
#include "tests/lib/support/TestHost.h"

#include <sys/stat.h>

#include "tests/support/TempRoots.h"

namespace wex_test {

TestHost::TestHost(std::string folder) : m_folder(std::move(folder)) {}

// Keeps order and repeats, so a test can compare a whole sequence of calls.
std::vector<std::string> TestHost::callNames() const {
  std::vector<std::string> names;
  for (const auto& call : calls) names.push_back(call.name);
  return names;
}

int TestHost::count(const std::string& name) const {
  int n = 0;
  for (const auto& call : calls) n += call.name == name ? 1 : 0;
  return n;
}

void TestHost::record(const char* name, wex::WEXElement* element, std::string text, bool flag) {
  // The element is kept as a plain pointer that does not keep it alive; use it only while the
  // element exists.
  calls.push_back({name, element, std::move(text), flag});
}

void TestHost::scheduleUpdate() { record("scheduleUpdate"); }

bool TestHost::windowElementShouldClose(wex::WEXElement* element) {
  record("windowElementShouldClose", element);
  return allowClose;
}

bool TestHost::handleFocusChangedWithFocus(wex::WEXElement* element, bool focus) {
  record("handleFocusChangedWithFocus", element, {}, focus);
  // A fixed answer, with no field to change it; the flag of the record tells which way the focus
  // went.
  return true;
}

bool TestHost::canElementChangeTextTo(wex::WEXElement* element, const Ryx::String& text) {
  // The proposed text is recorded even when the change is then refused.
  record("canElementChangeTextTo", element, test::Utf8(text));
  return allowTextChange;
}

bool TestHost::handleKeystrokeInElement(const Ryx::String& keystroke, wex::WEXElement* element) {
  record("handleKeystrokeInElement", element, test::Utf8(keystroke));
  return takeKeystrokes;
}

void TestHost::controlDoubleClicked(wex::WEXElement* element) { record("controlDoubleClicked", element); }

void TestHost::controlHit(wex::WEXElement* element) { record("controlHit", element); }

wex::Value TestHost::resolveBinding(const Ryx::String& identifier) {
  const std::string name = test::Utf8(identifier);
  record("resolveBinding", nullptr, name);
  // Looking up with find leaves the map as it was; an unknown name gives a default-made value.
  const auto found = bindings.find(name);
  return found == bindings.end() ? wex::Value() : found->second;
}

Ryx::String TestHost::pathOf(const std::string& name) const {
  return Ryx::String::FromUtf8((m_folder + "/" + name).c_str());
}

namespace {
bool isFile(const std::string& path) {
  struct stat info {};
  // A folder of the wanted name does not count as a file.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
}  // namespace

Ryx::String TestHost::resourceFileWithName(const Ryx::String& name) {
  const std::string text = test::Utf8(name);
  record("resourceFileWithName", nullptr, text);
  // Without the check for an empty folder, a name would be looked up from the root of the file
  // system.
  if (m_folder.empty() || text.empty() || !isFile(m_folder + "/" + text)) return {};
  return pathOf(text);
}

Ryx::String TestHost::imageByNameIsFile(const Ryx::String& name, bool file) {
  const std::string text = test::Utf8(name);
  record("imageByNameIsFile", nullptr, text, file);
  // With the flag set the name is a whole path. Otherwise "a.png" in the folder "fixtures" becomes
  // "fixtures/images/a.png".
  const std::string path = file ? text : m_folder + "/images/" + text;
  if (text.empty() || !isFile(path)) return {};
  return Ryx::String::FromUtf8(path.c_str());
}

std::vector<Ryx::String> TestHost::resourcesURLs() {
  record("resourcesURLs");
  std::vector<Ryx::String> paths;
  // Unlike resourceFileWithName, this does not look at the disk, so a test can list a file that is
  // absent.
  for (const auto& name : resourceFiles) paths.push_back(pathOf(name));
  return paths;
}

void TestHost::elementTextPropertyChanged(wex::WEXElement* element) { record("elementTextPropertyChanged", element); }

}  // namespace wex_test
