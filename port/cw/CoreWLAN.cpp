/*
 * Stands in for CoreWLAN's Objective-C classes on top of a host backend. An object remembers the
 * framework family it was made under (100 or 200) but not the backend; an interface's calls look
 * up the active backend afresh and go on only while the same family is loaded. The classes carry
 * the methods of both API versions, and a method of the other version answers with its empty
 * result or an error. Backend answers are plain data wrapped into new objects, so a network or
 * configuration object is a snapshot, and changes to a configuration reach the host through
 * commitConfiguration.
 */
#include "port/cw/CoreWLAN.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "port/cf/CFBoolean.h"
#include "port/host/HostBackend.h"

namespace cw {
namespace {

constexpr int kFamily1 = 100;
constexpr int kFamily2 = 200;
// Equal to the default of NetworkData::security, so an interface that has joined nothing and a
// backend that leaves the field unset report the same value.
constexpr long kUnknownSecurity = 0x7fffffff;
constexpr const char* kErrorDomain = "CoreWLAN";

// A class is identified by the address of its object here, not by its name; the comparisons below
// rely on there being one object per class.
const Class kInterfaceClass("CWInterface");
const Class kNetworkClass("CWNetwork");
const Class kChannelClass("CWChannel");
const Class kConfigurationClass("CWConfiguration");
const Class kMutableConfigurationClass("CWMutableConfiguration");
const Class kProfileClass("CWNetworkProfile");
const Class kMutableProfileClass("CWMutableNetworkProfile");

struct ClassEntry {
  const Class* cls;
  const Class* super;  // null: a root class
  int family;          // the lowest family that has it
};

// Family 100 has the first two classes, family 200 all seven. NSClassFromString and IsKindOfClass
// search here, so a class without a row cannot be found by name and has no known parent.
const ClassEntry kClasses[] = {
    {&kInterfaceClass, nullptr, kFamily1},
    {&kNetworkClass, nullptr, kFamily1},
    {&kChannelClass, nullptr, kFamily2},
    {&kConfigurationClass, nullptr, kFamily2},
    {&kMutableConfigurationClass, &kConfigurationClass, kFamily2},
    {&kProfileClass, nullptr, kFamily2},
    {&kMutableProfileClass, &kProfileClass, kFamily2},
};

// The family of the framework loaded now; 0 with no framework or no host.
int LoadedFamily(std::shared_ptr<Backend>* backendOut = nullptr) {
  // Asks the host afresh on each call, because the loaded framework can change while objects live.
  // With no backend, backendOut is left as it was; with one, it is set even when the family is 0,
  // so callers must judge by the returned family.
  auto backend = host::ActiveFacility<Backend>();
  if (!backend) return 0;
  const int family = backend->CoreWlanFamily();
  if (backendOut) *backendOut = backend;
  return family;
}

// A family of 0, meaning no framework, has no classes. Otherwise a class exists from its table
// family upwards: CWChannel, listed with 200, is missing under 100 and present under 200.
bool ClassExists(const Class& cls, int family) {
  if (family <= 0) return false;
  for (const ClassEntry& entry : kClasses)
    if (entry.cls == &cls) return family >= entry.family;
  return false;
}

// The backend for a call of an object of that family: null when the
// framework is gone or another family is loaded now.
std::shared_ptr<Backend> BackendFor(int family) {
  std::shared_ptr<Backend> backend;
  return LoadedFamily(&backend) == family ? backend : nullptr;
}

// The backend for a call that only objects of the wanted family answer.
std::shared_ptr<Backend> BackendOnlyFor(int family, int wanted) {
  return family == wanted ? BackendFor(family) : nullptr;
}

// The text passes as a C string, so it ends at the first zero byte. The ssid getters go through
// StringOfBytes, which refuses such names.
cf::Owned<cf::CFStringRef> MakeString(const std::string& utf8) {
  return cf::Owned<cf::CFStringRef>(cf::CFStringCreateWithCString(nullptr, utf8.c_str(), cf::kCFStringEncodingUTF8));
}

// Null when the bytes are empty or not UTF-8 (what the framework answers
// for a name it cannot show).
cf::Owned<cf::CFStringRef> StringOfBytes(const std::string& bytes) {
  // An embedded zero byte would cut the C string short and show a different name, so such a name
  // gives null; ssidData still returns its bytes.
  if (bytes.empty() || bytes.find('\0') != std::string::npos) return {};
  return MakeString(bytes);
}

std::string BytesOfString(cf::CFStringRef text) { return text ? cf::CFStringGetUTF8String(text) : std::string(); }

cf::Owned<cf::CFDataRef> MakeData(const void* bytes, size_t length) {
  return cf::Owned<cf::CFDataRef>(
      cf::CFDataCreate(nullptr, static_cast<const uint8_t*>(bytes), static_cast<cf::CFIndex>(length)));
}

std::string BytesOfData(cf::CFDataRef data) {
  const uint8_t* bytes = cf::CFDataGetBytePtr(data);
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(cf::CFDataGetLength(data)))
               : std::string();
}

cf::Owned<cf::CFNumberRef> MakeNumber(long value) {
  return cf::Owned<cf::CFNumberRef>(cf::CFNumberCreate(nullptr, cf::kCFNumberLongType, &value));
}

bool ParseBssid(const std::string& text, uint8_t bytes[6]) {
  unsigned values[6];
  // Receives a character after the sixth number. The count is then 7 and the text is refused, so
  // 02:7f:14:01:00:02 passes and the same with a trailing x does not.
  char tail = 0;
  if (std::sscanf(text.c_str(), "%x:%x:%x:%x:%x:%x%c", &values[0], &values[1], &values[2], &values[3], &values[4],
                  &values[5], &tail) != 6)
    return false;
  for (int i = 0; i < 6; ++i) {
    // %x also reads longer numbers, so a part such as 1ff has to be refused here. Bytes before it
    // are already written, so the array is valid only when the result is true.
    if (values[i] > 0xFF) return false;
    bytes[i] = static_cast<uint8_t>(values[i]);
  }
  return true;
}

cf::Owned<cf::CFDataRef> BssidData(const std::string& text) {
  uint8_t bytes[6];
  if (!ParseBssid(text, bytes)) return {};
  return MakeData(bytes, 6);
}

// Maps a PHY bit to its version-1 code, which is the bit's position: 1 to 0, 2 to 1, 4 to 2, 8 to
// 3. Zero or several bits at once give -1, so a mask must first go through TopPhyBit.
int Cw1PhyMode(int phyBit) {
  switch (phyBit) {
    case 8: return 3;
    case 4: return 2;
    case 2: return 1;
    case 1: return 0;
    default: return -1;
  }
}

// The strongest mode's bit of a mask.
int TopPhyBit(int phyModes) {
  // The order is a ranking, not the numeric one: n, g, a, then b. A mask of 3 (a and b) gives 1,
  // and a mask of 7 gives 4.
  for (int bit : {8, 4, 1, 2})
    if (phyModes & bit) return bit;
  return 0;
}

// Callers may pass null when they do not want the reason. The methods below write nothing on
// success, so an error left from an earlier call stays in place.
void Fail(cf::Owned<NSErrorRef>* error, const Failure& failure) {
  if (error) *error = cf::Owned<NSErrorRef>(new NSError(kErrorDomain, failure.code, failure.text));
}

void FailNoInterface(cf::Owned<NSErrorRef>* error) {
  Fail(error, Failure{-3931, "The Wi-Fi interface is not available"});
}

cf::Owned<cf::CFArrayRef> NetworkArray(int family, const std::vector<detail::NetworkData>& networks) {
  cf::Owned<cf::CFMutableArrayRef> array(cf::CFArrayCreateMutable(nullptr, 0, &cf::kCFTypeArrayCallBacks));
  for (const detail::NetworkData& network : networks) {
    // The array takes its own reference through its callbacks, so the object outlives this local
    // owner.
    cf::Owned<CWNetworkRef> object(new CWNetwork(family, network));
    cf::CFArrayAppendValue(array.Get(), object.Get());
  }
  return cf::Owned<cf::CFArrayRef>(array.Take());
}

template <class T>
const T* As(cf::CFTypeRef object) {
  return dynamic_cast<const T*>(object);
}

// The version-1 parameter keys are the framework's own string objects;
// equal text is accepted too.
cf::CFTypeRef Parameter(cf::CFDictionaryRef parameters, const char* constant) {
  if (!parameters) return nullptr;
  return cf::CFDictionaryGetValue(parameters, FrameworkStringConstant(constant));
}

}  // namespace

