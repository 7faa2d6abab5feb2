#pragma once
// The wizard's pages: a page number is the index of the page's name in one
// fixed table of 31 names; the window has one page element per name.

#include <cstdint>

#include "platform/core/String.h"

using SetupPage = int32_t;

namespace Page {
inline constexpr SetupPage None = -1;  // no page is shown
inline constexpr SetupPage PrepareSetupPage = 0;
inline constexpr SetupPage DownloadingUpdatePage = 1;
inline constexpr SetupPage WiringInstructionsPage = 2;
inline constexpr SetupPage WiringInstructionsWiredUnplugFromPCPage = 3;
inline constexpr SetupPage WiringInstructionsWiredUnplugFromModemPage = 4;
inline constexpr SetupPage WiringInstructionsPowerupPage = 5;
inline constexpr SetupPage WiringInstructionsPlugIncludedIntoHotspotPage = 6;
inline constexpr SetupPage WiringInstructionsPlugIncludedIntoModemPage = 7;
inline constexpr SetupPage ConnectingPage = 8;
inline constexpr SetupPage NoUsableAdaptersFoundPage = 9;
inline constexpr SetupPage NativeWiFiDisabledPage = 10;
inline constexpr SetupPage AirportDisabledPage = 11;
inline constexpr SetupPage NoSsidsFoundPage = 12;
inline constexpr SetupPage NoHotspotSsidsFoundPage = 13;
inline constexpr SetupPage WrongSsidOrPasswordPage = 14;
inline constexpr SetupPage ConnectedToMultipleNetworksPage = 15;
inline constexpr SetupPage MultipleFactoryResetHotspotsFoundPage = 16;
inline constexpr SetupPage LanCableInstructionsPage = 17;
inline constexpr SetupPage WrongRouterPasswordPage = 18;
inline constexpr SetupPage WanCableInstructionsPage = 19;
inline constexpr SetupPage WanConnectionInstructionsPage = 20;
inline constexpr SetupPage PppoeCredentialsPage = 21;
inline constexpr SetupPage ConfigureLanPage = 22;
inline constexpr SetupPage FirmwareUpdatePage = 23;
inline constexpr SetupPage SuccessPage = 24;
inline constexpr SetupPage CreateAccountPage = 25;
inline constexpr SetupPage ErrorPage = 26;
inline constexpr SetupPage CancellingPage = 27;
inline constexpr SetupPage UnsupportedOperatingSystemPage = 28;
inline constexpr SetupPage AdministratorRequiredPage = 29;
inline constexpr SetupPage EulaPage = 30;
inline constexpr int32_t Count = 31;
}  // namespace Page

// The page's name; "(none)" for -1 and for any number outside the table (the
// log lines name the page shown, and there may be none).
Ryx::String GetSetupPageName(SetupPage page);

// The number of the page with exactly this name (case-sensitive); -1 when no
// page has it.
SetupPage GetSetupPageIndex(const Ryx::String& name);
