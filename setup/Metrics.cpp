/*
 * Collects facts about a setup run in a property list and reports them as query parameters of an
 * HTTP request. The setters take a numeric id, which the key table turns into a stored name and a
 * kind. GetValue reads a fact back, taking some from the running system instead of the store, and
 * BuildUrl appends the facts to the "complete" address only. Send hands that address to
 * SendMetricsHttp and, once "complete" is accepted, deletes the store, so facts have to be
 * recorded before that call. The mutex covers creating and dropping the instance, not the use of
 * its store.
 */
#include "setup/Metrics.h"

#include "app/ApplicationBase.h"
#include "platform/core/DateTime.h"
#include "platform/core/Guid.h"
#include "platform/core/Locale.h"
#include "platform/system/Path.h"
#include "platform/system/System.h"
#include "port/host/Identity.h"
#include "setup/SetupEncoding.h"
#include "setup/SetupLog.h"
#include "setup/SetupUtilities.h"
#include "setup/WebTransfer.h"

namespace {

using Ryx::String;
using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;

// Decides which setter may write a key, and how a missing value is reported: a Number goes out as
// 0, a Text is left out.
enum class Kind { Text, Number };

// Looked up by id, not by position: 14 is skipped, so id 15 sits at index 14.
struct Key {
  int id;
  const char* name;
  Kind kind;
};

// In the report's order.
constexpr Key kKeys[] = {
    {0, "bt", Kind::Text},     {1, "cpuid", Kind::Text},  {2, "ef", Kind::Text},    {3, "en", Kind::Text},
    {4, "fv", Kind::Text},     {5, "lcid", Kind::Text},   {6, "swlcid", Kind::Text}, {7, "mn", Kind::Text},
    {8, "netid", Kind::Text},  {9, "osv1", Kind::Text},   {10, "osv2", Kind::Text}, {11, "osarch", Kind::Text},
    {12, "sn", Kind::Text},    {13, "sv", Kind::Text},    {15, "wt", Kind::Text},   {16, "swi", Kind::Text},
    {17, "st", Kind::Number},
};

// Indexed by SetWanType's argument, so the order is fixed.
constexpr const char* kWanTypes[] = {"Unknown", "DHCP", "PPPoE"};
// Indexed by the event number, so the order must match MetricsEvent; the text becomes the "phase"
// parameter.
constexpr const char* kEvents[] = {"start", "complete", "exit", "uninstall"};
// This name and the next share the store with the facts but are not in kKeys, so BuildUrl does not
// report them.
constexpr const char* kLastSentKey = "MetricsLastSent";
constexpr const char* kCachedKey = "MetricsCached";
constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 5.5; Win32)";
constexpr long kTimeoutSeconds = 3;
// libcurl's code for a body the sink did not take. It only skips the first log line of
// SendMetricsHttp; the request still counts as failed.
constexpr int kWriteError = 23;

// Null for an id not in the table, such as 14, so callers test the result before using it.
const Key* FindKey(int id) {
  for (const Key& key : kKeys)
    if (key.id == id) return &key;
  return nullptr;
}

String Decimal(int value) { return String::FromInt(value); }

}  // namespace

std::mutex Metrics::s_mutex;
std::unique_ptr<Metrics> Metrics::s_instance;

Metrics& Metrics::Instance() {
  std::lock_guard<std::mutex> lock(s_mutex);
  if (!s_instance) s_instance.reset(new Metrics());
  return *s_instance;
}

// Destroys the object, so a reference taken from Instance earlier must not be used afterwards.
void Metrics::DropForTesting() {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_instance.reset();
}

Metrics::Metrics() : m_store(Ryx::PlistSettings::Open(GetStorePath())) {}

String Metrics::GetStorePath() {
  return Ryx::Path::Combine(ApplicationBase::GetApplicationSupportFolder(),
                            String(ApplicationBase::kBundleIdentifier) + String(".metrics.plist"));
}

// A null store reads as empty text, so callers need no check of their own.
String Metrics::StoredText(const char* key) { return m_store.IsNull() ? String() : m_store.GetString(key); }