// ---- run time

const Class* NSClassFromString(const char* name) {
  if (name == nullptr) return nullptr;
  // A name in the table still gives null while the loaded family lacks the class, so callers can
  // probe for version 2 by asking for CWChannel.
  const int family = LoadedFamily();
  for (const ClassEntry& entry : kClasses)
    if (std::strcmp(entry.cls->Name(), name) == 0) return ClassExists(*entry.cls, family) ? entry.cls : nullptr;
  return nullptr;
}

// Walks from the object's class up through the parents in the table, so a CWMutableConfiguration
// is also a CWConfiguration. Null, a null class and objects that are not a CWObject give false.
// The loaded family is not consulted, so the answer for an existing object does not change with
// it.
bool IsKindOfClass(cf::CFTypeRef object, const Class* cls) {
  auto* cwObject = As<CWObject>(object);
  if (!cwObject || !cls) return false;
  for (const Class* current = cwObject->ClassOf(); current;) {
    if (current == cls) return true;
    const Class* super = nullptr;
    for (const ClassEntry& entry : kClasses)
      if (entry.cls == current) super = entry.super;
    current = super;
  }
  return false;
}

// The order of the tests matters: the general CWObject case would also match a network or a
// profile and print just the class name. A string is returned itself with one more reference, not
// copied; numbers are printed with six significant digits, so 1234567 reads 1.23457e+06.
cf::Owned<cf::CFStringRef> CopyDescription(cf::CFTypeRef object) {
  if (!object) return MakeString("(null)");
  if (auto* error = As<NSError>(object)) return error->description();
  if (auto* network = As<CWNetwork>(object))
    return MakeString("<CWNetwork ssid=" + network->Data().ssid + " bssid=" + network->Data().bssid + ">");
  if (auto* profile = As<CWNetworkProfile>(object))
    return MakeString(std::string("<") + profile->ClassOf()->Name() + " ssid=" + profile->SsidBytes() +
                      " security=" + std::to_string(profile->security()) + ">");
  if (auto* cwObject = As<CWObject>(object)) return MakeString(std::string("<") + cwObject->ClassOf()->Name() + ">");
  const cf::CFTypeID type = cf::CFGetTypeID(object);
  if (type == cf::CFStringGetTypeID()) return cf::Owned<cf::CFStringRef>::Retain(static_cast<cf::CFStringRef>(object));
  if (type == cf::CFNumberGetTypeID()) {
    double value = 0;
    cf::CFNumberGetValue(static_cast<cf::CFNumberRef>(object), cf::kCFNumberDoubleType, &value);
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return MakeString(text);
  }
  if (type == cf::CFDictionaryGetTypeID())
    return MakeString("{dictionary of " +
                      std::to_string(cf::CFDictionaryGetCount(static_cast<cf::CFDictionaryRef>(object))) +
                      " entries}");
  if (type == cf::CFArrayGetTypeID())
    return MakeString("(array of " + std::to_string(cf::CFArrayGetCount(static_cast<cf::CFArrayRef>(object))) +
                      " values)");
  if (type == cf::CFDataGetTypeID())
    return MakeString("<data of " + std::to_string(cf::CFDataGetLength(static_cast<cf::CFDataRef>(object))) +
                      " bytes>");
  return MakeString("<object>");
}

