// The Setup program of the build's bundle on a virtual X server, over a
// simulated host with no router, driven as a user drives it through the X
// test extension: the licence page comes first; a click on its box and one
// on Next start the setup, which goes on to the wiring page; the close
// request a window manager sends then asks, in a sheet over the wizard,
// whether to stop. Its Ok ends the run with 0 and leaves nothing running
// (the fixture checks: no Setup, no daemon); its Cancel keeps the wizard on
// its page, and the next close request asks again. The controls are found
// by their shapes in the window's pixels, the states waited for in the log
// and the pixels.
#include "tests/Darwin/Source/gtk/SetupUnderX.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using test::XPicture;
using test::XRect;

class SetupWindowXTest : public test::SetupUnderX {
 protected:
  // Starts Setup and waits for its licence page: logged, and drawn with its
  // check box and its row of three buttons. The window, 0 when it never is.
  Window StartAtLicencePage() {
    if (!display) {
      ADD_FAILURE() << "no X display";
      return 0;
    }
    if (!MakeBundle()) {
      ADD_FAILURE() << "the bundle could not be made";
      return 0;
    }
    pid = Launch();
    if (pid <= 0) {
      ADD_FAILURE() << "Setup did not start";
      return 0;
    }
    const Window window = WaitForWindow(pid);
    if (!window) {
      ADD_FAILURE() << "Setup showed no window";
      return 0;
    }
    if (!WaitForLogLine("", "Transitioning from page 'PrepareSetupPage' to page 'EulaPage'")) {
      ADD_FAILURE() << "Setup showed no licence page";
      return 0;
    }
    const bool drawn = WaitUntil([&] {
      const XPicture picture = Picture(window);
      if (picture.empty()) return false;
      const std::vector<XRect> shapes = test::Shapes(picture);
      const std::vector<XRect> boxes = test::CheckBoxShapes(picture, shapes);
      const std::vector<XRect> row = ButtonRow(shapes);
      if (boxes.size() != 1 || row.size() != 3) return false;
      licenceBox = boxes[0];
      next = row[1];
      pageBackground = picture.at(2, picture.height / 2);
      return true;
    });
    if (!drawn) {
      ADD_FAILURE() << "the licence page was never drawn with its box and three buttons";
      return 0;
    }
    return window;
  }

  // The buttons of the lowest row, left to right: the wizard's (Back, Next,
  // Cancel) in its window, or a sheet's in the sheet.
  static std::vector<XRect> ButtonRow(const std::vector<XRect>& shapes) {
    const std::vector<XRect> buttons = test::ButtonShapes(shapes);
    int lowest = -1;
    for (const XRect& button : buttons) lowest = std::max(lowest, button.centreY());
    std::vector<XRect> row;
    for (const XRect& button : buttons)
      if (button.centreY() >= lowest - 4) row.push_back(button);
    return row;
  }

  // Clicks the licence box and, once Next is drawn anew (enabled), Next;
  // true when the setup has gone on to the wiring page.
  bool AcceptLicenceAndGoOn(Window window) {
    const XPicture before = Picture(window);
    Click(window, licenceBox.centreX(), licenceBox.centreY());
    if (!WaitForLogLine("", "HandleSetupCheckBoxChecked checked box AcceptedEula(true) from page 'EulaPage'")) {
      ADD_FAILURE() << "the click did not check the licence box";
      return false;
    }
    if (!WaitUntil([&] {
          const XPicture now = Picture(window);
          return now.differsFrom(before, licenceBox) && now.differsFrom(before, next);
        })) {
      ADD_FAILURE() << "the box was not drawn checked, or Next not drawn enabled";
      return false;
    }
    Click(window, next.centreX(), next.centreY());
    if (!WaitForLogLine("", "HandleSetupNext from page 'EulaPage'")) {
      ADD_FAILURE() << "the click on Next did not reach the wizard";
      return false;
    }
    return WaitForLogLine("", "Transitioning from page 'EulaPage' to page 'PrepareSetupPage'") &&
           WaitForLogLine("", "Transitioning from page 'PrepareSetupPage' to page 'WiringInstructionsPage'");
  }

