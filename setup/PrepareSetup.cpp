/*
 * Runs the update step of setup in two parts: a page handler that sets the buttons, and a worker
 * that asks the service, downloads, checks and unpacks. The worker moves the user interface by
 * sending page records through its thread object and looks for cancel or Back between its steps.
 * CheckForUpdate must come first, because it fills downloadUri and checksum, which
 * DownloadAndExtractUpdate reads. That method sets updateFolder as its last act, so a failure on
 * the way leaves the field as it was. The free functions below turn local values such as model,
 * release and address into what the request and the file names need.
 */
#include "setup/PrepareSetup.h"

#include <string>

#include "app/ApplicationBase.h"
#include "codes/SetupError.h"
#include "kit/modules/SoftwareUpdate.h"
#include "platform/networking/MacAddress.h"
#include "platform/system/Crypto.h"
#include "platform/system/File.h"
#include "platform/system/Folder.h"
#include "platform/system/Path.h"
#include "platform/system/System.h"
#include "platform/system/Zip.h"
#include "setup/SetupUtilities.h"
#include "setup/WebTransfer.h"
#include "setup/Setup.h"
#include "setup/SetupLog.h"
#include "setup/SetupThread.h"

using Ryx::Path;
using Ryx::String;
using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;
using namespace SetupError;

