#include "setup/ErrorReportUpload.h"

#include <curl/curl.h>

#include <ctime>
#include <string>

#include "app/ApplicationBase.h"
#include "platform/system/Crypto.h"
#include "platform/system/File.h"
#include "platform/system/Folder.h"
#include "platform/system/Path.h"
#include "platform/system/PlistSettings.h"
#include "platform/system/Random.h"
#include "setup/RouterOperations.h"
#include "setup/ServiceTransfer.h"
#include "setup/SetupEncoding.h"
#include "setup/SetupLog.h"

using Ryx::Path;
using Ryx::String;
using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;

namespace {

constexpr long kUploadTimeoutSeconds = 30;
constexpr const char* kServiceType = "TCLOG";

String BundledSetting(const char* key) {
  ApplicationBase* application = ApplicationBase::Instance();
  if (application == nullptr) return String();
  return Ryx::PlistFile::GetString(application->GetBundledDefaultsFile(), key, String());
}

String Base64Of(const uint8_t* bytes, size_t length) {
  std::string buffer(4 * ((length + 2) / 3) + 1, '\0');
  if (!Base64Encode(bytes, length, buffer.data(), buffer.size())) return String();
  return String::FromUtf8(buffer.c_str());
}

// SEAM: the setup utilities' Base64Text and the usage metrics' build type
// and system name.
String Base64Text(const String& text) {
  const std::string bytes = text.ToUtf8String();
  return Base64Of(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
String MetricsBuildType() { return "release"; }
String MetricsOsName() { return "osx10.8"; }

// A non-negative number from the system's random source, in decimal.
String RandomNumberText() {
  const Ryx::ByteArray bytes = Ryx::Crypto::RandomBytes(4);
  uint32_t value = 0;
  for (int i = 0; i < bytes.Length(); ++i) value = (value << 8) | bytes.ConstData()[i];
  return String::FromInt(static_cast<int>(value & 0x7FFFFFFF));
}

String UploadAddress(const String& host, const String& errorCode, const RouterOperations& router) {
  ApplicationBase* application = ApplicationBase::Instance();
  const String version = application != nullptr ? application->GetVersion() : String();
  const int lcid = application != nullptr ? application->GetLcid() : 0;
  return host + "/upload-service/rest/uploads?" + "&errorcode=" + UrlEncode(errorCode) +
         "&model=" + UrlEncode(router.modelNumber) + "&swversion=" + UrlEncode(version) +
         "&fwversion=" + UrlEncode(router.firmwareVersion) + "&buildtype=" + UrlEncode(MetricsBuildType()) +
         "&osversion=" + UrlEncode(MetricsOsName()) + "&sn=" + UrlEncode(router.serialNumber) +
         "&lcid=" + UrlEncode(String::FromInt(lcid));
}

}  // namespace

String ErrorCodeOfArchive(const String& fileName) {
  const int blank = fileName.IndexOf(U' ');
  return blank < 0 ? fileName : fileName.Substring(0, blank);
}

String SignUploadBaseString(const String& base) {
  const std::string keyText = BundledSetting("UploadSigningKey").ToUtf8String();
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

bool SendErrorLog(SetupThread* /*thread*/, const String& path, RouterOperations* router) {
  RouterOperations& ops = router != nullptr ? *router : RouterOperations::Instance();
  const String host = BundledSetting("UploadServiceHost");
  const String accessId = BundledSetting("UploadAccessId");
  // Logs name routers and computers: they go only over https (or to a loopback peer).
  if (!IsHttpsOrLoopbackAddress(host) || accessId.IsEmpty()) {
    SetupLog().Write(Error, "SendErrorLog : the upload service \"%1\" is not configured for https", host);
    return false;
  }
  CURL* curl = CreateServiceTransferHandle();
  if (curl == nullptr) return false;

  const String address = UploadAddress(host, ErrorCodeOfArchive(Path::GetFileName(path)), ops);
  const std::string url = address.ToUtf8String();
  SetupLog().Write(Info, "SendErrorLog : Url = %1", address);
  const String base = accessId + "&" + kServiceType + "&" + String::FromInt(static_cast<int>(clock())) + "&" +
                      Base64Text(RandomNumberText()) + "&" + UrlEncode(ops.serialNumber);
  const String authorization = String("CreateUploadAuth basestring=\"") + base + "\"" + " signature=\"" +
                               SignUploadBaseString(base) + "\" " + "version=\"1.0\"";
  // Neither the authorization nor its header is logged.
  curl_slist* headers = nullptr;
  for (const String& line : {String("X-Upload-Service-Type: ") + kServiceType,
                             String("X-Upload-Service-AccessId: ") + accessId,
                             String("Authorization: ") + UrlEncode(authorization)}) {
    if (curl_slist* more = curl_slist_append(headers, line.ToUtf8String().c_str())) headers = more;
  }
  const std::string fileName = Path::GetFileName(path).ToUtf8String();
  const std::string filePath = path.ToUtf8String();
  curl_mime* form = curl_mime_init(curl);
  curl_mimepart* part = form != nullptr ? curl_mime_addpart(form) : nullptr;
  CURLcode code = part != nullptr ? CURLE_OK : CURLE_OUT_OF_MEMORY;
  if (code == CURLE_OK) code = curl_mime_name(part, fileName.c_str());
  if (code == CURLE_OK) code = curl_mime_filedata(part, filePath.c_str());
  if (code == CURLE_OK) code = curl_mime_filename(part, fileName.c_str());
  const auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(curl, option, value);
  };
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_TIMEOUT, kUploadTimeoutSeconds);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_HTTPHEADER, headers);
  set(CURLOPT_MIMEPOST, form);
  if (code == CURLE_OK) code = curl_easy_perform(curl);
  long status = 0;
  if (code == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_mime_free(form);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) {
    SetupLog().Write(Error, "SendErrorLog : Curl failed - %1", String::FromInt(static_cast<int>(code)));
    return false;
  }
  if (status != 200) {
    SetupLog().Write(Error, "SendErrorLog : Http error - %1", String::FromInt(static_cast<int>(status)));
    return false;
  }
  return true;
}

bool SendErrorLogs(SetupThread* thread, RouterOperations* router) {
  const String folder = ApplicationBase::GetErrorReportsFolder();
  if (!Ryx::Folder::Exists(folder)) return true;
  for (const String& path : Ryx::Folder::ListFiles(folder)) {
    if (Path::GetExtension(path) != "zip") continue;
    if (!SendErrorLog(thread, path, router)) {
      SetupLog().Write(Error, "SendErrorLogs : failed to send error log (%1)", path);
      return false;
    }
    Ryx::File::Delete(path);
  }
  return true;
}
