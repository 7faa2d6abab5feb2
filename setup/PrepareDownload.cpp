// The package's transfer: the archive into its file, and the detached
// signature beside it, over the engine's web request layer.

#include <chrono>
#include <string>

#include "app/ApplicationBase.h"
#include "platform/system/FileSignature.h"
#include "platform/system/FileStream.h"
#include "setup/PrepareSetup.h"
#include "setup/SetupLog.h"
#include "setup/WebTransfer.h"

using Ryx::String;
using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;

namespace {

// Applies to the archive and to its signature, as both go through Configure.
constexpr long kDownloadTimeoutSeconds = 120;
constexpr int kWriteError = 23;  // libcurl's code when the body was not taken
constexpr const char* kSigningKeySetting = "UpdateSigningPublicKey";

// Code to be run: https, or http to a loopback peer, at every hop.
void Configure(WebTransfer& transfer, const String& address) {
  transfer.SetUrl(address.ToUtf8String());
  transfer.SetSecure(true);
  transfer.SetTimeoutSeconds(kDownloadTimeoutSeconds);
  transfer.AddHeader("Content-Type: text/xml; charset=\"utf-8\"");
  // In libcurl a header name with nothing after the colon removes that header, so no "Expect:
  // 100-continue" is sent.
  transfer.AddHeader("Expect:");
  transfer.AddHeader("Connection: Close");
}

}  // namespace

// A static check, so an address can be judged before a file or transfer is set up for it.
bool IsAllowedUpdateAddress(const String& uri) { return WebTransfer::IsAllowedTarget(uri.ToUtf8String(), true); }

// True only when the transfer ended without error, the status was 200 and the whole body fitted
// and was written. After a failure a partial file can remain at the path, since nothing here
// removes it; a further attempt needs the path to be free again.
bool DownloadSoftwareUpdate(const String& address, const String& path, int64_t maxBytes) {
  SetupLog().Write(Info, "Attempting to download software update \"%1\" to \"%2\"...", address, path);
  // A fresh file: an existing one (or a planted symlink) is not written through.
  Ryx::FileStream file = Ryx::FileStream::CreateNew(path, 0600);
  if (file.IsNull()) {
    SetupLog().Write(Error, "Could not create software update download file \"%1\".", path);
    return false;
  }
  int64_t written = 0;
  // The sink can only answer "stop", which libcurl reports as the same code for either cause.
  // These two flags keep the reason until Perform returns.
  bool exceeded = false;
  bool failed = false;
  WebTransfer transfer;
  Configure(transfer, address);
  transfer.SetBodySink([&](const char* bytes, size_t length) {
    // Tested before writing, so the file does not grow past the limit. With a limit of 1000 and
    // 900 written, a chunk of 100 is taken and one of 101 ends the transfer.
    if (written + static_cast<int64_t>(length) > maxBytes) {
      exceeded = true;
      return false;
    }
    // A short write, as on a full disk, counts as a failure, and the total grows only after a
    // complete one.
    if (file.Write(bytes, static_cast<int>(length)) != static_cast<int>(length)) {
      failed = true;
      return false;
    }
    written += static_cast<int64_t>(length);
    return true;
  });
  // The steady clock keeps the logged duration right when the system time is changed during the
  // download.
  const auto start = std::chrono::steady_clock::now();
  int code = transfer.Perform();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (code != 0 && code != kWriteError)
    SetupLog().Write(Error, "Curl failed with error \"%1\"", String::FromUtf8(transfer.ErrorText().c_str()));
  const long status = transfer.Status();
  if (code == 0 || code == kWriteError)
    SetupLog().Write(Info, "Software update download HTTP request to \"%1\" completed in %2 seconds with HTTP status %3.",
                     address, String::FromDouble(seconds), String::FromInt(static_cast<int>(status)));
  file.Flush();
  // Lets go of the stream before any of the returns below, so the caller does not work on a file
  // still held open here.
  file = Ryx::FileStream();

  // Comes before the test of the code, because a refused chunk also makes Perform fail and would
  // be logged as a plain curl error.
  if (exceeded) {
    SetupLog().Write(Error, "Downloading software update \"%1\" abandoned: it is larger than %2 bytes.", address,
                     String::FromDouble(static_cast<double>(maxBytes)));
    return false;
  }
  // A body that could not be written in full is no download, whatever the status.
  if (failed) code = kWriteError;
  if (code != 0) {
    SetupLog().Write(Error, "Downloading software update \"%1\" failed with CURL error %2 (%3).", address,
                     String::FromInt(code), String::FromUtf8(WebTransfer::CodeText(code).c_str()));
    return false;
  }
  // The sink does not look at the status, so the body of a 404 page lands in the file too; this
  // test is what rejects it.
  if (status != 200) {
    SetupLog().Write(Error, "Downloading software update \"%1\" failed with HTTP status %2.", address,
                     String::FromInt(static_cast<int>(status)));
    return false;
  }
  SetupLog().Write(Info, "Software update was successfully downloaded to \"%1\".", path);
  return true;
}

// Empty when there is no application object to read the setting from.
Ryx::ByteArray GetUpdateSigningPublicKey() {
  ApplicationBase* application = ApplicationBase::Instance();
  if (application == nullptr) return {};
  // The bundled defaults only: a debug setting must not replace the key.
  return Ryx::Crypto::PublicKeyFromPem(application->GetBundledSetting(kSigningKeySetting));
}

// Call it once the package is completely on disk, since the check reads that file. The signature
// is fetched from the package's address with ".sig" appended and is held in memory only.
bool VerifyUpdateSignature(const String& address, const String& packagePath, const Ryx::ByteArray& publicKey) {
  const String signatureAddress = address + ".sig";
  std::string bytes;
  bool exceeded = false;
  WebTransfer transfer;
  Configure(transfer, signatureAddress);
  transfer.SetBodySink([&](const char* data, size_t length) {
    // The limit is checked for each chunk before it is added, so an overlong answer is cut off
    // early and not collected first.
    if (bytes.size() + length > static_cast<size_t>(Ryx::Crypto::MaxSignatureLength)) {
      exceeded = true;
      return false;
    }
    bytes.append(data, length);
    return true;
  });
  const int code = transfer.Perform();
  if (exceeded) {
    SetupLog().Write(Error, "The software update's signature \"%1\" is longer than %2 bytes.", signatureAddress,
                     String::FromInt(Ryx::Crypto::MaxSignatureLength));
    return false;
  }
  // An empty body with status 200 is refused here, so the verification is not given an empty
  // signature.
  if (code != 0 || transfer.Status() != 200 || bytes.empty()) {
    SetupLog().Write(Error, "The software update's signature \"%1\" could not be fetched (CURL error %2, HTTP status %3).",
                     signatureAddress, String::FromInt(code), String::FromInt(static_cast<int>(transfer.Status())));
    return false;
  }
  // The cast to int cannot overflow, because the sink held the size to MaxSignatureLength.
  const Ryx::ByteArray signature(bytes.data(), static_cast<int>(bytes.size()));
  return Ryx::Crypto::VerifyFileSha256(packagePath, signature, publicKey);
}
