/*
 * Stands in for the wizard's owner: file lookups and bindings are answered from maps a test can
 * edit, and events are written down as strings in arrival order. Lookups, event calls and log
 * lines go to separate lists, so a test can check one without filtering out the others.
 */
#pragma once
// A wizard owner for the shell's tests: it records what the wizard asks and
// finds the bundle's English files by name.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Darwin/Source/TovelConnectWizard.h"
#include "lib/public/WEXElement.h"

namespace shell_test {

// Ends in a slash so a file name can be appended directly; kResources has none, so its users add
// their own.
inline const std::string kLanguage = std::string(TCS_BUNDLE_RESOURCES_FOLDER) + "/lcid/1033/";
inline const std::string kResources = TCS_BUNDLE_RESOURCES_FOLDER;

inline Ryx::String path(const std::string& text) { return Ryx::String::FromUtf8(text.c_str()); }

// Records what the wizard asks; finds files by name in a map.
class RecordingOwner : public WizardOwner {
 public:
  RecordingOwner() {
    files["QuenDialogFrame.wex"] = kLanguage + "QuenDialogFrame.wex";
    files["Setup.wex"] = kLanguage + "Setup.wex";
    files["InputValidation.wex"] = kLanguage + "InputValidation.wex";
    files["SupportLinks.wex"] = kLanguage + "SupportLinks.wex";
    files["Setup.prc"] = kResources + "/Setup.prc";
    files["QuenBase.prc"] = kResources + "/QuenBase.prc";
  }

  std::map<std::string, std::string> files;  // "name.extension" (or a bare name) -> path
  std::vector<std::string> lookups, calls, logs;
  // The binding values the markup reads, beside the title.
  std::map<std::string, std::string> bindings{{"AllowUserToClose", "true"}};
  // The result given for every recorded event that returns a bool; set it to false before the
  // event to play an owner that declines.
  bool answer = true;
  // Optional hook, run at the start of each ResolveBinding call, that lets a test act in the
  // middle of a binding lookup.
  std::function<void()> duringBinding;

  // Joins name and extension with a dot, so "Setup" and "wex" look up "Setup.wex"; with an empty
  // extension the bare name is the key. The key is recorded before the search, so misses show up
  // in lookups too, and a miss returns an empty string.
  Ryx::String FindLocalizedResource(const Ryx::String& name, const Ryx::String& extension) override {
    std::string key = name.ToUtf8String();
    if (!extension.IsEmpty()) key += "." + extension.ToUtf8String();
    lookups.push_back(key);
    const auto found = files.find(key);
    return found == files.end() ? Ryx::String() : path(found->second);
  }
  wex::Value ResolveBinding(const Ryx::String& name) override {
    // Runs before the map is read, so a change it makes to bindings already counts for this call.
    if (duringBinding) duringBinding();
    // Answered ahead of the map, so a "Title" entry in bindings has no effect.
    if (name == Ryx::String("Title")) return wex::Value(Ryx::String("Router Setup"));
    const auto found = bindings.find(name.ToUtf8String());
    return found == bindings.end() ? wex::Value() : wex::Value(path(found->second));
  }
  bool ShouldTerminate() override { return record("ShouldTerminate"); }
  // Only the id is recorded, so gaining and losing focus leave the same entry.
  bool HandleFocusChanged(const Ryx::String& id, bool) override { return record("Focus " + id.ToUtf8String()); }
  bool HandleTextChanged(const Ryx::String& id, const Ryx::String&) override { return record("Text " + id.ToUtf8String()); }
  bool HandleCheckBoxHit(wex::WEXElement* e) override { return record("CheckBox " + e->elementId().ToUtf8String()); }
  bool HandleButtonHit(wex::WEXElement* e) override { return record("Button " + e->elementId().ToUtf8String()); }
  bool HandleLocaleListHit(wex::WEXElement* e) override { return record("LocaleList " + e->elementId().ToUtf8String()); }
  void HandleListDoubleClick(wex::WEXElement* e) override { record("DoubleClick " + e->elementId().ToUtf8String()); }
  void LogInfo(const Ryx::String& line) override { logs.push_back(line.ToUtf8String()); }

 private:
  // Logs the call before returning answer, so declined events are listed as well.
  bool record(const std::string& call) {
    calls.push_back(call);
    return answer;
  }
};

}  // namespace shell_test
