/*
 * Translates between page numbers and names through one array indexed by page number: number to
 * name is a bounds check and a read, name to number a linear scan.
 */
#include "codes/SetupPage.h"

namespace {

// The order has to match the Page constants. A name too many fails to compile, but one too few
// only leaves a null last entry.
constexpr const char* kPageNames[Page::Count] = {
    "PrepareSetupPage",
    "DownloadingUpdatePage",
    "WiringInstructionsPage",
    "WiringInstructionsWiredUnplugFromPCPage",
    "WiringInstructionsWiredUnplugFromModemPage",
    "WiringInstructionsPowerupPage",
    "WiringInstructionsPlugIncludedIntoHotspotPage",
    "WiringInstructionsPlugIncludedIntoModemPage",
    "ConnectingPage",
    "NoUsableAdaptersFoundPage",
    "NativeWiFiDisabledPage",
    "AirportDisabledPage",
    "NoSsidsFoundPage",
    "NoHotspotSsidsFoundPage",
    "WrongSsidOrPasswordPage",
    "ConnectedToMultipleNetworksPage",
    "MultipleFactoryResetHotspotsFoundPage",
    "LanCableInstructionsPage",
    "WrongRouterPasswordPage",
    "WanCableInstructionsPage",
    "WanConnectionInstructionsPage",
    "PppoeCredentialsPage",
    "ConfigureLanPage",
    "FirmwareUpdatePage",
    "SuccessPage",
    "CreateAccountPage",
    "ErrorPage",
    "CancellingPage",
    "UnsupportedOperatingSystemPage",
    "AdministratorRequiredPage",
    "EulaPage",
};

}  // namespace

Ryx::String GetSetupPageName(SetupPage page) {
  // None (-1) fails the first test; 30 still gives "EulaPage", while 31 gives "(none)".
  if (page < 0 || page >= Page::Count) return Ryx::String("(none)");
  return Ryx::String(kPageNames[page]);
}

SetupPage GetSetupPageIndex(const Ryx::String& name) {
  for (SetupPage page = 0; page < Page::Count; ++page)
    if (name == Ryx::String(kPageNames[page])) return page;
  return Page::None;
}
