#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstring>
#include <string>

#include "platform/system/FileSignature.h"
#include "tests/support/TempRoots.h"

using namespace Ryx;

namespace {

ByteArray Bytes(const std::string& text) {
  return ByteArray(text.data(), static_cast<int>(text.size()));
}


// The whole content of a memory stream.
std::string Drain(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<size_t>(length));
}

template <class Writer>
std::string WriteToMemory(Writer writer) {
  BIO* bio = BIO_new(BIO_s_mem());
  const bool ok = writer(bio);
  std::string result = ok ? Drain(bio) : std::string();
  BIO_free(bio);
  return result;
}

// One RSA key pair for the whole suite, made by libcrypto at test time.
struct KeyPair {
  EVP_PKEY* key = nullptr;
  ByteArray pkcs1;      // RSAPrivateKey DER
  ByteArray pkcs8;      // PrivateKeyInfo DER
  ByteArray publicKey;  // SubjectPublicKeyInfo DER
};

KeyPair MakeKeyPair() {
  KeyPair pair;
  pair.key = EVP_RSA_gen(2048);
  if (!pair.key) return pair;
  unsigned char* der = nullptr;
  int length = i2d_PrivateKey(pair.key, &der);
  if (length > 0) pair.pkcs1 = ByteArray(der, length);
  OPENSSL_free(der);
  der = nullptr;
  length = i2d_PUBKEY(pair.key, &der);
  if (length > 0) pair.publicKey = ByteArray(der, length);
  OPENSSL_free(der);
  pair.pkcs8 = Bytes(WriteToMemory([&](BIO* bio) {
    return i2d_PKCS8PrivateKey_bio(bio, pair.key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  }));
  return pair;
}

// libcrypto's own check of an MD5 signature, independent of the code under test.
bool LibcryptoVerifies(EVP_PKEY* key, const std::string& content, const ByteArray& signature) {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  const bool ok =
      EVP_DigestVerifyInit(context, nullptr, EVP_md5(), nullptr, key) == 1 &&
      EVP_DigestVerify(context, signature.ConstData(), static_cast<size_t>(signature.Length()),
                       reinterpret_cast<const unsigned char*>(content.data()), content.size()) == 1;
  EVP_MD_CTX_free(context);
  return ok;
}

class FileSignatureTest : public test::TempRootsTest {
 protected:
  static void SetUpTestSuite() { s_pair = new KeyPair(MakeKeyPair()); }
  static void TearDownTestSuite() {
    EVP_PKEY_free(s_pair->key);
    delete s_pair;
    s_pair = nullptr;
  }
  void SetUp() override { ASSERT_NE(s_pair->key, nullptr); }

  String Write(const std::string& name, const std::string& content) {
    EXPECT_TRUE(test::WriteTestFile(roots.Root() + "/" + name, content));
    return roots.RootPath(name);
  }

  static KeyPair* s_pair;
};

KeyPair* FileSignatureTest::s_pair = nullptr;

}  // namespace

// ---- Signing and verifying

TEST_F(FileSignatureTest, SignedFileVerifiesAndATamperedOneDoesNot) {
  const KeyPair& pair = *s_pair;
  // Empty, one block, and several 1024-byte blocks with a partial last one.
  const std::string contents[] = {std::string(), "update package", std::string(5000, 'x') + "end"};
  int index = 0;
  for (const std::string& content : contents) {
    SCOPED_TRACE(index);
    const String path = Write("file" + std::to_string(index++), content);
    const ByteArray signature = Crypto::SignFile(path, pair.pkcs1);
    ASSERT_EQ(signature.Length(), 256);
    EXPECT_TRUE(LibcryptoVerifies(pair.key, content, signature));
    EXPECT_TRUE(Crypto::VerifyFile(path, signature, pair.publicKey));
    // PKCS #1 v1.5 is deterministic: the PKCS #8 form of the key signs alike.
    EXPECT_EQ(Crypto::SignFile(path, pair.pkcs8), signature);

    std::string tampered = content.empty() ? std::string("!") : content;
    tampered[tampered.size() / 2] ^= 0x01;
    Write("tampered", tampered);
    EXPECT_FALSE(Crypto::VerifyFile(roots.RootPath("tampered"), signature, pair.publicKey));

    ByteArray badSignature = signature.Clone();
    badSignature.Data()[10] ^= 0x80;
    EXPECT_FALSE(Crypto::VerifyFile(path, badSignature, pair.publicKey));
  }
}

