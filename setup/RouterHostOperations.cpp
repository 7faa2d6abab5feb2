// The computer's side of the link to the router.

#include "setup/codes/SetupError.h"
#include "setup/RouterOperations.h"
#include "setup/SetupLog.h"

int32_t RouterOperations::ReconnectToHotspotAfterReboot(const Ryx::String& name, const Ryx::String& key, bool save) {
  // Stands in until the host Wi-Fi operations exist: the full reconnection
  // (waiting out the restart, joining the network under name and key, keeping
  // the profile when save is set, renewing the address) replaces it. Until
  // then the router is asked again over the connection in use.
  (void)name;
  (void)key;
  (void)save;
  const int32_t result = Discover();
  if (!SetupError::Failed(result)) {
    SetupLog().Write(Ryx::LogLevel::Info, "ReconnectToHotspotAfterReboot: succeeded!");
    return result;
  }
  SetupLog().Write(Ryx::LogLevel::Error, "ReconnectToHotspotAfterReboot: failed with %1",
                   GetSetupErrorName(result));
  return result;
}
