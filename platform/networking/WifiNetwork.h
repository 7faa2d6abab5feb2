#pragma once
// One result of a Wi-Fi scan as the system gives it (a CoreWLAN network
// object, or a dictionary of the 10.5 airport tool), read into the library's
// values. The loader's version decides how to read it: 200 and up the
// CoreWLAN 2 way, 100 and up CoreWLAN 1, otherwise (or without a loader) the
// dictionary way. Lives while one scan's results are walked.

#include <cstdint>

#include "platform/core/Array.h"
#include "platform/core/String.h"
#include "platform/networking/MacAddress.h"
#include "platform/networking/WLanBeacon.h"
#include "platform/networking/WLanBeaconIE.h"
#include "platform/networking/WLanSecurity.h"
#include "port/cf/CFOwned.h"

namespace Ryx::Networking {

class WifiApiLoader;

// The version a loader stands for (0 without one), and the three ways.
double LoaderVersion(const WifiApiLoader* loader);
bool IsCoreWLan2(const WifiApiLoader* loader);
bool IsCoreWLan1(const WifiApiLoader* loader);  // 100 and up, below 200

class WifiNetwork {
 public:
  WifiNetwork(cf::CFTypeRef network, WifiApiLoader* loader);

  String GetSsid() const;
  // All zero when the text or bytes are not a MAC address.
  MacAddress GetBssid() const;
  int GetChannel() const;
  // 2400 or 5000; 0 when the channel is in neither.
  int GetBand() const;
  uint8_t GetSignal() const;
  // Reads the information elements once (while none are held); a truncated
  // buffer is traced and its complete elements kept.
  void ParseElements();
  const Array<WLanBeaconIE>& GetElements() const { return m_elements; }
  // WLanPhyMode bits.
  int GetPhyModes();
  // Replaces the list's contents by the combinations the network offers.
  void AddSecurities(Array<WLanSecurity>& out);
  bool SupportsSecurity(const WLanSecurity& security);
  // Whether the key can join it: empty for open, a WEP key for WEP, a
  // passphrase or 64 hexadecimal digits for WPA or WPA2 personal.
  bool AcceptsKey(const String& key);
  // Null without an SSID, with an all-zero BSSID or an SSID over 32 units.
  WLanBeacon ToBeacon();

 private:
  int SecurityCode();

  cf::Owned<cf::CFTypeRef> m_network;
  WifiApiLoader* m_loader;  // not owned
  Array<WLanBeaconIE> m_elements;
};

// Whether a channel lies in the band (2400 or 5000): a number is a channel
// number; a CoreWLAN channel object has its band (1 = 2400, 2 = 5000).
bool ChannelIsInBand(cf::CFTypeRef channel, int band);

}  // namespace Ryx::Networking