TEST_F(FileSignatureTest, FailuresGiveEmptyOrFalse) {
  const KeyPair& pair = *s_pair;
  const String path = Write("file", "content");
  const String missing = roots.RootPath("missing");
  const ByteArray signature = Crypto::SignFile(path, pair.pkcs1);
  ASSERT_FALSE(signature.IsEmpty());

  EXPECT_TRUE(Crypto::SignFile(missing, pair.pkcs1).IsEmpty());
  EXPECT_FALSE(Crypto::VerifyFile(missing, signature, pair.publicKey));

  EXPECT_TRUE(Crypto::SignFile(path, ByteArray()).IsEmpty());
  EXPECT_TRUE(Crypto::SignFile(path, Bytes("not a key")).IsEmpty());
  EXPECT_TRUE(Crypto::SignFile(path, pair.publicKey).IsEmpty());
  EXPECT_FALSE(Crypto::VerifyFile(path, signature, ByteArray()));
  EXPECT_FALSE(Crypto::VerifyFile(path, signature, pair.pkcs1));
  EXPECT_FALSE(Crypto::VerifyFile(path, ByteArray(), pair.publicKey));
  EXPECT_FALSE(Crypto::VerifyFile(path, signature.Mid(0, 128), pair.publicKey));

  // Another key's public half does not verify.
  EVP_PKEY* other = EVP_RSA_gen(1024);
  ASSERT_NE(other, nullptr);
  unsigned char* der = nullptr;
  const int length = i2d_PUBKEY(other, &der);
  const ByteArray otherPublic(der, length);
  OPENSSL_free(der);
  EVP_PKEY_free(other);
  EXPECT_FALSE(Crypto::VerifyFile(path, signature, otherPublic));
}

// A read error is no end of file: what was read is not the whole file.
TEST_F(FileSignatureTest, FileThatFailsToReadIsNeitherSignedNorVerified) {
  const KeyPair& pair = *s_pair;
  // Opens as a regular file, and the first read fails (offset 0 is unmapped).
  const String unreadable = "/proc/self/mem";
  const ByteArray emptySignature = Crypto::SignFile(Write("empty", ""), pair.pkcs1);
  ASSERT_FALSE(emptySignature.IsEmpty());

  EXPECT_TRUE(Crypto::SignFile(unreadable, pair.pkcs1).IsEmpty());
  EXPECT_FALSE(Crypto::VerifyFile(unreadable, emptySignature, pair.publicKey));
  // A folder opens for reading on Linux, and reading it fails.
  EXPECT_TRUE(Crypto::SignFile(roots.RootPath(), pair.pkcs1).IsEmpty());
  EXPECT_FALSE(Crypto::VerifyFile(roots.RootPath(), emptySignature, pair.publicKey));
}

// ---- SHA-256 signatures (what update packages carry)

namespace {

// libcrypto's own SHA-256 signature of the content (RSA PKCS #1 v1.5, or
// DER ECDSA for an EC key), independent of the code under test.
ByteArray LibcryptoSignSha256(EVP_PKEY* key, const std::string& content) {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  size_t length = 0;
  ByteArray result;
  const auto* data = reinterpret_cast<const unsigned char*>(content.data());
  if (EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key) == 1 &&
      EVP_DigestSign(context, nullptr, &length, data, content.size()) == 1) {
    std::string signature(length, '\0');
    if (EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length, data,
                       content.size()) == 1)
      result = Bytes(signature.substr(0, length));
  }
  EVP_MD_CTX_free(context);
  return result;
}

ByteArray PublicDer(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  const int length = i2d_PUBKEY(key, &der);
  ByteArray result = length > 0 ? ByteArray(der, length) : ByteArray();
  OPENSSL_free(der);
  return result;
}

}  // namespace

