#pragma once
// A scanned or joined Wi-Fi network: a handle of one shared record that is
// never changed after Create; null means no network.

#include <cstdint>
#include <vector>

#include "platform/core/Array.h"
#include "platform/core/RefCounted.h"
#include "platform/core/String.h"
#include "platform/networking/MacAddress.h"
#include "platform/networking/WLanBeaconIE.h"
#include "platform/networking/WLanSecurity.h"

namespace Ryx::Networking {

// Sort keys and flags of WLanBeacon::Sort.
namespace WLanBeaconSort {
inline constexpr int Descending = 0x0001;
inline constexpr int BySignal = 2;
inline constexpr int BySsid = 4;
inline constexpr int ByBssid = 6;
inline constexpr int ByChannel = 8;
inline constexpr int Stable = 0x8000;
}  // namespace WLanBeaconSort

class WLanBeacon {
 public:
  WLanBeacon() = default;  // null

  // Sets `out` to a new beacon, or to null when the SSID is longer than 32
  // units, the BSSID is all zero or no security is given (an empty SSID is a
  // hidden network). PHY modes 0 on a known channel become b (2.4 GHz) or
  // a (5 GHz). Both arrays are shared, not copied. Returns whether one was made.
  static bool Create(WLanBeacon& out, const String& ssid, const MacAddress& bssid, int phyModes,
                     const Array<WLanSecurity>& securities, int channel, uint8_t signal,
                     const Array<WLanBeaconIE>& elements);

  bool IsNull() const { return m_record.IsNull(); }

  String GetSsid() const;
  MacAddress GetBssid() const;
  // The beacon's own arrays, or shared empty ones for null: read, don't change.
  const Array<WLanSecurity>& GetSecurities() const;
  const Array<WLanBeaconIE>& GetElements() const;
  int GetChannel() const;
  unsigned GetFrequency() const;  // MHz, 0 for no channel
  bool Is24GHz() const;
  bool Is5GHz() const;
  uint8_t GetSignal() const;  // 0 weakest .. 255 strongest
  int GetPhyModes() const;    // WLanPhyMode bits

  // Flags: a key (WLanBeaconSort::By...) with bit 0 for descending and bit 15
  // for a stable sort. Without a known key, bit 0 reverses the list and
  // anything else leaves it as it is.
  static void Sort(Array<WLanBeacon>& beacons, int flags);
  static void Sort(std::vector<WLanBeacon>& beacons, int flags);

 private:
  struct Record {
    Array<WLanSecurity> securities;
    int channel = 0;
    String ssid;
    MacAddress bssid;
    uint8_t signal = 0;
    int phyModes = 0;
    Array<WLanBeaconIE> elements;
  };

  RefCounted<Record> m_record;
};

}  // namespace Ryx::Networking