namespace {

constexpr const char* kHandlerName = "PrepareSetupUI";
constexpr const char* kFallbackName = "Update.TovelConnectSetup";
// Bounds the request made while the preparing page is up, so a service that does not answer holds
// setup back for seconds, not minutes.
constexpr int kCheckTimeoutSeconds = 5;

// Slashes, backslashes, colons, percent signs and anything outside ASCII fail, so a name that
// passes is one path component. Dots pass, which is why UpdateNamesFromUri refuses a leading one
// itself.
bool IsPlainNameCharacter(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// The text the kit gives for the answer, for the failure's log line.
String DescribeAnswer(const Vask::Tovel_schemas::GetSoftwareByTypeRequestResponseStruct& response) {
  std::string text;
  // An answer that cannot be written as text gives an empty string, so the failure's log line is
  // still written, just without the response.
  if (!response.Serialize(text, 0)) return String();
  return String::FromUtf8(text.c_str(), static_cast<int>(text.size()));
}

}  // namespace

// ---- Page handler

void PrepareSetupUI::RegisterPages() {
  // Both pages go under one handler name, so OnPageShown serves both and tells them apart from
  // other pages by the current page.
  GetSetup()->RegisterPage(kHandlerName, Page::PrepareSetupPage);
  GetSetup()->RegisterPage(kHandlerName, Page::DownloadingUpdatePage);
}

bool PrepareSetupUI::OnPageShown() {
  Setup& setup = *GetSetup();
  const SetupPage page = setup.GetCurrentPage();
  // For another page this returns before any button is touched.
  if (page != Page::PrepareSetupPage && page != Page::DownloadingUpdatePage) return false;
  setup.SetNextButtonEnabled(false);
  setup.SetBackButtonEnabled(false);
  // Cancel stays on for both pages because the worker checks for an interruption between its steps
  // and ends with that code.
  setup.SetCancelButtonEnabled(true);
  setup.SetAllowUserToClose(true);
  setup.FocusCancelButton();
  return true;
}

// ---- Worker

int32_t PrepareSetupWorker::Execute() {
  ShowPageRecord preparing{Page::PrepareSetupPage, false};
  if (const int32_t sent = m_thread->Notify(preparing); sent != S_OK) return sent;
  if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
  // Five steps make up the second or so that the preparing page stays visible even when the check
  // is answered at once.
  if (const int32_t pause = m_thread->Pause(5); pause != S_OK) return pause;

  const bool available = CheckForUpdate();
  // Looked at before the answer is used, so a cancel made during the request wins over both
  // "available" and "not available".
  if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
  if (!available) return S_OK;

  ShowPageRecord downloading{Page::DownloadingUpdatePage, false};
  if (const int32_t sent = m_thread->Notify(downloading); sent != S_OK) return sent;
  if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;

  const int32_t result = DownloadAndExtractUpdate();
  // Only cancel and Back leave the worker as codes. A failed download, CRC or unzip, such as
  // S_E_UPDATE_CRC_FAILED, is logged and turned into S_OK, so setup continues.
  if (result == S_E_OPERATION_CANCELLED_BY_USER || result == S_E_USER_CLICKED_BACK) return result;
  if (result != S_OK)
    SetupLog().Write(Error, "Software update could not be downloaded and extracted. Falling back to current version of setup...");
  return S_OK;
}

bool PrepareSetupWorker::CheckForUpdate() {
  ApplicationBase* application = ApplicationBase::Instance();
  if (application == nullptr) return false;
  // A setup started as an update does not look again; otherwise it could be offered a package once
  // more and relaunch in a circle.
  if (application->IsUpdate()) {
    SetupLog().Write(Info, "Skipping update check because setup was launched as an update.");
    return false;
  }
  // The two members are passed as outputs and change only when this returns true.
  return CheckForSoftwareUpdate(UpdateCheckAddress(), application->GetLocale(), application->ReadModelName(),
                                GetUpdateMacAddressOverride(), downloadUri, checksum);
}

int32_t PrepareSetupWorker::DownloadAndExtractUpdate() {
  const String root = Path::Combine(Ryx::Folder::GetTemporary(), "Tovel Systems");
  if (!Ryx::Folder::Exists(root) && !Ryx::Folder::Create(root)) {
    SetupLog().Write(Error, "Failed to create temporary directory \"%1\" for software update download.", root);
    return S_E_UPDATE_DOWNLOAD_FAILED;
  }
  // The address and key tests stand before the deletions and the download, so a refusal here
  // leaves earlier files alone and sends no request.
  if (!IsAllowedUpdateAddress(downloadUri)) {
    SetupLog().Write(Error, "Software update address \"%1\" is neither https nor loopback; it is not downloaded.",
                     downloadUri);
    return S_E_UPDATE_DOWNLOAD_FAILED;
  }
  // Fetched before the download because without a key the package could not be verified, and the
  // transfer would be for nothing.
  const Ryx::ByteArray key = GetUpdateSigningPublicKey();
  if (key.IsEmpty()) {
    SetupLog().Write(Error, "No update signing key is configured; the software update is not downloaded.");
    return S_E_UPDATE_DOWNLOAD_FAILED;
  }

  const UpdateNames names = UpdateNamesFromUri(downloadUri);
  const String zipPath = Path::Combine(root, names.fileName);
  const String folder = Path::Combine(root, names.baseName);
  // The names repeat when the same package is offered again. Leftovers go first so that files of
  // an earlier unpacking do not mix with the new ones.
  if (Ryx::File::Exists(zipPath)) Ryx::File::Delete(zipPath);
  if (Ryx::Folder::Exists(folder)) Ryx::Folder::Delete(folder);

  if (!DownloadSoftwareUpdate(downloadUri, zipPath)) return S_E_UPDATE_DOWNLOAD_FAILED;
  if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;

  // The CRC finds a damaged transfer, while the signature below ties the package to the key, so
  // one does not replace the other. Both failures return the same code and differ only in the log.
  if (checksum != Ryx::Crypto::Crc32OfFile(zipPath)) {
    SetupLog().Write(Error, "Downloaded software update failed CRC check.");
    return S_E_UPDATE_CRC_FAILED;
  }
  if (!VerifyUpdateSignature(downloadUri, zipPath, key)) {
    SetupLog().Write(Error, "Downloaded software update failed its signature check.");
    return S_E_UPDATE_CRC_FAILED;
  }
  // Unpacking comes after both checks, so nothing from an unverified archive is written into the
  // folder.
  if (!Ryx::Unzip(zipPath, folder)) {
    SetupLog().Write(Error, "Downloaded software update could not be unzipped.");
    // Entries before the refused one stay behind otherwise.
    Ryx::Folder::Delete(folder);
    return S_E_UPDATE_EXTRACT_FAILED;
  }
  SetupLog().Write(Info, "Downloaded software update was successfully unzipped to \"%1\".", folder);
  updateFolder = folder;
  return S_OK;
}

// ---- The check

int InstalledSoftwareTypeForModel(const String& model) {
  // The position in this list is the value sent, so KV430 gives 2 and reordering would change the
  // request. Another model also needs the loop's bound of 5 raised.
  const char* const models[] = {"KV210", "KV320", "KV430", "KV540", "KV650"};
  for (int i = 0; i < 5; ++i)
    if (model == models[i]) return i;
  return -1;
}

// Release 5 gives 4 and release 8 gives 7; 4 and 9 lie outside the range and give -1.
int OsNameForRelease(int release) { return release >= 5 && release <= 8 ? release - 1 : -1; }

String GetUpdateMacAddressOverride() {
  ApplicationBase* application = ApplicationBase::Instance();
  if (application == nullptr) return String();
  return application->GetDebugList().GetString("UpdateMacAddressOverride");
}

bool CheckForSoftwareUpdate(const String& address, const Ryx::Locale& locale, const String& modelName,
                            const String& macOverride, String& downloadUri, int32_t& checksum) {
  using namespace Vask::Tovel_schemas;
  Vask::Device target;
  target.SetUrl((address).ToUtf8String().c_str());
  // Peers are verified; a test's own authority stands in for the system's.
  if (const std::string ca = WebTransfer::CaFileForTesting(); !ca.empty()) target.SetCaFile(ca.c_str());
  SetupLog().Write(Info, "Checking for software updates at \"%1\"...", address);

  GetSoftwareByTypeRequestStruct request;
  // One loop gives the empty string to all these text fields through pointers to their setters.
  // The list compiles only while the setters share one signature.
  for (auto set : {&GetSoftwareByTypeRequestStruct::SetCPUFamily, &GetSoftwareByTypeRequestStruct::SetCPUName,
                   &GetSoftwareByTypeRequestStruct::SetCPUSpeed, &GetSoftwareByTypeRequestStruct::SetCPUVendor,
                   &GetSoftwareByTypeRequestStruct::SetDescription, &GetSoftwareByTypeRequestStruct::SetHostname,
                   &GetSoftwareByTypeRequestStruct::SetInstalledSoftwareRevision,
                   &GetSoftwareByTypeRequestStruct::SetName, &GetSoftwareByTypeRequestStruct::SetOSVersion,
                   &GetSoftwareByTypeRequestStruct::SetOSServicePack,
                   &GetSoftwareByTypeRequestStruct::SetSerialNumber})
    (request.*set)("");
  // The identifiers and addresses from here to the subnet mask are sent as default-constructed
  // values, not read from the computer.
  request.SetGUID(Vask::UUID());
  request.SetInstalledSoftwareUUID(Vask::UUID());
  request.SetGatewayMacAddress(Vask::MACAddress());
  request.SetIPAddress(Vask::IPAddress());
  request.SetIPSubnetMask(Vask::IPAddress());
  Vask::MACAddress mac;
  const Ryx::ByteArray bytes = Ryx::Networking::MacAddress::ParseBytes(macOverride);
  // Six parsed bytes are not enough: the text must also split into six parts at colons.
  // "00:11:22:33:44:55" is used, while a form with dashes leaves the default address in place.
  if (!macOverride.IsEmpty() && bytes.Length() == 6 && macOverride.Split(U':').Size() == 6) {
    const uint8_t* b = bytes.ConstData();
    mac = Vask::MACAddress(b[0], b[1], b[2], b[3], b[4], b[5]);
  }
  request.SetMacAddress(mac);
  request.SetCountryCode((locale.CountryCode()).ToUtf8String().c_str());
  request.SetLanguageCode((locale.LanguageCode()).ToUtf8String().c_str());
  request.SetInstalledSoftwareType(InstalledSoftwareTypeForModel(modelName));
  ApplicationBase* application = ApplicationBase::Instance();
  const String version = application != nullptr ? application->GetVersion() : String();
  request.SetInstalledSoftwareVersion((version).ToUtf8String().c_str());
  request.SetOSName(OsNameForRelease(Ryx::System::GetOsRelease()));

  GetSoftwareByTypeRequestResponseStruct response;
  const int result = GetSoftwareByTypeRequest(&target, request, response, kCheckTimeoutSeconds);
  if (result != 0) {
    SetupLog().Write(Error, "Software update check request failed with Vask client error %1, response: \n%2",
                     String::FromInt(result), DescribeAnswer(response));
    return false;
  }
  // An address without a checksum counts as no update, since the download could not be compared
  // with anything.
  if (response.HasDownloadURI() && response.HasChecksum()) {
    downloadUri = String::FromUtf8(response.GetDownloadURI());
    // Keeps the low 32 bits and stores them in the signed field, so 4294967295 becomes -1.
    checksum = static_cast<int32_t>(static_cast<uint32_t>(response.GetChecksum() & 0xFFFFFFFF));
    SetupLog().Write(Info, "A software update is available at \"%1\".", downloadUri);
    return true;
  }
  SetupLog().Write(Error, "No software update is available.");
  return false;
}

// ---- The package

UpdateNames UpdateNamesFromUri(const String& uri) {
  // The path ends at the query or the fragment.
  int end = uri.Length();
  for (const char32_t stop : {U'?', U'#'}) {
    const int at = uri.IndexOf(stop);
    if (at >= 0 && at < end) end = at;
  }
  const String path = uri.Substring(0, end);
  const int slash = path.IndexOf(U'/', -1, true);
  const String segment = slash > 0 ? path.Substring(slash + 1) : String();
  const int dot = segment.IndexOf(U'.', -1, true);
  // The dot must follow at least one character, so the folder's name is never empty and differs
  // from the archive's. "Setup.1.2.zip" gives "Setup.1.2" and itself; "setup", ".zip" and
  // "My%20App.zip" get the fallback names.
  bool plain = !segment.IsEmpty() && segment.At(0) != '.' && dot > 0;
  for (int i = 0; plain && i < segment.Length(); ++i) plain = IsPlainNameCharacter(static_cast<char32_t>(segment.At(i)));
  if (!plain) return {kFallbackName, String(kFallbackName) + ".zip"};
  return {segment.Substring(0, dot), segment};
}

String UpdateCheckAddress() {
  String address = "{scheme}://{redirdomain}/redir/update/dorvo/hubfront/?bt={bt}";
  return address.Replace("{scheme}", GetRedirectScheme())
      .Replace("{redirdomain}", GetRedirectDomain())
      .Replace("{bt}", "shp");
}