TEST_F(FileSignatureTest, Sha256SignaturesOfRsaAndEcKeysVerify) {
  EVP_PKEY* ec = EVP_EC_gen("P-256");
  ASSERT_NE(ec, nullptr);
  struct Case {
    const char* name;
    EVP_PKEY* key;
  };
  const Case cases[] = {{"rsa", s_pair->key}, {"ecdsa", ec}};
  const std::string content = std::string(3000, 'p') + "package";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const String path = Write(std::string("package-") + c.name, content);
    const ByteArray publicKey = PublicDer(c.key);
    const ByteArray signature = LibcryptoSignSha256(c.key, content);
    ASSERT_FALSE(signature.IsEmpty());
    EXPECT_TRUE(Crypto::VerifyFileSha256(path, signature, publicKey));
    // The MD5 check does not take it, nor the SHA-256 check an MD5 signature.
    EXPECT_FALSE(Crypto::VerifyFile(path, signature, publicKey));

    std::string tampered = content;
    tampered.back() ^= 0x01;
    EXPECT_FALSE(Crypto::VerifyFileSha256(Write("tampered", tampered), signature, publicKey));
    // Truncated as a short download would be.
    EXPECT_FALSE(Crypto::VerifyFileSha256(Write("short", content.substr(0, 1024)), signature, publicKey));
    EXPECT_FALSE(Crypto::VerifyFileSha256(path, ByteArray(), publicKey));
    EXPECT_FALSE(Crypto::VerifyFileSha256(path, signature, ByteArray()));
    EXPECT_FALSE(Crypto::VerifyFileSha256(roots.RootPath("missing"), signature, publicKey));
  }
  EXPECT_FALSE(Crypto::VerifyFileSha256(Write("rsa-md5", "content"),
                                        Crypto::SignFile(roots.RootPath("rsa-md5"), s_pair->pkcs1),
                                        s_pair->publicKey));
  // A signature made by the other key does not verify.
  const String path = Write("package", content);
  EXPECT_FALSE(Crypto::VerifyFileSha256(path, LibcryptoSignSha256(ec, content), s_pair->publicKey));
  EVP_PKEY_free(ec);
}

TEST_F(FileSignatureTest, Sha256SignatureLongerThanTheBoundIsRefused) {
  const std::string content = "package";
  const String path = Write("package", content);
  const ByteArray signature = LibcryptoSignSha256(s_pair->key, content);
  ASSERT_EQ(signature.Length(), 256);
  ByteArray padded(Crypto::MaxSignatureLength + 1);
  memset(padded.Data(), 0, static_cast<size_t>(padded.Length()));
  memcpy(padded.Data(), signature.ConstData(), 256);
  EXPECT_FALSE(Crypto::VerifyFileSha256(path, padded, s_pair->publicKey));
  EXPECT_TRUE(Crypto::VerifyFileSha256(path, signature, s_pair->publicKey));
}

// ---- PEM

