// The product's description file covers the resources: every page as a
// state's SetPage, every sheet file as a sheet over the wizard, and states
// for the bindings that change what a page shows.

#include <dirent.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Darwin/Source/screenwalk/ShowAllDocument.h"

namespace {

using Ryx::String;

// The path starts from a string the build defines, so the tests read the description file in the
// resources' source folder and need no built bundle.
const std::string kShowAll = std::string(TCS_RESOURCES_SOURCE) + "/ShowAll.xml";

using Nodes = ShowAllDocument::Nodes;

// "//Item/State": the description file's items are the root's children.
Nodes itemStates(const ShowAllDocument& document) {
  // The list holds plain pointers into the document's own tree. The document must stay alive as
  // long as the list is used, which is why each test keeps it in a local variable.
  Nodes states;
  for (ShowAllNode* item : ShowAllDocument::children(document.root(), "Item"))
    for (ShowAllNode* state : ShowAllDocument::children(item, "State")) states.push_back(state);
  return states;
}

// Nodes without the attribute are skipped, so an absent value does not turn into an empty name.
// The set folds repeats: a page shown by five states is in it once, and count() on the result is
// either 0 or 1.
std::set<std::string> attributes(const Nodes& nodes, const char* attribute) {
  std::set<std::string> found;
  for (ShowAllNode* node : nodes)
    if (node->hasAttribute(attribute)) found.insert(node->attribute(attribute).ToUtf8String());
  return found;
}

TEST(ShowAllCoverage, EveryPageOfTheWizardIsTheSetPageOfAState) {
  const ShowAllDocument showAll(String::FromUtf8(kShowAll.c_str()), {});
  // A file that can't be read or parsed leaves a null root, so the test stops here before anything
  // walks the tree.
  ASSERT_NE(showAll.root(), nullptr);
  Nodes setPages;
  for (ShowAllNode* state : itemStates(showAll))
    for (ShowAllNode* page : ShowAllDocument::children(state, "SetPage")) setPages.push_back(page);
  const std::set<std::string> pages = attributes(setPages, "PageId");
  // The names are written out rather than read from Setup.wex. A pane dropped from both files
  // would otherwise go unnoticed, because the two would still agree with each other.
  const std::vector<std::string> expected = {
      "PrepareSetupPage", "DownloadingUpdatePage", "WiringInstructionsPage",
      "WiringInstructionsWiredUnplugFromPCPage", "WiringInstructionsWiredUnplugFromModemPage",
      "WiringInstructionsPowerupPage", "WiringInstructionsPlugIncludedIntoHotspotPage",
      "WiringInstructionsPlugIncludedIntoModemPage", "ConnectingPage", "NoUsableAdaptersFoundPage",
      "NativeWiFiDisabledPage", "AirportDisabledPage", "NoSsidsFoundPage", "NoHotspotSsidsFoundPage",
      "WrongSsidOrPasswordPage", "ConnectedToMultipleNetworksPage", "MultipleFactoryResetHotspotsFoundPage",
      "LanCableInstructionsPage", "WrongRouterPasswordPage", "WanCableInstructionsPage",
      "WanConnectionInstructionsPage", "PppoeCredentialsPage", "ConfigureLanPage", "FirmwareUpdatePage",
      "SuccessPage", "CreateAccountPage", "ErrorPage", "CancellingPage", "UnsupportedOperatingSystemPage",
      "AdministratorRequiredPage", "EulaPage"};
  // Adding or removing a page means changing this number as well as the list. The set comparison
  // at the end would not show a name listed twice, but this count does.
  ASSERT_EQ(expected.size(), 31u);
  // Each name is checked with EXPECT, so one run reports every missing page. The check goes one
  // way only: a SetPage naming some page outside the list passes here.
  for (const std::string& page : expected) EXPECT_EQ(pages.count(page), 1u) << page;
  // And the content's panes are exactly these.
  const ShowAllDocument content(String::FromUtf8((std::string(TCS_RESOURCES_SOURCE) + "/markup/Setup.wex").c_str()), {});
  ASSERT_NE(content.root(), nullptr);
  Nodes collapsible;
  // A pane is recognised as a direct child of the content's root that carries a Collapsed
  // attribute, whatever its value. Elements deeper in the file are not looked at, and a direct
  // child without the attribute is not counted as a pane.
  for (const auto& child : content.root()->children)
    if (child->hasAttribute("Collapsed")) collapsible.push_back(child.get());
  const std::set<std::string> panes = attributes(collapsible, "Id");
  EXPECT_EQ(panes, std::set<std::string>(expected.begin(), expected.end()));
}

TEST(ShowAllCoverage, EverySheetFileIsShownOverTheWizard) {
  const ShowAllDocument showAll(String::FromUtf8(kShowAll.c_str()), {});
  Nodes popups;
  // Only sub-items put into PopupContainer count as sheets. The same file added to another
  // container would not satisfy this test.
  for (ShowAllNode* state : itemStates(showAll))
    for (ShowAllNode* add : ShowAllDocument::childrenWhere(state, "AddSubItem", "ContainerId", "PopupContainer"))
      popups.push_back(add);
  const std::set<std::string> sheets = attributes(popups, "SubItem");
  std::vector<std::string> files;
  const std::string folder = std::string(TCS_RESOURCES_SOURCE) + "/markup/sheets";
  // A folder that can't be opened leaves the list empty. The loop over the files would then check
  // nothing and pass, so the count after it is what makes that case fail.
  if (DIR* dir = ::opendir(folder.c_str())) {
    // The length test comes first because size() - 4 would wrap around for shorter names such as
    // "." and "..". It also asks for something before the extension: ".wex" has 4 characters and
    // is left out, "a.wex" has 5 and is taken.
    while (const dirent* entry = ::readdir(dir))
      if (std::string name = entry->d_name; name.size() > 4 && name.substr(name.size() - 4) == ".wex") files.push_back(name);
    ::closedir(dir);
  }
  EXPECT_EQ(files.size(), 6u);
  for (const std::string& file : files) {
    EXPECT_EQ(sheets.count(file), 1u) << file;
    // Each has the sub-item its states name.
    bool hasStates = false;
    // A file may have several SubItem nodes, and one of them with a State of its own is enough.
    for (ShowAllNode* subItem : showAll.descendants("SubItem", "ResourceId", String::FromUtf8(file.c_str())))
      hasStates = hasStates || !ShowAllDocument::children(subItem, "State").empty();
    EXPECT_TRUE(hasStates) << file;
  }
}

// One row of the table: a page, a binding, and the value as it is written in the description file.
// The value is compared as text, so it must be exactly "true" or "false".
struct VariantCase {
  const char* page;
  const char* binding;
  const char* value;
};

class ShowAllVariants : public ::testing::TestWithParam<VariantCase> {};

TEST_P(ShowAllVariants, APageHasAStateForTheBindingValueThatChangesIt) {
  const ShowAllDocument showAll(String::FromUtf8(kShowAll.c_str()), {});
  // A state showing the page that sets the binding to the value.
  bool found = false;
  // The page and the expression must belong to the same state. A state that shows the page and
  // another that sets the binding do not add up to a match, which is why states without the page
  // are skipped whole.
  for (ShowAllNode* state : itemStates(showAll)) {
    if (ShowAllDocument::childrenWhere(state, "SetPage", "PageId", GetParam().page).empty()) continue;
    // Only expressions directly under the state are considered, so a binding set on the item or at
    // the root does not count. The value must also be given as BooleanValue; the same word under
    // another attribute is no match.
    for (ShowAllNode* expression : ShowAllDocument::childrenWhere(state, "SetExpression", "Name", GetParam().binding))
      found = found || (expression->hasAttribute("BooleanValue") &&
                        expression->attribute("BooleanValue") == String::FromUtf8(GetParam().value));
  }
  EXPECT_TRUE(found) << GetParam().page << " " << GetParam().binding << "=" << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowAllVariants,
    ::testing::Values(VariantCase{"WiringInstructionsPage", "ProblemStillNotFixed", "true"},
                      VariantCase{"LanCableInstructionsPage", "ProblemStillNotFixed", "true"},
                      VariantCase{"WanCableInstructionsPage", "ProblemStillNotFixed", "true"},
                      VariantCase{"WrongSsidOrPasswordPage", "WrongSsidOrPasswordWrongSsid", "false"},
                      VariantCase{"WrongSsidOrPasswordPage", "Fulfilled8To63CountInputValidation", "true"},
                      VariantCase{"WrongSsidOrPasswordPage", "Fulfilled8To63CountInputValidation", "false"},
                      VariantCase{"WrongRouterPasswordPage", "Show1To63CountInputValidation", "true"},
                      VariantCase{"PppoeCredentialsPage", "Fulfilled1To63CountInputValidation", "false"},
                      VariantCase{"ConfigureLanPage", "FulfilledAlphabetInputValidation", "true"},
                      VariantCase{"ConfigureLanPage", "FulfilledNumbersInputValidation", "false"},
                      VariantCase{"SuccessPage", "SuccessSecondTimeShown", "true"},
                      VariantCase{"SuccessPage", "IsHotspotAlreadyConfigured", "true"},
                      VariantCase{"SuccessPage", "IsHotspotSecured", "true"},
                      VariantCase{"SuccessPage", "InternetConnected", "false"},
                      VariantCase{"SuccessPage", "SupportsLocalUI", "true"},
                      VariantCase{"UnsupportedOperatingSystemPage", "FutureUnsupportedOperatingSystem", "true"},
                      VariantCase{"ConnectingPage", "ProgressUpdatingFirmware", "true"}),
    [](const auto& info) {
      // The test name needs all three parts to be unique: WrongSsidOrPasswordPage has rows for
      // Fulfilled8To63CountInputValidation with both "true" and "false". GoogleTest accepts only
      // letters, digits and underscores here, so a new row must keep to those.
      return std::string(info.param.page) + "_" + info.param.binding + "_" + info.param.value;
    });

}  // namespace