// Returns the same object for a name on each call, so pointer comparison works, and the caller
// does not own it. The two tables run in parallel: a new name needs a string at the same index, or
// the lookup would read past the end of kStrings. Unknown names give null.
cf::CFStringRef FrameworkStringConstant(const char* name) {
  static const char* const kNames[] = {"kCWScanKeyMerge", "kCWScanKeySSID", "kCWScanKeyScanType",
                                       "kCWAssocKeyPassphrase"};
  // Made once and never freed: the framework's constants live as long as
  // the process.
  static const cf::CFStringRef kStrings[] = {
      cf::CFStringCreateWithCString(nullptr, kNames[0], cf::kCFStringEncodingUTF8),
      cf::CFStringCreateWithCString(nullptr, kNames[1], cf::kCFStringEncodingUTF8),
      cf::CFStringCreateWithCString(nullptr, kNames[2], cf::kCFStringEncodingUTF8),
      cf::CFStringCreateWithCString(nullptr, kNames[3], cf::kCFStringEncodingUTF8),
  };
  if (name == nullptr) return nullptr;
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (std::strcmp(kNames[i], name) == 0) return kStrings[i];
  return nullptr;
}

// ---- NSError

NSError::NSError(std::string domain, NSInteger code, std::string text)
    : m_domain(std::move(domain)), m_code(code), m_text(std::move(text)) {}

cf::Owned<cf::CFStringRef> NSError::domain() const { return MakeString(m_domain); }
cf::Owned<cf::CFStringRef> NSError::localizedDescription() const { return MakeString(m_text); }
// For code -3900 in the domain CoreWLAN with the text "No network to join", this gives "No network
// to join (CoreWLAN error -3900)".
cf::Owned<cf::CFStringRef> NSError::description() const {
  return MakeString(m_text + " (" + m_domain + " error " + std::to_string(m_code) + ")");
}

// ---- CWChannel

CWChannel::CWChannel(int family, NSInteger number, NSInteger band)
    : CWObject(family), m_number(number), m_band(band) {}
