// The package's transfer: the archive into its file, and the detached
// signature beside it, with libcurl's easy interface.

#include <curl/curl.h>

#include <string>

#include "app/ApplicationBase.h"
#include "platform/system/FileSignature.h"
#include "platform/system/FileStream.h"
#include "platform/system/PlistSettings.h"
#include "setup/PrepareSetup.h"
#include "setup/ServiceTransfer.h"
#include "setup/SetupLog.h"

using Ryx::String;
using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;

namespace {

constexpr long kDownloadTimeoutSeconds = 120;
constexpr const char* kSigningKeySetting = "UpdateSigningPublicKey";

struct FileSink {
  Ryx::FileStream file;
  int64_t written = 0;
  int64_t limit = 0;
  bool exceeded = false;
  bool failed = false;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<FileSink*>(user);
  const size_t length = size * count;
  if (sink->written + static_cast<int64_t>(length) > sink->limit) {
    sink->exceeded = true;
    return 0;
  }
  if (sink->file.Write(data, static_cast<int>(length)) != static_cast<int>(length)) {
    sink->failed = true;
    return 0;
  }
  sink->written += static_cast<int64_t>(length);
  return length;
}

struct MemorySink {
  std::string bytes;
  size_t limit = 0;
  bool exceeded = false;
};

size_t WriteToMemory(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<MemorySink*>(user);
  const size_t length = size * count;
  if (sink->bytes.size() + length > sink->limit) {
    sink->exceeded = true;
    return 0;
  }
  sink->bytes.append(data, length);
  return length;
}

// One GET with the download's options; the body goes to the writer.
CURLcode Get(CURL* curl, const String& address, curl_write_callback writer, void* sink, curl_slist* headers,
             char* errors) {
  const std::string url = address.ToUtf8String();
  CURLcode code = CURLE_OK;
  const auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(curl, option, value);
  };
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_TIMEOUT, kDownloadTimeoutSeconds);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_POST, 0L);
  set(CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_WRITEFUNCTION, writer);
  set(CURLOPT_WRITEDATA, sink);
  set(CURLOPT_HTTPHEADER, headers);
  set(CURLOPT_ERRORBUFFER, errors);
  if (code != CURLE_OK) return code;
  return curl_easy_perform(curl);
}

curl_slist* DownloadHeaders() {
  curl_slist* headers = nullptr;
  for (const char* line : {"Content-Type: text/xml; charset=\"utf-8\"", "Expect:", "Connection: Close"}) {
    curl_slist* more = curl_slist_append(headers, line);
    if (more == nullptr) {
      curl_slist_free_all(headers);
      return nullptr;
    }
    headers = more;
  }
  return headers;
}

}  // namespace

bool DownloadSoftwareUpdate(const String& address, const String& path, int64_t maxBytes) {
  SetupLog().Write(Info, "Attempting to download software update \"%1\" to \"%2\"...", address, path);
  FileSink sink;
  sink.limit = maxBytes;
  // A fresh file: an existing one (or a planted symlink) is not written through.
  sink.file = Ryx::FileStream::CreateNew(path, 0600);
  if (sink.file.IsNull()) {
    SetupLog().Write(Error, "Could not create software update download file \"%1\".", path);
    return false;
  }
  char errors[CURL_ERROR_SIZE] = {};
  long status = 0;
  CURLcode code = CURLE_FAILED_INIT;
  CURL* curl = CreateServiceTransferHandle();
  curl_slist* headers = curl != nullptr ? DownloadHeaders() : nullptr;
  if (curl == nullptr) {
    code = CURLE_FAILED_INIT;
  } else if (headers == nullptr) {
    code = CURLE_OUT_OF_MEMORY;
  } else {
    code = Get(curl, address, WriteToFile, &sink, headers, errors);
    if (code != CURLE_OK && code != CURLE_WRITE_ERROR)
      SetupLog().Write(Error, "Curl failed with error \"%1\"", String::FromUtf8(errors));
    if (code == CURLE_OK || code == CURLE_WRITE_ERROR) {
      double seconds = 0;
      curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME, &seconds);
      const CURLcode info = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      // A body that could not be written in full is no download, whatever the status.
      if (code == CURLE_OK) code = info;
      SetupLog().Write(Info, "Software update download HTTP request to \"%1\" completed in %2 seconds with HTTP status %3.",
                       address, String::FromDouble(seconds), String::FromInt(static_cast<int>(status)));
    }
  }
  curl_slist_free_all(headers);
  if (curl != nullptr) curl_easy_cleanup(curl);
  sink.file.Flush();
  sink.file = Ryx::FileStream();

  if (sink.exceeded) {
    SetupLog().Write(Error, "Downloading software update \"%1\" abandoned: it is larger than %2 bytes.", address,
                     String::FromDouble(static_cast<double>(maxBytes)));
    return false;
  }
  if (code != CURLE_OK) {
    SetupLog().Write(Error, "Downloading software update \"%1\" failed with CURL error %2 (%3).", address,
                     String::FromInt(static_cast<int>(code)), String::FromUtf8(curl_easy_strerror(code)));
    return false;
  }
  if (status != 200) {
    SetupLog().Write(Error, "Downloading software update \"%1\" failed with HTTP status %2.", address,
                     String::FromInt(static_cast<int>(status)));
    return false;
  }
  SetupLog().Write(Info, "Software update was successfully downloaded to \"%1\".", path);
  return true;
}

Ryx::ByteArray GetUpdateSigningPublicKey() {
  ApplicationBase* application = ApplicationBase::Instance();
  if (application == nullptr) return {};
  // The bundled defaults only: a debug setting must not replace the key.
  const String pem = Ryx::PlistFile::GetString(application->GetBundledDefaultsFile(), kSigningKeySetting, String());
  return Ryx::Crypto::PublicKeyFromPem(pem);
}

bool VerifyUpdateSignature(const String& address, const String& packagePath, const Ryx::ByteArray& publicKey) {
  const String signatureAddress = address + ".sig";
  if (!IsHttpsOrLoopbackAddress(signatureAddress)) return false;
  MemorySink sink;
  sink.limit = static_cast<size_t>(Ryx::Crypto::MaxSignatureLength);
  char errors[CURL_ERROR_SIZE] = {};
  long status = 0;
  CURLcode code = CURLE_FAILED_INIT;
  CURL* curl = CreateServiceTransferHandle();
  curl_slist* headers = curl != nullptr ? DownloadHeaders() : nullptr;
  if (curl != nullptr && headers != nullptr) {
    code = Get(curl, signatureAddress, WriteToMemory, &sink, headers, errors);
    if (code == CURLE_OK) code = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  }
  curl_slist_free_all(headers);
  if (curl != nullptr) curl_easy_cleanup(curl);
  if (sink.exceeded) {
    SetupLog().Write(Error, "The software update's signature \"%1\" is longer than %2 bytes.", signatureAddress,
                     String::FromInt(Ryx::Crypto::MaxSignatureLength));
    return false;
  }
  if (code != CURLE_OK || status != 200 || sink.bytes.empty()) {
    SetupLog().Write(Error, "The software update's signature \"%1\" could not be fetched (CURL error %2, HTTP status %3).",
                     signatureAddress, String::FromInt(static_cast<int>(code)), String::FromInt(static_cast<int>(status)));
    return false;
  }
  const Ryx::ByteArray signature(sink.bytes.data(), static_cast<int>(sink.bytes.size()));
  return Ryx::Crypto::VerifyFileSha256(packagePath, signature, publicKey);
}
