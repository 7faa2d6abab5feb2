#pragma once
// The usage metrics: a small per-user store of facts about the setup runs
// (which router and firmware, the Internet connection type, how long setup
// took, the errors that ended earlier runs, a random identifier of this
// computer), reported once to the maker's metrics service after a successful
// setup with Internet access, then deleted. Setup thread only; the store is
// opened on first use.

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/core/String.h"
#include "platform/system/PlistSettings.h"
#include "platform/system/Version.h"
#include "setup/SetupServices.h"

// The facts, by the ids the callers pass (there is no 14).
namespace MetricsId {
inline constexpr int BuildType = 0;        // "bt", computed
inline constexpr int ComputerId = 1;       // "cpuid"
inline constexpr int ErrorCounts = 2;      // "ef"
inline constexpr int ErrorNames = 3;       // "en"
inline constexpr int FirmwareVersion = 4;  // "fv"
inline constexpr int SystemLcid = 5;       // "lcid", computed
inline constexpr int SoftwareLcid = 6;     // "swlcid"
inline constexpr int ModelNumber = 7;      // "mn"
inline constexpr int NetworkId = 8;        // "netid"
inline constexpr int OsName = 9;           // "osv1", computed
inline constexpr int OsBugFix = 10;        // "osv2", computed
inline constexpr int OsArchitecture = 11;  // "osarch", computed
inline constexpr int SerialNumber = 12;    // "sn"
inline constexpr int SoftwareVersion = 13; // "sv", computed
inline constexpr int WanType = 15;         // "wt"
inline constexpr int SetupInstalled = 16;  // "swi"
inline constexpr int SetupTime = 17;       // "st", a number
}  // namespace MetricsId

// The events a report names (MetricsEvent): 0 "start", 1 "complete",
// 2 "exit", 3 "uninstall".

class Metrics {
 public:
  // The process-wide store, "<bundle identifier>.metrics.plist" in the
  // application's folder, created empty when there is none.
  static Metrics& Instance();
  // Tests: the next Instance opens the file afresh (as a new process would).
  static void DropForTesting();

  // Writers do nothing for an id outside the table or of the other kind.
  void SetString(int id, const Ryx::String& text);
  void SetNumber(int id, int number);
  void SetBool(int id, bool value);  // "true" or "false"
  // "wt": 1 "DHCP", 2 "PPPoE" (0 "Unknown").
  void SetWanType(int index);
  // The stored text of a text key is "true".
  bool IsTrue(int id);
  // One more failed run with that error name ("en" and "ef" in step; lists of
  // unequal length are both removed).
  void RecordSetupError(const Ryx::String& errorName);
  // "cpuid": made on first use (a new GUID, 36 upper-case characters) and stored.
  Ryx::String GetComputerId();
  // The value as the report sends it: computed keys from their source, stored
  // ones from the store (a missing number is 0; an empty text is absent).
  bool GetValue(int id, Ryx::String& text);

  // The report's address: the redirect service, the event, and for
  // "complete" every present fact in table order, URL-encoded.
  Ryx::String BuildUrl(int event);
  // Builds and sends the report. Sent: "MetricsLastSent" is stored, and for
  // "complete" the store is deleted (later writes of this process are
  // ignored). Not sent, for "complete": "MetricsCached" keeps the address.
  bool Send(int event);

  static Ryx::String GetBuildType();  // "shp"
  // "osv1" of this system (GetOsNameOf of its version).
  static Ryx::String GetOsName();
  // 10.4 "tiger" ... 10.8 "mountainlion"; "osx<major>.<minor>" otherwise.
  static Ryx::String GetOsNameOf(const Ryx::OsVersion& version);

  // The store's file.
  static Ryx::String GetStorePath();

 private:
  Metrics();
  Ryx::String StoredText(const char* key);

  Ryx::PlistSettings m_store;
  static std::mutex s_mutex;
  static std::unique_ptr<Metrics> s_instance;
};

// One GET of the report (3 s at most); true for HTTP 200 after redirects.
bool SendMetricsHttp(const Ryx::String& address);
