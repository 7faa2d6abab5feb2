/*
 * Fills and empties the parser's registry of element kinds under a use count. The call that starts
 * the count runs WEXRegisterElements, which walks the names in kRegistered, finds each one's
 * factory in kClasses, works out its markup name and hands both to WEXParserImp. The matching last
 * WEXUninitialize clears the registry again. Initialize before parsing markup, and pair each start
 * with one stop.
 */
#include "lib/public/WEXInitialize.h"

#include "lib/elements/WEXBackgroundImage.h"
#include "lib/elements/WEXButton.h"
#include "lib/elements/WEXColoredBlock.h"
#include "lib/elements/WEXComplexButton.h"
#include "lib/elements/WEXControl.h"
#include "lib/elements/WEXEdit.h"
#include "lib/elements/WEXGridPanel.h"
#include "lib/elements/WEXHyperLink.h"
#include "lib/elements/WEXImage.h"
#include "lib/elements/WEXListBox.h"
#include "lib/elements/WEXPanels.h"
#include "lib/elements/WEXProgressBar.h"
#include "lib/elements/WEXRtfViewer.h"
#include "lib/elements/WEXTextElements.h"
#include "lib/elements/WEXWebBrowser.h"
#include "lib/elements/WEXWindow.h"
#include "lib/public/WEXAssertion.h"
#include "lib/util/WEXParserImp.h"