const Class* CWChannel::ClassOf() const { return &kChannelClass; }
NSInteger CWChannel::channelNumber() const { return m_number; }
NSInteger CWChannel::channelBand() const { return m_band; }

// ---- CWNetwork

CWNetwork::CWNetwork(int family, detail::NetworkData data) : CWObject(family), m_data(std::move(data)) {}
const Class* CWNetwork::ClassOf() const { return &kNetworkClass; }

// Null for a hidden network and for a name that cannot be shown; ssidData returns the raw bytes in
// the second case.
cf::Owned<cf::CFStringRef> CWNetwork::ssid() const { return StringOfBytes(m_data.ssid); }
cf::Owned<cf::CFDataRef> CWNetwork::ssidData() const {
  return m_data.ssid.empty() ? cf::Owned<cf::CFDataRef>() : MakeData(m_data.ssid.data(), m_data.ssid.size());
}

// From here to supportsPHYMode the getters answer for family 200 alone. An object made under 100
// gets null, 0 or false, even where its data holds the value.
cf::Owned<cf::CFStringRef> CWNetwork::bssid() const {
  return Family() == kFamily2 ? MakeString(m_data.bssid) : cf::Owned<cf::CFStringRef>();
}
cf::Owned<CWChannelRef> CWNetwork::wlanChannel() const {
  if (Family() != kFamily2 || m_data.channel == 0) return {};
  return cf::Owned<CWChannelRef>(new CWChannel(Family(), m_data.channel, m_data.band));
}
NSInteger CWNetwork::rssiValue() const { return Family() == kFamily2 ? m_data.rssi : 0; }
cf::Owned<cf::CFDataRef> CWNetwork::informationElementData() const {
  if (Family() != kFamily2) return {};
  return MakeData(m_data.elements.data(), m_data.elements.size());
}
bool CWNetwork::supportsSecurity(NSInteger security) const {
  return Family() == kFamily2 &&
         std::find(m_data.securities.begin(), m_data.securities.end(), security) != m_data.securities.end();
}
bool CWNetwork::supportsPHYMode(NSInteger phyMode) const {
  // Checked before the shift: codes 1 to 4 pick bits 1, 2, 4 and 8, and other codes would reach an
  // unrelated bit or shift by a negative count. With phyModes 6, modes 2 and 3 are supported, 1
  // and 4 are not.
  if (Family() != kFamily2 || phyMode < 1 || phyMode > 4) return false;
  return (m_data.phyModes & (1 << (phyMode - 1))) != 0;
}

cf::Owned<cf::CFDataRef> CWNetwork::bssidData() const {
  return Family() == kFamily1 ? BssidData(m_data.bssid) : cf::Owned<cf::CFDataRef>();
}
cf::Owned<cf::CFNumberRef> CWNetwork::channel() const {
  return Family() == kFamily1 ? MakeNumber(m_data.channel) : cf::Owned<cf::CFNumberRef>();
}
cf::Owned<cf::CFNumberRef> CWNetwork::rssi() const {
  return Family() == kFamily1 ? MakeNumber(m_data.rssi) : cf::Owned<cf::CFNumberRef>();
}
cf::Owned<cf::CFNumberRef> CWNetwork::phyMode() const {
  // One mode is reported here, so the strongest is chosen: phyModes 14 gives bit 8 and code 3;
  // with no mode set the code is -1.
  return Family() == kFamily1 ? MakeNumber(Cw1PhyMode(TopPhyBit(m_data.phyModes))) : cf::Owned<cf::CFNumberRef>();
}
cf::Owned<cf::CFNumberRef> CWNetwork::securityMode() const {
  return Family() == kFamily1 ? MakeNumber(m_data.securityMode) : cf::Owned<cf::CFNumberRef>();
}
cf::Owned<cf::CFDataRef> CWNetwork::ieData() const {
  if (Family() != kFamily1) return {};
  return MakeData(m_data.elements.data(), m_data.elements.size());
}

// ---- CWNetworkProfile

CWNetworkProfile::CWNetworkProfile(int family, std::string ssidBytes, NSInteger security)
    : CWObject(family), m_ssid(std::move(ssidBytes)), m_security(security) {}
const Class* CWNetworkProfile::ClassOf() const { return &kProfileClass; }
cf::Owned<cf::CFStringRef> CWNetworkProfile::ssid() const { return StringOfBytes(m_ssid); }
cf::Owned<cf::CFDataRef> CWNetworkProfile::ssidData() const {
  return m_ssid.empty() ? cf::Owned<cf::CFDataRef>() : MakeData(m_ssid.data(), m_ssid.size());
}
NSInteger CWNetworkProfile::security() const { return m_security; }

