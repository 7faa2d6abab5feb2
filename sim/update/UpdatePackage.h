#pragma once
// Update packages as the maker's download server holds them: a zip of the
// application bundle, its CRC-32 (the check answer's "Checksum") and its
// detached SHA-256 signature, with keys made at run time. Written with
// minizip, zlib and OpenSSL directly, never with the system's own code.

#include <cstdint>
#include <string>
#include <vector>

namespace sim::update {

struct PackageEntry {
  std::string name;  // as stored: may be absolute or hold "..", for refused packages
  std::string content;  // a symlink's target when symlink is set
  unsigned mode = 0644;
  bool symlink = false;
};

// The bundle the relaunch starts from: TovelConnectSetup.app with
// Contents/MacOS/Setup (executable) and Contents/Resources/Daemon.
std::vector<PackageEntry> BundleEntries();
inline constexpr const char* kBundleName = "TovelConnectSetup.app";

// The zip's bytes, entries stored from Unix (permissions and the symlink
// type in the external attributes); empty when it cannot be made.
std::string MakeZip(const std::vector<PackageEntry>& entries);
uint32_t Crc32(const std::string& bytes);

struct SigningKey {
  std::string privatePem;  // PKCS #8
  std::string publicPem;   // SubjectPublicKeyInfo, "PUBLIC KEY" armour
};
// RSA 2048 or ECDSA P-256; empty texts on failure.
SigningKey MakeSigningKey(bool ecdsa = false);
// The raw signature over the SHA-256 digest of the bytes; empty on failure.
std::string SignSha256(const std::string& bytes, const std::string& privatePem);

}  // namespace sim::update
