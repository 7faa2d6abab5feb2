// The one gate of every Omra request: the method's client call, the router's
// result turned into a setup error by its name, the announced side effects,
// and the retries that ride through a router that is restarting.
//
// Retries: a transport failure or an answer without a known result ("Error",
// "_ErrorUnexpected", a missing or unknown value) is sent once more 3 s later;
// the method's own named errors and "_ErrorDisallowedAction" are the router's
// considered answer and come back at once. "_ErrorNotReady", and any failure
// of GetDevices, switch to asking every 3 s until success, 30 attempts in all.

#include <cstring>
#include <string>
#include <vector>

#include "kit/modules/ClientCall.h"
#include "port/clock/Clock.h"
#include "codes/SetupError.h"
#include "setup/RouterOperations.h"
#include "setup/SetupLog.h"
#include "setup/ThreadInterface.h"

namespace {

using namespace SetupError;
using Ryx::LogLevel::Info;

namespace core = Vask::Tovel_omra_core;
namespace devicelist = Vask::Tovel_omra_devicelist;
namespace firmware = Vask::Tovel_omra_firmwareupdate;
namespace guest = Vask::Tovel_omra_guestnetwork;
namespace locale = Vask::Tovel_omra_locale;
namespace owned = Vask::Tovel_omra_ownednetwork;
namespace omrarouter = Vask::Tovel_omra_router;
namespace ui = Vask::Tovel_omra_ui;
namespace ap = Vask::Tovel_omra_wirelessap;

using ClientCall = int (*)(Vask::ITarget* target, VASK_XML_Struct* input, VASK_XML_Struct* output, int* result);
using SideEffectReader = void (*)(VASK_XML_Struct* output, std::vector<std::string>& names);

// The caller's tree when there is one, else a tree of our own for the call.
template <class S>
class TreeOrOwn {
 public:
  explicit TreeOrOwn(VASK_XML_Struct* node) : m_view(node) {}
  S& Get() { return m_view.GetNode() != nullptr ? m_view : m_own; }

 private:
  S m_view;
  S m_own;
};

template <class Response, int (*Call)(Vask::ITarget*, Response&, int*, int)>
int CallWithoutInput(Vask::ITarget* target, VASK_XML_Struct*, VASK_XML_Struct* output, int* result) {
  TreeOrOwn<Response> response(output);
  return Call(target, response.Get(), result, RouterOperations::kRequestTimeoutSeconds);
}

template <class Request, class Response, int (*Call)(Vask::ITarget*, const Request&, Response&, int*, int)>
int CallWithInput(Vask::ITarget* target, VASK_XML_Struct* input, VASK_XML_Struct* output, int* result) {
  TreeOrOwn<Request> request(input);
  TreeOrOwn<Response> response(output);
  return Call(target, request.Get(), response.Get(), result, RouterOperations::kRequestTimeoutSeconds);
}

template <class Response>
void ReadSideEffects(VASK_XML_Struct* output, std::vector<std::string>& names) {
  if (output == nullptr) return;
  const Response response(output);
  if (!response.HasSideEffects()) return;
  const auto list = response.GetSideEffects();
  for (auto it = list.Begin(); it != list.End(); it++)
    if (*it != nullptr) names.emplace_back(*it);
}

struct OmraMethod {
  int method;
  ClientCall call;
  SideEffectReader sideEffects;  // null: the answer's side effects are not read
};

#define TCS_OMRA_GET(ns, name)                                                                 \
  OmraMethod {                                                                                 \
    VASK_Tovel_omra_Method_##name, &CallWithoutInput<ns::name##ResponseStruct, &ns::name>, nullptr \
  }
#define TCS_OMRA_SET(ns, name, effects)                                                                         \
  OmraMethod {                                                                                                  \
    VASK_Tovel_omra_Method_##name, &CallWithInput<ns::name##Struct, ns::name##ResponseStruct, &ns::name>,       \
        (effects) ? &ReadSideEffects<ns::name##ResponseStruct> : nullptr                                        \
  }

const OmraMethod kMethods[] = {
    TCS_OMRA_GET(core, CheckAdminPassword),
    TCS_OMRA_GET(core, FactoryReset),
    TCS_OMRA_GET(core, GetDeviceInfo),
    TCS_OMRA_GET(core, IsAdminPasswordDefault),
    TCS_OMRA_SET(core, SetAdminPassword, true),
    TCS_OMRA_SET(devicelist, GetDevices, true),
    TCS_OMRA_SET(devicelist, SetDeviceProperties, true),
    TCS_OMRA_GET(firmware, GetFirmwareUpdateSettings),
    TCS_OMRA_GET(firmware, GetFirmwareUpdateStatus),
    TCS_OMRA_SET(firmware, SetFirmwareUpdateSettings, true),
    TCS_OMRA_SET(firmware, UpdateFirmwareNow, true),
    TCS_OMRA_GET(guest, GetGuestNetworkSettings),
    TCS_OMRA_SET(guest, SetGuestNetworkSettings, true),
    TCS_OMRA_GET(locale, GetTimeSettings),
    TCS_OMRA_SET(locale, SetTimeSettings, true),
    TCS_OMRA_GET(owned, GetOwnedNetworkID),
    TCS_OMRA_GET(omrarouter, GetLANSettings),
    TCS_OMRA_GET(omrarouter, GetMACAddressCloneSettings),
    TCS_OMRA_GET(omrarouter, GetWANSettings),
    TCS_OMRA_GET(omrarouter, GetWANStatus),
    TCS_OMRA_SET(omrarouter, SetLANSettings, true),
    TCS_OMRA_SET(omrarouter, SetMACAddressCloneSettings, true),
    TCS_OMRA_SET(omrarouter, SetWANSettings, true),
    TCS_OMRA_GET(ui, GetRemoteSetting),
    TCS_OMRA_SET(ui, SetRemoteSetting, true),
    TCS_OMRA_GET(ap, GetRadioInfo),
    TCS_OMRA_SET(ap, SetRadioSettings, true),
};

#undef TCS_OMRA_GET
#undef TCS_OMRA_SET

static_assert(sizeof kMethods / sizeof kMethods[0] == 27);

const OmraMethod* FindMethod(int method) {
  for (const OmraMethod& entry : kMethods)
    if (entry.method == method) return &entry;
  return nullptr;
}

struct SideEffectName {
  const char* name;
  uint32_t bit;
};

constexpr SideEffectName kSideEffects[] = {
    {"DeviceRestart", RouterSideEffect::DeviceRestart},
    {"DHCPRestart", RouterSideEffect::DHCPRestart},
    {"WiredInterruption", RouterSideEffect::WiredInterruption},
    {"WirelessInterruption", RouterSideEffect::WirelessInterruption},
    {"WANInterruption", RouterSideEffect::WANInterruption},
};

// Exact, case-sensitive; 0 for a name that is none of them.
uint32_t SideEffectBit(const std::string& name) {
  for (const SideEffectName& entry : kSideEffects)
    if (name == entry.name) return entry.bit;
  return 0;
}

// An answer that says nothing the router meant: no result, an unknown one, or
// the generic failures.
bool IsUnknownOutcome(const char* resultName) {
  return resultName == nullptr || std::strcmp(resultName, "Error") == 0 ||
         std::strcmp(resultName, "_ErrorUnexpected") == 0;
}

}  // namespace