cf::Owned<CWMutableNetworkProfile*> CWMutableNetworkProfile::networkProfile() {
  // The profile is bound to the family loaded at this moment. Under family 100 the class does not
  // exist and the result is null; otherwise the profile starts with no name and security 0 until
  // the setters fill it.
  const int family = LoadedFamily();
  if (!ClassExists(kMutableProfileClass, family)) return {};
  return cf::Owned<CWMutableNetworkProfile*>(new CWMutableNetworkProfile(family, std::string(), 0));
}
const Class* CWMutableNetworkProfile::ClassOf() const { return &kMutableProfileClass; }
void CWMutableNetworkProfile::setSecurity(NSInteger security) { m_security = security; }
void CWMutableNetworkProfile::setSsidData(cf::CFDataRef ssidData) { m_ssid = BytesOfData(ssidData); }

// ---- CWConfiguration

CWConfiguration::CWConfiguration(int family, detail::ConfigurationData data)
    : CWObject(family), m_data(std::move(data)) {}
const Class* CWConfiguration::ClassOf() const { return &kConfigurationClass; }

cf::Owned<cf::CFArrayRef> CWConfiguration::networkProfiles() const {
  cf::Owned<cf::CFMutableArrayRef> array(cf::CFArrayCreateMutable(nullptr, 0, &cf::kCFTypeArrayCallBacks));
  for (const detail::ProfileData& profile : m_data.profiles) {
    cf::Owned<CWNetworkProfileRef> object(new CWNetworkProfile(Family(), profile.ssid, profile.security));
    cf::CFArrayAppendValue(array.Get(), object.Get());
  }
  return cf::Owned<cf::CFArrayRef>(array.Take());
}
bool CWConfiguration::rememberJoinedNetworks() const { return m_data.rememberJoined; }
// The copy has its own data. Edits to it leave this configuration alone and reach the host when
// the copy is given to commitConfiguration.
cf::Owned<CWMutableConfiguration*> CWConfiguration::mutableCopy() const {
  return cf::Owned<CWMutableConfiguration*>(new CWMutableConfiguration(Family(), m_data));
}

const Class* CWMutableConfiguration::ClassOf() const { return &kMutableConfigurationClass; }
// Replaces the whole list, keeping the order given. Values that are not profiles are skipped, and
// a repeat of both name and security is dropped: home/4, home/4, home/2 keeps the first and the
// third. Name and code are copied out, so later changes to a passed profile have no effect here.
void CWMutableConfiguration::setNetworkProfiles(cf::CFArrayRef profiles) {
  std::vector<detail::ProfileData> kept;
  for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(profiles); ++i) {
    auto* profile = As<CWNetworkProfile>(cf::CFArrayGetValueAtIndex(profiles, i));
    if (!profile) continue;
    detail::ProfileData data{profile->SsidBytes(), static_cast<int>(profile->security())};
    const bool seen = std::any_of(kept.begin(), kept.end(), [&](const detail::ProfileData& other) {
      return other.ssid == data.ssid && other.security == data.security;
    });
    if (!seen) kept.push_back(std::move(data));
  }
  m_data.profiles = std::move(kept);
}
void CWMutableConfiguration::setRememberJoinedNetworks(bool remember) { m_data.rememberJoined = remember; }

// ---- CWInterface

cf::Owned<const CWInterface*> CWInterface::interfaceWithName(cf::CFStringRef name) {
  std::shared_ptr<Backend> backend;
  const int family = LoadedFamily(&backend);
  // A family above 0 implies a backend, so this check also guards the use of backend below.
  if (!name || !ClassExists(kInterfaceClass, family)) return {};
  const std::string bsdName = BytesOfString(name);
  InterfaceCapabilities capabilities;
  if (!backend->WifiInterface(bsdName, capabilities)) return {};
  return cf::Owned<const CWInterface*>(new CWInterface(family, bsdName));
}

CWInterface::CWInterface(int family, std::string bsdName) : CWObject(family), m_bsdName(std::move(bsdName)) {}
const Class* CWInterface::ClassOf() const { return &kInterfaceClass; }

// Like disassociate and ssid, serves both versions: BackendFor asks that the object's family is
// still the loaded one, whichever that is.
bool CWInterface::setPower(bool on, cf::Owned<NSErrorRef>* error) const {
  auto backend = BackendFor(Family());
  if (!backend) {
    FailNoInterface(error);
    return false;
  }
  Failure failure;
  if (backend->SetPower(m_bsdName, on, failure)) return true;
  Fail(error, failure);
  return false;
}

void CWInterface::disassociate() const {
  if (auto backend = BackendFor(Family())) backend->Leave(m_bsdName);
}

