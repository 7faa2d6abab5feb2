/*
 * Uploads the zipped error reports one by one and deletes each after the service has accepted it.
 * SendErrorLogs walks the reports folder and hands each archive to SendErrorLog, which builds the
 * address from the archive's name and the router's and application's details, signs an
 * authorization text and sends the file as a multipart request. Host, access id and signing key
 * are looked up through UploadSetting on use.
 */
#include "setup/ErrorReportUpload.h"

#include <ctime>
#include <string>

#include "app/ApplicationBase.h"
#include "platform/system/Crypto.h"
#include "platform/system/File.h"
#include "platform/system/Folder.h"
#include "platform/system/Path.h"
#include "platform/system/PlistSettings.h"
#include "platform/system/Random.h"
#include "setup/Metrics.h"
#include "setup/RouterOperations.h"
#include "setup/SetupUtilities.h"
#include "setup/WebTransfer.h"
#include "setup/SetupEncoding.h"
#include "setup/SetupLog.h"

using Ryx::Path;
using Ryx::String;
using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;

namespace {

constexpr long kUploadTimeoutSeconds = 30;
constexpr const char* kServiceType = "TCLOG";

// The upload's settings: the debug list's "<key>Override" when it is not
// empty (a test service), else the bundled value.
String UploadSetting(const char* key) {
  const Ryx::PlistSettings debug = Ryx::PlistSettings::Open(ApplicationBase::GetDebugFile());
  if (!debug.IsNull()) {
    // For "UploadServiceHost" the entry read is "UploadServiceHostOverride".
    const String override = debug.GetString(String(key) + "Override");
    if (!override.IsEmpty()) return override;
  }
  ApplicationBase* application = ApplicationBase::Instance();
  return application != nullptr ? application->GetBundledSetting(key) : String();
}

String Base64Of(const uint8_t* bytes, size_t length) {
  // Four characters for every three bytes begun, plus the terminator: a 20-byte SHA-1 digest needs
  // 4 * 7 + 1 = 29.
  std::string buffer(4 * ((length + 2) / 3) + 1, '\0');
  if (!Base64Encode(bytes, length, buffer.data(), buffer.size())) return String();
  // Going through c_str() ends the text at the terminator, so the spare byte doesn't become part
  // of the string.
  return String::FromUtf8(buffer.c_str());
}


// A non-negative number from the system's random source, in decimal.
String RandomNumberText() {
  const Ryx::ByteArray bytes = Ryx::Crypto::RandomBytes(4);
  uint32_t value = 0;
  for (int i = 0; i < bytes.Length(); ++i) value = (value << 8) | bytes.ConstData()[i];
  // Clearing the top bit keeps the cast from going negative: 0xFFFFFFFF becomes 2147483647.
  return String::FromInt(static_cast<int>(value & 0x7FFFFFFF));
}

String UploadAddress(const String& host, const String& errorCode, const RouterOperations& router) {
  ApplicationBase* application = ApplicationBase::Instance();
  const String version = application != nullptr ? application->GetVersion() : String();
  const int lcid = application != nullptr ? application->GetLcid() : 0;
  // Each value is encoded so that a blank or & inside it can't break up the query; the host is put
  // in as configured.
  return host + "/upload-service/rest/uploads?" + "&errorcode=" + UrlEncode(errorCode) +
         "&model=" + UrlEncode(router.modelNumber) + "&swversion=" + UrlEncode(version) +
         "&fwversion=" + UrlEncode(router.firmwareVersion) + "&buildtype=" + UrlEncode(Metrics::GetBuildType()) +
         "&osversion=" + UrlEncode(Metrics::GetOsName()) + "&sn=" + UrlEncode(router.serialNumber) +
         "&lcid=" + UrlEncode(String::FromInt(lcid));
}

}  // namespace

// The code is the part of the name before the first blank: "S_E_WRONG_MODEL_NAME 2.zip" gives
// "S_E_WRONG_MODEL_NAME". A name without a blank is returned whole, extension included.
String ErrorCodeOfArchive(const String& fileName) {
  const int blank = fileName.IndexOf(U' ');
  return blank < 0 ? fileName : fileName.Substring(0, blank);
}

