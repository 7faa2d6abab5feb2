#pragma once
// The first step: the preparing page for about a second, then the check of
// the maker's software-update service for a newer version of the application.
// A package it names is downloaded, checked (CRC-32 from the answer, then
// its detached SHA-256 signature against the bundled key) and unpacked into
// a temporary folder, from which the application relaunches. Every failure
// is logged and setup goes on with the running version.

#include <cstdint>

#include "platform/core/ByteArray.h"
#include "platform/core/Locale.h"
#include "platform/core/String.h"
#include "setup/SetupUI.h"

class SetupThread;

class PrepareSetupUI : public SetupUI {
 public:
  explicit PrepareSetupUI(Setup* setup) : SetupUI(setup) {}
  void RegisterPages() override;
  bool OnPageShown() override;
};

class PrepareSetupWorker {
 public:
  explicit PrepareSetupWorker(SetupThread* thread) : m_thread(thread) {}

  // 0 unless cancel, Back or a message fails; updateFolder is set when an
  // update was unpacked.
  int32_t Execute();
  bool CheckForUpdate();
  // 0 with updateFolder set, or the failure's code.
  int32_t DownloadAndExtractUpdate();

  Ryx::String updateFolder;
  int32_t checksum = 0;
  Ryx::String downloadUri;

 private:
  SetupThread* m_thread;  // not owned
};

// ---- The check

// The service's value for the model (KV210 0 ... KV650 4), -1 for another.
int InstalledSoftwareTypeForModel(const Ryx::String& model);
// The service's value for the release code (5 for 10.5 ... 8 for 10.8), -1 for another.
int OsNameForRelease(int release);
// The debug setting "UpdateMacAddressOverride"; empty when absent.
Ryx::String GetUpdateMacAddressOverride();
// The check's address on the redirect service, in its scheme.
Ryx::String UpdateCheckAddress();

// True when the answer names a package (both its address and its checksum).
bool CheckForSoftwareUpdate(const Ryx::String& address, const Ryx::Locale& locale, const Ryx::String& modelName,
                            const Ryx::String& macOverride, Ryx::String& downloadUri, int32_t& checksum);

// ---- The package

struct UpdateNames {
  Ryx::String baseName;  // the folder it unpacks into
  Ryx::String fileName;  // the downloaded archive
};
// From the address's last path segment when that is a plain name with an
// extension ([A-Za-z0-9._-]+, not starting with "."), else
// "Update.TovelConnectSetup" and "Update.TovelConnectSetup.zip".
UpdateNames UpdateNamesFromUri(const Ryx::String& uri);

// https, or http to a loopback literal (the simulated peers), at every hop.
bool IsAllowedUpdateAddress(const Ryx::String& uri);

// Packages larger than this are abandoned while they download.
inline constexpr int64_t kMaxUpdatePackageBytes = int64_t{256} << 20;

// GET of the address into the file; true for a complete 200 answer.
bool DownloadSoftwareUpdate(const Ryx::String& address, const Ryx::String& path,
                            int64_t maxBytes = kMaxUpdatePackageBytes);

// The detached signature at address + ".sig" checked against the bundled key
// "UpdateSigningPublicKey" (PEM). False, logged, when there is no key, the
// signature cannot be fetched, is too long, or does not verify.
bool VerifyUpdateSignature(const Ryx::String& address, const Ryx::String& packagePath,
                           const Ryx::ByteArray& publicKey);
// The bundled public key as DER; empty when none is configured.
Ryx::ByteArray GetUpdateSigningPublicKey();
