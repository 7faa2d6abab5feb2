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

const std::string kShowAll = std::string(TCS_RESOURCES_SOURCE) + "/ShowAll.xml";

std::set<std::string> values(const ShowAllDocument& document, const char* path) {
  std::set<std::string> found;
  for (xmlNode* node : document.nodesForXPath(path, nullptr))
    found.insert(ShowAllDocument::stringValue(node).ToUtf8String());
  return found;
}

TEST(ShowAllCoverage, EveryPageOfTheWizardIsTheSetPageOfAState) {
  const ShowAllDocument showAll(String::FromUtf8(kShowAll.c_str()), {});
  ASSERT_NE(showAll.root(), nullptr);
  const std::set<std::string> pages = values(showAll, "//Item/State/SetPage/@PageId");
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
  ASSERT_EQ(expected.size(), 31u);
  for (const std::string& page : expected) EXPECT_EQ(pages.count(page), 1u) << page;
  // And the content's panes are exactly these.
  const ShowAllDocument content(String::FromUtf8((std::string(TCS_RESOURCES_SOURCE) + "/markup/Setup.wex").c_str()), {});
  const std::set<std::string> panes = values(content, "/*/*[@Collapsed]/@Id");
  EXPECT_EQ(panes, std::set<std::string>(expected.begin(), expected.end()));
}

TEST(ShowAllCoverage, EverySheetFileIsShownOverTheWizard) {
  const ShowAllDocument showAll(String::FromUtf8(kShowAll.c_str()), {});
  const std::set<std::string> sheets = values(showAll, "//Item/State/AddSubItem[@ContainerId='PopupContainer']/@SubItem");
  std::vector<std::string> files;
  const std::string folder = std::string(TCS_RESOURCES_SOURCE) + "/markup/sheets";
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir))
      if (std::string name = entry->d_name; name.size() > 4 && name.substr(name.size() - 4) == ".wex") files.push_back(name);
    ::closedir(dir);
  }
  EXPECT_EQ(files.size(), 6u);
  for (const std::string& file : files) {
    EXPECT_EQ(sheets.count(file), 1u) << file;
    // Each has the sub-item its states name.
    EXPECT_EQ(showAll.nodesForXPath(String::FromUtf8(("//SubItem[@ResourceId='" + file + "']/State").c_str()), nullptr)
                  .empty(),
              false)
        << file;
  }
}

struct VariantCase {
  const char* page;
  const char* binding;
  const char* value;
};

class ShowAllVariants : public ::testing::TestWithParam<VariantCase> {};

TEST_P(ShowAllVariants, APageHasAStateForTheBindingValueThatChangesIt) {
  const ShowAllDocument showAll(String::FromUtf8(kShowAll.c_str()), {});
  const std::string path = std::string("//Item/State[SetPage/@PageId='") + GetParam().page +
                           "' and SetExpression[@Name='" + GetParam().binding + "' and @BooleanValue='" +
                           GetParam().value + "']]";
  EXPECT_FALSE(showAll.nodesForXPath(String::FromUtf8(path.c_str()), nullptr).empty()) << path;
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
      return std::string(info.param.page) + "_" + info.param.binding + "_" + info.param.value;
    });

}  // namespace