  // The sheet over the wizard, when one is drawn; empty while there is
  // none. The wizard behind a sheet is dimmed: the window's most common
  // colour is then no longer the page's background, and the next most
  // common is the sheet's own, which fills it.
  XRect Sheet(const XPicture& picture) const {
    const std::vector<unsigned long> colours = test::CommonColours(picture);
    if (colours.size() < 2 || colours[0] == pageBackground) return {};
    const XRect sheet = test::BoundsOf(picture, colours[1]);
    if (sheet.width > picture.width * 9 / 10 || sheet.height > picture.height * 8 / 10 ||
        sheet.width < picture.width / 10 || sheet.height < picture.height / 10)
      return {};
    return sheet;
  }

  // Waits until a sheet with its two buttons is drawn; the buttons from left
  // to right (Cancel, Ok), empty when none comes.
  std::vector<XRect> WaitForSheetButtons(Window window) {
    std::vector<XRect> buttons;
    WaitUntil([&] {
      const XPicture picture = Picture(window);
      if (picture.empty()) return false;
      const XRect sheet = Sheet(picture);
      if (sheet.empty()) return false;
      buttons = ButtonRow(test::Shapes(picture, sheet));
      return buttons.size() == 2;
    });
    if (buttons.size() != 2) buttons.clear();
    return buttons;
  }

  bool WaitForNoSheet(Window window) {
    return WaitUntil([&] {
      const XPicture picture = Picture(window);
      return !picture.empty() && Sheet(picture).empty();
    });
  }

  // How often the first run's log holds `text`.
  size_t LogCount(const std::string& text) const {
    const std::string log = LogOfRun("");
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
    return count;
  }

  pid_t pid = -1;
  XRect licenceBox, next;
  unsigned long pageBackground = 0;
};

TEST_F(SetupWindowXTest, ACloseRequestOnTheWiringPageAsksInASheetWhoseOkEndsTheRunWithZero) {
  const Window window = StartAtLicencePage();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(AcceptLicenceAndGoOn(window));

  RequestClose(window);
  ASSERT_TRUE(WaitForLogLine("", "HandleSetupClose from page 'WiringInstructionsPage'"));
  const std::vector<XRect> buttons = WaitForSheetButtons(window);
  ASSERT_EQ(buttons.size(), 2u) << "no sheet with two buttons was drawn over the wizard";
  Click(window, buttons[1].centreX(), buttons[1].centreY());

  EXPECT_TRUE(WaitForLogLine("", "Transitioning from page 'WiringInstructionsPage' to page 'CancellingPage'"));
  EXPECT_TRUE(WaitForLogLine("", "HandleSetupClose accepted from page 'CancellingPage'"));
  EXPECT_EQ(WaitForExit(pid), 0);
}

// A second close request while the sheet is up (the user clicks the
// window's close button again) is not taken: a window with a sheet over it
// does not close, and the engine is not asked again.
TEST_F(SetupWindowXTest, CancelInTheSheetKeepsTheWizardOnItsPageAndTheNextCloseRequestAsksAgain) {
  const Window window = StartAtLicencePage();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(AcceptLicenceAndGoOn(window));

  RequestClose(window);
  std::vector<XRect> buttons = WaitForSheetButtons(window);
  ASSERT_EQ(buttons.size(), 2u) << "no sheet with two buttons was drawn over the wizard";
  // The program takes its input in order: once the click has been answered,
  // so has the close request sent before it.
  RequestClose(window);
  Click(window, buttons[0].centreX(), buttons[0].centreY());
  ASSERT_TRUE(WaitForLogLine("", "HandleSetupClose cancelled from page 'WiringInstructionsPage'"));
  EXPECT_TRUE(WaitForNoSheet(window)) << "the sheet stayed over the wizard";
  EXPECT_EQ(LogCount("HandleSetupClose from page 'WiringInstructionsPage'"), 1u);
  EXPECT_EQ(LogCount("HandleSetupClose cancelled from page 'WiringInstructionsPage'"), 1u);
  EXPECT_EQ(LogCount("to page 'CancellingPage'"), 0u);
  EXPECT_EQ(WindowOf(pid), window) << "the window did not stay";

  RequestClose(window);
  buttons = WaitForSheetButtons(window);
  ASSERT_EQ(buttons.size(), 2u) << "the next close request drew no sheet";
  EXPECT_EQ(LogCount("HandleSetupClose from page 'WiringInstructionsPage'"), 2u);
  Click(window, buttons[1].centreX(), buttons[1].centreY());
  EXPECT_TRUE(WaitForLogLine("", "HandleSetupClose accepted from page 'CancellingPage'"));
  EXPECT_EQ(WaitForExit(pid), 0);
}

}  // namespace
