#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/system/Crypto.h"
#include "tests/support/TempRoots.h"

using namespace Ryx;

namespace {

ByteArray Bytes(const std::string& text) {
  return ByteArray(text.data(), static_cast<int>(text.size()));
}

ByteArray Filled(uint8_t value, int count) {
  std::string text(static_cast<size_t>(count), static_cast<char>(value));
  return Bytes(text);
}

std::string Hex(const ByteArray& bytes) {
  const ByteArray text = bytes.ToHex().ToUtf8(EncodingFlags::NoTerminator);
  return std::string(reinterpret_cast<const char*>(text.ConstData()),
                     static_cast<size_t>(text.Length()));
}

std::string Hex(const uint8_t* bytes, int length) { return Hex(ByteArray(bytes, length)); }

}  // namespace

// ---- SHA-1

struct DigestCase {
  std::string message;
  const char* digest;
};

TEST(Sha1Test, PublishedAndPaddingBoundaryVectors) {
  // FIPS 180 examples, then lengths around the 55/56 and 64-byte padding limits.
  const DigestCase cases[] = {
      {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
      {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
      {std::string(55, 'a'), "C1C8BBDC22796E28C0E15163D20899B65621D65A"},
      {std::string(56, 'a'), "C2DB330F6083854C99D4B5BFB6E8F29F201BE699"},
      {std::string(63, 'a'), "03F09F5B158A7A8CDAD920BDDC29B81C18A551F5"},
      {std::string(64, 'a'), "0098BA824B5C16427BD7A1122A5A442A25EC644D"},
      {std::string(65, 'a'), "11655326C708D70319BE2610E8A57D9A5B959D3B"},
      {std::string(119, 'a'), "EE971065AAA017E0632A8CA6C77BB3BF8B1DFC56"},
      {std::string(120, 'a'), "F34C1488385346A55709BA056DDD08280DD4C6D6"},
      {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
  };
  for (const DigestCase& c : cases) {
    SCOPED_TRACE(c.message.size());
    uint8_t digest[Crypto::Sha1Length];
    Crypto::Sha1(c.message.data(), static_cast<unsigned>(c.message.size()), digest);
    EXPECT_EQ(Hex(digest, Crypto::Sha1Length), c.digest);
    EXPECT_EQ(Hex(Crypto::Sha1(Bytes(c.message))), c.digest);
  }
}

// ---- HMAC-SHA1

struct HmacCase {
  ByteArray key;
  ByteArray message;
  const char* digest;
};

TEST(HmacSha1Test, Rfc2202Vectors) {
  const uint8_t key4[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
                          0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12,
                          0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19};
  const HmacCase cases[] = {
      {Filled(0x0b, 20), Bytes("Hi There"), "B617318655057264E28BC0B6FB378C8EF146BE00"},
      {Bytes("Jefe"), Bytes("what do ya want for nothing?"),
       "EFFCDF6AE5EB2FA2D27416D5F184DF9C259A7C79"},
      {Filled(0xaa, 20), Filled(0xdd, 50), "125D7342B9AC11CD91A39AF48AA17B4F63F175D3"},
      {ByteArray(key4, sizeof key4), Filled(0xcd, 50), "4C9007F4026250C6BC8414F9BF50C86C2D7235DA"},
      {Filled(0x0c, 20), Bytes("Test With Truncation"), "4C1A03424B55E07FE7F27BE1D58BB9324A9A5A04"},
      {Filled(0xaa, 80), Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
       "AA4AE5E15272D00E95705637CE8A3B55ED402112"},
      {Filled(0xaa, 80),
       Bytes("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
       "E8E99D0F45237D786D6BBAA7965C7808BBFF1A91"},
  };
  int index = 0;
  for (const HmacCase& c : cases) {
    SCOPED_TRACE(++index);
    EXPECT_EQ(Hex(Crypto::HmacSha1(c.message, c.key)), c.digest);
    uint8_t digest[Crypto::Sha1Length];
    Crypto::HmacSha1(c.message.ConstData(), static_cast<unsigned>(c.message.Length()),
                     c.key.ConstData(), static_cast<unsigned>(c.key.Length()), digest);
    EXPECT_EQ(Hex(digest, Crypto::Sha1Length), c.digest);
  }
}

TEST(HmacSha1Test, KeyOfOneBlockIsUsedAsItIsAndALongerOneIsHashed) {
  std::vector<uint8_t> key(65);
  for (int i = 0; i < 65; ++i) key[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  const ByteArray message = Bytes("Sample message for keylen=blocklen");
  const ByteArray key64(key.data(), 64);
  const ByteArray key65(key.data(), 65);

  EXPECT_EQ(Hex(Crypto::HmacSha1(message, key64)), "5FD596EE78D5553C8FF4E72D266DFD192366DA29");
  EXPECT_EQ(Hex(Crypto::HmacSha1(message, key65)), "71F22B25314C80ADC73B44FD0EBB2FF5BBF8C5CC");
  EXPECT_EQ(Crypto::HmacSha1(message, key65), Crypto::HmacSha1(message, Crypto::Sha1(key65)));
  EXPECT_NE(Crypto::HmacSha1(message, key64), Crypto::HmacSha1(message, Crypto::Sha1(key64)));
}

TEST(HmacSha1Test, EmptyKeyAndMessage) {
  EXPECT_EQ(Hex(Crypto::HmacSha1(ByteArray(), ByteArray())),
            "FBDB1D1B18AA6C08324B7D64B71FB76370690E1D");
}

// ---- PBKDF2

struct Pbkdf2Case {
  std::string password;
  std::string salt;
  int iterations;
  int keyLength;
  const char* key;
};

TEST(Pbkdf2Test, Rfc6070AndWpaVectors) {
  using namespace std::string_literals;
  const Pbkdf2Case cases[] = {
      {"password", "salt", 1, 20, "0C60C80F961F0E71F3A9B524AF6012062FE037A6"},
      {"password", "salt", 2, 20, "EA6C014DC72D6F8CCD1ED92ACE1D41F0D8DE8957"},
      {"password", "salt", 4096, 20, "4B007901B765489ABEAD49D926F721D065A429C1"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
       "3D2EEC4FE41C849B80C8D83662C0E44A8B291A964CF2F07038"},
      {"pass\0word"s, "sa\0lt"s, 4096, 16, "56FA6AA75548099DCC37D7F03425E0C3"},
      // IEEE 802.11i: passphrase and SSID to the 256-bit pre-shared key.
      {"password", "IEEE", 4096, 32,
       "F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E"},
      {"ThisIsAPassword", "ThisIsASSID", 4096, 32,
       "0DC0D6EB90555ED6419756B9A15EC3E3209B63DF707DD508D14581F8982721AF"},
      {std::string(32, 'a'), std::string(32, 'Z'), 4096, 32,
       "BECB93866BB8C3832CB777C2F559807C8C59AFCB6EAE734885001300A981CC62"},
  };
  for (const Pbkdf2Case& c : cases) {
    SCOPED_TRACE(c.password + "/" + c.salt);
    EXPECT_EQ(
        Hex(Crypto::Pbkdf2HmacSha1(Bytes(c.password), Bytes(c.salt), c.iterations, c.keyLength)),
        c.key);
  }
}

TEST(Pbkdf2Test, RefusedArgumentsGiveTheEmptyArray) {
  const ByteArray password = Bytes("password");
  const ByteArray salt = Bytes("salt");
  const ByteArray bigSalt(Crypto::Pbkdf2MaxLength + 1);
  EXPECT_TRUE(Crypto::Pbkdf2HmacSha1(ByteArray(), salt, 1, 20).IsEmpty());
  EXPECT_TRUE(Crypto::Pbkdf2HmacSha1(password, ByteArray(), 4096, 32).IsEmpty());  // empty SSID
  EXPECT_TRUE(Crypto::Pbkdf2HmacSha1(password, bigSalt, 1, 20).IsEmpty());
  EXPECT_TRUE(Crypto::Pbkdf2HmacSha1(password, salt, 0, 20).IsEmpty());
  EXPECT_TRUE(Crypto::Pbkdf2HmacSha1(password, salt, 1, 0).IsEmpty());
  EXPECT_TRUE(Crypto::Pbkdf2HmacSha1(password, salt, 1, 1048577).IsEmpty());
  EXPECT_TRUE(Crypto::Pbkdf2HmacSha1(nullptr, 8, "salt", 4, 1, 20).IsEmpty());
}

TEST(Pbkdf2Test, LimitsThemselvesAreAccepted) {
  const ByteArray password = Bytes("password");
  const ByteArray salt = Bytes("salt");
  EXPECT_EQ(Crypto::Pbkdf2HmacSha1(password, ByteArray(1048576), 1, 1).Length(), 1);
  const ByteArray longKey = Crypto::Pbkdf2HmacSha1(password, salt, 1, 1048576);
  ASSERT_EQ(longKey.Length(), 1048576);
  // Block 1 is the RFC 6070 one-iteration key; the last block is cut short.
  EXPECT_EQ(Hex(longKey.Mid(0, 20)), "0C60C80F961F0E71F3A9B524AF6012062FE037A6");
}

// ---- CRC-32

struct CrcCase {
  std::string data;
  uint32_t crc;
};

TEST(Crc32Test, CheckValuesOfBuffers) {
  const CrcCase cases[] = {
      {"123456789", 0xCBF43926u},
      {"a", 0xE8B7BE43u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const CrcCase& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(static_cast<uint32_t>(Crypto::Crc32(c.data.data(), static_cast<int>(c.data.size()))),
              c.crc);
    EXPECT_EQ(static_cast<uint32_t>(Crypto::Crc32(Bytes(c.data))), c.crc);
  }
  EXPECT_EQ(static_cast<uint32_t>(Crypto::Crc32(uint8_t{'a'})), 0xE8B7BE43u);
}

TEST(Crc32Test, NothingToAddLeavesTheChecksum) {
  EXPECT_EQ(Crypto::Crc32(ByteArray()), 0);
  EXPECT_EQ(Crypto::Crc32(nullptr, 5), 0);
  EXPECT_EQ(Crypto::Crc32("abc", 0), 0);
  EXPECT_EQ(Crypto::Crc32("abc", -1), 0);
  int crc = 0x1234;
  Crypto::Crc32Update(ByteArray(), crc);
  Crypto::Crc32Update(nullptr, 3, crc);
  Crypto::Crc32Update(FileStream(), crc);
  EXPECT_EQ(crc, 0x1234);
}

TEST(Crc32Test, ChainedPiecesEqualTheWhole) {
  int crc = 0;
  Crypto::Crc32Update("12345", 5, crc);
  Crypto::Crc32Update(Bytes("678"), crc);
  Crypto::Crc32Update(uint8_t{'9'}, crc);
  EXPECT_EQ(static_cast<uint32_t>(crc), 0xCBF43926u);
}

class Crc32FileTest : public test::TempRootsTest {};

TEST_F(Crc32FileTest, FilesAndListsOfFiles) {
  ASSERT_TRUE(test::WriteTestFile(roots.Root() + "/one", "12345"));
  ASSERT_TRUE(test::WriteTestFile(roots.Root() + "/two", "6789"));
  ASSERT_TRUE(test::WriteTestFile(roots.Root() + "/big", std::string(3000, 'a')));
  const String one = roots.RootPath("one");
  const String two = roots.RootPath("two");
  const String missing = roots.RootPath("missing");

  // More than one 1024-byte block.
  EXPECT_EQ(static_cast<uint32_t>(Crypto::Crc32OfFile(roots.RootPath("big"))), 0x5EDC3CC8u);
  EXPECT_EQ(Crypto::Crc32OfFile(missing), 0);
  EXPECT_EQ(
      static_cast<uint32_t>(Crypto::Crc32(Array<String>(std::vector<String>{one, missing, two}))),
      0xCBF43926u);
  EXPECT_EQ(static_cast<uint32_t>(Crypto::Crc32(std::vector<String>{one, two})), 0xCBF43926u);

  int crc = 0;
  Crypto::Crc32Update(one, crc);
  Crypto::Crc32Update(missing, crc);
  Crypto::Crc32Update(two, crc);
  EXPECT_EQ(static_cast<uint32_t>(crc), 0xCBF43926u);
}

TEST_F(Crc32FileTest, StreamFormReadsTheRestOfTheStream) {
  ASSERT_TRUE(test::WriteTestFile(roots.Root() + "/digits", "xx123456789"));
  FileStream stream = FileStream::Open(roots.RootPath("digits"), FileStream::ReadMode);
  ASSERT_FALSE(stream.IsNull());
  stream.Seek(2);
  EXPECT_EQ(static_cast<uint32_t>(Crypto::Crc32(stream)), 0xCBF43926u);
}

// ---- MD5

TEST(Md5Test, Rfc1321Vectors) {
  const DigestCase cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const DigestCase& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Hex(Crypto::Md5OfBytes(Bytes(c.message))), c.digest);
  }
}

TEST(Md5Test, FinalIsStoredAndUpdatesAfterItAreRefused) {
  Crypto::Md5 md5;
  ASSERT_TRUE(md5.IsOk());
  EXPECT_TRUE(md5.Update("ab", 2));
  EXPECT_TRUE(md5.Update("c", 1));
  EXPECT_TRUE(md5.Update(nullptr, 0));
  EXPECT_FALSE(md5.Update(nullptr, 1));
  EXPECT_FALSE(md5.Update("x", -1));
  const ByteArray first = md5.Final();
  EXPECT_EQ(Hex(first), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_FALSE(md5.Update("d", 1));
  EXPECT_EQ(md5.Final(), first);
}

class Md5FileTest : public test::TempRootsTest {};

TEST_F(Md5FileTest, FileInBlocksAndMissingFile) {
  ASSERT_TRUE(test::WriteTestFile(roots.Root() + "/big", std::string(3000, 'a')));
  EXPECT_EQ(Hex(Crypto::Md5OfFile(roots.RootPath("big"))), "6CA003D00C9BB4569A4A27D751DB7A89");
  EXPECT_TRUE(Crypto::Md5OfFile(roots.RootPath("missing")).IsEmpty());
}
