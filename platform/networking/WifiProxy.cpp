/*
 * Loads the system's CoreWLAN framework, picks the back end that fits its version, and supplies
 * the list loops that real back ends share. Create looks only at the version the loader already
 * holds, so Load has to run first for a CoreWLAN back end. The loops call the virtual methods
 * again after each removal instead of working from an old list.
 */
#include "platform/networking/WifiProxy.h"

#include <dlfcn.h>

#include <atomic>
#include <cmath>

#include "platform/networking/Mac10_5WifiProxy.h"
#include "platform/networking/MacCoreWLan1Proxy.h"
#include "platform/networking/MacCoreWLan2Proxy.h"
#include "platform/system/Mutex.h"
#include "platform/system/System.h"
#include "platform/system/Trace.h"
#include "port/host/Frameworks.h"

namespace Ryx::Networking {

// ---- WifiApiLoader

bool WifiApiLoader::Load() {
  // Once this succeeds the earlier framework is gone, even if nothing is opened below: the loader
  // is then left with no handle and version 0.
  if (!Unload()) return false;
  const OsVersion os = System::GetOsVersion();
  if (os.Major() < 10 || (os.Major() == 10 && os.Minor() < 6)) return false;
  // The Mac's mode 4 is RTLD_LOCAL alone; on Linux 4 is RTLD_NOLOAD, and a
  // binding mode is needed.
  m_handle = host::OpenFramework(kFrameworkPath, RTLD_LAZY | RTLD_LOCAL);
  if (m_handle != nullptr) {
    // Without the symbol, 10.6.8 counts as 108, which falls in the CoreWLAN 1 family.
    if (const auto* number = static_cast<const double*>(host::FrameworkSymbol(m_handle, kVersionSymbol)))
      m_version = *number;
    else
      m_version = 100.0 + os.Patch();
  }
  return m_handle != nullptr;
}

bool WifiApiLoader::Unload() {
  if (m_handle == nullptr) return true;
  // On failure the handle and version stay, so closing can be tried again.
  if (host::CloseFramework(m_handle) != 0) return false;
  m_handle = nullptr;
  m_version = 0;
  return true;
}

void* WifiApiLoader::GetSymbol(const char* name) const {
  if (m_handle == nullptr || name == nullptr) return nullptr;
  return host::FrameworkSymbol(m_handle, name);
}

// Cuts toward zero: 200.18 gives 200 and 199.9 gives 100. The range test is written in the
// negative so that NaN fails it as well; converting NaN to int would be undefined.
int VersionFamily(double version) {
  const double hundreds = std::trunc(version / 100.0);
  // Versions far outside any real one belong to no family.
  if (!(hundreds >= -1000.0 && hundreds <= 1000.0)) return 0;
  return static_cast<int>(hundreds) * 100;
}

// ---- WifiProxy

namespace {

constexpr const char* kNoProxyTrace =
    "No Wireless API proxy found!  All WirelessIpAdapter calls will return the default failure/false values!";

}  // namespace

WifiProxy* WifiProxy::Create(const String& serviceId, WifiApiLoader* loader) {
  if (!serviceId.IsEmpty() && loader != nullptr) {
    const double version = loader->GetVersion();
    switch (VersionFamily(version)) {
      case 200:
        return new MacCoreWLan2Proxy(serviceId, loader);
      case 100:
        return new MacCoreWLan1Proxy(serviceId, loader);
      default:
        // Family 0 also holds versions such as 50, and 300 lands here too, so the version itself
        // must be 0.
        if (version == 0 && System::GetOsRelease() == 5) return new Mac10_5WifiProxy(serviceId, loader);
        break;
    }
  }
  Trace(LogLevel::Warning, kNoProxyTrace);
  return NullWifiProxy::Instance();
}

bool IsSameNetwork(const WLanConnectionProfile& a, const WLanConnectionProfile& b) {
  return a.ssid == b.ssid && a.GetSecurity() == b.GetSecurity();
}

bool WifiProxy::DeleteEqualProfiles(const WLanConnectionProfile& profile) {
  for (;;) {
    // Looked up afresh each time, since a removal shifts the later indexes. The loop relies on
    // DeleteProfileAt returning true only when the entry is really gone; otherwise it would not
    // end.
    const int index = IndexOfProfile(profile);
    if (index == -1) return true;
    if (!DeleteProfileAt(index)) return false;
  }
}

int WifiProxy::IndexOfEqualProfile(const WLanConnectionProfile& profile) {
  const Array<WLanConnectionProfile> profiles = GetProfiles();
  for (int i = 0; i < profiles.Size(); ++i)
    if (IsSameNetwork(profiles[i], profile)) return i;
  return -1;
}

bool WifiProxy::DeleteProfilesOneByOne(const String& ssid) {
  // FindProfile takes an empty SSID as the first entry of any name, so without this test the loop
  // would empty the whole list.
  if (ssid.IsEmpty()) return false;
  for (;;) {
    const WLanConnectionProfile found = FindProfile(ssid);
    if (found.IsEmpty()) return true;
    if (!DeleteProfile(found)) return false;
  }
}

bool WifiProxy::IsInsertable(const WLanConnectionProfile& profile) {
  if (profile.ssid.IsEmpty()) return false;
  return profile.key.IsEmpty() || profile.IsValid();
}

// ---- NullWifiProxy

NullWifiProxy* NullWifiProxy::Instance() {
  static std::atomic<NullWifiProxy*> instance{nullptr};
  static Mutex mutex;  // made once, in a thread-safe way; destroyed at exit
  // The acquire load pairs with the release store below, so a thread that sees the pointer also
  // sees the finished object without taking the lock.
  NullWifiProxy* current = instance.load(std::memory_order_acquire);
  if (current != nullptr) return current;
  MutexLocker locker(mutex);
  // Another thread may have made the object while this one waited. The mutex already gives the
  // ordering, so a relaxed load is enough.
  current = instance.load(std::memory_order_relaxed);
  if (current == nullptr) {
    current = new NullWifiProxy();
    instance.store(current, std::memory_order_release);
  }
  return current;
}

}  // namespace Ryx::Networking
