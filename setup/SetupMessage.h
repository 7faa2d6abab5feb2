#pragma once
// The numbered messages with which the setup thread drives the pages, and
// the records that travel with them. A record lives on the setup thread's
// stack while the thread waits for the page's answer; the page writes its
// answer into it before resuming the thread.
//
// Each record type names its message (kId), so that a page handler takes a
// pending record only as the type its message carries (Setup::PendingRecord).

#include <cstdint>

#include "platform/core/Array.h"
#include "platform/core/String.h"
#include "codes/SetupPage.h"

using SetupMessage = int32_t;

namespace Message {
inline constexpr SetupMessage None = 0;
inline constexpr SetupMessage ActivateStep = 1;
inline constexpr SetupMessage ShowPage = 2;
inline constexpr SetupMessage StressRunStarting = 3;  // not sent by this system
inline constexpr SetupMessage ShowWiringInstructions = 4;
inline constexpr SetupMessage NoHotspotSsidsFound = 5;
inline constexpr SetupMessage WrongSsidOrPassword = 6;
inline constexpr SetupMessage ChooseFactoryResetHotspot = 7;
inline constexpr SetupMessage LanCableInstructions = 8;
inline constexpr SetupMessage WrongRouterPassword = 9;
inline constexpr SetupMessage ShowNewLanSettings = 10;
inline constexpr SetupMessage GetPppoeCredentials = 11;
inline constexpr SetupMessage WanConnectionProblem = 12;
inline constexpr SetupMessage FinalizeStarted = 13;
inline constexpr SetupMessage ShowSuccess = 14;
inline constexpr SetupMessage ShowCreateAccount = 15;
inline constexpr SetupMessage SetupFailed = 16;
inline constexpr SetupMessage SetupFinished = 17;
inline constexpr SetupMessage StartProgress = 18;
inline constexpr SetupMessage StopProgress = 19;
}  // namespace Message

struct ActivateStepRecord {
  static constexpr SetupMessage kId = Message::ActivateStep;
  Ryx::String stepName;
};

struct ShowPageRecord {
  static constexpr SetupMessage kId = Message::ShowPage;
  SetupPage page = Page::None;
  bool wait = false;  // the page's handler resumes the thread later
};

struct ShowWiringInstructionsRecord {
  static constexpr SetupMessage kId = Message::ShowWiringInstructions;
  int32_t kind = 0;  // answer: 0 continued, 1 asked for the detailed steps
  bool wiredAddress = false;
};

struct NoHotspotSsidsFoundRecord {
  static constexpr SetupMessage kId = Message::NoHotspotSsidsFound;
  bool alreadyConfigured = false;  // answer
};

struct WrongSsidOrPasswordRecord {
  static constexpr SetupMessage kId = Message::WrongSsidOrPassword;
  bool wrongSsid = false;
  Ryx::String ssid;      // answer
  Ryx::String password;  // answer
  bool firstTime = false;
};

struct ChooseFactoryResetHotspotRecord {
  static constexpr SetupMessage kId = Message::ChooseFactoryResetHotspot;
  Ryx::Array<Ryx::String> names;
  int32_t selectedIndex = 0;  // answer
};

struct LanCableInstructionsRecord {
  static constexpr SetupMessage kId = Message::LanCableInstructions;
  bool firstTime = false;
};

struct WrongRouterPasswordRecord {
  static constexpr SetupMessage kId = Message::WrongRouterPassword;
  Ryx::String password;  // answer
};

struct ShowNewLanSettingsRecord {
  static constexpr SetupMessage kId = Message::ShowNewLanSettings;
  Ryx::String networkName;       // answer
  Ryx::String wirelessPassword;  // answer
  Ryx::String routerPassword;    // answer
};

struct GetPppoeCredentialsRecord {
  static constexpr SetupMessage kId = Message::GetPppoeCredentials;
  Ryx::String username;  // answer
  Ryx::String password;  // answer
  bool firstAttempt = false;
  bool skip = false;  // answer
};

struct WanConnectionProblemRecord {
  static constexpr SetupMessage kId = Message::WanConnectionProblem;
  bool firstAttempt = false;
  bool skip = false;  // answer
};

struct ShowSuccessRecord {
  static constexpr SetupMessage kId = Message::ShowSuccess;
  bool firstShowing = false;
  bool internetConnected = false;
  bool alreadyConfigured = false;
  bool secured = false;
  bool enableAutomaticUpdates = false;  // answer
  Ryx::String networkName;
  Ryx::String wirelessPassword;
  Ryx::String routerPassword;
};

struct ShowCreateAccountRecord {
  static constexpr SetupMessage kId = Message::ShowCreateAccount;
  bool declined = false;  // answer
};

// How the page treats the user's choice about error reports.
namespace ErrorReportsMode {
inline constexpr int32_t Agreed = 0;  // the page's answer: send them
inline constexpr int32_t Known = 1;   // the choice is stored already
inline constexpr int32_t Ask = 2;     // the page must ask
}  // namespace ErrorReportsMode

struct SetupFailedRecord {
  static constexpr SetupMessage kId = Message::SetupFailed;
  int32_t code = 0;
  int32_t mode = ErrorReportsMode::Known;  // answer when Ask: Agreed, or any other value
};

struct SetupFinishedRecord {
  static constexpr SetupMessage kId = Message::SetupFinished;
  int32_t code = 0;
  Ryx::String updateFolder;
};

struct StartProgressRecord {
  static constexpr SetupMessage kId = Message::StartProgress;
  uint16_t fromPercent = 0;
  uint16_t toPercent = 0;
  uint16_t seconds = 0;
  Ryx::String text;
};
