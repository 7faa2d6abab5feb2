/*
 * Reads one scan result through one of three routes, picked in each getter by the loader's
 * version: a CoreWLAN 2 object, a CoreWLAN 1 object or a dictionary. ToBeacon gathers the getters'
 * answers into a single value and gives up early without an SSID. Information elements are parsed
 * on demand into m_elements, which the PHY mode and security readers share on the routes where the
 * system gives no direct answer. Security passes through one integer code, which AddSecurities
 * expands into the combinations that SupportsSecurity and AcceptsKey search outside CoreWLAN 2.
 */
#include "platform/networking/WifiNetwork.h"

#include <algorithm>

#include "platform/networking/Channels.h"
#include "platform/networking/WLanConnectionProfile.h"
#include "platform/networking/WifiCodes.h"
#include "platform/networking/WifiNativeValues.h"
#include "platform/networking/WifiProxy.h"
#include "platform/system/Trace.h"
#include "port/cw/CoreWLAN.h"

namespace Ryx::Networking {
namespace {

using Native::Get;

// Null for a null value and for any other kind of object, so the CoreWLAN branches test the
// pointer before calling through it.
const cw::CWNetwork* AsNetwork(cf::CFTypeRef value) { return dynamic_cast<const cw::CWNetwork*>(value); }

// Band in MHz of a channel number.
int BandOfChannel(int channel) {
  // Tested before the cast: as unsigned, a channel of -1 would become a huge channel number.
  if (channel <= 0) return static_cast<int>(FrequencyToBand(0));
  return static_cast<int>(FrequencyToBand(ChannelToFrequency(static_cast<unsigned>(channel))));
}

bool Contains(const Array<WLanSecurity>& list, const WLanSecurity& security) {
  return std::find(list.begin(), list.end(), security) != list.end();
}

}  // namespace

double LoaderVersion(const WifiApiLoader* loader) { return loader == nullptr ? 0.0 : loader->GetVersion(); }
bool IsCoreWLan2(const WifiApiLoader* loader) { return LoaderVersion(loader) >= 200.0; }
// 108 is CoreWLAN 1 and 200.18 is CoreWLAN 2; 0 is neither, which leaves the dictionary route.
// There is no upper bound on CoreWLAN 2 here, while WifiProxy::Create accepts only the 200 family
// for it.
bool IsCoreWLan1(const WifiApiLoader* loader) {
  const double version = LoaderVersion(loader);
  return version >= 100.0 && version < 200.0;
}

bool ChannelIsInBand(cf::CFTypeRef channel, int band) {
  if (cf::CFGetTypeID(channel) == cf::CFNumberGetTypeID()) return BandOfChannel(Native::IntValue(channel)) == band;
  if (const auto* object = dynamic_cast<const cw::CWChannel*>(channel)) {
    // A band code other than 1 or 2 matches neither band, so GetBand ends with 0 for it.
    const cw::NSInteger channelBand = object->channelBand();
    return (channelBand == 1 && band == 2400) || (channelBand == 2 && band == 5000);
  }
  return false;
}

// Retains the result, so it outlives the scan's own list. The loader is only pointed to and must
// live as long as this object, since every getter asks it for the version.
WifiNetwork::WifiNetwork(cf::CFTypeRef network, WifiApiLoader* loader)
    : m_network(cf::Owned<cf::CFTypeRef>::Retain(network)), m_loader(loader) {}

String WifiNetwork::GetSsid() const {
  if (IsCoreWLan2(m_loader) || IsCoreWLan1(m_loader)) {
    const cw::CWNetwork* network = AsNetwork(m_network.Get());
    return network == nullptr ? String() : String::FromCFString(network->ssid().Get());
  }
  return Native::Text(Get(Native::AsDictionary(m_network.Get()), "SSID_STR"));
}

// The address comes in a different form on each route: text that may stand in angle brackets, raw
// bytes, or plain text.
MacAddress WifiNetwork::GetBssid() const {
  const cw::CWNetwork* network = AsNetwork(m_network.Get());
  if (IsCoreWLan2(m_loader)) return network == nullptr ? MacAddress() : Native::BssidFromText(String::FromCFString(network->bssid().Get()));
  if (IsCoreWLan1(m_loader)) return network == nullptr ? MacAddress() : MacAddress::FromByteArray(Native::Bytes(network->bssidData().Get()));
  return MacAddress::Parse(Native::Text(Get(Native::AsDictionary(m_network.Get()), "BSSID")));
}

int WifiNetwork::GetChannel() const {
  const cw::CWNetwork* network = AsNetwork(m_network.Get());
  if (IsCoreWLan2(m_loader)) {
    if (network == nullptr) return 0;
    // Held in a local so that the channel object stays alive while its number is read.
    const cf::Owned<cw::CWChannelRef> channel = network->wlanChannel();
    return channel ? static_cast<int>(channel.Get()->channelNumber()) : 0;
  }
  if (IsCoreWLan1(m_loader)) return network == nullptr ? 0 : Native::IntValue(network->channel().Get());
  return Native::IntValue(Get(Native::AsDictionary(m_network.Get()), "CHANNEL"));
}

int WifiNetwork::GetBand() const {
  const cw::CWNetwork* network = AsNetwork(m_network.Get());
  if (IsCoreWLan2(m_loader) || IsCoreWLan1(m_loader)) {
    if (network == nullptr) return 0;
    // The two calls return different owned types. Take moves each reference into the common type,
    // so it is released once, and ChannelIsInBand sorts out whether it holds a channel object or a
    // number.
    const cf::Owned<cf::CFTypeRef> channel = IsCoreWLan2(m_loader)
                                                 ? cf::Owned<cf::CFTypeRef>(network->wlanChannel().Take())
                                                 : cf::Owned<cf::CFTypeRef>(network->channel().Take());
    if (ChannelIsInBand(channel.Get(), 2400)) return 2400;
    if (ChannelIsInBand(channel.Get(), 5000)) return 5000;
    return 0;
  }
  // The dictionary has only a channel number, so the band is worked out through its frequency.
  return BandOfChannel(GetChannel());
}

uint8_t WifiNetwork::GetSignal() const {
  const cw::CWNetwork* network = AsNetwork(m_network.Get());
  // A missing object gives signal 0 without conversion, whereas an absent RSSI entry in the
  // dictionary reads as 0 and is still converted.
  if (IsCoreWLan2(m_loader)) return network == nullptr ? 0 : SignalFromRssi(static_cast<int>(network->rssiValue()));
  if (IsCoreWLan1(m_loader)) return network == nullptr ? 0 : SignalFromRssi(Native::IntValue(network->rssi().Get()));
  return SignalFromRssi(Native::IntValue(Get(Native::AsDictionary(m_network.Get()), "RSSI")));
}

void WifiNetwork::ParseElements() {
  // Elements already held are kept. An empty result is not remembered, so a network without
  // elements is read again at the next call.
  if (!m_elements.IsEmpty()) return;
  const cw::CWNetwork* network = AsNetwork(m_network.Get());
  ByteArray bytes;
  if (IsCoreWLan2(m_loader)) {
    if (network != nullptr) bytes = Native::Bytes(network->informationElementData().Get());
  } else if (IsCoreWLan1(m_loader)) {
    if (network != nullptr) bytes = Native::Bytes(network->ieData().Get());
  } else {
    bytes = Native::Bytes(Get(Native::AsDictionary(m_network.Get()), "IE"));
  }
  const auto length = static_cast<unsigned>(bytes.Length());
  if (WLanBeaconIE::ParseElements(m_elements, bytes.ConstData(), length) != length)
    Trace(LogLevel::Error, "Incomplete buffer of IE elements parsed from wireless beacon!");
}

int WifiNetwork::GetPhyModes() {
  const cw::CWNetwork* network = AsNetwork(m_network.Get());
  if (IsCoreWLan2(m_loader)) {
    if (network == nullptr) return 0;
    int bits = 0;
    // CoreWLAN 2 answers for one mode at a time, so each code is asked and its bit collected.
    for (int code = 1; code <= 4; ++code)
      if (network->supportsPHYMode(code)) bits |= PhyModeBit(code);
    return bits;
  }
  if (IsCoreWLan1(m_loader)) {
    if (network == nullptr) return 0;
    int bits = PhyModeBit(CW1PhyModeToCWPhyMode(Native::IntValue(network->phyMode().Get()), LoaderVersion(m_loader)));
    // CoreWLAN 1 names a single mode. When that is n alone, the older mode of the band is added:
    // at 2400 this gives g and n, and the next step adds b; at 5000 it gives a and n.
    if (bits == WLanPhyModeN) {
      const int band = GetBand();
      if (band == 2400) bits |= WLanPhyModeG;
      if (band == 5000) bits |= WLanPhyModeA;
    }
    if ((bits & WLanPhyModeG) != 0 && (bits & WLanPhyModeB) == 0) bits |= WLanPhyModeB;
    return bits;
  }
  int bits = GetBand() == 2400 ? WLanPhyModeB : WLanPhyModeA;
  ParseElements();
  // Stops once nothing more can be added. At 2400, ids 42 and 45 take the bits from b to b and g,
  // then to b, g and n, in either order. At 5000, id 45 is enough, because b is not set.
  for (const WLanBeaconIE& element : m_elements) {
    if (element.id == 42) {  // ERP information
      bits |= WLanPhyModeG;
      if ((bits & WLanPhyModeN) != 0) break;
    } else if (element.id == 45) {  // HT capabilities
      bits |= WLanPhyModeN;
      if ((bits & WLanPhyModeB) == 0 || (bits & WLanPhyModeG) != 0) break;
    }
  }
  return bits;
}

int WifiNetwork::SecurityCode() {
  const cw::CWNetwork* network = AsNetwork(m_network.Get());
  if (IsCoreWLan2(m_loader)) {
    if (network == nullptr) return kCWSecurityUnknown;
    // The first supported code wins, so the mixed codes 3 and 8 are asked before the single ones.
    // A network that says yes to 2, 3 and 4 gives 3.
    for (const int code : {3, 8, 4, 2, 9, 7, 1, 0})
      if (network->supportsSecurity(code)) return code;
    return kCWSecurityUnknown;
  }
  if (IsCoreWLan1(m_loader)) {
    const int mode = network == nullptr ? 0 : Native::IntValue(network->securityMode().Get());
    ParseElements();
    // The elements decide first; the mode reported by the system is translated only when they give
    // no answer.
    const int code = CWSecurityFromElements(m_elements, mode != 0, mode == 1);
    return code != kCWSecurityUnknown ? code : CW1SecurityModeToCWSecurity(mode, LoaderVersion(m_loader));
  }
  const cf::CFDictionaryRef dictionary = Native::AsDictionary(m_network.Get());
  const cf::CFTypeRef capabilities = Get(dictionary, "CAPABILITIES");
  // 0x10 is the privacy bit of the 802.11 capability field. 0x0401 lacks it and means open; 0x0411
  // has it and goes on to the checks below. A missing entry proves nothing, so it goes on too.
  if (capabilities != nullptr && (Native::IntValue(capabilities) & 0x10) == 0) return 0;
  if (Native::BoolValue(Get(dictionary, "WEP"))) return 1;
  int code = kCWSecurityUnknown;
  const cf::CFArrayRef wpa = Native::AsArray(Get(Native::AsDictionary(Get(dictionary, "WPA_IE")), "IE_KEY_WPA_AUTHSELS"));
  // The first selector that is 1 or 2 settles the WPA part; others are passed over.
  for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(wpa); ++i) {
    const int selector = Native::IntValue(cf::CFArrayGetValueAtIndex(wpa, i));
    if (selector == 1) {
      code = 7;
      break;
    }
    if (selector == 2) {
      code = 2;
      break;
    }
  }
  const cf::CFArrayRef rsn = Native::AsArray(Get(Native::AsDictionary(Get(dictionary, "RSN_IE")), "IE_KEY_RSN_AUTHSELS"));
  for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(rsn); ++i) {
    // Codes 2 and 7 come from the WPA loop and may still be combined; any other known code was set
    // by an RSN selector and ends the loop. RSN selector 2 alone gives 4, but after WPA code 2 it
    // gives 3.
    if (code != kCWSecurityUnknown && code != 2 && code != 7) break;
    const int selector = Native::IntValue(cf::CFArrayGetValueAtIndex(rsn, i));
    if (selector == 1) code = code == kCWSecurityUnknown ? 9 : 8;
    else if (selector == 2) code = code == kCWSecurityUnknown ? 4 : 3;
  }
  // Neither list held a known selector, so the raw elements are the last source.
  if (code == kCWSecurityUnknown) {
    ParseElements();
    code = CWSecurityFromElements(m_elements, true, false);
  }
  return code;
}

