#pragma once
// The verbose trace lines of one scan: a head with the count and the
// filters, then one line per result, marked when it passes the filters.

#include "platform/core/String.h"
#include "platform/networking/MacAddress.h"

namespace Ryx::Networking {

class ScanLog {
 public:
  // Writes the head.
  ScanLog(const String& adapterId, int count, const String& ssidFilter, const MacAddress& bssidFilter);

  void LogBeacon(const String& ssid, const MacAddress& bssid);

 private:
  String m_adapterId;
  int m_index = 0;   // of the last result logged
  int m_digits = 0;  // decimal digits of the count
  String m_ssidFilter;
  MacAddress m_bssidFilter;
};

}  // namespace Ryx::Networking
