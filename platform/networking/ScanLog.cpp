/*
 * Traces one scan under a pair of optional filters. The constructor writes the head, keeps the
 * filters and measures the count; each LogBeacon call then advances the running index, so results
 * must be logged in the order they are to be numbered.
 */
#include "platform/networking/ScanLog.h"

#include "platform/system/Trace.h"

namespace Ryx::Networking {

ScanLog::ScanLog(const String& adapterId, int count, const String& ssidFilter, const MacAddress& bssidFilter)
    : m_adapterId(adapterId), m_ssidFilter(ssidFilter), m_bssidFilter(bssidFilter) {
  Trace(LogLevel::Verbose, "Adapter %1 beacon count: %2", adapterId, count);
  const bool bySsid = !ssidFilter.IsEmpty();
  const bool byBssid = !bssidFilter.IsEmpty();
  if (bySsid && byBssid)
    Trace(LogLevel::Verbose, "Filtering on SSID '%1' and BSSID '%2'", ssidFilter, bssidFilter.ToString());
  else if (bySsid)
    Trace(LogLevel::Verbose, "Filtering on SSID '%1'", ssidFilter);
  else if (byBssid)
    Trace(LogLevel::Verbose, "Filtering on BSSID '%1'", bssidFilter.ToString());
  Trace(LogLevel::Verbose, "-----------------------------------------------");
  // Counts decimal digits: 250 gives 3. A count of zero or less leaves 0, which LogBeacon replaces
  // with 1.
  for (int rest = count; rest > 0; rest /= 10) ++m_digits;
}

void ScanLog::LogBeacon(const String& ssid, const MacAddress& bssid) {
  ++m_index;
  const bool bySsid = !m_ssidFilter.IsEmpty();
  const bool byBssid = !m_bssidFilter.IsEmpty();
  // An empty filter sets no condition and two set filters must both hold; with neither set, no
  // line is marked.
  const bool match = (bySsid || byBssid) && (!bySsid || ssid == m_ssidFilter) && (!byBssid || bssid == m_bssidFilter);
  Trace(LogLevel::Verbose, "[%1] - BSSID: %2 SSID: %3 %4", String::FromInt(m_index, m_digits > 0 ? m_digits : 1),
        bssid.ToString(), ssid, match ? String("[MATCH]") : String());
}

}  // namespace Ryx::Networking
