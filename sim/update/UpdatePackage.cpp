/*
 * Builds the payload of an update in memory: a zip archive, its CRC-32 and a detached signature
 * over its bytes. BundleEntries supplies a minimal bundle as input for MakeZip, and the string
 * MakeZip returns is what Crc32 and SignSha256 are meant to be run over. MakeSigningKey produces
 * PEM texts whose private half SignSha256 reads back. No state is shared between calls, and
 * failures come back as empty strings rather than as errors.
 */
#include "sim/update/UpdatePackage.h"

#include <minizip/zip.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace sim::update {

namespace {

constexpr unsigned kSymlinkType = 0120000;
constexpr unsigned kFileType = 0100000;
// The high byte of a zip entry's "version made by" field names the host system, and 3 is Unix.
// Without it a reader need not take the upper half of the external attributes as a Unix mode.
constexpr int kMadeOnUnix = 3 << 8;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FromBio(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  return length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
}

}  // namespace

std::vector<PackageEntry> BundleEntries() {
  const std::string contents = std::string(kBundleName) + "/Contents/";
  return {
      {contents + "Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>\n", 0644, false},
      {contents + "MacOS/Setup", "#!/bin/sh\nexit 0\n", 0755, false},
      {contents + "Resources/Daemon/TovelConnectDaemon", "#!/bin/sh\nexit 0\n", 0755, false},
      {contents + "Resources/model.txt", "KV430\n", 0644, false},
  };
}

std::string MakeZip(const std::vector<PackageEntry>& entries) {
  char path[] = "/tmp/sim-update-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  close(fd);
  zipFile zip = zipOpen(path, APPEND_STATUS_CREATE);
  bool ok = zip != nullptr;
  for (const PackageEntry& entry : entries) {
    if (!ok) break;
    zip_fileinfo info{};
    // The Unix mode sits in the upper 16 bits: a plain file with 0755 gives 0100755, which is
    // 0x81ED, so the field becomes 0x81ED0000. The mask keeps stray type bits in mode from mixing
    // with the type chosen here.
    info.external_fa = static_cast<uLong>((entry.symlink ? kSymlinkType : kFileType) | (entry.mode & 0777)) << 16;
    // Negative window bits ask for a raw deflate stream, the form zip entries hold. The first of
    // the three calls to fail ends the chain and, through ok, the loop.
    ok = zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                              kMadeOnUnix, 0) == ZIP_OK &&
         zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size())) == ZIP_OK &&
         zipCloseFileInZip(zip) == ZIP_OK;
  }
  // Closing writes the central directory, so it must come before the file is read back. It also
  // runs after a failed entry, to release the handle.
  if (zip != nullptr && zipClose(zip, nullptr) != ZIP_OK) ok = false;
  std::string bytes = ok ? ReadWhole(path) : std::string();
  unlink(path);
  return bytes;
}

uint32_t Crc32(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

SigningKey MakeSigningKey(bool ecdsa) {
  SigningKey result;
  EVP_PKEY* key = ecdsa ? EVP_EC_gen("P-256") : EVP_RSA_gen(2048);
  if (key == nullptr) return result;
  BIO* priv = BIO_new(BIO_s_mem());
  BIO* pub = BIO_new(BIO_s_mem());
  // Both texts are filled only when both writes succeed, so a caller never gets half a pair. No
  // cipher is passed, so the private key is written unencrypted.
  if (PEM_write_bio_PrivateKey(priv, key, nullptr, nullptr, 0, nullptr, nullptr) == 1 &&
      PEM_write_bio_PUBKEY(pub, key) == 1) {
    result.privatePem = FromBio(priv);
    result.publicPem = FromBio(pub);
  }
  BIO_free(priv);
  BIO_free(pub);
  EVP_PKEY_free(key);
  return result;
}

std::string SignSha256(const std::string& bytes, const std::string& privatePem) {
  BIO* bio = BIO_new_mem_buf(privatePem.data(), static_cast<int>(privatePem.size()));
  EVP_PKEY* key = bio != nullptr ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(bio);
  std::string signature;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  size_t length = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (key != nullptr && context != nullptr &&
      EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key) == 1 &&
      EVP_DigestSign(context, nullptr, &length, data, bytes.size()) == 1) {
    signature.resize(length);
    // The first call only asked for the size, which for ECDSA is an upper bound because the DER
    // signature varies in length. The second call sets the true length, and the string is cut to
    // it.
    if (EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length, data, bytes.size()) == 1)
      signature.resize(length);
    else
      signature.clear();
  }
  EVP_MD_CTX_free(context);
  EVP_PKEY_free(key);
  return signature;
}

}  // namespace sim::update