namespace wex {
namespace {

// The place that assertion reports name. kFunction is written by hand and must be kept in step
// with the signature of WEXRegisterElements.
constexpr const char* kSource = "lib/public/WEXInitialize";
constexpr const char* kFunction = "void WEXRegisterElements()";

// A plain int without a lock, which is enough because starting and stopping happen on the main
// thread.
int g_useCount = 0;

// Ties a class name to the function that makes an instance of it.
struct ElementClass {
  const char* className;
  WEXElementFactory factory;  // null: the kind is not built yet
};

// The classes by name; the kinds that come later stand in as unknown ones.
const ElementClass kClasses[] = {
    {"WEXBackgroundImage", &WEXBackgroundImage::create},
    {"WEXBold", &WEXBold::create},
    {"WEXBulletedList", &WEXBulletedList::create},
    {"WEXButton", &WEXButton::create},
    {"WEXCheckBox", &WEXCheckBox::create},
    {"WEXColoredBlock", &WEXColoredBlock::create},
    {"WEXColumn", &WEXColumn::create},
    {"WEXColumnGridPanel", &WEXColumnGridPanel::create},
    {"WEXContainer", &WEXContainer::create},
    {"WEXCopyrightMark", &WEXCopyrightMark::create},
    {"WEXDropDown", &WEXDropDown::create},
    {"WEXDropDownItem", &WEXDropDownItem::create},
    {"WEXEdit", &WEXEdit::create},
    {"WEXEmDash", &WEXEmDash::create},
    {"WEXGridPanel", &WEXGridPanel::create},
    {"WEXHorizontalLine", &WEXHorizontalLine::create},
    {"WEXHorizontalPanel", &WEXHorizontalPanel::create},
    {"WEXHyperLink", &WEXHyperLink::create},
    {"WEXImage", &WEXImage::create},
    {"WEXItalic", &WEXItalic::create},
    {"WEXLineBreak", &WEXLineBreak::create},
    {"WEXListBox", &WEXListBox::create},
    {"WEXListBoxItem", &WEXListBoxItem::create},
    {"WEXNoBreakSpace", &WEXNoBreakSpace::create},
    {"WEXOverlapPanel", &WEXOverlapPanel::create},
    {"WEXPasswordEdit", &WEXPasswordEdit::create},
    {"WEXQuenDialog", &WEXQuenDialog::create},
    {"WEXQuenWizard", &WEXQuenWizard::create},
    {"WEXProgressBar", &WEXProgressBar::create},
    {"WEXRadioButton", &WEXRadioButton::create},
    {"WEXRegisteredMark", &WEXRegisteredMark::create},
    {"WEXRichText", &WEXRichText::create},
    {"WEXRichTextRange", &WEXRichTextRange::create},
    {"WEXRow", &WEXRow::create},
    {"WEXRowGridPanel", &WEXRowGridPanel::create},
    {"WEXRtfViewer", &WEXRtfViewer::create},
    {"WEXScrollPanel", &WEXScrollPanel::create},
    {"WEXSpace", &WEXSpace::create},
    {"WEXText", &WEXText::create},
    {"WEXTradeMark", &WEXTradeMark::create},
    {"WEXUnderline", &WEXUnderline::create},
    {"WEXVerticalLine", &WEXVerticalLine::create},
    {"WEXVerticalPanel", &WEXVerticalPanel::create},
    {"WEXWebBrowser", &WEXWebBrowser::create},
    {"WEXWindow", &WEXWindow::create},
    {"WEXInclude", &WEXInclude::create},
    {"WEXRichTextLink", &WEXRichTextLink::create},
};

// The order of registration.
const char* const kRegistered[] = {
    "WEXBackgroundImage", "WEXBold",          "WEXBulletedList",  "WEXButton",         "WEXCheckBox",
    "WEXColoredBlock",    "WEXColumn",        "WEXColumnGridPanel", "WEXContainer",    "WEXCopyrightMark",
    "WEXDropDown",        "WEXDropDownItem",  "WEXEdit",          "WEXEmDash",         "WEXGridPanel",
    "WEXHorizontalLine",  "WEXHorizontalPanel", "WEXHyperLink",   "WEXImage",          "WEXItalic",
    "WEXLineBreak",       "WEXListBox",       "WEXListBoxItem",   "WEXNoBreakSpace",   "WEXOverlapPanel",
    "WEXPasswordEdit",    "WEXQuenDialog",    "WEXQuenWizard",    "WEXProgressBar",    "WEXRadioButton",
    "WEXRegisteredMark",  "WEXRichText",      "WEXRichTextRange", "WEXRow",            "WEXRowGridPanel",
    "WEXRtfViewer",       "WEXScrollPanel",   "WEXSpace",         "WEXText",           "WEXTradeMark",
    "WEXUnderline",       "WEXVerticalLine",  "WEXVerticalPanel", "WEXWebBrowser",     "WEXWindow",
    "WEXInclude",         "WEXRichTextLink",
};

// Searches the table in order for an exact match. The pointer leads into the static table, so it
// stays valid for the whole run and the caller frees nothing.
const ElementClass* classNamed(const Ryx::String& name) {
  for (const ElementClass& element : kClasses)
    if (name == Ryx::String(element.className)) return &element;
  // Reached when kRegistered has a name without a row in kClasses; the caller reports it.
  return nullptr;
}

}  // namespace

// Each class that has a factory is instantiated once just to ask its markup name, so create() must
// work before any host or tree exists. A class without a factory gets its name from the text
// instead: "WEXButton" would lose its first three characters and become "Button".
void WEXRegisterElements() {
  // A new kind needs both a row in kClasses and a name in kRegistered: a row alone is never
  // registered, and a name alone is reported below.
  for (const char* className : kRegistered) {
    const ElementClass* element = classNamed(className);
    if (!element) {
      reportAssertionInFunction(kFunction, kSource, __LINE__,
                                Ryx::String::Format("Can't load class %1", Ryx::String(className)));
      // One missing class costs only its own kind; the rest are still registered.
      continue;
    }
    // A built kind answers its markup name; one still to come is named after
    // its class without "WEX" and made as the unknown kind.
    const Ryx::String markupName =
        element->factory ? element->factory()->elementName() : Ryx::String(className).Substring(3);
    // Must come before the registration, since afterwards the name would be found each time. A
    // duplicate is reported but not skipped.
    if (WEXParserImp::elementIsRegistered(markupName))
      reportAssertionInFunction(kFunction, kSource, __LINE__,
                                Ryx::String::Format("Element %1 is already registered", markupName));
    // A null factory is replaced by that of WEXUnknown, so markup that uses the name still gets an
    // element.
    WEXParserImp::registerClassForElement(element->factory ? element->factory : &WEXUnknown::create, markupName);
  }
}

// The test sees the count before the step: 0 to 1 registers, 1 to 2 does not. The count has
// already moved when registration runs, so a nested call would not register again.
void WEXInitialize() {
  if (g_useCount++ == 0) WEXRegisterElements();
}

// Compares the old count with 1: going from 2 to 1 keeps the registry, going from 1 to 0 empties
// it.
void WEXUninitialize() {
  if (g_useCount-- == 1) WEXParserImp::unregisterAllElements();
}

}  // namespace wex
