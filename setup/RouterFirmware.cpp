// The router's automatic firmware-update policy, starting a check or an
// update, and following the update's state until it reaches or leaves given
// states.

#include "port/clock/Clock.h"
#include "codes/SetupError.h"
#include "setup/RouterOperations.h"
#include "setup/SetupLog.h"
#include "setup/ThreadInterface.h"

namespace {

using namespace SetupError;
using Ryx::LogLevel::Info;

namespace firmware = Vask::Tovel_omra_firmwareupdate;

// Positions in the protocol's value lists.
namespace Operation {
constexpr int Checking = 0;
constexpr int Downloading = 1;
constexpr int Installing = 2;
constexpr int Rebooting = 3;
}  // namespace Operation
namespace Failure {
constexpr int CheckFailed = 0;
constexpr int DownloadFailed = 1;
constexpr int InstallFailed = 2;
}  // namespace Failure
namespace Policy {
constexpr int Manual = 0;
constexpr int AutomaticallyCheckAndInstall = 2;
}  // namespace Policy

// Steps waited between two status requests.
constexpr int kPollSteps = 3;

}  // namespace

// Expects a single state, not a mask of several. A value without a case here gives an empty
// string, which leaves the brackets empty in the log line.
Ryx::String FirmwareUpdateStateName(uint32_t state) {
  switch (state) {
    case FirmwareUpdateState::None:
      return "None";
    case FirmwareUpdateState::Idle:
      return "Idle";
    case FirmwareUpdateState::UpdateReady:
      return "UpdateReady";
    case FirmwareUpdateState::Checking:
      return "Checking";
    case FirmwareUpdateState::Downloading:
      return "Downloading";
    case FirmwareUpdateState::Installing:
      return "Installing";
    case FirmwareUpdateState::Rebooting:
      return "Rebooting";
    default:
      return Ryx::String();
  }
}

uint32_t GetFirmwareUpdateState(const firmware::GetFirmwareUpdateStatusOutputStruct& status) {
  // The order decides when several things are true at once. A running operation comes first, then
  // an available update, then the last failure. A download running after an earlier failed one is
  // Downloading, and a failed install with an update still on offer is UpdateReady.
  if (status.HasPendingOperation()) {
    switch (status.GetPendingOperation().GetOperation()) {
      case Operation::Checking:
        return FirmwareUpdateState::Checking;
      case Operation::Downloading:
        return FirmwareUpdateState::Downloading;
      case Operation::Installing:
        return FirmwareUpdateState::Installing;
      case Operation::Rebooting:
        return FirmwareUpdateState::Rebooting;
      default:
        // An operation this code does not know gives None, not Idle, because the router did report
        // something in progress.
        return FirmwareUpdateState::None;
    }
  }
  if (status.HasAvailableUpdate()) return FirmwareUpdateState::UpdateReady;
  switch (status.GetLastOperationFailure()) {
    case Failure::CheckFailed:
      return FirmwareUpdateState::CheckFailed;
    case Failure::DownloadFailed:
      return FirmwareUpdateState::DownloadFailed;
    case Failure::InstallFailed:
      return FirmwareUpdateState::InstallFailed;
    // No failure, or one outside the three above, counts as Idle.
    default:
      return FirmwareUpdateState::Idle;
  }
}

// ---- Request wrappers

bool RouterOperations::RequestGetFirmwareUpdateSettings(firmware::GetFirmwareUpdateSettingsOutputStruct& output) {
  return ReadOmra<firmware::GetFirmwareUpdateSettingsResponseStruct>(VASK_Tovel_omra_Method_GetFirmwareUpdateSettings, output);
}

bool RouterOperations::RequestGetFirmwareUpdateStatus(firmware::GetFirmwareUpdateStatusOutputStruct& output) {
  return ReadOmra<firmware::GetFirmwareUpdateStatusResponseStruct>(VASK_Tovel_omra_Method_GetFirmwareUpdateStatus, output);
}

bool RouterOperations::RequestSetFirmwareUpdateSettings(const firmware::SetFirmwareUpdateSettingsStruct& request) {
  return WriteOmra<firmware::SetFirmwareUpdateSettingsResponseStruct>(VASK_Tovel_omra_Method_SetFirmwareUpdateSettings, request);
}

bool RouterOperations::RequestUpdateFirmwareNow(const firmware::UpdateFirmwareNowStruct& request) {
  return WriteOmra<firmware::UpdateFirmwareNowResponseStruct>(VASK_Tovel_omra_Method_UpdateFirmwareNow, request);
}

