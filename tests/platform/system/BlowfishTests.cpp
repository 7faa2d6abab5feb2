/*
 * Checks the Blowfish cipher from the bottom up: the constant tables, single blocks and CBC chains
 * against published vectors, the hex text forms, and last the default key and the one-shot
 * functions that fall back on it. Expected values enter as hex through FromHex and BlockFromHex,
 * and most results leave through Hex to be compared as text. Two pieces of state need care. The
 * chaining block moves on with CBC calls, so it must be reset before decrypting what was just
 * encrypted, and the default key is process-wide, so a test that sets it must clear it again.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/system/Blowfish.h"
#include "platform/system/BlowfishTables.h"
#include "port/cf/CFPropertyList.h"
#include "tests/support/TempRoots.h"

using namespace Ryx;
using Crypto::Blowfish;
namespace BlowfishTables = Crypto::BlowfishTables;

namespace {

ByteArray FromHex(const char* hex) { return ByteArray::FromHex(String(hex)); }


// The literals in these tests use capital digits and the comparison is on text, so this works only
// while ToHex gives upper-case hex.
std::string Hex(const ByteArray& bytes) { return test::Utf8(bytes.ToHex()); }

// Copies exactly BlockLength bytes, so the text must hold at least 16 digits; further digits would
// be ignored.
Blowfish::Block BlockFromHex(const char* hex) {
  const ByteArray bytes = FromHex(hex);
  Blowfish::Block block{};
  for (int i = 0; i < Blowfish::BlockLength; ++i) block[static_cast<size_t>(i)] = bytes.At(i);
  return block;
}

// Keeps the process-wide default key of one test from leaking into the next.
class DefaultKeyTest : public ::testing::Test {
 protected:
  // Cleared before the test as well as after it, so that a key set outside this fixture cannot
  // make a cipher usable that should be null.
  void SetUp() override { Blowfish::SetDefaultKey(ByteArray()); }
  void TearDown() override { Blowfish::SetDefaultKey(ByteArray()); }
};

}  // namespace

// Blowfish has 18 subkeys and four S-boxes of 256 words, 4 * 256 = 1024. Looking at the first word
// of each table and the last word of the whole finds a table that is cut or shifted; the words
// between are left to the vector tests.
TEST(BlowfishTablesTest, PiDigitsAtBothEnds) {
  EXPECT_EQ(sizeof BlowfishTables::kInitialP / sizeof(uint32_t), 18u);
  EXPECT_EQ(sizeof BlowfishTables::kInitialS / sizeof(uint32_t), 1024u);
  EXPECT_EQ(BlowfishTables::kInitialP[0], 0x243F6A88u);
  EXPECT_EQ(BlowfishTables::kInitialP[17], 0x8979FB1Bu);
  EXPECT_EQ(BlowfishTables::kInitialS[0][0], 0xD1310BA6u);
  EXPECT_EQ(BlowfishTables::kInitialS[1][0], 0x4B7A70E9u);
  EXPECT_EQ(BlowfishTables::kInitialS[2][0], 0xE93D5A68u);
  EXPECT_EQ(BlowfishTables::kInitialS[3][0], 0x3A39CE37u);
  EXPECT_EQ(BlowfishTables::kInitialS[3][255], 0x3AC372E6u);
}

// ---- Published vectors

struct EcbCase {
  // Hex text of 16 digits in every row, which makes an 8-byte key and a single block, so neither
  // padding nor chaining plays a part.
  const char* key;
  const char* plain;
  const char* cipher;
};

TEST(BlowfishTest, PublishedEcbVectors) {
  // The fifth and sixth rows swap the same two values between key and plaintext, so a cipher that
  // mixed up the two inputs would fail on them.
  const EcbCase cases[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
      {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
      {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
      {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
      {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
      {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
      {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
      {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
      {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
      {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
      {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
      {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
      {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
      {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
      {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
      {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
      {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
      {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
      {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
      {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
      {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
      {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
      {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
      {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
      {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
      {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
      {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
      {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
      {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
  };
  for (const EcbCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.plain);
    Blowfish cipher(FromHex(c.key));
    EXPECT_EQ(Hex(cipher.Encrypt(FromHex(c.plain), Blowfish::Ecb)), c.cipher);
    // Decryption starts from the published ciphertext and not from the result above, so an encrypt
    // and a decrypt that share the same mistake cannot pass by undoing each other.
    EXPECT_EQ(Hex(cipher.Decrypt(FromHex(c.cipher), Blowfish::Ecb)), c.plain);
  }
}

TEST(BlowfishTest, PublishedVariableKeyLengthVectors) {
  // The key F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677 cut to 1..24 bytes.
  const char* const ciphers[] = {
      "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05",
      "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
      "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
      "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C",
      "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
      "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
  };
  const ByteArray key = FromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
  const ByteArray plain = FromHex("FEDCBA9876543210");
  // The key is repeated until it has covered the 72 bytes of subkeys, so lengths that are no
  // multiple of 4 matter: with 5 bytes the second word is B4F0E1D2, the last key byte followed by
  // the first three again. At 24 bytes the key fits exactly three times.
  for (int length = 1; length <= 24; ++length) {
    SCOPED_TRACE(length);
    Blowfish cipher(key.Mid(0, length));
    EXPECT_EQ(Hex(cipher.Encrypt(plain, Blowfish::Ecb)), ciphers[length - 1]);
  }
}

TEST(BlowfishTest, PublishedCbcVector) {
  const ByteArray key = FromHex("0123456789ABCDEFF0E1D2C3B4A59687");
  const Blowfish::Block iv = BlockFromHex("FEDCBA9876543210");
  // "7654321 Now is the time for " and its NUL, zero-padded to 32 bytes.
  const ByteArray plain =
      FromHex("37363534333231204E6F77206973207468652074696D6520666F722000000000");
  const char* cipherHex = "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC";

  Blowfish cipher(key, iv);
  // Each of the four blocks is XORed with the ciphertext before it, and the first with iv, so one
  // wrong link would change all blocks after it.
  EXPECT_EQ(Hex(cipher.Encrypt(plain, Blowfish::Cbc)), cipherHex);
  // The chain now holds the last ciphertext block.
  EXPECT_EQ(cipher.GetChain(), BlockFromHex("59F1652BD5FF92CC"));
  // More than a check: decryption has to start from iv again. With the chain left at the last
  // ciphertext block, the first plaintext block would come out wrong.
  EXPECT_EQ(cipher.ResetChain(), iv);
  EXPECT_EQ(Hex(cipher.Decrypt(FromHex(cipherHex), Blowfish::Cbc)), Hex(plain));
}

// ---- Chaining and sharing

TEST(BlowfishTest, CbcChainsAcrossCallsUntilReset) {
  Blowfish cipher(ByteArray("chain key", 9));
  const ByteArray block("ABCDEFGH", 8);
  const ByteArray first = cipher.Encrypt(block, Blowfish::Cbc);
  const ByteArray second = cipher.Encrypt(block, Blowfish::Cbc);
  // The same block under the same key gives two results because the second call is chained to the
  // first call's ciphertext.
  EXPECT_NE(first, second);
  cipher.ResetChain();
  EXPECT_EQ(cipher.Encrypt(block, Blowfish::Cbc), first);

  // A copy shares the chaining block; ECB ignores it.
  Blowfish copy = cipher;
  // The chain stands just after the first block here, so the next block through the copy has to
  // match second.
  EXPECT_EQ(copy.Encrypt(block, Blowfish::Cbc), second);
  // Mode 7 is expected to give the ECB result. The two calls agree only because neither depends on
  // the chain, which CBC has moved on by now.
  EXPECT_EQ(cipher.Encrypt(block, 7), cipher.Encrypt(block, Blowfish::Ecb));
}

TEST(BlowfishTest, KeysLongerThan56BytesUseTheirFirst56) {
  ByteArray key(60);
  // The products wrap at 256, but 7 is odd, so all 60 bytes differ. Byte 55, for example, is 55 *
  // 7 + 1 = 386, stored as 130.
  for (int i = 0; i < 60; ++i) key.Data()[i] = static_cast<uint8_t>(i * 7 + 1);
  const ByteArray block("12345678", 8);
  EXPECT_EQ(Blowfish(key).Encrypt(block, Blowfish::Ecb),
            Blowfish(key.Mid(0, 56)).Encrypt(block, Blowfish::Ecb));
  // The counterpart of the check above: the 56th byte must still count, or a limit of 55 would
  // pass unnoticed.
  EXPECT_NE(Blowfish(key.Mid(0, 55)).Encrypt(block, Blowfish::Ecb),
            Blowfish(key.Mid(0, 56)).Encrypt(block, Blowfish::Ecb));
}

TEST(BlowfishTest, RefusedArraysStayUnchanged) {
  Blowfish cipher(ByteArray("key", 3));
  ByteArray empty;
  ByteArray seven("1234567", 7);
  ByteArray readOnly("12345678", 8);
  // This array has a valid length, so the read-only mark alone is the reason for its refusal.
  readOnly.SetReadOnly();
  EXPECT_FALSE(cipher.EncryptInPlace(empty, Blowfish::Ecb));
  EXPECT_FALSE(cipher.EncryptInPlace(seven, Blowfish::Ecb));
  EXPECT_FALSE(cipher.DecryptInPlace(seven, Blowfish::Cbc));
  EXPECT_FALSE(cipher.EncryptInPlace(readOnly, Blowfish::Ecb));
  EXPECT_EQ(seven, ByteArray("1234567", 7));
  EXPECT_EQ(readOnly, ByteArray("12345678", 8));
  // The copying form has no success flag; an empty result is how it reports a refused length.
  EXPECT_TRUE(cipher.Encrypt(seven, Blowfish::Ecb).IsEmpty());
  // The refused CBC call above must not have touched the chain, which starts as zeros when no iv
  // is given.
  EXPECT_EQ(cipher.GetChain(), Blowfish::Block{});
}

TEST(BlowfishTest, InPlaceChangesEveryCopyOfTheArray) {
  Blowfish cipher(ByteArray("key", 3));
  ByteArray bytes("12345678", 8);
  const ByteArray alias = bytes;
  ASSERT_TRUE(cipher.EncryptInPlace(bytes, Blowfish::Ecb));
  // ByteArray copies share their storage, so the in-place call shows through alias too. The next
  // check is needed because this one would also hold if nothing had been enciphered.
  EXPECT_EQ(alias, bytes);
  EXPECT_NE(alias, ByteArray("12345678", 8));
  ASSERT_TRUE(cipher.DecryptInPlace(bytes, Blowfish::Ecb));
  EXPECT_EQ(alias, ByteArray("12345678", 8));
}

// ---- Text forms

struct PaddingCase {
  const char* utf8;
  // Twice the padded byte count. The 9 bytes of "abcdefghi" grow to 16 and so give 32 digits.
  // Bytes count, not characters: the 8 characters of the fifth case take 9 bytes.
  int hexDigits;
};

TEST(BlowfishTextTest, EncryptToHexPadsTheUtf8BytesToWholeBlocks) {
  const PaddingCase cases[] = {
      {"a", 16},
      {"abcdefgh", 16},         // 8 bytes: no padding block
      {"abcdefghi", 32},        // 9 bytes
      {"abcdef\xC3\xA9", 16},   // 6 ASCII and one 2-byte character
      {"abcdefg\xC3\xA9", 32},  // 7 ASCII and one 2-byte character
      {"abcdefghijklmnop", 32},
  };
  Blowfish cipher(ByteArray("text key", 8));
  for (const PaddingCase& c : cases) {
    SCOPED_TRACE(c.utf8);
    const String text = String::FromUtf8(c.utf8);
    const String hex = cipher.EncryptToHex(text);
    EXPECT_EQ(hex.Length(), c.hexDigits);
    EXPECT_TRUE(hex.IsHex());
    // Equal to its own upper-case form, which means the digits come out in capitals.
    EXPECT_EQ(test::Utf8(hex), test::Utf8(hex.ToUpperAscii()));
    EXPECT_EQ(cipher.DecryptFromHex(hex), text);
  }
}

TEST(BlowfishTextTest, EveryUtf8ByteIsEncipheredThenZeroPadding) {
  Blowfish cipher(ByteArray("text key", 8));
  const String hex = cipher.EncryptToHex(String::FromUtf8("abcdefg\xC3\xA9"));
  // Goes through the byte form on purpose, since DecryptFromHex would strip the seven padding
  // zeros this test wants to see.
  EXPECT_EQ(Hex(cipher.Decrypt(ByteArray::FromHex(hex), Blowfish::Ecb)),
            "61626364656667C3A900000000000000");
  // The text form is ECB of those bytes.
  EXPECT_EQ(test::Utf8(hex),
            Hex(Blowfish(ByteArray("text key", 8))
                    .Encrypt(FromHex("61626364656667C3A900000000000000"), Blowfish::Ecb)));
}

TEST(BlowfishTextTest, DecryptFromHexEdgeCases) {
  Blowfish cipher(ByteArray("text key", 8));
  EXPECT_TRUE(cipher.EncryptToHex(String()).IsEmpty());
  EXPECT_TRUE(cipher.DecryptFromHex(String()).IsEmpty());
  EXPECT_TRUE(cipher.DecryptFromHex("00112233445566").IsEmpty());  // 7 bytes
  // Sixteen characters would be a whole block of digits, so it is not the length that makes this
  // one fail.
  EXPECT_TRUE(cipher.DecryptFromHex("not hex at all!!").IsEmpty());
  // Trailing zero bytes are dropped across blocks, not only in the last one.
  const ByteArray twoBlocks =
      cipher.Encrypt(FromHex("61626300000000000000000000000000"), Blowfish::Ecb);
  // Thirteen zeros go, five from the first block and all eight of the second. It follows that text
  // ending in NUL characters does not survive a round trip.
  EXPECT_EQ(cipher.DecryptFromHex(twoBlocks.ToHex()), String("abc"));
  // A block of zeros deciphers to nothing but padding.
  const String zeros = cipher.Encrypt(ByteArray(8), Blowfish::Ecb).ToHex();
  EXPECT_TRUE(cipher.DecryptFromHex(zeros).IsEmpty());
  // Lower-case hex is read as well.
  const String hex = cipher.EncryptToHex("lower");
  EXPECT_EQ(cipher.DecryptFromHex(hex.ToLowerAscii()), String("lower"));
}

// ---- Default key and one-shot forms

TEST_F(DefaultKeyTest, WithoutADefaultKeyTheDefaultCipherIsNull) {
  Blowfish cipher;
  EXPECT_TRUE(cipher.IsNull());
  // A Block argument is the iv and not a key, so this constructor still needs the default key.
  EXPECT_TRUE(Blowfish(BlockFromHex("0102030405060708")).IsNull());
  EXPECT_TRUE(Blowfish(ByteArray()).IsNull());
  // Eight bytes are a valid length, so the refusal below is due to the missing key.
  ByteArray block(8);
  EXPECT_FALSE(cipher.EncryptInPlace(block, Blowfish::Ecb));
  EXPECT_TRUE(cipher.EncryptToHex("text").IsEmpty());
  // An empty key text stands for the default key, and none is set.
  EXPECT_TRUE(Crypto::EncryptToHex("text", String()).IsEmpty());
}

TEST_F(DefaultKeyTest, DefaultKeyServesTheKeylessFormsAndIsCopied) {
  ByteArray key = FromHex("00112233445566778899AABBCCDDEEFF");
  Blowfish::SetDefaultKey(key);
  key.Data()[0] = 0xFF;  // the setting holds its own copy
  EXPECT_EQ(Hex(Blowfish::GetDefaultKey()), "00112233445566778899AABBCCDDEEFF");

  const Blowfish keyed(FromHex("00112233445566778899AABBCCDDEEFF"));
  Blowfish byDefault;
  Blowfish copy = keyed;
  ASSERT_FALSE(byDefault.IsNull());
  // The left side takes its key from the setting and the right side from a copy of a keyed cipher,
  // so both ways must lead to the same key schedule.
  EXPECT_EQ(byDefault.EncryptToHex("secret"), copy.EncryptToHex("secret"));
  EXPECT_EQ(Crypto::EncryptToHex("secret", String()), copy.EncryptToHex("secret"));
  EXPECT_EQ(Crypto::DecryptFromHex(copy.EncryptToHex("secret"), String()), String("secret"));

  const Blowfish::Block iv = BlockFromHex("0102030405060708");
  EXPECT_EQ(Blowfish(iv).ResetChain(), iv);
}

TEST_F(DefaultKeyTest, OneShotFormsUseTheKeyTextsUtf8) {
  // Three characters but four UTF-8 bytes, which is why the expected cipher below is built from a
  // 4-byte key.
  const String key = String::FromUtf8("cl\xC3\xA9");
  const String hex = Crypto::EncryptToHex("command 1", key);
  EXPECT_EQ(hex, Blowfish(ByteArray("cl\xC3\xA9", 4)).EncryptToHex("command 1"));
  EXPECT_EQ(Crypto::DecryptFromHex(hex, key), String("command 1"));
  // A wrong key is not reported as an error; all that is asked is that the text does not come
  // back.
  EXPECT_NE(Crypto::DecryptFromHex(hex, "other"), String("command 1"));
}

TEST(BlowfishDefaultsTest, BundledDefaultsHoldA16ByteKey) {
  const std::string xml = test::ReadTestFile(TCS_DEFAULTS_PLIST);
  ASSERT_FALSE(xml.empty());
  cf::CFPropertyListRef list = cf::CFPropertyListCreateFromXMLBytes(
      xml.data(), static_cast<cf::CFIndex>(xml.size()), nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(cf::CFGetTypeID(list), cf::CFDictionaryGetTypeID());
  const String name = "BlowfishDefaultKey";
  // A Get function lends its result: value belongs to the dictionary, is not released here and
  // must not be used after list is released.
  cf::CFTypeRef value =
      cf::CFDictionaryGetValue(static_cast<cf::CFDictionaryRef>(list), name.ToCFString());
  ASSERT_NE(value, nullptr);
  // The type has to be known before the cast below, because static_cast checks nothing.
  ASSERT_EQ(cf::CFGetTypeID(value), cf::CFDataGetTypeID());
  const auto data = static_cast<cf::CFDataRef>(value);
  EXPECT_EQ(cf::CFDataGetLength(data), 16);
  Blowfish::SetDefaultKey(
      ByteArray(cf::CFDataGetBytePtr(data), static_cast<int>(cf::CFDataGetLength(data))));
  EXPECT_FALSE(Blowfish().IsNull());
  // This test runs without the DefaultKeyTest fixture, so it has to clear the key itself for
  // whichever test follows.
  Blowfish::SetDefaultKey(ByteArray());
  cf::CFRelease(list);
}