bool RouterOperations::IsHandledOmraMethod(int method) { return FindMethod(method) != nullptr; }

void RouterOperations::SleepBetweenAttempts(int32_t milliseconds) {
  // A call made before the setup loop handed over its thread still waits.
  if (threadInterface != nullptr)
    threadInterface->Sleep(milliseconds);
  else
    host::SleepMilliseconds(milliseconds);
}

bool RouterOperations::SendOmraRequest(int method, VASK_XML_Struct* input, VASK_XML_Struct* output) {
  int attemptsLeft = kMaximumAttempts;
  bool retriedOnce = false;
  bool ignoringErrors = false;
  lastOutcomeUnknown = false;
  for (;;) {
    sideEffects = 0;
    const OmraMethod* entry = FindMethod(method);
    if (entry == nullptr) return false;

    int resultIndex = -1;
    const int kitCode = entry->call(device, input, output, &resultIndex);
    lastResult = MapKitResult(kitCode);

    if (entry->sideEffects != nullptr) {
      std::vector<std::string> names;
      entry->sideEffects(output, names);
      for (const std::string& name : names) {
        SetupLog().Write(Info, "SideEffects: %1", name.c_str());
        sideEffects |= SideEffectBit(name);
      }
    }

    const char* resultName = VASK_CLIENT_Method_GetResultText(VASK_Module_Tovel_omra(), method, resultIndex);
    if (resultName != nullptr && std::strcmp(resultName, "OK") == 0) {
      // The router did it, but the kit could not take the answer: not retried.
      if (Failed(lastResult)) {
        lastOutcomeUnknown = true;
        return false;
      }
      lastResult = S_OK;
    } else {
      lastResult = MapOmraResultName(resultName != nullptr ? Ryx::String(resultName) : Ryx::String());
    }

    const bool unknownOutcome = lastResult == S_E_VASKCLIENT_CONNECTION ||
                                (lastResult == S_E_OMRARESULT_UNEXPECTED && IsUnknownOutcome(resultName));
    if (unknownOutcome) lastOutcomeUnknown = true;
    if (!ignoringErrors) {
      if (unknownOutcome) {
        if (retriedOnce) return false;
        SetupLog().Write(Info,
                         "SendOmraRequest: retrying on error S_E_VASKCLIENT_CONNECTION/S_E_OMRARESULT_UNEXPECTED");
        retriedOnce = true;
      } else if (lastResult == S_E_OMRARESULT_NOTREADY) {
        SetupLog().Write(Info, "SendOmraRequest: got _ErrorNotReady, ignoring subsequent errors with OMRA calls");
        ignoringErrors = true;
      } else if (method == VASK_Tovel_omra_Method_GetDevices && lastResult != S_OK) {
        SetupLog().Write(Info, "SendOmraRequest: got GetDevices error, ignoring subsequent errors with OMRA calls");
        ignoringErrors = true;
      } else {
        return !Failed(lastResult);
      }
    } else if (!Failed(lastResult)) {
      return true;
    }

    SleepBetweenAttempts(kRetryWaitMilliseconds);
    if (--attemptsLeft == 0) return false;
  }
}

int32_t RouterOperations::WaitSteps(int32_t steps) {
  if (threadInterface != nullptr) return threadInterface->Pause(steps);
  // Before the loop handed over its thread nothing can interrupt the wait.
  for (int32_t step = 0; step < steps; ++step) host::SleepMilliseconds(kWaitStepMilliseconds);
  return S_OK;
}

int32_t RouterOperations::CheckInterruption() {
  return threadInterface != nullptr ? threadInterface->CheckInterruption() : S_OK;
}