// ---- Operations

int32_t RouterOperations::GetFirmwareUpdateSettings(bool& automatic, int& startMinute, int& durationMinutes) {
  firmware::GetFirmwareUpdateSettingsOutputStruct settings;
  if (RequestGetFirmwareUpdateSettings(settings)) {
    // Any policy but AutomaticallyCheckAndInstall reads as false. A policy of 1 is therefore
    // reported as not automatic, and writing that false back stores Manual, which is 0.
    automatic = settings.GetUpdatePolicy() == Policy::AutomaticallyCheckAndInstall;
    startMinute = settings.GetAutoUpdateWindow().GetStartMinute();
    durationMinutes = settings.GetAutoUpdateWindow().GetDurationMinutes();
  }
  // After a failed request the three outputs are unchanged, so callers must look at this code
  // before using them.
  return lastResult;
}

int32_t RouterOperations::SetFirmwareUpdateSettings(bool automatic, int startMinute, int durationMinutes) {
  firmware::SetFirmwareUpdateSettingsStruct request;
  request.SetUpdatePolicy(automatic ? Policy::AutomaticallyCheckAndInstall : Policy::Manual);
  // The window is sent under the Manual policy as well, so callers need to pass its minutes in
  // both cases.
  firmware::FirmwareAutoUpdateWindowStruct window;
  window.SetStartMinute(startMinute);
  window.SetDurationMinutes(durationMinutes);
  request.SetAutoUpdateWindow(window);
  CountWrite(RequestSetFirmwareUpdateSettings(request));
  return lastResult;
}

int32_t RouterOperations::UpdateFirmwareNow(bool onlyCheck) {
  firmware::UpdateFirmwareNowStruct request;
  request.SetOnlyCheck(onlyCheck);
  // The bool is dropped because lastResult carries the code. S_OK means that the router took the
  // request, not that the check or update has finished; PollForFirmwareUpdateStateChange follows
  // it from there.
  RequestUpdateFirmwareNow(request);
  return lastResult;
}

int32_t RouterOperations::PollForFirmwareUpdateStateChange(uint32_t reach, uint32_t stay, int64_t timeoutMilliseconds,
                                                           uint32_t& state) {
  // A steady clock is used so that setting the computer's time does not stretch or cut the wait.
  // With a timeout of 0 the loop body does not run: no request is sent, state is untouched and
  // E_FAIL is returned.
  const int64_t start = host::MonotonicMilliseconds();
  while (host::MonotonicMilliseconds() - start < timeoutMilliseconds) {
    firmware::GetFirmwareUpdateStatusOutputStruct status;
    // One failed status request ends the wait with its code; there is no retry, so a router that
    // stops answering also ends it.
    if (!RequestGetFirmwareUpdateStatus(status)) return lastResult;
    state = GetFirmwareUpdateState(status);

    // reach and stay are bit masks, and a 0 switches that side off. With reach UpdateReady and
    // stay Checking, a state of Checking waits on, UpdateReady ends the wait as reached, and
    // CheckFailed ends it as left. Both ends return S_OK, so the caller must look at state to tell
    // them apart. With both masks 0 the wait runs until the timeout or a failure.
    const bool notReached = reach == 0 || (state & reach) == 0;
    const bool notLeft = stay == 0 || (state & stay) != 0;
    if (!(notReached && notLeft)) {
      SetupLog().Write(Info, "PollForFirmwareUpdateStateChange: state reached/left (%1)", FirmwareUpdateStateName(state));
      return S_OK;
    }

    Ryx::String text = Ryx::String("state (") + FirmwareUpdateStateName(state) + Ryx::String(")");
    // The progress is part of the pending operation, so it is read only when there is one.
    if (status.HasPendingOperation())
      text = text + Ryx::String(" progress ") + Ryx::String::FromInt(status.GetPendingOperation().GetProgressPercent()) +
             Ryx::String("%");
    SetupLog().Write(Info, "PollForFirmwareUpdateStateChange: %1", text);

    // A cancel or Back during the wait is passed on as it is, with state still holding the last
    // answer.
    if (const int32_t check = WaitSteps(kPollSteps); check != S_OK) return check;
  }
  SetupLog().Write(Info, "PollForFirmwareUpdateStateChange: state not reached/left");
  // Marks the timeout. If an answer came in time, state holds the last one seen.
  return E_FAIL;
}
