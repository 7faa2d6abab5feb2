/*
 * Each change wraps one daemon call in a lambda and hands it to Succeeded, which finds the
 * application object, passes its daemon client in and turns the answer into a bool. The
 * constructors and the assignment settle whether a record is shared or made anew, and
 * WiredIpAdapter does the rest.
 */
#include "app/TovelConnectWiredAdapter.h"

#include "app/ApplicationBase.h"
#include "platform/networking/DaemonClient.h"

using Ryx::String;
using Ryx::Networking::Adapter;
using Ryx::Networking::DaemonClient;
using Ryx::Networking::IpNetworkAdapter;
using Ryx::Networking::WiredIpAdapter;

namespace {

// True exactly when the application's client sends and the daemon says 0.
template <class Send>
bool Succeeded(Send send) {
  // Looked up on each call, so an adapter keeps no pointer to it. When it is null the && stops
  // first and the lambda never runs.
  ApplicationBase* application = ApplicationBase::Instance();
  return application != nullptr && send(application->GetDaemonClient()) == 0;
}

}  // namespace

TovelConnectWiredAdapter::TovelConnectWiredAdapter(const Adapter& adapter) : WiredIpAdapter(adapter) {}
TovelConnectWiredAdapter::TovelConnectWiredAdapter(const IpNetworkAdapter& adapter) : WiredIpAdapter(adapter) {}
TovelConnectWiredAdapter::TovelConnectWiredAdapter(const WiredIpAdapter& adapter) : WiredIpAdapter(adapter) {}
TovelConnectWiredAdapter::TovelConnectWiredAdapter(int typeFlags, const String& serviceId)
    : WiredIpAdapter(typeFlags, serviceId) {}
// Only the type flags and the ID carry over, as the base's copy constructor is bypassed.
TovelConnectWiredAdapter::TovelConnectWiredAdapter(const TovelConnectWiredAdapter& other)
    : WiredIpAdapter(other.GetType(), other.GetId()) {}

TovelConnectWiredAdapter& TovelConnectWiredAdapter::operator=(const TovelConnectWiredAdapter& other) {
  WiredIpAdapter::operator=(other);
  return *this;
}

TovelConnectWiredAdapter::~TovelConnectWiredAdapter() = default;

TovelConnectWiredAdapter TovelConnectWiredAdapter::FromServiceId(const String& serviceId) {
  // Returned as an unnamed temporary, so under C++17 no copy constructor runs; a named local could
  // be copied into a new record.
  return TovelConnectWiredAdapter(WiredIpAdapter::FromServiceId(serviceId));
}

bool TovelConnectWiredAdapter::EnableDhcp() {
  return Succeeded([&](DaemonClient& client) { return client.EnableDhcp(GetId()); });
}

bool TovelConnectWiredAdapter::RefreshDhcp() {
  return Succeeded([&](DaemonClient& client) { return client.RefreshDhcp(GetId()); });
}

bool TovelConnectWiredAdapter::FlushDnsCache() {
  return Succeeded([&](DaemonClient& client) { return client.FlushDnsCache(GetId()); });
}

bool TovelConnectWiredAdapter::SetEnabled(bool enabled) {
  return Succeeded([&](DaemonClient& client) { return client.SetAdapterEnabled(GetId(), enabled); });
}
