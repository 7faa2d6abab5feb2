#pragma once
// The keys and values of the network preferences and the dynamic store that
// the library names.

#include "port/cf/CFString.h"

namespace sc {

// Preferences: top level and sets.
extern const cf::CFStringRef kSCPrefNetworkServices;  // "NetworkServices"
extern const cf::CFStringRef kSCPrefSets;             // "Sets"
extern const cf::CFStringRef kSCPrefCurrentSet;       // "CurrentSet"
extern const cf::CFStringRef kSCPropUserDefinedName;  // "UserDefinedName"
extern const cf::CFStringRef kSCPropNetServiceOrder;  // "ServiceOrder"

// Components of dynamic-store keys.
extern const cf::CFStringRef kSCDynamicStoreDomainState;  // "State:"
extern const cf::CFStringRef kSCDynamicStoreDomainSetup;  // "Setup:"
extern const cf::CFStringRef kSCCompNetwork;              // "Network"
extern const cf::CFStringRef kSCCompService;              // "Service"
extern const cf::CFStringRef kSCCompInterface;            // "Interface"
extern const cf::CFStringRef kSCCompGlobal;               // "Global"

// Entities.
extern const cf::CFStringRef kSCEntNetInterface;  // "Interface"
extern const cf::CFStringRef kSCEntNetIPv4;       // "IPv4"
extern const cf::CFStringRef kSCEntNetDNS;        // "DNS"
extern const cf::CFStringRef kSCEntNetLink;       // "Link"
extern const cf::CFStringRef kSCEntNetAirPort;    // "AirPort": a Wi-Fi interface's configuration

// Interface entity.
extern const cf::CFStringRef kSCPropNetInterfaceDeviceName;  // "DeviceName"
extern const cf::CFStringRef kSCPropNetInterfaceType;        // "Type"
extern const cf::CFStringRef kSCPropNetInterfaceHardware;    // "Hardware"
extern const cf::CFStringRef kSCPropInterfaceName;           // "InterfaceName"

// IPv4 entity.
extern const cf::CFStringRef kSCPropNetIPv4ConfigMethod;       // "ConfigMethod"
extern const cf::CFStringRef kSCValNetIPv4ConfigMethodDHCP;    // "DHCP"
extern const cf::CFStringRef kSCValNetIPv4ConfigMethodManual;  // "Manual"
extern const cf::CFStringRef kSCPropNetIPv4Addresses;          // "Addresses"
extern const cf::CFStringRef kSCPropNetIPv4SubnetMasks;        // "SubnetMasks"
extern const cf::CFStringRef kSCPropNetIPv4Router;             // "Router"

// AirPort entity.
extern const cf::CFStringRef kSCPropNetAirPortJoinModeFallback;  // "JoinModeFallback"

// DNS and link entities.
extern const cf::CFStringRef kSCPropNetDNSServerAddresses;  // "ServerAddresses"
extern const cf::CFStringRef kSCPropNetLinkActive;          // "Active"

// Interface types.
extern const cf::CFStringRef kSCNetworkInterfaceTypeIEEE80211;  // "IEEE80211"
extern const cf::CFStringRef kSCNetworkInterfaceTypeEthernet;   // "Ethernet"
extern const cf::CFStringRef kSCNetworkInterfaceTypeFireWire;   // "FireWire"
extern const cf::CFStringRef kSCNetworkInterfaceTypeBluetooth;  // "Bluetooth"
extern const cf::CFStringRef kSCNetworkInterfaceTypePPP;        // "PPP"

}  // namespace sc
