/*
 * Drives a wizard by polling: each step compares the page shown with the one remembered, waits
 * until it has stood still, then records it, draws it and answers it through its controls. The
 * page's arrival time and the time of its last answer carry the state between steps, and a new
 * page resets both. Success and failure are latched when their pages are first answered.
 */
#include "Darwin/Source/headless/WizardAutopilot.h"

#include <cstdio>

#include "Darwin/Source/MacSetup.h"
#include "lib/elements/WEXBaseElement.h"
#include "platform/system/Folder.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/OffscreenBackend.h"
#include "port/appkit/RunLoop.h"
#include "port/cf/CFDate.h"
#include "port/appkit/Window.h"
#include "port/clock/Clock.h"

namespace {

// A page stands still this long before it is answered (its views made, its
// first focus and texts set); an answer that changed nothing is tried again.
constexpr int64_t kSettleMilliseconds = 400;
constexpr int64_t kRetryMilliseconds = 5000;

std::string Text(const Ryx::String& text) { return text.ToUtf8String(); }

}  // namespace

WizardAutopilot::WizardAutopilot(MacSetup& setup, std::string pngFolder, Print print)
    : m_setup(setup), m_folder(std::move(pngFolder)), m_print(std::move(print)) {}

void WizardAutopilot::Step() {
  WizardWindow* wizard = m_setup.GetWizard();
  if (!wizard) return;
  const int64_t now = host::CurrentClock().MonotonicMilliseconds();
  const std::string page = Text(wizard->currentPaneId());
  if (page != m_page) {
    m_page = page;
    m_since = now;
    // -1 marks the page as not yet answered, which sets the first answer apart from a retry.
    m_actedAt = -1;
    return;
  }
  // This stands before the waiting checks, so a progress title is reported as soon as it changes,
  // even between two answers.
  if (m_setup.GetBoolBinding("Working")) {
    const std::string title = Text(m_setup.GetBindingValue("ProgressBarTitleText").value_or(Ryx::String()));
    if (!title.empty() && title != m_progressTitle) m_print("   ... " + title);
    m_progressTitle = title;
  }
  if (page.empty() || now - m_since < kSettleMilliseconds) return;
  // A page first seen at 1000 ms is answered at 1400 ms at the earliest and, if still shown, again
  // from 6400 ms.
  if (m_actedAt >= 0 && now - m_actedAt < kRetryMilliseconds) return;
  // Retries skip this, so a page is counted and drawn once per visit, before its answer alters it;
  // coming back to a page later gives it a new number.
  if (m_actedAt < 0) {
    ++m_pages;
    char number[16];
    std::snprintf(number, sizeof number, "%02d", m_pages);
    m_print(std::string(number) + " " + page);
    Draw(std::string(number) + "-" + page);
  }
  m_actedAt = now;
  Answer(page);
}

void WizardAutopilot::Answer(const std::string& page) {
  if (page == "EulaPage") {
    if (!m_setup.IsCheckBoxChecked("AcceptedEula")) Check("AcceptedEula");
  } else if (page == "CreateAccountPage") {
    if (!m_setup.IsCheckBoxChecked("DeclinedAccountCreation")) Check("DeclinedAccountCreation");
  } else if (page == "SuccessPage" && !m_succeeded) {
    // Latched first, so a retry on this page can click Next again without repeating the summary.
    m_succeeded = true;
    PrintSummary();
  } else if (page == "ErrorPage" && !m_failed) {
    m_failed = true;
    m_print("The setup failed; the error page is shown.");
  }
  // Outside the latch above, so Cancel is tried again at each retry while the error page stays.
  if (page == "ErrorPage") {
    Click("CancelButton");
    return;
  }
  if (Enabled("NextButton")) Click("NextButton");
}

bool WizardAutopilot::Enabled(const char* id) {
  wex::WEXElement* element = m_setup.GetWizard()->rootElement()->findElementWithId(id);
  // The cast gives null for an id that was not found as well as for an element of another kind.
  auto* base = dynamic_cast<wex::WEXBaseElement*>(element);
  return base && base->outermostView() && base->boolValueForProperty("Visible") && !base->isTrueDisabled();
}

void WizardAutopilot::Click(const char* id) {
  if (!Enabled(id)) return;
  auto* element = dynamic_cast<wex::WEXBaseElement*>(m_setup.GetWizard()->rootElement()->findElementWithId(id));
  ns::Window* window = m_setup.GetWizard()->rootElement()->window();
  if (window) ns::EventInjector(window).clickView(element->outermostView());
}

// A check box as the keyboard works it: the focus, then Space.
void WizardAutopilot::Check(const char* id) {
  if (!Enabled(id)) return;
  ns::Window* window = m_setup.GetWizard()->rootElement()->window();
  if (!window) return;
  m_setup.SetFocus(id);
  // The focus lands with the next layout pass; Space goes to the box only then.
  for (int turn = 0; turn < 5; ++turn)
    ns::RunLoop::mainRunLoop().runModeBeforeDate(ns::DefaultRunLoopMode, cf::CFAbsoluteTimeGetCurrent() + 0.02);
  auto* element = dynamic_cast<wex::WEXBaseElement*>(m_setup.GetWizard()->rootElement()->findElementWithId(id));
  // The first responder may be a view inside the box's own, so its superviews are searched too. If
  // the focus is elsewhere no key is sent, and a later retry starts over.
  bool focused = false;
  for (auto* view = dynamic_cast<ns::View*>(window->firstResponder()); view; view = view->superview())
    focused = focused || view == element->outermostView();
  if (focused) ns::EventInjector(window).pressSpace();
}

void WizardAutopilot::Draw(const std::string& name) {
  ns::OffscreenBackend* backend = ns::OffscreenBackend::current();
  ns::Window* window = m_setup.GetWizard()->rootElement()->window();
  // Without an offscreen backend or with an empty folder name the run goes on without pictures.
  if (backend && window && !m_folder.empty()) backend->writePNG(window, m_folder + "/" + name + ".png");
}

// What the success page shows: the network's name and passwords.
void WizardAutopilot::PrintSummary() {
  auto binding = [this](const char* name) { return Text(m_setup.GetBindingValue(name).value_or(Ryx::String())); };
  m_print("The router is set up.");
  m_print("   " + binding("SuccessSsidTitle") + " " + binding("SuccessSsid"));
  const std::string wireless = binding("SuccessWirelessPassword");
  m_print("   " + binding("SuccessWirelessPasswordTitle") + " " +
          (wireless.empty() ? binding("SuccessWirelessPasswordNone") : wireless));
  m_print("   " + binding("SuccessRouterPasswordTitle") + " " + binding("SuccessRouterPassword"));
  const Ryx::Array<Ryx::String> files = ApplicationBase::ListFilesInFolder(Ryx::Folder::GetDesktop(), false);
  for (int i = 0; i < files.Size(); ++i) {
    const std::string file = Text(files[i]);
    // The ending alone picks the label: anything but .webloc counts as a settings summary.
    m_print((file.ends_with(".webloc") ? "   The web shortcut: " : "   The settings summary: ") + file);
  }
}
