/*
 * Builds the string objects behind the names declared in the header, one CFString for each
 * constant. They are made by a function call, so they get their values while this file's globals
 * are initialized at program start, not at compile time. Code that runs in another file's static
 * initializer may therefore still find them null and should not read them there.
 */
#include "port/sc/SCSchemaDefinitions.h"

namespace sc {
namespace {

// Constants live for the whole process.
cf::CFStringRef Constant(const char* text) {
  // The Create call returns an owned reference that is kept in the constant and not released here;
  // users must not release it either. The text has to be plain ASCII to match the encoding named.
  return cf::CFStringCreateWithCString(nullptr, text, cf::kCFStringEncodingASCII);
}

}  // namespace

const cf::CFStringRef kSCPrefNetworkServices = Constant("NetworkServices");
const cf::CFStringRef kSCPrefSets = Constant("Sets");
const cf::CFStringRef kSCPrefCurrentSet = Constant("CurrentSet");
const cf::CFStringRef kSCPropUserDefinedName = Constant("UserDefinedName");
const cf::CFStringRef kSCPropNetServiceOrder = Constant("ServiceOrder");

// The domain strings carry their own colon, so joining the parts with slashes gives keys such as
// State:/Network/Global/IPv4.
const cf::CFStringRef kSCDynamicStoreDomainState = Constant("State:");
const cf::CFStringRef kSCDynamicStoreDomainSetup = Constant("Setup:");
const cf::CFStringRef kSCCompNetwork = Constant("Network");
const cf::CFStringRef kSCCompService = Constant("Service");
const cf::CFStringRef kSCCompInterface = Constant("Interface");
const cf::CFStringRef kSCCompGlobal = Constant("Global");

// Same text as kSCCompInterface, but a separate constant: this one names an entity at the end of a
// key, the other a component inside it.
const cf::CFStringRef kSCEntNetInterface = Constant("Interface");
const cf::CFStringRef kSCEntNetIPv4 = Constant("IPv4");
const cf::CFStringRef kSCEntNetDNS = Constant("DNS");
const cf::CFStringRef kSCEntNetLink = Constant("Link");
const cf::CFStringRef kSCEntNetAirPort = Constant("AirPort");

const cf::CFStringRef kSCPropNetInterfaceDeviceName = Constant("DeviceName");
const cf::CFStringRef kSCPropNetInterfaceType = Constant("Type");
const cf::CFStringRef kSCPropNetInterfaceHardware = Constant("Hardware");
const cf::CFStringRef kSCPropInterfaceName = Constant("InterfaceName");

const cf::CFStringRef kSCPropNetIPv4ConfigMethod = Constant("ConfigMethod");
const cf::CFStringRef kSCValNetIPv4ConfigMethodDHCP = Constant("DHCP");
const cf::CFStringRef kSCValNetIPv4ConfigMethodManual = Constant("Manual");
const cf::CFStringRef kSCPropNetIPv4Addresses = Constant("Addresses");
const cf::CFStringRef kSCPropNetIPv4SubnetMasks = Constant("SubnetMasks");
const cf::CFStringRef kSCPropNetIPv4Router = Constant("Router");

const cf::CFStringRef kSCPropNetAirPortJoinModeFallback = Constant("JoinModeFallback");

const cf::CFStringRef kSCPropNetDNSServerAddresses = Constant("ServerAddresses");
const cf::CFStringRef kSCPropNetLinkActive = Constant("Active");

const cf::CFStringRef kSCNetworkInterfaceTypeIEEE80211 = Constant("IEEE80211");
const cf::CFStringRef kSCNetworkInterfaceTypeEthernet = Constant("Ethernet");
const cf::CFStringRef kSCNetworkInterfaceTypeFireWire = Constant("FireWire");
const cf::CFStringRef kSCNetworkInterfaceTypeBluetooth = Constant("Bluetooth");
const cf::CFStringRef kSCNetworkInterfaceTypePPP = Constant("PPP");

}  // namespace sc
