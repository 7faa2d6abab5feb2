// The wizard window over the bundle's markup of every shipped language keeps
// the one size its frame gives it on every page, filled by the frame's layers;
// a page taller than that makes it taller, never narrower; and every sheet
// fits inside it (MaxWidth = window width - 20, MaxHeight = window height -
// 10). No element is pressed below its own minimum size.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Darwin/Source/TovelConnectSheet.h"
#include "Darwin/Source/WizardResourceNames.h"
#include "codes/SetupPage.h"
#include "lib/elements/WEXBaseElement.h"
#include "lib/public/WEXInitialize.h"
#include "port/appkit/Window.h"
#include "tests/Darwin/Source/RecordingWizardOwner.h"
#include "tests/support/CaseNames.h"

namespace {

using shell_test::kResources;
using shell_test::path;

// The frame's size, as its markup states it.
constexpr double kWidth = 640;
constexpr double kHeight = 480;

// Every element shown (not collapsed) at least as large as its MinWidth and
// MinHeight say; the names of those that are not.
std::string Squeezed(wex::WEXElement* element) {
  if (element->boolValueForProperty("Collapsed")) return {};
  std::string found;
  if (auto* base = dynamic_cast<wex::WEXBaseElement*>(element)) {
    const ns::Size size = base->borderRect().size;
    if (size.width < element->intValueForProperty("MinWidth") || size.height < element->intValueForProperty("MinHeight"))
      found += " " + element->elementName().ToUtf8String() + "'" + element->elementId().ToUtf8String() + "'";
  }
  for (const auto& child : element->children()) found += Squeezed(child.get());
  return found;
}

class WizardWindowSize : public ::testing::TestWithParam<const char*> {
 protected:
  WizardWindowSize() : language(kResources + "/lcid/" + GetParam() + "/") {
    wex::WEXInitialize();
    for (const char* name : {WizardResources::FrameFile, WizardResources::ContentFile, "InputValidation.wex",
                             "SupportLinks.wex"})
      owner.files[name] = language + name;
    wizard = std::make_unique<TovelConnectWizard>(owner, path(language + WizardResources::FrameFile),
                                                  path(language + WizardResources::ContentFile));
  }
  ~WizardWindowSize() override {
    wizard.reset();
    wex::WEXUninitialize();
  }

  ns::Window* Window() { return wizard->rootElement()->window(); }
  // The element's frame in its parent's content view.
  ns::Rect Frame(const char* id) {
    auto* element = dynamic_cast<wex::WEXBaseElement*>(wizard->findElementWithId(id));
    return element ? element->elementRect() : ns::Rect{};
  }

  const std::string language;
  ns::VirtualTime time;
  shell_test::RecordingOwner owner;
  std::unique_ptr<TovelConnectWizard> wizard;
};

TEST_P(WizardWindowSize, EveryPageKeepsTheFramesSize) {
  ASSERT_TRUE(wizard->isLoaded());
  wizard->hideAllPanes();
  for (SetupPage page = 0; page < Page::Count; ++page) {
    const Ryx::String name = GetSetupPageName(page);
    wizard->showPaneWithId(name);
    wizard->updateWEXNow();
    ASSERT_NE(Window(), nullptr);
    const ns::Size size = Window()->frame().size;
    EXPECT_EQ(size.width, kWidth) << name.ToUtf8String();
    EXPECT_EQ(size.height, kHeight) << name.ToUtf8String();
    EXPECT_EQ(Squeezed(wizard->contentPanel()), "") << name.ToUtf8String();
    // The frame's layers fill the window: nothing is left blank in a corner.
    auto* child = dynamic_cast<wex::WEXBaseElement*>(wizard->rootElement()->childAtIndex(0));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->elementRect(), ns::MakeRect(0, 0, kWidth, kHeight)) << name.ToUtf8String();
    EXPECT_EQ(Frame("MainLayer"), ns::MakeRect(0, 0, kWidth, kHeight)) << name.ToUtf8String();
    EXPECT_EQ(Frame("DialogButtons").origin.y, 0) << name.ToUtf8String();
  }
}

// The field pages with every rule of their hints shown (as when a page opens):
// the width stays, the window grows to hold the page, nothing is cut off.
TEST_P(WizardWindowSize, APageTallerThanTheFrameMakesTheWindowTallerNotNarrower) {
  for (const char* binding : {"ShowUpArrowInputValidation", "Show1To32CountInputValidation",
                              "Require1To32CountInputValidation", "Show8To63CountInputValidation",
                              "Require8To63CountInputValidation", "Show1To63CountInputValidation",
                              "Require1To63CountInputValidation", "ShowAlphabetInputValidation",
                              "RequireAlphabetInputValidation", "ShowNumbersInputValidation",
                              "RequireNumbersInputValidation"})
    owner.bindings[binding] = "true";
  wizard->hideAllPanes();
  for (SetupPage page : {Page::ConfigureLanPage, Page::PppoeCredentialsPage}) {
    const Ryx::String name = GetSetupPageName(page);
    wizard->showPaneWithId(name);
    wizard->updateWEXNow();
    const ns::Size size = Window()->frame().size;
    EXPECT_EQ(size.width, kWidth) << name.ToUtf8String();
    EXPECT_GT(size.height, kHeight) << name.ToUtf8String();
    EXPECT_EQ(Frame("MainLayer").size, size) << name.ToUtf8String();
    EXPECT_EQ(Squeezed(wizard->contentPanel()), "") << name.ToUtf8String();
  }
}

TEST_P(WizardWindowSize, EverySheetFitsInsideTheWindow) {
  wizard->hideAllPanes();
  wizard->showPaneWithId(GetSetupPageName(Page::EulaPage));
  wizard->updateWEXNow();
  for (const char* file : WizardResources::SheetFiles) {
    TovelConnectSheet sheet(path(language + file), path(language + WizardResources::FrameFile),
                            path(kResources + "/images/" + WizardResources::PopupBackgroundImage), wizard.get(),
                            wizard->rootElement());
    ASSERT_TRUE(sheet.hasContent()) << file;
    EXPECT_EQ(sheet.rootElement()->intValueForProperty("MaxWidth"), kWidth - 20) << file;
    EXPECT_EQ(sheet.rootElement()->intValueForProperty("MaxHeight"), kHeight - 10) << file;
    sheet.rootElement()->updateLayoutAll();
    const ns::Size size = static_cast<wex::WEXBaseElement*>(sheet.rootElement())->elementSize();
    EXPECT_GT(size.width, 0) << file;
    EXPECT_LE(size.width, kWidth - 20) << file;
    EXPECT_LE(size.height, kHeight - 10) << file;
    // The licence text keeps its 480 x 260.
    EXPECT_EQ(Squeezed(sheet.rootElement()), "") << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, WizardWindowSize, ::testing::Values("1033", "1031", "1034", "1025"),
                         test::ParamAsName());

}  // namespace