void Metrics::SetString(int id, const String& text) {
  const Key* key = FindKey(id);
  if (key == nullptr || key->kind != Kind::Text || m_store.IsNull()) return;
  m_store.SetString(key->name, text);
}

void Metrics::SetNumber(int id, int number) {
  const Key* key = FindKey(id);
  if (key == nullptr || key->kind != Kind::Number || m_store.IsNull()) return;
  m_store.SetInt(key->name, number);
}

// Stored as text in the spelling IsTrue compares with, so the id must be of a Text key.
void Metrics::SetBool(int id, bool value) { SetString(id, value ? "true" : "false"); }

// An index outside the table, such as -1 or 3, leaves the stored value as it was.
void Metrics::SetWanType(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kWanTypes))) return;
  SetString(MetricsId::WanType, kWanTypes[index]);
}

bool Metrics::IsTrue(int id) {
  const Key* key = FindKey(id);
  return key != nullptr && key->kind == Kind::Text && StoredText(key->name) == String("true");
}

// The two comma-separated lists are paired by position. With "en" as "A,B" and "ef" as "2,1",
// recording B gives "2,2", while recording C gives "A,B,C" and "2,1,1". The name must hold no
// comma, or the next read finds more names than counts.
void Metrics::RecordSetupError(const String& errorName) {
  if (m_store.IsNull()) return;
  const String namesText = StoredText("en");
  const String countsText = StoredText("ef");
  Ryx::Array<String> names = namesText.IsEmpty() ? Ryx::Array<String>() : namesText.Split(U',');
  Ryx::Array<String> counts = countsText.IsEmpty() ? Ryx::Array<String>() : countsText.Split(U',');
  // Lists of unequal length cannot be paired. This error is not counted either; the next one
  // starts both lists anew.
  if (names.Size() != counts.Size()) {
    m_store.Remove("en");
    m_store.Remove("ef");
    return;
  }
  bool found = false;
  for (int i = 0; i < names.Size(); ++i) {
    if (names[i] != errorName) continue;
    int count = 0;
    // A count that is not a number restarts from 0 and so becomes 1.
    if (!counts[i].ToInt(count)) count = 0;
    counts[i] = Decimal(count + 1);
    found = true;
    break;
  }
  if (!found) {
    names.Append(errorName);
    counts.Append(String("1"));
  }
  m_store.SetString("en", String::Join(U',', names));
  m_store.SetString("ef", String::Join(U',', counts));
}

// The identifier lasts as long as the store. With a null store nothing keeps it, and each call
// returns a new one.
String Metrics::GetComputerId() {
  String id = StoredText("cpuid");
  if (id.IsEmpty()) {
    id = Ryx::Guid::NewGuid().ToString().ToUpperAscii();
    if (!m_store.IsNull()) m_store.SetString("cpuid", id);
  }
  return id;
}

// False means the fact is left out of the report. The ids in the switch do not fall through to the
// plain store lookup below it.
bool Metrics::GetValue(int id, String& text) {
  const Key* key = FindKey(id);
  if (key == nullptr) return false;
  switch (id) {
    case MetricsId::BuildType:
      text = GetBuildType();
      return true;
    case MetricsId::ComputerId:
      text = GetComputerId();
      return true;
    case MetricsId::SystemLcid:
      text = Decimal(static_cast<int>(Ryx::Locale::System().Lcid()));
      return true;
    case MetricsId::OsName:
      text = GetOsName();
      return true;
    case MetricsId::OsBugFix:
      text = Decimal(Ryx::System::GetOsVersion().Patch());
      return true;
    case MetricsId::OsArchitecture: {
      int32_t code = 0;
      if (host::Gestalt(host::gestaltSysArchitecture, &code) != host::noErr) return false;
      // Another architecture gives empty text but still counts as present, unlike a failed Gestalt
      // call, which drops the key.
      text = code == host::gestaltIntel ? String("intel") : code == host::gestaltPowerPC ? String("ppc") : String();
      return true;
    }
    case MetricsId::SoftwareVersion:
      text = Ryx::System::GetApplicationVersion().ToString();
      return true;
    default:
      break;
  }
  if (key->kind == Kind::Number) {
    text = Decimal(m_store.IsNull() ? 0 : m_store.GetInt(key->name));
    return true;
  }
  text = StoredText(key->name);
  return !text.IsEmpty();
}

