#pragma once
// Shared by the keychain tests of every release: a simulated host with a
// trace listener, and the world's Wi-Fi items.

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/system/Trace.h"
#include "sim/world/SimKeychain.h"
#include "tests/support/SimHostFixture.h"
#include "tests/support/TraceCapture.h"

namespace test {

class KeychainTest : public SimHostTest {
 protected:
  void SetUp() override { Ryx::AddTraceCallback(&trace); }
  void TearDown() override { Ryx::RemoveAllTraceCallbacks(); }

  // An item as the operating system stores a Wi-Fi password.
  static void WifiItem(sim::WorldKeychain& keychain, const std::string& ssid, const std::string& account,
                       const std::string& service, const std::string& password) {
    keychain.items.push_back({ssid, "AirPort network password", account, service, password});
  }
  std::vector<sim::KeychainItemView> Items(sim::KeychainKind kind) const { return simHost->KeychainItems(kind); }

  TraceCapture trace;
};

// Where the running test program is: the last trusted application of a save.
inline std::string ThisProgram() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

}  // namespace test
