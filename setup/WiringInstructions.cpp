/*
 * Walks the user through cabling the router, split between a worker on the setup thread and page
 * handlers on the main thread. The two meet in a ShowWiringInstructionsRecord: the worker sends it
 * with Notify, the handlers find it as the pending record, and Answer writes the user's choice
 * into its kind field before resuming the worker. The same field then tells OnSetupThreadMessage
 * what to show when the worker sends the record again. Moving between the detailed pages does not
 * involve the worker.
 */
#include "setup/WiringInstructions.h"

#include "app/TovelConnectWiredAdapter.h"
#include "codes/SetupError.h"
#include "platform/networking/Adapter.h"
#include "platform/networking/Ip4Address.h"
#include "platform/networking/WiredIpAdapter.h"
#include "setup/Setup.h"
#include "setup/SetupLog.h"
#include "setup/SetupThread.h"

namespace {

using Ryx::LogLevel::Info;
using namespace Ryx::Networking;

constexpr const char* kHandlerName = "WiringInstructionsUI";
constexpr const char* kDetailsButton = "WanCableDetails";
constexpr int32_t kContinued = 0;
constexpr int32_t kDetails = 1;

// Relies on the wiring pages being consecutive values, as do RegisterPages and the page + 1 and
// page - 1 steps below.
bool IsWiringPage(SetupPage page) {
  return page >= Page::WiringInstructionsPage && page <= Page::WiringInstructionsPlugIncludedIntoModemPage;
}

// Whether a wired service has an IPv4 address; the first one in service order decides.
bool AnyWiredAddress(bool current) {
  for (const WiredIpAdapter& adapter : WiredIpAdapter::Enumerate())
    if (adapter.GetIpAddress().GetScope() != Ip4ScopeUnspecified) return true;
  // With no address found the caller's value stands: false stays false, and a true from an earlier
  // round is kept.
  return current;
}

}  // namespace

// ---- Page handler

void WiringInstructionsUI::RegisterPages() {
  Setup& setup = *GetSetup();
  for (SetupPage page = Page::WiringInstructionsPage; page <= Page::WiringInstructionsPlugIncludedIntoModemPage; ++page)
    setup.RegisterPage(kHandlerName, page);
}

bool WiringInstructionsUI::OnSetupThreadMessage(SetupMessage id, void* /*data*/) {
  if (id != Message::ShowWiringInstructions) return false;
  Setup& setup = *GetSetup();
  const auto* record = setup.PendingRecord<ShowWiringInstructionsRecord>();
  // The message belongs to this step, so it counts as handled even when no matching record is
  // pending.
  if (record == nullptr) return true;
  // Here kind says what to show. It is kContinued on the first round, which gives the overview,
  // and kDetails after the user asked for the detailed pages.
  if (record->kind == kContinued)
    setup.ShowPage(Page::WiringInstructionsPage);
  else if (record->kind == kDetails)
    setup.ShowPage(record->wiredAddress ? Page::WiringInstructionsWiredUnplugFromPCPage
                                        : Page::WiringInstructionsWiredUnplugFromModemPage);
  return true;
}

bool WiringInstructionsUI::OnPageShown() {
  Setup& setup = *GetSetup();
  const SetupPage page = setup.GetCurrentPage();
  if (!IsWiringPage(page)) return false;
  setup.SetNextButtonEnabled(true);
  setup.SetCancelButtonEnabled(true);
  setup.FocusNextButton();
  // The overview is the first page of the step, so there is nothing to go back to.
  setup.SetBackButtonEnabled(page != Page::WiringInstructionsPage);
  return true;
}

bool WiringInstructionsUI::OnNext() {
  Setup& setup = *GetSetup();
  const SetupPage page = setup.GetCurrentPage();
  if (!IsWiringPage(page)) return false;
  // These two pages end the step by answering the worker; the others just show another page while
  // the worker keeps waiting.
  if (page == Page::WiringInstructionsPage || page == Page::WiringInstructionsPlugIncludedIntoModemPage)
    Answer(kContinued);
  else if (page == Page::WiringInstructionsWiredUnplugFromPCPage)
    setup.ShowPage(Page::WiringInstructionsWiredUnplugFromModemPage);
  else
    setup.ShowPage(page + 1);
  return true;
}

