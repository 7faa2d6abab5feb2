/*
 * Reads and changes the IPv4 setup of a macOS network service, and works with the ARP table,
 * broadcast ping and DNS cache. Configured values come from the system preferences, live values
 * from the dynamic store, and GetIp4Settings merges the two. Changes are set in a preferences
 * session, saved, and then confirmed by reading the preferences again through a new session. ARP
 * entries are read from the kernel's routing table, while clearing, pinging and flushing run
 * system tools and judge their outcome. The methods here cache nothing, so each call looks things
 * up afresh.
 */
#include "platform/networking/IpNetworkAdapter.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "platform/networking/IpNetworkInternal.h"
#include "platform/system/Elevation.h"
#include "platform/system/System.h"
#include "platform/system/Task.h"
#include "platform/system/Trace.h"
#include "port/cf/CFOwned.h"
#include "port/clock/Clock.h"
#include "port/host/Frameworks.h"
#include "port/host/Sysctl.h"
#include "port/sc/SystemConfiguration.h"

namespace Ryx::Networking {
namespace {

using MacOsX::FoundService;
using MacOsX::SCPreferences;

constexpr const char* kSystemConfigurationFramework =
    "/System/Library/Frameworks/SystemConfiguration.framework/SystemConfiguration";

String Text(cf::CFStringRef string) { return String::FromCFString(string); }

// "/NetworkServices/<id>/<entity>"
String PreferencesPath(const String& serviceId, cf::CFStringRef entity) {
  return String::Format("/%1/%2/%3", Text(sc::kSCPrefNetworkServices), serviceId, Text(entity));
}

// "State:/Network/Service/<id>/<entity>"
String ServiceStateKey(const String& serviceId, cf::CFStringRef entity) {
  return String::Format("State:/Network/Service/%1/%2", serviceId, Text(entity));
}

cf::CFDictionaryRef PreferencesEntity(const SCPreferences& preferences, const String& serviceId,
                                      cf::CFStringRef entity) {
  // The value follows the Core Foundation get rule: the session owns it, so it must not be
  // released or used after the preferences object is gone.
  return sc::SCPreferencesPathGetValue(preferences.Get(), PreferencesPath(serviceId, entity).ToCFString());
}

// One dynamic-store value, read through a store opened for it alone.
cf::Owned<cf::CFPropertyListRef> StoreValue(const String& key) {
  cf::Owned<sc::SCDynamicStoreRef> store(
      sc::SCDynamicStoreCreate(cf::kCFAllocatorDefault, String(kClientName).ToCFString(), nullptr, nullptr));
  if (!store) return cf::Owned<cf::CFPropertyListRef>();
  // A copied value belongs to the caller and outlives the store, which is released on return.
  return cf::Owned<cf::CFPropertyListRef>(sc::SCDynamicStoreCopyValue(store.Get(), key.ToCFString()));
}

cf::CFDictionaryRef AsDictionary(cf::CFTypeRef value) {
  // A property list can hold several types, so the type is checked before the cast.
  return cf::CFGetTypeID(value) == cf::CFDictionaryGetTypeID() ? static_cast<cf::CFDictionaryRef>(value) : nullptr;
}

bool IsString(cf::CFTypeRef value) { return cf::CFGetTypeID(value) == cf::CFStringGetTypeID(); }

// A string, or the first element of an array; false when neither.
bool StringOrFirst(cf::CFTypeRef value, String& text) {
  // Addresses and masks are stored as arrays; a service with several addresses is reduced to its
  // first.
  if (cf::CFGetTypeID(value) == cf::CFArrayGetTypeID())
    value = cf::CFArrayGetValueAtIndex(static_cast<cf::CFArrayRef>(value), 0);
  if (!IsString(value)) return false;
  text = Text(static_cast<cf::CFStringRef>(value));
  return true;
}

Ip4Address AddressOf(cf::CFTypeRef value) {
  // A value that is not a string and text that does not parse both end as 0.0.0.0.
  return IsString(value) ? Ip4Address::FromString(Text(static_cast<cf::CFStringRef>(value))) : Ip4Address();
}

// A string gives one server, an array all of them in order.
Array<Ip4Address> ServersOf(cf::CFTypeRef value) {
  Array<Ip4Address> servers;
  if (cf::CFGetTypeID(value) == cf::CFArrayGetTypeID()) {
    for (cf::CFTypeRef element : static_cast<cf::CFArrayRef>(value)->Values()) servers.Append(AddressOf(element));
  } else if (IsString(value)) {
    servers.Append(AddressOf(value));
  }
  return servers;
}

cf::Owned<cf::CFArrayRef> TextArray(const Array<String>& texts) {
  // A capacity of 0 sets no limit. The type callbacks make the array retain its strings, so they
  // live as long as the array does.
  cf::Owned<cf::CFMutableArrayRef> array(cf::CFArrayCreateMutable(cf::kCFAllocatorDefault, 0, &cf::kCFTypeArrayCallBacks));
  for (const String& text : texts) cf::CFArrayAppendValue(array.Get(), text.ToCFString());
  return cf::Owned<cf::CFArrayRef>(array.Take());
}

cf::Owned<cf::CFMutableDictionaryRef> NewDictionary() {
  // The type callbacks retain keys and values, which is what lets callers pass the result of a
  // temporary TextArray straight into the dictionary.
  return cf::Owned<cf::CFMutableDictionaryRef>(cf::CFDictionaryCreateMutable(
      cf::kCFAllocatorDefault, 0, &cf::kCFTypeDictionaryKeyCallBacks, &cf::kCFTypeDictionaryValueCallBacks));
}

void TraceSaveFailure(const char* format) {
  // The code is read once, before tracing, so the number and its text describe the same error.
  const int status = sc::SCError();
  Trace(LogLevel::Error, format, status, sc::SCErrorString(status));
}

// Runs a tool to its end (a process id of 0: it did not start).
Io::Task RunTool(const char* program, const Array<String>& arguments) {
  Io::Task task{String(program), arguments};
  task.Run();
  return task;
}

// Reads the kernel's IPv4 routes that carry link-level information, and returns them without
// duplicates. A failed query gives an empty list. The address and mask matter only when filter is
// set.
Array<ArpEntry> ReadArpTable(const Ip4Address& address, const Ip4Address& mask, bool filter) {
  Array<ArpEntry> entries;
  const int name[] = {host::kCtlNet, host::kPfRoute, 0, host::kAfInet, host::kNetRtFlags, host::kRtfLlinfo};
  size_t size = 0;
  // The first call has no buffer and only asks for the size needed.
  if (host::sysctl(name, 6, nullptr, &size, nullptr, 0) != 0 || size == 0) return entries;
  std::vector<uint8_t> buffer(size);
  // This call sets size to the bytes really written, and only that much is parsed.
  if (host::sysctl(name, 6, buffer.data(), &size, nullptr, 0) != 0) return entries;
  for (const ArpEntry& entry : Internal::ParseArpMessages(buffer.data(), size)) {
    if (filter && !IsUsableIp4Configuration(entry.ip, mask, address)) continue;
    bool known = false;
    for (const ArpEntry& kept : entries) known = known || kept == entry;
    if (!known) entries.Append(entry);
  }
  return entries;
}

}  // namespace

namespace Internal {

String SignatureValue(const String& signature, const String& key) {
  String value;
  for (const String& item : signature.Split(U';')) {
    const Array<String> parts = item.Trim().Split(U'=');
    if (parts.Size() != 2 || parts[0].Trim() != key) continue;
    value = parts[1].Trim();
  }
  return value;
}

// Walks a buffer of routing messages, each opening with its own 16-bit length, and takes an IP and
// hardware address pair from each one that holds both.
Array<ArpEntry> ParseArpMessages(const uint8_t* buffer, size_t size) {
  Array<ArpEntry> entries;
  constexpr size_t kHeader = sizeof(host::rt_msghdr);
  constexpr size_t kLinkHeader = offsetof(host::bsd_sockaddr_dl, sdl_data);
  size_t at = 0;
  while (buffer != nullptr && at + sizeof(uint16_t) <= size) {
    uint16_t length = 0;
    std::memcpy(&length, buffer + at, sizeof length);
    // A length the buffer cannot hold would walk for ever or past its end.
    if (length == 0 || length > size - at) break;
    const uint8_t* message = buffer + at;
    // Moving on before the checks below lets each continue skip one message without stalling the
    // walk.
    at += length;
    // The destination: an IPv4 socket address after the header.
    if (length < kHeader + 8) continue;
    const uint8_t* destination = message + kHeader;
    // Socket addresses are padded to multiples of four bytes, and a zero length still takes up
    // four. A length of 16 stays 16, while 5 becomes 8.
    const size_t destinationLength = destination[0] == 0 ? 4 : (destination[0] + 3u) & ~3u;
    // The link-level address after it.
    const size_t linkAt = kHeader + destinationLength;
    if (linkAt + kLinkHeader > length) continue;
    host::bsd_sockaddr_dl link{};
    // Copied out because the position in the byte buffer need not suit the struct's alignment.
    std::memcpy(&link, message + linkAt, kLinkHeader);
    // The interface name comes before the hardware address in the data part: with a name length of
    // 3, the address starts three bytes in.
    const size_t macAt = linkAt + kLinkHeader + link.sdl_nlen;
    // An entry with fewer than six address bytes has no full hardware address to report.
    if (link.sdl_alen < 6 || macAt + 6 > length) continue;
    const MacAddress mac = MacAddress::FromRaw(message + macAt);
    const Ip4Address ip = Ip4Address::FromRaw(destination + 4);
    if (mac.IsEmpty() || ip.IsEmpty()) continue;
    entries.Append(ArpEntry(ip, mac));
  }
  return entries;
}

}  // namespace Internal

// The id is not checked here; the methods that read preferences look it up and return their empty
// or false result when it is not found.
IpNetworkAdapter IpNetworkAdapter::FromServiceId(const String& serviceId) {
  return IpNetworkAdapter(AdapterTypeIp, serviceId);
}

Array<IpNetworkAdapter> IpNetworkAdapter::Enumerate() {
  Array<IpNetworkAdapter> adapters;
  for (const Adapter& adapter : Adapter::Enumerate(AdapterTypeIp)) adapters.Append(IpNetworkAdapter(adapter));
  return adapters;
}

// Gives the settings in effect, not merely the configured ones. The handle is null only if the
// adapter is null or its service is not found; otherwise the DNS step at the end creates a record
// even when there is no address.
Ip4Settings IpNetworkAdapter::GetIp4Settings() const {
  Ip4Settings settings;
  if (IsNull()) return settings;
  const SCPreferences preferences(kClientName, false);
  FoundService found(preferences, GetId());
  if (!found.found) return settings;

  cf::CFDictionaryRef configured = PreferencesEntity(preferences, GetId(), sc::kSCEntNetIPv4);
  cf::CFTypeRef method = cf::CFDictionaryGetValue(configured, sc::kSCPropNetIPv4ConfigMethod);
  // A service without a stored method is treated as using DHCP.
  const bool dhcp = method == nullptr || cf::CFEqual(method, sc::kSCValNetIPv4ConfigMethodDHCP);

  const cf::Owned<cf::CFPropertyListRef> stateValue = StoreValue(ServiceStateKey(GetId(), sc::kSCEntNetIPv4));
  if (cf::CFDictionaryRef state = AsDictionary(stateValue.Get())) {
    String text;
    if (StringOrFirst(cf::CFDictionaryGetValue(state, sc::kSCPropNetIPv4Addresses), text))
      settings.SetAddress(Ip4Address::FromString(text));
    if (StringOrFirst(cf::CFDictionaryGetValue(state, sc::kSCPropNetIPv4SubnetMasks), text))
      settings.SetSubnetMask(Ip4Address::FromString(text));
    // With DHCP the router comes from the live state's own entry; otherwise it is taken from the
    // network signature, not from the configured router.
    if (dhcp) {
      settings.SetRouter(AddressOf(cf::CFDictionaryGetValue(state, sc::kSCPropNetIPv4Router)));
    } else {
      cf::Owned<cf::CFStringRef> signatureKey(
          cf::CFStringCreateWithCString(nullptr, "NetworkSignature", cf::kCFStringEncodingASCII));
      cf::CFTypeRef signature = cf::CFDictionaryGetValue(state, signatureKey.Get());
      const String router = IsString(signature)
                                ? Internal::SignatureValue(Text(static_cast<cf::CFStringRef>(signature)), "IPv4.Router")
                                : String();
      settings.SetRouter(Ip4Address::FromString(router));
    }
  }

  const cf::Owned<cf::CFPropertyListRef> dnsState = StoreValue(ServiceStateKey(GetId(), sc::kSCEntNetDNS));
  Array<Ip4Address> servers;
  // Live DNS state wins over the configured list. This step must come after the address has been
  // set, because the fallback tests it.
  if (dnsState) {
    servers = ServersOf(cf::CFDictionaryGetValue(AsDictionary(dnsState.Get()), sc::kSCPropNetDNSServerAddresses));
  } else if (!settings.GetAddress().IsEmpty()) {
    // The configured servers count only for a service that has an address.
    servers = ServersOf(cf::CFDictionaryGetValue(PreferencesEntity(preferences, GetId(), sc::kSCEntNetDNS),
                                                 sc::kSCPropNetDNSServerAddresses));
  }
  settings.SetDnsServers(servers);
  return settings;
}

// Each of these four getters repeats the whole lookup. A caller that needs several values should
// call GetIp4Settings once, so that they also come from the same reading.
Ip4Address IpNetworkAdapter::GetIpAddress() const { return GetIp4Settings().GetAddress(); }
Ip4Address IpNetworkAdapter::GetSubnetMask() const { return GetIp4Settings().GetSubnetMask(); }
Ip4Address IpNetworkAdapter::GetRouterAddress() const { return GetIp4Settings().GetRouter(); }
Array<Ip4Address> IpNetworkAdapter::GetDnsServers() const { return GetIp4Settings().GetDnsServers(); }

// Reads only the preferences, whatever the live state is. A value that is unusable is not set, so
// its field keeps the default, and the handle stays null if nothing usable is found.
Ip4Settings IpNetworkAdapter::GetStaticIp4Settings() const {
  Ip4Settings settings;
  if (IsNull()) return settings;
  const SCPreferences preferences(kClientName, false);
  FoundService found(preferences, GetId());
  if (!found.found) return settings;
  cf::CFDictionaryRef configured = PreferencesEntity(preferences, GetId(), sc::kSCEntNetIPv4);
  const Ip4Address router = AddressOf(cf::CFDictionaryGetValue(configured, sc::kSCPropNetIPv4Router));
  if (router.GetScope() != Ip4ScopeUnspecified) settings.SetRouter(router);
  String text;
  if (StringOrFirst(cf::CFDictionaryGetValue(configured, sc::kSCPropNetIPv4Addresses), text)) {
    const Ip4Address address = Ip4Address::FromString(text);
    if (address.GetScope() != Ip4ScopeUnspecified) settings.SetAddress(address);
  }
  if (StringOrFirst(cf::CFDictionaryGetValue(configured, sc::kSCPropNetIPv4SubnetMasks), text)) {
    const Ip4Address mask = Ip4Address::FromString(text);
    if (!Ip4Address::IsInvalidSubnetMask(mask)) settings.SetSubnetMask(mask);
  }
  cf::CFTypeRef servers = cf::CFDictionaryGetValue(PreferencesEntity(preferences, GetId(), sc::kSCEntNetDNS),
                                                   sc::kSCPropNetDNSServerAddresses);
  // Only an array is accepted here, and a list with no usable server leaves the settings
  // untouched.
  if (cf::CFGetTypeID(servers) == cf::CFArrayGetTypeID()) {
    Array<Ip4Address> usable;
    for (cf::CFTypeRef element : static_cast<cf::CFArrayRef>(servers)->Values()) {
      const Ip4Address server = AddressOf(element);
      if (server.GetScope() != Ip4ScopeUnspecified) usable.Append(server);
    }
    if (usable.HasElements()) settings.SetDnsServers(usable);
  }
  return settings;
}

// Stores a manual configuration and returns true only if it validates, is set and saved, and the
// service then no longer reads as DHCP. Unlike EnableDhcp, it does not call RefreshConfiguration.
bool IpNetworkAdapter::SetIp4Settings(const Ip4Address& address, const Ip4Address& subnetMask,
                                      const Ip4Address& router, const Array<Ip4Address>& dnsServers) {
  // Checking through a temporary Ip4Settings applies the same rules as IsValid, before a session
  // is opened.
  if (IsNull() || !Ip4Settings(address, subnetMask, router, dnsServers).IsValid()) return false;
  bool stored = false, saved = false;
  {
    const SCPreferences preferences(kClientName, true);
    FoundService found(preferences, GetId());
    if (!found.found) return false;

    cf::CFDictionaryRef current = PreferencesEntity(preferences, GetId(), sc::kSCEntNetIPv4);
    cf::Owned<cf::CFMutableDictionaryRef> ipv4(
        current ? cf::CFDictionaryCreateMutableCopy(cf::kCFAllocatorDefault, 0, current) : NewDictionary().Take());
    // Clearing the copy leaves only the four keys set below, so nothing from the former
    // configuration lingers.
    cf::CFDictionaryRemoveAllValues(ipv4.Get());
    cf::CFDictionarySetValue(ipv4.Get(), sc::kSCPropNetIPv4ConfigMethod, sc::kSCValNetIPv4ConfigMethodManual);
    Array<String> addresses, masks;
    // Address and mask go in as arrays of one element that belong together by position; the router
    // is a plain string.
    addresses.Append(address.ToString());
    masks.Append(subnetMask.ToString());
    cf::CFDictionarySetValue(ipv4.Get(), sc::kSCPropNetIPv4Addresses, TextArray(addresses).Get());
    cf::CFDictionarySetValue(ipv4.Get(), sc::kSCPropNetIPv4Router, router.ToString().ToCFString());
    cf::CFDictionarySetValue(ipv4.Get(), sc::kSCPropNetIPv4SubnetMasks, TextArray(masks).Get());

    Array<String> servers;
    for (const Ip4Address& server : dnsServers) servers.Append(server.ToString());
    // A new dictionary replaces the whole DNS entity, so other DNS keys stored there, such as
    // search domains, are dropped.
    cf::Owned<cf::CFMutableDictionaryRef> dns = NewDictionary();
    cf::CFDictionarySetValue(dns.Get(), sc::kSCPropNetDNSServerAddresses, TextArray(servers).Get());

    // Both values change only this session until it is saved. If the first fails, the second is
    // not tried and nothing is saved.
    stored = sc::SCPreferencesPathSetValue(preferences.Get(), PreferencesPath(GetId(), sc::kSCEntNetIPv4).ToCFString(),
                                           ipv4.Get()) &&
             sc::SCPreferencesPathSetValue(preferences.Get(), PreferencesPath(GetId(), sc::kSCEntNetDNS).ToCFString(),
                                           dns.Get());
    if (stored) {
      saved = SaveSCPreferences(preferences);
      if (!saved)
        TraceSaveFailure("Failed to save SCPreferences when settings Static IP Settings!\n\t  SCError == %1, SCErrorString == \"%2\"");
    }
  }
  // The block above has ended the writing session before IsDhcpEnabled opens its own and reads
  // back what was stored.
  return stored && saved && !IsDhcpEnabled();
}

// Tells what is configured, not whether a lease has been obtained.
bool IpNetworkAdapter::IsDhcpEnabled() const {
  if (IsNull()) return false;
  const SCPreferences preferences(kClientName, false);
  FoundService found(preferences, GetId());
  if (!found.found) return false;
  cf::CFTypeRef method =
      cf::CFDictionaryGetValue(PreferencesEntity(preferences, GetId(), sc::kSCEntNetIPv4), sc::kSCPropNetIPv4ConfigMethod);
  return cf::CFEqual(method, sc::kSCValNetIPv4ConfigMethodDHCP);
}

// Switches the service to DHCP and asks the system to apply it. A service already on DHCP returns
// true at once, without a save or a refresh.
bool IpNetworkAdapter::EnableDhcp() {
  if (IsNull()) return false;
  if (IsDhcpEnabled()) return true;
  bool done = false;
  {
    const SCPreferences preferences(kClientName, true);
    FoundService found(preferences, GetId());
    if (found.found) {
      // The new dictionary holds only the method, so the manual address, mask and router
      // disappear.
      cf::Owned<cf::CFMutableDictionaryRef> ipv4 = NewDictionary();
      cf::CFDictionarySetValue(ipv4.Get(), sc::kSCPropNetIPv4ConfigMethod, sc::kSCValNetIPv4ConfigMethodDHCP);
      // Storing an empty DNS entity removes the manually set servers.
      cf::Owned<cf::CFMutableDictionaryRef> dns = NewDictionary();
      done = sc::SCPreferencesPathSetValue(preferences.Get(),
                                           PreferencesPath(GetId(), sc::kSCEntNetIPv4).ToCFString(), ipv4.Get()) &&
             sc::SCPreferencesPathSetValue(preferences.Get(), PreferencesPath(GetId(), sc::kSCEntNetDNS).ToCFString(),
                                           dns.Get());
      if (done && !SaveSCPreferences(preferences)) {
        TraceSaveFailure(
            "Failed to save SCPrefs when tyring to  SCNetworkInterfaceForceConfigurationRefresh!\n\t  SCError == %1, SCErrorString == \"%2\"");
        done = false;
      }
    }
  }
  // The writing session is closed by now, which matters because RefreshConfiguration opens another
  // one.
  if (!done) return false;
  // The result is ignored: a failed refresh is traced there, and the return value depends on the
  // stored method alone.
  RefreshConfiguration();
  return IsDhcpEnabled();
}

// Forces the service's interface to take up its configuration again, through a framework function
// looked up by name at run time. Returns false if the service, the framework or the function
// cannot be found, or if the call itself fails.
bool IpNetworkAdapter::RefreshConfiguration() {
  if (IsNull()) return false;
  const SCPreferences preferences(kClientName, true);
  FoundService found(preferences, GetId());
  if (!found.found) return false;
  // RTLD_LOCAL: the framework's names stay its own.
  void* framework = host::OpenFramework(kSystemConfigurationFramework, RTLD_LAZY | RTLD_LOCAL);
  if (framework == nullptr) {
    Trace(LogLevel::Error, "Couldn't load the SystemConfiguration framework dynamically!");
    return false;
  }
  using Refresh = bool (*)(sc::SCNetworkInterfaceRef);
  // Clears an older error, so that the text read after a failed lookup belongs to that lookup.
  dlerror();
  auto refresh = reinterpret_cast<Refresh>(dlsym(framework, "SCNetworkInterfaceForceConfigurationRefresh"));
  if (refresh == nullptr) {
    const char* error = dlerror();
    Trace(LogLevel::Error, "Failed to load SCNetworkInterfaceForceConfigurationRefresh function!  Error = %1",
          error != nullptr ? error : "");
  }
  const bool refreshed = refresh != nullptr && refresh(found.interface);
  if (refreshed) {
    // Blocks the calling thread for a full second after a successful refresh, and EnableDhcp with
    // it.
    host::SleepMilliseconds(1000);
  } else {
    TraceSaveFailure("Failed to perform SCNetworkInterfaceForceConfigurationRefresh!\n\t  SCError == %1, SCErrorString == \"%2\"");
  }
  // The function pointer must not be used after this. A failed close is only traced and does not
  // change the result.
  if (dlclose(framework) != 0) Trace(LogLevel::Error, "Failed to close SystemConfiguration framework handle");
  return refreshed;
}

bool IpNetworkAdapter::IsLinkActive() const {
  const String bsdName = GetBsdName();
  if (bsdName.IsEmpty()) return false;
  // The key is built from the BSD name, not the service id, as in
  // State:/Network/Interface/en0/Link.
  const cf::Owned<cf::CFPropertyListRef> link = StoreValue(String::Format("State:/Network/Interface/%1/Link", bsdName));
  cf::CFTypeRef active = cf::CFDictionaryGetValue(AsDictionary(link.Get()), sc::kSCPropNetLinkActive);
  // The type is checked before the cast; a value that is not a Boolean counts as inactive.
  return cf::CFGetTypeID(active) == cf::CFBooleanGetTypeID() &&
         cf::CFBooleanGetValue(static_cast<cf::CFBooleanRef>(active));
}

MacAddress IpNetworkAdapter::GetHardwareAddress() const {
  if (IsNull()) return MacAddress();
  const SCPreferences preferences(kClientName, false);
  FoundService found(preferences, GetId());
  if (!found.found) return MacAddress();
  // The string belongs to the interface, so it is converted while found is still alive.
  return MacAddress::FromString(Text(sc::SCNetworkInterfaceGetHardwareAddressString(found.interface)));
}

// Takes the router's hardware address from the live network signature, so it needs neither a
// preferences session nor an ARP lookup.
MacAddress IpNetworkAdapter::GetRouterHardwareAddress() const {
  if (IsNull()) return MacAddress();
  const cf::Owned<cf::CFPropertyListRef> state = StoreValue(ServiceStateKey(GetId(), sc::kSCEntNetIPv4));
  cf::Owned<cf::CFStringRef> signatureKey(
      cf::CFStringCreateWithCString(nullptr, "NetworkSignature", cf::kCFStringEncodingASCII));
  cf::CFTypeRef signature = cf::CFDictionaryGetValue(AsDictionary(state.Get()), signatureKey.Get());
  if (!IsString(signature)) return MacAddress();
  return MacAddress::FromString(
      Internal::SignatureValue(Text(static_cast<cf::CFStringRef>(signature)), "IPv4.RouterHardwareAddress"));
}

// Covers the whole machine, not one adapter. The two empty addresses are unused because filtering
// is off.
Array<ArpEntry> IpNetworkAdapter::GetArpTable() { return ReadArpTable(Ip4Address(), Ip4Address(), false); }

Array<ArpEntry> IpNetworkAdapter::GetArpTable(const Ip4Address& address, const Ip4Address& subnetMask) {
  // Unusable arguments give an empty list rather than the unfiltered table.
  if (address.IsEmpty() || Ip4Address::IsInvalidSubnetMask(subnetMask)) return Array<ArpEntry>();
  return ReadArpTable(address, subnetMask, true);
}

bool IpNetworkAdapter::PingBroadcast(int64_t timeoutMilliseconds) const {
  const Ip4Settings settings = GetIp4Settings();
  return PingBroadcast(settings.GetRouter(), settings.GetSubnetMask(), timeoutMilliseconds);
}

bool IpNetworkAdapter::PingBroadcast(const Ip4Address& address, const Ip4Address& subnetMask,
                                     int64_t timeoutMilliseconds) {
  if (address.IsEmpty() || Ip4Address::IsInvalidSubnetMask(subnetMask) || timeoutMilliseconds <= 0) return false;
  // Rounds up to whole seconds, so a short timeout never becomes 0: 1 gives 1, 1000 gives 1 and
  // 1500 gives 2.
  const int64_t seconds = timeoutMilliseconds / 1000 + (timeoutMilliseconds % 1000 != 0 ? 1 : 0);
  uint8_t octets[4];
  for (int i = 0; i < 4; ++i)
    octets[i] = static_cast<uint8_t>((address.Bytes()[i] & subnetMask.Bytes()[i]) | ~subnetMask.Bytes()[i]);
  Array<String> arguments;
  // On macOS, -t limits the whole run of ping in seconds, so the tool ends even when nobody
  // answers.
  arguments.Append("-t");
  arguments.Append(String(std::to_string(seconds).c_str()));
  arguments.Append(Ip4Address::FromRaw(octets).ToString());
  const Io::Task task = RunTool("/sbin/ping", arguments);
  return task.GetProcessId() != 0 && task.GetExitCode() == 0;
}

bool IpNetworkAdapter::ClearArpTable() const {
  const String bsdName = GetBsdName();
  // An empty name must stop here, because the other overload takes it to mean the entries of all
  // interfaces.
  return !bsdName.IsEmpty() && ClearArpTable(bsdName);
}

// Runs arp -d -a, with -i and the name in between when one is given. Success needs a started
// process, exit code 0 and nothing on standard error.
bool IpNetworkAdapter::ClearArpTable(const String& bsdName) {
  if (System::GetOsRelease() < 6 && !bsdName.IsEmpty()) {
    Trace(LogLevel::Error, "Clearing the ARP table for a specific adapter only supported on Mac's 10.6 or newer");
    return false;
  }
  Array<String> arguments;
  arguments.Append("-d");
  if (!bsdName.IsEmpty()) {
    arguments.Append("-i");
    arguments.Append(bsdName);
  }
  arguments.Append("-a");
  const Io::Task task = RunTool("/usr/sbin/arp", arguments);
  // Tested first, since an exit code means nothing for a process that did not start.
  if (task.GetProcessId() == 0) {
    Trace(LogLevel::Error, "/usr/sbin/arp never launched!");
    return false;
  }
  if (task.GetExitCode() != 0) {
    Trace(LogLevel::Error, "Clearing the ARP table exited with code: '%1'", task.GetExitCode());
    return false;
  }
  const String errors = task.GetStandardError();
  // Error text counts as failure even though the exit code was 0.
  if (!errors.IsEmpty()) {
    Trace(LogLevel::Error, "Clearing the ARP table failed with error: '%1'", errors);
    return false;
  }
  return true;
}

bool IpNetworkAdapter::FlushDnsCache() {
  // Without elevated rights the tool is not started at all.
  if (!MacOsX::IsElevated()) {
    Trace(LogLevel::Error, "Permission Denied when attempting to call FlushDnsCache!");
    return false;
  }
  Array<String> arguments;
  arguments.Append("-flushcache");
  const Io::Task task = RunTool("/usr/bin/dscacheutil", arguments);
  return task.GetProcessId() != 0 && task.GetExitCode() == 0;
}

}  // namespace Ryx::Networking