TEST(PemTest, ArmourWithCrLfAndLinesOf64) {
  ByteArray der(70);
  for (int i = 0; i < 70; ++i) der.Data()[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(test::Utf8(Crypto::PublicKeyToPem(der)),
            "-----BEGIN PUBLIC KEY-----\r\n"
            "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v\r\n"
            "MDEyMzQ1Njc4OTo7PD0+P0BBQkNERQ==\r\n"
            "-----END PUBLIC KEY-----\r\n");
  EXPECT_EQ(test::Utf8(Crypto::PrivateKeyToPem(der.Mid(0, 3))),
            "-----BEGIN RSA PRIVATE KEY-----\r\n"
            "AAEC\r\n"
            "-----END RSA PRIVATE KEY-----\r\n");
  EXPECT_TRUE(Crypto::PublicKeyToPem(ByteArray()).IsEmpty());
  EXPECT_TRUE(Crypto::PrivateKeyToPem(ByteArray()).IsEmpty());
}

TEST(PemTest, RoundTrips) {
  ByteArray der(300);
  for (int i = 0; i < 300; ++i) der.Data()[i] = static_cast<uint8_t>(i * 31 + 7);
  EXPECT_EQ(Crypto::PublicKeyFromPem(Crypto::PublicKeyToPem(der)), der);
  EXPECT_EQ(Crypto::PrivateKeyFromPem(Crypto::PrivateKeyToPem(der)), der);
  // Each reader wants its own armour.
  EXPECT_TRUE(Crypto::PrivateKeyFromPem(Crypto::PublicKeyToPem(der)).IsEmpty());
  EXPECT_TRUE(Crypto::PublicKeyFromPem(Crypto::PrivateKeyToPem(der)).IsEmpty());
}

struct PemCase {
  const char* name;
  const char* text;
  const char* hex;  // the expected DER, empty for none
};

TEST(PemTest, ReadingTable) {
  const PemCase cases[] = {
      {"plain", "-----BEGIN PUBLIC KEY-----\nAAEC\n-----END PUBLIC KEY-----\n", "000102"},
      {"text around",
       "Subject: x\r\n-----BEGIN PUBLIC KEY-----\r\nAAEC\r\n-----END PUBLIC KEY-----\r\ntail",
       "000102"},
      {"end before begin", "-----END PUBLIC KEY-----\nAAEC\n-----BEGIN PUBLIC KEY-----\n", ""},
      {"no end", "-----BEGIN PUBLIC KEY-----\nAAEC\n", ""},
      {"no begin", "AAEC\n-----END PUBLIC KEY-----\n", ""},
      {"not base64", "-----BEGIN PUBLIC KEY-----\nAA*C\n-----END PUBLIC KEY-----\n", ""},
      {"blank in body", "-----BEGIN PUBLIC KEY-----\nAA EC\n-----END PUBLIC KEY-----\n", ""},
      {"empty body", "-----BEGIN PUBLIC KEY----------END PUBLIC KEY-----", ""},
      {"empty", "", ""},
  };
  for (const PemCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(test::Utf8(Crypto::PublicKeyFromPem(String(c.text)).ToHex()), c.hex);
  }
}

TEST_F(FileSignatureTest, ReadsLibcryptosPemAndRejectsPkcs8Armour) {
  const KeyPair& pair = *s_pair;
  const std::string publicPem =
      WriteToMemory([&](BIO* bio) { return PEM_write_bio_PUBKEY(bio, pair.key) == 1; });
  const std::string rsaPem = WriteToMemory([&](BIO* bio) {
    return PEM_write_bio_PrivateKey_traditional(bio, pair.key, nullptr, nullptr, 0, nullptr,
                                                nullptr) == 1;
  });
  const std::string pkcs8Pem = WriteToMemory([&](BIO* bio) {
    return PEM_write_bio_PrivateKey(bio, pair.key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  });
  ASSERT_NE(rsaPem.find("-----BEGIN RSA PRIVATE KEY-----"), std::string::npos);
  ASSERT_NE(pkcs8Pem.find("-----BEGIN PRIVATE KEY-----"), std::string::npos);

  EXPECT_EQ(Crypto::PublicKeyFromPemFile(Write("public.pem", publicPem)), pair.publicKey);
  EXPECT_EQ(Crypto::PrivateKeyFromPemFile(Write("rsa.pem", rsaPem)), pair.pkcs1);
  EXPECT_TRUE(Crypto::PrivateKeyFromPemFile(Write("pkcs8.pem", pkcs8Pem)).IsEmpty());
  EXPECT_TRUE(Crypto::PublicKeyFromPemFile(roots.RootPath("missing.pem")).IsEmpty());

  // What we write, libcrypto reads back as the same key.
  const std::string ours = test::Utf8(Crypto::PrivateKeyToPem(pair.pkcs1));
  BIO* bio = BIO_new_mem_buf(ours.data(), static_cast<int>(ours.size()));
  EVP_PKEY* read = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(EVP_PKEY_eq(read, pair.key), 1);
  EVP_PKEY_free(read);
}