void WifiNetwork::AddSecurities(Array<WLanSecurity>& out) { AddSecuritiesForCWSecurity(out, SecurityCode()); }

bool WifiNetwork::SupportsSecurity(const WLanSecurity& security) {
  // Asks the network itself, because SecurityCode reports one code even where several are
  // supported.
  if (IsCoreWLan2(m_loader)) {
    const cw::CWNetwork* network = AsNetwork(m_network.Get());
    return network != nullptr && network->supportsSecurity(SecurityToCWSecurity(security));
  }
  Array<WLanSecurity> securities;
  AddSecurities(securities);
  return Contains(securities, security);
}

bool WifiNetwork::AcceptsKey(const String& key) {
  if (key.IsEmpty()) return SupportsSecurity(WLanSecurityOpen);
  // A key that has the WEP form but meets a network without WEP is not refused yet: a text of 13
  // characters can also be a passphrase.
  if (WLanConnectionProfile::IsWepKey(key) && SupportsSecurity(WLanSecurityWep)) return true;
  return (WLanConnectionProfile::IsPassphrase(key) || WLanConnectionProfile::IsHexPsk(key)) &&
         (SupportsSecurity({2, 2, 2}) || SupportsSecurity({5, 3, 3}));
}

WLanBeacon WifiNetwork::ToBeacon() {
  const String ssid = GetSsid();
  if (ssid.IsEmpty()) return WLanBeacon();
  // Needed here although other readers parse too: on CoreWLAN 2 none of them does, and the beacon
  // would get no elements.
  ParseElements();
  Array<WLanSecurity> securities;
  AddSecurities(securities);
  const uint8_t signal = GetSignal();
  const int channel = GetChannel();
  const int phyModes = GetPhyModes();
  const MacAddress bssid = GetBssid();
  WLanBeacon beacon;
  WLanBeacon::Create(beacon, ssid, bssid, phyModes, securities, channel, signal, m_elements);
  return beacon;
}

}  // namespace Ryx::Networking
