/*
 * Builds immutable beacon records, reads them through null-tolerant getters and sorts lists of
 * handles. Create is where a record gets its contents, so its checks on SSID, BSSID and securities
 * hold for every non-null beacon. Frequency and band are not stored but worked out from the
 * channel on each call. Both Sort overloads reduce their container to a pointer range and share
 * one comparison.
 */
#include "platform/networking/WLanBeacon.h"

#include <algorithm>
#include <utility>

#include "platform/networking/Channels.h"

namespace Ryx::Networking {

namespace {

constexpr int kMaxSsidLength = 32;

// The static array lives until the program ends, so GetSecurities can return a reference even for
// a null beacon. NoElements does the same for GetElements.
const Array<WLanSecurity>& NoSecurities() {
  static const Array<WLanSecurity> empty;
  return empty;
}

const Array<WLanBeaconIE>& NoElements() {
  static const Array<WLanBeaconIE> empty;
  return empty;
}

unsigned BandOfChannel(int channel) {
  // Zero and negative channels stop here; the cast would turn a negative one into a huge unsigned
  // number.
  return channel <= 0 ? 0 : FrequencyToBand(ChannelToFrequency(static_cast<unsigned>(channel)));
}

// Whether a sorts before b under the key, ascending.
bool Lower(const WLanBeacon& a, const WLanBeacon& b, int key) {
  switch (key) {
    case WLanBeaconSort::BySignal: return a.GetSignal() < b.GetSignal();
    case WLanBeaconSort::BySsid: return a.GetSsid().Compare(b.GetSsid()) < 0;
    case WLanBeaconSort::ByBssid: return MacAddress::Compare(a.GetBssid(), b.GetBssid()) == 1;
    case WLanBeaconSort::ByChannel: return a.GetChannel() < b.GetChannel();
    default: return false;
  }
}

void SortRange(WLanBeacon* first, WLanBeacon* last, int flags) {
  // What is left after removing the two flag bits is the key: 0x8003 gives key 2 (by signal),
  // descending and stable.
  const int key = flags & ~(WLanBeaconSort::Descending | WLanBeaconSort::Stable);
  const bool descending = (flags & WLanBeaconSort::Descending) != 0;
  if (key != WLanBeaconSort::BySignal && key != WLanBeaconSort::BySsid &&
      key != WLanBeaconSort::ByBssid && key != WLanBeaconSort::ByChannel) {
    if (descending) std::reverse(first, last);
    return;
  }
  const auto less = [key, descending](const WLanBeacon& a, const WLanBeacon& b) {
    // Descending swaps the operands instead of negating the result. Equal beacons then still
    // compare false both ways, as the standard sorts require, and a stable descending sort keeps
    // ties in their original order.
    return descending ? Lower(b, a, key) : Lower(a, b, key);
  };
  if ((flags & WLanBeaconSort::Stable) != 0)
    std::stable_sort(first, last, less);
  else
    std::sort(first, last, less);
}

}  // namespace

bool WLanBeacon::Create(WLanBeacon& out, const String& ssid, const MacAddress& bssid,
                        int phyModes, const Array<WLanSecurity>& securities, int channel,
                        uint8_t signal, const Array<WLanBeaconIE>& elements) {
  if (ssid.Length() > kMaxSsidLength || bssid.IsEmpty() || securities.IsEmpty()) {
    out = WLanBeacon();
    return false;
  }
  // Modes given by the caller are kept. Otherwise the band decides: channel 36 lies in the 5 GHz
  // band and becomes a, while a channel in neither band leaves the modes at 0.
  if (phyModes == 0 && channel != 0) {
    const unsigned band = BandOfChannel(channel);
    if (band == 2400) phyModes = WLanPhyModeB;
    else if (band == 5000) phyModes = WLanPhyModeA;
  }
  // The new record is made before `out` lets go of its old one: the arguments
  // may be parts of it.
  WLanBeacon made;
  made.m_record =
      RefCounted<Record>::Make(Record{securities, channel, ssid, bssid, signal, phyModes, elements});
  out = std::move(made);
  return true;
}

String WLanBeacon::GetSsid() const { return m_record.IsNull() ? String() : m_record->ssid; }

MacAddress WLanBeacon::GetBssid() const {
  return m_record.IsNull() ? MacAddress() : m_record->bssid;
}

const Array<WLanSecurity>& WLanBeacon::GetSecurities() const {
  return m_record.IsNull() ? NoSecurities() : m_record->securities;
}

const Array<WLanBeaconIE>& WLanBeacon::GetElements() const {
  return m_record.IsNull() ? NoElements() : m_record->elements;
}

int WLanBeacon::GetChannel() const { return m_record.IsNull() ? 0 : m_record->channel; }

unsigned WLanBeacon::GetFrequency() const {
  const int channel = GetChannel();
  return channel <= 0 ? 0 : ChannelToFrequency(static_cast<unsigned>(channel));
}

bool WLanBeacon::Is24GHz() const { return FrequencyToBand(GetFrequency()) == 2400; }
bool WLanBeacon::Is5GHz() const { return FrequencyToBand(GetFrequency()) == 5000; }

uint8_t WLanBeacon::GetSignal() const { return m_record.IsNull() ? 0 : m_record->signal; }
int WLanBeacon::GetPhyModes() const { return m_record.IsNull() ? 0 : m_record->phyModes; }

void WLanBeacon::Sort(Array<WLanBeacon>& beacons, int flags) {
  SortRange(beacons.begin(), beacons.end(), flags);
}

void WLanBeacon::Sort(std::vector<WLanBeacon>& beacons, int flags) {
  // An empty vector gives two equal pointers, which is a valid empty range even when data() is
  // null.
  SortRange(beacons.data(), beacons.data() + beacons.size(), flags);
}

}  // namespace Ryx::Networking