// HMAC-SHA1 over the UTF-8 bytes of base, returned as Base64 text. The key setting is itself
// Base64 and is decoded first; a missing or undecodable key gives an empty string.
String SignUploadBaseString(const String& base) {
  const std::string keyText = UploadSetting("UploadSigningKey").ToUtf8String();
  uint8_t key[100] = {};
  const int keyLength = Base64Decode(keyText.c_str(), key, sizeof key);
  if (keyLength <= 0) return String();
  const std::string message = base.ToUtf8String();
  uint8_t digest[Ryx::Crypto::Sha1Length] = {};
  if (!HmacSha1(reinterpret_cast<const uint8_t*>(message.data()), message.size(), key,
                static_cast<size_t>(keyLength), digest))
    return String();
  return Base64Of(digest, sizeof digest);
}

// True only when the transfer succeeded and the service answered 200. A null router means the
// process-wide one.
bool SendErrorLog(SetupThread* /*thread*/, const String& path, RouterOperations* router) {
  RouterOperations& ops = router != nullptr ? *router : RouterOperations::Instance();
  const String host = UploadSetting("UploadServiceHost");
  const String accessId = UploadSetting("UploadAccessId");
  if (accessId.IsEmpty()) return false;
  const String address = UploadAddress(host, ErrorCodeOfArchive(Path::GetFileName(path)), ops);
  SetupLog().Write(Info, "SendErrorLog : Url = %1", address);
  // Five parts joined by &: access id, service type, clock reading, random number and serial
  // number. The same string is both sent and signed, so it is built once; a second build would
  // draw another random number and no longer match the signature.
  const String base = accessId + "&" + kServiceType + "&" + String::FromInt(static_cast<int>(clock())) + "&" +
                      Base64Text(RandomNumberText()) + "&" + UrlEncode(ops.serialNumber);
  const String authorization = String("CreateUploadAuth basestring=\"") + base + "\"" + " signature=\"" +
                               SignUploadBaseString(base) + "\" " + "version=\"1.0\"";

  WebTransfer transfer;
  transfer.SetUrl(address.ToUtf8String());
  // Logs name routers and computers: https, or plain http to a loopback peer only.
  transfer.SetSecure(true);
  // A redirect therefore ends as a 3xx status and counts as a failure below.
  transfer.SetFollowRedirects(false);
  transfer.SetTimeoutSeconds(kUploadTimeoutSeconds);
  // Neither the authorization nor its header is logged.
  transfer.AddHeader((String("X-Upload-Service-Type: ") + kServiceType).ToUtf8String());
  transfer.AddHeader((String("X-Upload-Service-AccessId: ") + accessId).ToUtf8String());
  transfer.AddHeader((String("Authorization: ") + UrlEncode(authorization)).ToUtf8String());
  transfer.SetMultipartFile(Path::GetFileName(path).ToUtf8String(), path.ToUtf8String());
  const int code = transfer.Perform();
  // A non-zero code means the transfer itself failed, so there is no HTTP status worth checking.
  if (code != 0) {
    SetupLog().Write(Error, "SendErrorLog : Curl failed - %1", String::FromInt(code));
    return false;
  }
  if (transfer.Status() != 200) {
    SetupLog().Write(Error, "SendErrorLog : Http error - %1", String::FromInt(static_cast<int>(transfer.Status())));
    return false;
  }
  return true;
}

// No folder, or no archives in it, counts as success. The first failure ends the run: that archive
// and those after it stay on disk for a later call.
bool SendErrorLogs(SetupThread* thread, RouterOperations* router) {
  const String folder = ApplicationBase::GetErrorReportsFolder();
  if (!Ryx::Folder::Exists(folder)) return true;
  for (const String& path : Ryx::Folder::ListFiles(folder)) {
    if (Path::GetExtension(path) != "zip") continue;
    if (!SendErrorLog(thread, path, router)) {
      SetupLog().Write(Error, "SendErrorLogs : failed to send error log (%1)", path);
      return false;
    }
    // Reached only after a successful upload, so a later call doesn't send the same report twice.
    Ryx::File::Delete(path);
  }
  return true;
}
