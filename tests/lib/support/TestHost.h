#pragma once
// A host for the framework's tests: it records every call, answers bindings
// from a map and serves resource files and images from a fixture folder.

#include <map>
#include <string>
#include <vector>

#include "lib/public/WEXHost.h"
#include "lib/util/WEXValue.h"

namespace wex_test {

struct HostCall {
  std::string name;                     // e.g. "scheduleUpdate", "controlHit"
  wex::WEXElement* element = nullptr;  // the element concerned, if any
  std::string text;                     // a name, text or key of the call
  bool flag = false;
};

class TestHost : public wex::WEXHost, public wex::WEXHostTextObserver {
 public:
  // `folder` holds the files that resourceFileWithName and imageByNameIsFile
  // find (plain UTF-8 path; may be empty).
  explicit TestHost(std::string folder = std::string());

  // What the host answers.
  std::map<std::string, wex::Value> bindings;
  std::vector<std::string> resourceFiles;  // names in the folder, for resourcesURLs
  bool allowClose = true;
  bool allowTextChange = true;
  bool takeKeystrokes = false;

  // What it was asked, in order.
  std::vector<HostCall> calls;
  std::vector<std::string> callNames() const;
  int count(const std::string& name) const;
  void clearCalls() { calls.clear(); }

  void scheduleUpdate() override;
  bool windowElementShouldClose(wex::WEXElement* element) override;
  bool handleFocusChangedWithFocus(wex::WEXElement* element, bool focus) override;
  bool canElementChangeTextTo(wex::WEXElement* element, const Ryx::String& text) override;
  bool handleKeystrokeInElement(const Ryx::String& keystroke, wex::WEXElement* element) override;
  void controlDoubleClicked(wex::WEXElement* element) override;
  void controlHit(wex::WEXElement* element) override;
  wex::Value resolveBinding(const Ryx::String& identifier) override;
  Ryx::String resourceFileWithName(const Ryx::String& name) override;
  Ryx::String imageByNameIsFile(const Ryx::String& name, bool isFile) override;
  std::vector<Ryx::String> resourcesURLs() override;
  void elementTextPropertyChanged(wex::WEXElement* element) override;

  // The folder path of a name (no check that it exists).
  Ryx::String pathOf(const std::string& name) const;

 private:
  void record(const char* name, wex::WEXElement* element = nullptr, std::string text = {}, bool flag = false);
  std::string m_folder;
};

}  // namespace wex_test