bool WiringInstructionsUI::OnBack() {
  Setup& setup = *GetSetup();
  const SetupPage page = setup.GetCurrentPage();
  if (!IsWiringPage(page)) return false;
  if (page == Page::WiringInstructionsWiredUnplugFromPCPage) {
    setup.ShowPage(Page::WiringInstructionsPage);
  } else if (page == Page::WiringInstructionsWiredUnplugFromModemPage) {
    // The record is still pending while the user pages about, so its wiredAddress tells which page
    // led here. A computer with a wired address came through the PC page, any other straight from
    // the overview.
    const auto* record = setup.PendingRecord<ShowWiringInstructionsRecord>();
    const bool wired = record != nullptr && record->wiredAddress;
    setup.ShowPage(wired ? Page::WiringInstructionsWiredUnplugFromPCPage : Page::WiringInstructionsPage);
  } else if (page != Page::WiringInstructionsPage) {
    setup.ShowPage(page - 1);
  }
  return true;
}

bool WiringInstructionsUI::OnButtonClicked(const Ryx::String& id) {
  if (id != kDetailsButton) return false;
  Answer(kDetails);
  return true;
}

void WiringInstructionsUI::Answer(int32_t kind) {
  Setup& setup = *GetSetup();
  // Only the record this step waits on takes the answer; nothing else is resumed.
  auto* record = setup.PendingRecord<ShowWiringInstructionsRecord>();
  if (record == nullptr) return;
  // The answer must be in place before the resume, since the worker reads kind as soon as Notify
  // returns.
  record->kind = kind;
  setup.ResumeSetupThread();
}

// ---- Worker

int32_t WiringInstructionsWorker::Execute() {
  // Puts the overview on screen first, so the user has something to read while the PPP services
  // are switched.
  ShowPageRecord page{Page::WiringInstructionsPage, false};
  if (const int32_t sent = m_thread->Notify(page); sent != SetupError::S_OK) return sent;
  if (const int32_t check = m_thread->CheckInterruption(); check != SetupError::S_OK) return check;

  DisconnectPppConnections();

  // Lives outside the loop so that the answer and wiredAddress carry over from one round to the
  // next.
  ShowWiringInstructionsRecord record{kContinued, false};
  for (;;) {
    if (const int32_t sent = m_thread->Notify(record); sent != SetupError::S_OK) return sent;
    if (const int32_t check = m_thread->CheckInterruption(); check != SetupError::S_OK) return check;
    if (record.kind == kContinued) {
      SetupLog().Write(Info, "User claims to have followed setup instructions. Continuing...");
      return SetupError::S_OK;
    }
    if (record.kind == kDetails) {
      // Looked up anew at each request for details, because the address decides which detailed
      // page opens. The loop then sends the record back with kind still kDetails.
      record.wiredAddress = AnyWiredAddress(record.wiredAddress);
      if (const int32_t pause = m_thread->Pause(5); pause != SetupError::S_OK) return pause;
    }
  }
}

void DisconnectPppConnections() {
  for (const Adapter& adapter : Adapter::Enumerate(kEnumerateAll)) {
    const bool ppp = adapter.GetType() == kAdapterTypePppOverEthernet;
    const bool enabled = adapter.IsEnabled();
    SetupLog().Write(Info, "DisconnectPppConnections: Adapter (%1) == %2, ppp(%3), enabled(%4)", adapter.GetId(),
                     Ryx::String::FromIntHex(static_cast<unsigned>(adapter.GetType()), 8), ppp ? "yes" : "no",
                     enabled ? "yes" : "no");
    // Disabled services are passed over, otherwise the second call below would turn on something
    // the user had off.
    if (!ppp || !enabled) continue;
    SetupLog().Write(Info, "DisconnectPppConnections: disable/enable ppp adapter");
    TovelConnectWiredAdapter service(adapter);
    service.SetEnabled(false);
    service.SetEnabled(true);
  }
}
