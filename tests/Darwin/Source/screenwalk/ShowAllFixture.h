/*
 * Loads one named state at a time into a real controller, and lets a test inspect the resulting
 * elements, bindings, log lines and failed assertions. ShowAllTest first fills the fake
 * application's file table and then builds the controller, which turns to that application for
 * files, binding values and strings. Both records start filling during construction, and load()
 * empties them before each state, so what a test reads afterwards belongs to the last load.
 * Construction and teardown follow a fixed order, because the controller depends on the
 * application and on the initialized element library.
 */
#pragma once
// The screen walk over the small description file of fixture/: a fake
// application (files by name, a string table, a log) and a controller made
// over it, with the assertions of each state recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Darwin/Source/screenwalk/TovelConnectShowAllScreensController.h"
#include "lib/public/WEXElement.h"
#include "lib/public/WEXInitialize.h"
#include "port/appkit/AssertionHandler.h"
#include "port/appkit/RunLoop.h"
#include "tests/support/ProjectFonts.h"

namespace screenwalk_test {

using Ryx::String;

inline std::string utf8(const String& text) { return text.ToUtf8String(); }

// The application's side: files by "name.extension", a string table, a log.
class FakeApplication : public ScreenWalkApplication {
 public:
  // The table is keyed by the joined name, so "Pages" with "wex" looks up "Pages.wex", while an
  // empty extension adds no dot. An unknown file gives an empty string.
  String FindLocalizedResource(const String& name, const String& extension) override {
    std::string key = utf8(name);
    if (!extension.IsEmpty()) key += "." + utf8(extension);
    const auto found = files.find(key);
    return found == files.end() ? String() : String::FromUtf8(found->second.c_str());
  }
  wex::Value ResolveBinding(const String& name) override {
    if (name == String("Title")) return wex::Value(String("Router Setup"));
    // Published by the application from its start, as the direction of its language.
    if (name == String("LayoutDirection")) return wex::Value(String(rightToLeft ? "RightToLeft" : "LeftToRight"));
    // Any other name has no value, which binding() shows as "(nil)".
    return wex::Value();
  }
  // An unknown key gives nullopt, which keeps it apart from a key whose text is empty.
  std::optional<String> LookupLocalizedString(const String& key) override {
    const auto found = strings.find(utf8(key));
    if (found == strings.end()) return std::nullopt;
    return String::FromUtf8(found->second.c_str());
  }
  bool IsRightToLeft() override { return rightToLeft; }
  void LogInfo(const String& line) override { log.push_back(utf8(line)); }

  std::map<std::string, std::string> files;
  std::map<std::string, std::string> strings{{"IDS_HELLO", "Hello there"}};
  std::vector<std::string> log;
  bool rightToLeft = false;
};

class ShowAllTest : public ::testing::Test {
 protected:
  ShowAllTest() : scoped(assertions) {
    test::UseProjectFonts();
    wex::WEXInitialize();
    for (const char* file : {"ShowAll.xml", "QuenDialogFrame.wex", "Pages.wex", "Piece.wex", "Leaf.wex",
                             "ExtraPanes.wex", "Prompt.wex", "TallPrompt.wex"})
      application.files[file] = std::string(SCREENWALK_FIXTURE) + "/" + file;
    // The buttons' picture, as the bundle has it.
    application.files["button.png"] = std::string(TCS_BUNDLE_RESOURCES_FOLDER) + "/images/button.png";
    controller = std::make_unique<TovelConnectShowAllScreensController>(
        application, String::FromUtf8(application.files["ShowAll.xml"].c_str()), std::vector<String>{});
  }
  // The controller goes first, while the element library is still initialized. Left to the
  // member's own destructor, its elements would be destroyed after WEXUninitialize.
  ~ShowAllTest() override {
    controller.reset();
    wex::WEXUninitialize();
  }

  wex::WEXElement* root() { return controller->WEX(); }
  wex::WEXElement* find(const char* id) { return root()->findElementWithId(id); }
  // "(nil)" stands for a binding without a value, so tests can tell it from one holding empty
  // text.
  std::string binding(wex::WEXElement* element, const char* name) {
    const wex::Value value = element->valueForBinding(name);
    return value.isNil() ? "(nil)" : utf8(value.stringValue());
  }
  // The whole line must match, not a part of it.
  bool logged(const std::string& line) const {
    return std::find(application.log.begin(), application.log.end(), line) != application.log.end();
  }
  std::vector<std::string> assertionMessages() const {
    std::vector<std::string> messages;
    for (const auto& failure : assertions.failures) messages.push_back(utf8(failure.message));
    return messages;
  }
  void load(const char* item, const char* state) {
    // What the controller logged while being built is lost here, so a test about construction must
    // look before its first load.
    application.log.clear();
    assertions.failures.clear();
    controller->loadItemState(String::FromUtf8(item), String::FromUtf8(state));
  }

  // The declaration order matters. The assertion recorder exists before the scope that installs it
  // and before the controller, so failures during construction are recorded, and the application
  // outlives the controller that uses it.
  ns::VirtualTime time;
  ns::RecordingAssertionHandler assertions;
  ns::ScopedAssertionHandler scoped;
  FakeApplication application;
  std::unique_ptr<TovelConnectShowAllScreensController> controller;
};

}  // namespace screenwalk_test