// An unknown event gives an empty address, which Send treats as not sent.
String Metrics::BuildUrl(int event) {
  if (event < 0 || event >= static_cast<int>(std::size(kEvents))) return String();
  String url = GetRedirectScheme() + String("://") + GetRedirectDomain() +
               String("/redir/metrics/dorvo/dorvosetup?appid=dorvosetup&phase=") + String(kEvents[event]);
  if (event != MetricsEvent::Complete) return url;
  for (const Key& key : kKeys) {
    String value;
    // Values are encoded so that a "&" or "=" inside one cannot start another parameter; the names
    // are constants from the table.
    if (GetValue(key.id, value)) url = url + String("&") + String(key.name) + String("=") + UrlEncode(value);
  }
  return url;
}

bool Metrics::Send(int event) {
  const String address = BuildUrl(event);
  const bool sent = !address.IsEmpty() && SendMetricsHttp(address);
  if (sent) {
    if (!m_store.IsNull()) m_store.SetString(kLastSentKey, Ryx::DateTime::Now().ToIsoTextUtc());
    if (event == MetricsEvent::Complete && !m_store.IsNull()) {
      // Every fact starts afresh with the next setup.
      m_store.Delete();
      // A null store turns later writes into no-ops, so this instance does not create the file
      // again.
      m_store = Ryx::PlistSettings();
    }
  } else if (event == MetricsEvent::Complete && !m_store.IsNull()) {
    // The facts stay in the store as well, so a later Send of "complete" builds its address from
    // them again.
    m_store.SetString(kCachedKey, address);
  }
  return sent;
}

String Metrics::GetBuildType() { return "shp"; }

String Metrics::GetOsName() { return GetOsNameOf(Ryx::System::GetOsVersion()); }

// Only 10.4 to 10.8 have names: 10.6 gives "snowleopard", 10.9 gives "osx10.9" and 11.2 gives
// "osx11.2".
String Metrics::GetOsNameOf(const Ryx::OsVersion& version) {
  if (version.Major() == 10) {
    switch (version.Minor()) {
      case 4:
        return "tiger";
      case 5:
        return "leopard";
      case 6:
        return "snowleopard";
      case 7:
        return "lion";
      case 8:
        return "mountainlion";
      default:
        break;
    }
  }
  return String("osx") + Decimal(version.Major()) + String(".") + Decimal(version.Minor());
}

bool SendMetricsHttp(const String& address) {
  WebTransfer transfer;
  transfer.SetUrl(address.ToUtf8String());
  transfer.SetSecure(true);
  transfer.SetTimeoutSeconds(kTimeoutSeconds);
  transfer.SetUserAgent(kUserAgent);
  transfer.AddHeader("Content-Type: text/xml; charset=\"utf-8\"");
  // The answer's body says nothing the report needs.
  transfer.SetBodySink([](const char*, size_t) { return true; });
  const int code = transfer.Perform();
  if (code != 0 && code != kWriteError)
    SetupLog().Write(Error, "SendMetricsHttp: curl failed with error \"%1\"",
                     String::FromUtf8(transfer.ErrorText().c_str()));
  if (code != 0) {
    SetupLog().Write(Error, "SendMetricsHttp : \"%1\" failed with curl error %2 (%3).", address, code,
                     String::FromUtf8(WebTransfer::CodeText(code).c_str()));
    return false;
  }
  // A transfer that worked can still carry an error page, so the status decides; only exactly 200
  // counts, not 204.
  const long status = transfer.Status();
  if (status == 200) {
    SetupLog().Write(Info, "SendMetricsHttp : Metrics sent successfully: \"%1\"", address);
    return true;
  }
  SetupLog().Write(Error, "SendMetricsHttp : \"%1\" failed with HTTP status %2.", address, static_cast<int>(status));
  return false;
}
