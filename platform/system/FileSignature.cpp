#include "platform/system/FileSignature.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/system/DescriptorIo.h"
#include "platform/system/File.h"
#include "platform/system/FileSystemInternal.h"

namespace Ryx::Crypto {

namespace {

constexpr int kFileBlockLength = 1024;

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using ContextPtr = std::unique_ptr<EVP_MD_CTX, ContextFree>;

BioPtr MemoryStream(const ByteArray& der) {
  if (der.IsEmpty()) return nullptr;
  return BioPtr(BIO_new_mem_buf(der.ConstData(), der.Length()));
}

KeyPtr ReadPrivateKey(const ByteArray& der) {
  const BioPtr bio = MemoryStream(der);
  return KeyPtr(bio ? d2i_PrivateKey_bio(bio.get(), nullptr) : nullptr);
}

KeyPtr ReadPublicKey(const ByteArray& der) {
  const BioPtr bio = MemoryStream(der);
  return KeyPtr(bio ? d2i_PUBKEY_bio(bio.get(), nullptr) : nullptr);
}

// A file opened for reading; closed when it goes.
class InputFile {
 public:
  explicit InputFile(const String& path) {
    const std::string text = Internal::Utf8Path(path);
    if (!text.empty()) m_fd = open(text.c_str(), O_RDONLY | O_CLOEXEC);
  }
  ~InputFile() {
    if (m_fd >= 0) close(m_fd);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  bool IsOpen() const { return m_fd >= 0; }

  // Feeds the whole file to update, to its end. False on the first failed
  // update and on a read error, which would otherwise digest a part of the
  // file as if it were all of it.
  template <class Update>
  bool Digest(Update update) {
    uint8_t block[kFileBlockLength];
    ssize_t got = 0;
    while ((got = Internal::ReadSome(m_fd, block, kFileBlockLength)) > 0)
      if (update(block, static_cast<size_t>(got)) != 1) return false;
    return got == 0;
  }

 private:
  int m_fd = -1;
};

}  // namespace

// ---- Signing and verifying

ByteArray SignFile(const String& path, const ByteArray& privateKey) {
  InputFile file(path);
  if (!file.IsOpen()) return {};
  const KeyPtr key = ReadPrivateKey(privateKey);
  const ContextPtr context(EVP_MD_CTX_new());
  if (!key || !context ||
      EVP_DigestSignInit(context.get(), nullptr, EVP_md5(), nullptr, key.get()) != 1)
    return {};
  const bool digested = file.Digest([&](const uint8_t* data, size_t length) {
    return EVP_DigestSignUpdate(context.get(), data, length);
  });
  if (!digested) return {};
  size_t length = 0;
  if (EVP_DigestSignFinal(context.get(), nullptr, &length) != 1 || length > MaxSignatureLength)
    return {};
  unsigned char signature[MaxSignatureLength];
  length = MaxSignatureLength;
  if (EVP_DigestSignFinal(context.get(), signature, &length) != 1) return {};
  return ByteArray(signature, static_cast<int>(length));
}

namespace {

bool VerifyFileDigest(const String& path, const ByteArray& signature, const ByteArray& publicKey,
                      const EVP_MD* digest) {
  InputFile file(path);
  if (!file.IsOpen()) return false;
  const KeyPtr key = ReadPublicKey(publicKey);
  const ContextPtr context(EVP_MD_CTX_new());
  if (!key || !context ||
      EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, key.get()) != 1)
    return false;
  const bool digested = file.Digest([&](const uint8_t* data, size_t length) {
    return EVP_DigestVerifyUpdate(context.get(), data, length);
  });
  if (!digested || signature.IsEmpty() || signature.Length() > MaxSignatureLength) return false;
  return EVP_DigestVerifyFinal(context.get(), signature.ConstData(),
                               static_cast<size_t>(signature.Length())) == 1;
}

}  // namespace

bool VerifyFile(const String& path, const ByteArray& signature, const ByteArray& publicKey) {
  return VerifyFileDigest(path, signature, publicKey, EVP_md5());
}

bool VerifyFileSha256(const String& path, const ByteArray& signature, const ByteArray& publicKey) {
  return VerifyFileDigest(path, signature, publicKey, EVP_sha256());
}

// ---- PEM

namespace {

struct Armour {
  String begin;
  String end;
};

const Armour& PublicKeyArmour() {
  static const Armour armour{"-----BEGIN PUBLIC KEY-----", "-----END PUBLIC KEY-----"};
  return armour;
}

const Armour& PrivateKeyArmour() {
  static const Armour armour{"-----BEGIN RSA PRIVATE KEY-----", "-----END RSA PRIVATE KEY-----"};
  return armour;
}

ByteArray FromPem(const String& text, const Armour& armour) {
  const int begin = text.IndexOf(armour.begin);
  if (begin < 0) return {};
  const int body = begin + armour.begin.Length();
  const int end = text.IndexOf(armour.end, body);
  if (end < 0) return {};
  return ByteArray::FromBase64(text.Substring(body, end - body));
}

String ToPem(const ByteArray& der, const Armour& armour) {
  if (der.IsEmpty()) return {};
  const String lineEnd = "\r\n";
  return armour.begin + lineEnd + der.ToBase64(1) + lineEnd + armour.end + lineEnd;
}

String ReadFileText(const String& path) {
  const ByteArray bytes = File::ReadAll(path);
  return String::FromUtf8(reinterpret_cast<const char*>(bytes.ConstData()), bytes.Length());
}

}  // namespace

ByteArray PublicKeyFromPem(const String& text) { return FromPem(text, PublicKeyArmour()); }
ByteArray PrivateKeyFromPem(const String& text) { return FromPem(text, PrivateKeyArmour()); }

ByteArray PublicKeyFromPemFile(const String& path) { return PublicKeyFromPem(ReadFileText(path)); }
ByteArray PrivateKeyFromPemFile(const String& path) {
  return PrivateKeyFromPem(ReadFileText(path));
}

String PublicKeyToPem(const ByteArray& der) { return ToPem(der, PublicKeyArmour()); }
String PrivateKeyToPem(const ByteArray& der) { return ToPem(der, PrivateKeyArmour()); }

}  // namespace Ryx::Crypto