cf::Owned<cf::CFStringRef> CWInterface::ssid() const {
  auto backend = BackendFor(Family());
  detail::NetworkData network;
  if (!backend || !backend->Current(m_bsdName, network)) return {};
  return StringOfBytes(network.ssid);
}

// -- version 2

bool CWInterface::powerOn() const {
  auto backend = BackendOnlyFor(Family(), kFamily2);
  return backend && backend->PowerIsOn(m_bsdName);
}

cf::Owned<cf::CFArrayRef> CWInterface::supportedWLANChannels() const {
  auto backend = BackendOnlyFor(Family(), kFamily2);
  InterfaceCapabilities capabilities;
  if (!backend || !backend->WifiInterface(m_bsdName, capabilities)) return {};
  cf::Owned<cf::CFMutableArrayRef> array(cf::CFArrayCreateMutable(nullptr, 0, &cf::kCFTypeArrayCallBacks));
  for (int number : capabilities.channels) {
    // The host lists numbers without bands, so the band follows from the number: up to 14 is band
    // 1 (2.4 GHz), above it band 2 (5 GHz); 11 gives 1 and 36 gives 2.
    cf::Owned<CWChannelRef> channel(new CWChannel(Family(), number, number > 14 ? 2 : 1));
    cf::CFArrayAppendValue(array.Get(), channel.Get());
  }
  return cf::Owned<cf::CFArrayRef>(array.Take());
}

cf::Owned<cf::CFArrayRef> CWInterface::scanForNetworksWithSSID(cf::CFDataRef ssid, cf::Owned<NSErrorRef>* error) const {
  auto backend = BackendOnlyFor(Family(), kFamily2);
  if (!backend) {
    FailNoInterface(error);
    return {};
  }
  std::vector<detail::NetworkData> networks;
  Failure failure;
  // Merging is off, so several access points with one name stay separate entries. Empty ssid bytes
  // ask for every network in range.
  if (!backend->Scan(m_bsdName, BytesOfData(ssid), false, networks, failure)) {
    Fail(error, failure);
    return {};
  }
  return NetworkArray(Family(), networks);
}

cf::Owned<cf::CFArrayRef> CWInterface::scanForNetworksWithName(cf::CFStringRef name, cf::Owned<NSErrorRef>* error) const {
  const std::string bytes = BytesOfString(name);
  cf::Owned<cf::CFDataRef> data = bytes.empty() ? cf::Owned<cf::CFDataRef>() : MakeData(bytes.data(), bytes.size());
  return scanForNetworksWithSSID(data.Get(), error);
}

cf::Owned<cf::CFArrayRef> CWInterface::cachedScanResults() const {
  auto backend = BackendOnlyFor(Family(), kFamily2);
  if (!backend) return {};
  return NetworkArray(Family(), backend->CachedScan(m_bsdName));
}

bool CWInterface::associateToNetworkPassword(CWNetworkRef network, cf::CFStringRef password,
                                             cf::Owned<NSErrorRef>* error) const {
  auto backend = BackendOnlyFor(Family(), kFamily2);
  if (!backend) {
    FailNoInterface(error);
    return false;
  }
  if (!network) {
    Fail(error, Failure{-3900, "No network to join"});
    return false;
  }
  Failure failure;
  if (backend->Join(m_bsdName, network->Data(), BytesOfString(password), failure)) return true;
  Fail(error, failure);
  return false;
}

// Common start of the version-2 getters below. False covers a wrong family, no backend and no
// joined network alike, so these getters cannot tell the cases apart.
bool CWInterface::CurrentNetwork(detail::NetworkData& network) const {
  auto backend = BackendOnlyFor(Family(), kFamily2);
  return backend && backend->Current(m_bsdName, network);
}

cf::Owned<CWChannelRef> CWInterface::wlanChannel() const {
  detail::NetworkData network;
  if (!CurrentNetwork(network) || network.channel == 0) return {};
  return cf::Owned<CWChannelRef>(new CWChannel(Family(), network.channel, network.band));
}

cf::Owned<cf::CFStringRef> CWInterface::bssid() const {
  detail::NetworkData network;
  if (!CurrentNetwork(network)) return {};
  return MakeString(network.bssid);
}

NSInteger CWInterface::rssiValue() const {
  detail::NetworkData network;
  if (!CurrentNetwork(network)) return 0;
  return network.rssi;
}

NSInteger CWInterface::activePHYMode() const {
  detail::NetworkData network;
  if (!CurrentNetwork(network)) return 0;
  return network.activePhy;
}

NSInteger CWInterface::security() const {
  detail::NetworkData network;
  if (!CurrentNetwork(network)) return kUnknownSecurity;
  return network.security;
}

