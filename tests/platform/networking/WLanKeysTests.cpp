/*
 * Checks the generated passphrases and WEP keys and the key derived from a passphrase and an SSID.
 * Random output is tested in two ways: with the real source only its length and characters can be
 * checked, while a replaced source with known bytes fixes the exact text. The derivation has no
 * random part and is compared with known results, then with input it must refuse by returning an
 * empty string.
 */
#include "platform/networking/WLanKeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/system/Random.h"
#include "tests/support/TempRoots.h"

using namespace Ryx;
using namespace Ryx::Networking;
using test::Utf8;

namespace {

// It holds 64 characters, so six random bits pick one with equal chance and no remainder. Their
// order matters as well, since the tests below expect a given index to yield a given character.
const std::string kAlphabet = "abcdefghjkmnopqrstuvwxyzABCDEFGHJKLMNPQRTUVWXYZ2346789!@#%&*-=+?";

String U16(const std::u16string& units) {
  return String::FromUtf16(units.data(), static_cast<int>(units.size()));
}

// Stand-in kernel random source handing out chosen bytes, cycling.
std::vector<uint8_t> g_bytes;
// Always fills the whole buffer and begins again at the first byte on each call, so results do not
// depend on earlier calls. g_bytes must not be empty, or the remainder would divide by zero.
ssize_t Chosen(void* buffer, size_t length, unsigned int) {
  for (size_t i = 0; i < length; ++i) static_cast<uint8_t*>(buffer)[i] = g_bytes[i % g_bytes.size()];
  return static_cast<ssize_t>(length);
}

class ChosenRandomTest : public ::testing::Test {
 protected:
  void Use(std::vector<uint8_t> bytes) {
    g_bytes = std::move(bytes);
    Crypto::Testing::SetGetRandomFunction(Chosen);
  }
  // Takes Chosen out again, so that a later test in the same process does not draw fixed bytes.
  void TearDown() override { Crypto::Testing::SetGetRandomFunction(nullptr); }
};

TEST(RandomPassphrase, LengthIsClampedAndEveryCharacterFromTheAlphabet) {
  struct Case {
    uint16_t asked;
    int length;
  };
  // Requests are clamped to 8 through 63, the lengths a WPA passphrase may have. 65535 is the
  // largest value the parameter can carry.
  const Case cases[] = {{0, 8}, {7, 8}, {8, 8}, {9, 9}, {63, 63}, {64, 63}, {100, 63}, {65535, 63}};
  for (const Case& c : cases) {
    const std::string text = Utf8(GenerateRandomPassphrase(c.asked));
    EXPECT_EQ(static_cast<int>(text.size()), c.length) << c.asked;
    EXPECT_EQ(text.find_first_not_of(kAlphabet), std::string::npos) << text;
  }
  // Guards the constant above, not the generator: characters that are easily confused must stay
  // out of it.
  EXPECT_EQ(kAlphabet.find_first_of("ilIOS015"), std::string::npos);
}

TEST_F(ChosenRandomTest, PassphraseTakesTheLowSixBitsOfEachByte) {
  std::vector<uint8_t> bytes;
  // The low six bits count upwards while the top two vary: for i = 5 the byte is 5 + 64 = 69, and
  // 69 modulo 64 is 5 again. The largest byte is 59 + 192 = 251, so none overflows.
  for (int i = 0; i < 63; ++i) bytes.push_back(static_cast<uint8_t>(i + (i % 4) * 64));
  Use(bytes);
  EXPECT_EQ(Utf8(GenerateRandomPassphrase(63)), kAlphabet.substr(0, 63));
  // 0xFF and 0x3F both give index 63, the last character; 0x40 and 0x80 both give 0, the first.
  // The four bytes are used twice for eight characters.
  Use({0xFF, 0x3F, 0x40, 0x80});
  EXPECT_EQ(Utf8(GenerateRandomPassphrase(8)), "??aa??aa");
}

TEST_F(ChosenRandomTest, WepKeysAreRandomBytesInUpperCaseHex) {
  Use({0xAB, 0x01, 0xCD});
  // Five bytes make ten digits, so the three chosen bytes wrap after CD. The 13-byte key starts
  // over at AB.
  EXPECT_EQ(Utf8(GenerateWep40Key()), "AB01CDAB01");
  EXPECT_EQ(Utf8(GenerateWep104Key()), "AB01CDAB01CDAB01CDAB01CDAB");
}

TEST(WepKeys, LengthsFromTheKernel) {
  const std::string key40 = Utf8(GenerateWep40Key());
  const std::string key104 = Utf8(GenerateWep104Key());
  EXPECT_EQ(key40.size(), 10u);
  EXPECT_EQ(key104.size(), 26u);
  EXPECT_EQ(key40.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(key104.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST(WpaPsk, PublishedVectorsAndANonAsciiSsid) {
  struct Case {
    String passphrase;
    String ssid;
    const char* psk;
  };
  const Case cases[] = {
      // IEEE 802.11i, annex H.4.
      {String("password"), String("IEEE"),
       "F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E"},
      {String("ThisIsAPassword"), String("ThisIsASSID"),
       "0DC0D6EB90555ED6419756B9A15EC3E3209B63DF707DD508D14581F8982721AF"},
      {String("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), String("ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"),
       "BECB93866BB8C3832CB777C2F559807C8C59AFCB6EAE734885001300A981CC62"},
      // The salt is the SSID's whole UTF-8 encoding, here 2- and 4-byte
      // sequences (checked against an independent PBKDF2).
      {String("correct horse battery"), U16(u"Caf\u00E9 \U0001F4F6"),
       "5043B333EB0E9F0D0452BECE555D25F18E5E40EA1C647B8A28E9F1A0DB197823"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(DeriveWpaPsk(c.passphrase, c.ssid)), c.psk);
}

TEST(WpaPsk, OnlyPassphrasesAreDerived) {
  const String ssid("IEEE");
  EXPECT_TRUE(DeriveWpaPsk(String("passwor"), ssid).IsEmpty());
  // 64 hex digits already are a key, so they are not derived again; the 63 letters further down
  // are still a passphrase.
  EXPECT_TRUE(DeriveWpaPsk(String(std::string(64, 'a').c_str()), ssid).IsEmpty());
  EXPECT_TRUE(DeriveWpaPsk(U16(u"p\u00E4ssword"), ssid).IsEmpty());
  EXPECT_TRUE(DeriveWpaPsk(String("pass\tword"), ssid).IsEmpty());
  EXPECT_TRUE(DeriveWpaPsk(String(), ssid).IsEmpty());
  EXPECT_EQ(Utf8(DeriveWpaPsk(String(std::string(63, 'a').c_str()), ssid)).size(), 64u);
  // No salt, no key.
  EXPECT_TRUE(DeriveWpaPsk(String("password"), String()).IsEmpty());
}

}  // namespace