cf::Owned<CWConfigurationRef> CWInterface::configuration() const {
  auto backend = BackendOnlyFor(Family(), kFamily2);
  detail::ConfigurationData data;
  if (!backend || !backend->ReadConfiguration(m_bsdName, data)) return {};
  return cf::Owned<CWConfigurationRef>(new CWConfiguration(Family(), std::move(data)));
}

// The unnamed second argument is ignored. The configuration is handed over as a whole, so start
// from a mutableCopy of the current one to keep the parts that are not meant to change.
bool CWInterface::commitConfiguration(CWConfigurationRef configuration, const void*,
                                      cf::Owned<NSErrorRef>* error) const {
  auto backend = BackendOnlyFor(Family(), kFamily2);
  if (!backend) {
    FailNoInterface(error);
    return false;
  }
  if (!configuration) {
    Fail(error, Failure{-3900, "No configuration to store"});
    return false;
  }
  Failure failure;
  if (backend->CommitConfiguration(m_bsdName, configuration->Data(), failure)) return true;
  Fail(error, failure);
  return false;
}

// -- version 1

bool CWInterface::power() const {
  auto backend = BackendOnlyFor(Family(), kFamily1);
  return backend && backend->PowerIsOn(m_bsdName);
}

namespace {

// Gate of the version-1 capability getters: an interface of family 200 gets false here, so
// supportsWEP and its siblings say no whatever the radio can do.
bool Capabilities(const CWInterface& interface, InterfaceCapabilities& capabilities) {
  auto backend = BackendOnlyFor(interface.Family(), kFamily1);
  return backend && backend->WifiInterface(interface.BsdName(), capabilities);
}

}  // namespace

cf::Owned<cf::CFArrayRef> CWInterface::supportedChannels() const {
  InterfaceCapabilities capabilities;
  if (!Capabilities(*this, capabilities)) return {};
  cf::Owned<cf::CFMutableArrayRef> array(cf::CFArrayCreateMutable(nullptr, 0, &cf::kCFTypeArrayCallBacks));
  for (int number : capabilities.channels) cf::CFArrayAppendValue(array.Get(), MakeNumber(number).Get());
  return cf::Owned<cf::CFArrayRef>(array.Take());
}

cf::Owned<cf::CFArrayRef> CWInterface::supportedPHYModes() const {
  InterfaceCapabilities capabilities;
  if (!Capabilities(*this, capabilities)) return {};
  cf::Owned<cf::CFMutableArrayRef> array(cf::CFArrayCreateMutable(nullptr, 0, &cf::kCFTypeArrayCallBacks));
  // Tried in bit order, so the codes come out ascending: phyModes 14 gives 1, 2, 3.
  for (int bit : {1, 2, 4, 8})
    if (capabilities.phyModes & bit) cf::CFArrayAppendValue(array.Get(), MakeNumber(Cw1PhyMode(bit)).Get());
  return cf::Owned<cf::CFArrayRef>(array.Take());
}

bool CWInterface::supportsWEP() const {
  InterfaceCapabilities capabilities;
  return Capabilities(*this, capabilities) && capabilities.wep;
}
bool CWInterface::supportsWPA() const {
  InterfaceCapabilities capabilities;
  return Capabilities(*this, capabilities) && capabilities.wpa;
}
bool CWInterface::supportsWPA2() const {
  InterfaceCapabilities capabilities;
  return Capabilities(*this, capabilities) && capabilities.wpa2;
}
bool CWInterface::supportsAES_CCM() const {
  InterfaceCapabilities capabilities;
  return Capabilities(*this, capabilities) && capabilities.ccmp;
}
bool CWInterface::supportsTKIP() const {
  InterfaceCapabilities capabilities;
  return Capabilities(*this, capabilities) && capabilities.tkip;
}

cf::Owned<cf::CFArrayRef> CWInterface::scanForNetworksWithParameters(cf::CFDictionaryRef parameters,
                                                                     cf::Owned<NSErrorRef>* error) const {
  auto backend = BackendOnlyFor(Family(), kFamily1);
  if (!backend) {
    FailNoInterface(error);
    return {};
  }
  // Each parameter is optional. A missing key or a value of another type leaves the default: merge
  // on, no name, scan type 0.
  bool merge = true;
  if (cf::CFTypeRef value = Parameter(parameters, "kCWScanKeyMerge");
      value && cf::CFGetTypeID(value) == cf::CFBooleanGetTypeID())
    merge = cf::CFBooleanGetValue(static_cast<cf::CFBooleanRef>(value));
  std::string ssid;
  if (cf::CFTypeRef value = Parameter(parameters, "kCWScanKeySSID");
      value && cf::CFGetTypeID(value) == cf::CFStringGetTypeID())
    ssid = BytesOfString(static_cast<cf::CFStringRef>(value));
  long scanType = 0;
  if (cf::CFTypeRef value = Parameter(parameters, "kCWScanKeyScanType");
      value && cf::CFGetTypeID(value) == cf::CFNumberGetTypeID())
    cf::CFNumberGetValue(static_cast<cf::CFNumberRef>(value), cf::kCFNumberLongType, &scanType);

  std::vector<detail::NetworkData> networks;
  // Type 2 is answered from the cache and does not reach Scan, so name and merge have to be
  // applied here.
  if (scanType == 2) {
    // The cached results, narrowed as the parameters ask.
    for (detail::NetworkData& network : backend->CachedScan(m_bsdName))
      if (ssid.empty() || network.ssid == ssid) networks.push_back(std::move(network));
    if (merge) {
      std::vector<detail::NetworkData> merged;
      // Keeps one entry per name at the place where the name first appeared. With one name at -70
      // and then -50 dBm, the second replaces the first; equal strengths keep the earlier one.
      // Hidden networks share the empty name and so count as one.
      for (detail::NetworkData& network : networks) {
        auto same = std::find_if(merged.begin(), merged.end(),
                                 [&](const detail::NetworkData& other) { return other.ssid == network.ssid; });
        if (same == merged.end()) merged.push_back(std::move(network));
        else if (network.rssi > same->rssi) *same = std::move(network);
      }
      networks = std::move(merged);
    }
    return NetworkArray(Family(), networks);
  }
  Failure failure;
  // Here the backend does the narrowing and merging itself, and its results become the cache that
  // scan type 2 reads.
  if (!backend->Scan(m_bsdName, ssid, merge, networks, failure)) {
    Fail(error, failure);
    return {};
  }
  return NetworkArray(Family(), networks);
}

bool CWInterface::associateToNetworkParameters(CWNetworkRef network, cf::CFDictionaryRef parameters,
                                               cf::Owned<NSErrorRef>* error) const {
  auto backend = BackendOnlyFor(Family(), kFamily1);
  if (!backend) {
    FailNoInterface(error);
    return false;
  }
  if (!network) {
    Fail(error, Failure{-3900, "No network to join"});
    return false;
  }
  std::string key;
  // A passphrase that is missing or not a string leaves the key empty, which the host takes as no
  // key.
  if (cf::CFTypeRef value = Parameter(parameters, "kCWAssocKeyPassphrase");
      value && cf::CFGetTypeID(value) == cf::CFStringGetTypeID())
    key = BytesOfString(static_cast<cf::CFStringRef>(value));
  Failure failure;
  if (backend->Join(m_bsdName, network->Data(), key, failure)) return true;
  Fail(error, failure);
  return false;
}

namespace {

// Version-1 twin of CurrentNetwork. The getters below turn false into null, so not joined and no
// backend look the same to the caller.
bool Current1(const CWInterface& interface, detail::NetworkData& network) {
  auto backend = BackendOnlyFor(interface.Family(), kFamily1);
  return backend && backend->Current(interface.BsdName(), network);
}

}  // namespace

cf::Owned<cf::CFNumberRef> CWInterface::channel() const {
  detail::NetworkData network;
  return Current1(*this, network) ? MakeNumber(network.channel) : cf::Owned<cf::CFNumberRef>();
}
cf::Owned<cf::CFDataRef> CWInterface::bssidData() const {
  detail::NetworkData network;
  return Current1(*this, network) ? BssidData(network.bssid) : cf::Owned<cf::CFDataRef>();
}
cf::Owned<cf::CFNumberRef> CWInterface::rssi() const {
  detail::NetworkData network;
  return Current1(*this, network) ? MakeNumber(network.rssi) : cf::Owned<cf::CFNumberRef>();
}
cf::Owned<cf::CFNumberRef> CWInterface::phyMode() const {
  detail::NetworkData network;
  if (!Current1(*this, network)) return {};
  // Turns the version-2 code into the bit that Cw1PhyMode takes: 4 becomes 8 and then 3. Codes
  // outside 1 to 4 become 0 and end as -1.
  const int bit = network.activePhy >= 1 && network.activePhy <= 4 ? 1 << (network.activePhy - 1) : 0;
  return MakeNumber(Cw1PhyMode(bit));
}
cf::Owned<cf::CFNumberRef> CWInterface::securityMode() const {
  detail::NetworkData network;
  return Current1(*this, network) ? MakeNumber(network.securityMode) : cf::Owned<cf::CFNumberRef>();
}

}  // namespace cw
