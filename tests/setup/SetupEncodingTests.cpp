// The engine's encodings against their rules and the published test vectors.

#include "setup/SetupEncoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// High half of the byte first, so 0xb6 gives "b6", in lower case like the digests in the tables.
std::string Hex(const uint8_t* bytes, size_t length) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0xF];
  }
  return out;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(UrlEncodeTest, OnlyLettersAndDigitsStayAndAUnitKeepsItsLowByte) {
  struct Case {
    std::u16string text;
    const char* encoded;
  };
  // A unit above 0xFF loses its high byte: U+20AC becomes "%AC", with the '1' after it kept.
  // U+0141 gives "%41" and not "A", so whether a unit is a letter is decided on the whole unit,
  // before the cut. The marks '-', '.', '_' and '~' are escaped too, though common URL encoders
  // leave them.
  const Case cases[] = {
      {u"a b", "a%20b"},   {u"-", "%2D"},       {u".", "%2E"},          {u"_", "%5F"},
      {u"", ""},           {u"Az09", "Az09"},   {u"\u00E9", "%E9"},     {u"\u0141", "%41"},
      {u"~/?", "%7E%2F%3F"}, {u"\u20AC1", "%AC1"},
  };
  for (const Case& c : cases) {
    const Ryx::String text = Ryx::String::FromUtf16(c.text.c_str(), static_cast<int>(c.text.size()));
    EXPECT_EQ(UrlEncode(text).ToUtf8String(), c.encoded) << c.encoded;
  }
}

TEST(Base64EncodeTest, GroupsPaddingAndTheBufferRule) {
  struct Case {
    const char* bytes;
    size_t size;  // of the buffer
    bool ok;
    const char* text;
  };
  // The buffer needs four characters for every three bytes begun, plus the terminator: "abcd"
  // takes 2 * 4 + 1 = 9, so 8 is refused. Empty input still needs one byte for the terminator.
  const Case cases[] = {
      {"abc", 5, true, "YWJj"},          // three bytes: no padding; exactly 4 + 1
      {"abc", 4, false, ""},             // one byte less
      {"a", 5, true, "YQ=="},            // one byte: two "="
      {"ab", 5, true, "YWI="},
      {"abcd", 9, true, "YWJjZA=="},
      {"abcd", 8, false, ""},
      {"", 1, true, ""},
      {"", 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bytes) + " in " + std::to_string(c.size));
    char buffer[16];
    // The filler makes a write visible: after a refusal the first character must still be '#',
    // which rules out a partly written text.
    std::memset(buffer, '#', sizeof buffer);
    const std::vector<uint8_t> bytes = Bytes(c.bytes);
    EXPECT_EQ(Base64Encode(bytes.data(), bytes.size(), buffer, c.size), c.ok);
    if (c.ok) {
      EXPECT_STREQ(buffer, c.text);
    } else {
      EXPECT_EQ(buffer[0], '#');  // nothing written
    }
  }
}

TEST(Base64DecodeTest, SkippingStoppingAndCapacity) {
  struct Case {
    const char* name;
    const char* text;
    int capacity;
    int result;
    const char* bytes;
  };
  // In "YWJjQQ=AYWJj" the first group gives "abc"; the 'A' after the '=' then ends the decoding,
  // the unfinished group gives nothing and the last group is not read. In "YWJjYQ" the two
  // characters left over still give their one byte, 3 + 1 = 4. Too small a capacity gives -1, not
  // a shortened result.
  const Case cases[] = {
      {"whole groups", "YWJj", 16, 3, "abc"},
      {"line breaks and strangers skipped", "YW\r\nJ*j", 16, 3, "abc"},
      {"one byte", "YQ==", 16, 1, "a"},
      {"two bytes", "YWI=", 16, 2, "ab"},
      {"unpadded end", "YWJjYQ", 16, 4, "abca"},
      {"padding before a valid character ends it", "YWJjQQ=AYWJj", 16, 3, "abc"},
      {"four = give nothing", "====YWJj", 16, 0, ""},
      {"empty", "", 16, 0, ""},
      {"over capacity", "YWJj", 2, -1, ""},
      {"exactly the capacity", "YWJjYQ==", 4, 4, "abca"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t buffer[16] = {};
    EXPECT_EQ(Base64Decode(c.text, buffer, c.capacity), c.result);
    // Skips 0 and -1; as a string length, -1 would turn into a huge unsigned number.
    if (c.result > 0) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(c.result)), c.bytes);
    }
  }
}

TEST(HmacSha1Test, TheRfc2202Cases) {
  struct Case {
    std::vector<uint8_t> key;
    std::vector<uint8_t> data;
    const char* digest;
  };
  const Case cases[] = {
      {std::vector<uint8_t>(20, 0x0b), Bytes("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
      {Bytes("Jefe"), Bytes("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::vector<uint8_t>(20, 0xaa), std::vector<uint8_t>(50, 0xdd), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {std::vector<uint8_t>(80, 0xaa), Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {std::vector<uint8_t>(80, 0xaa),
       Bytes("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  for (const Case& c : cases) {
    uint8_t digest[20];
    // The data comes before the key here, and both are pointer and length, so swapped arguments
    // would compile and give another digest.
    ASSERT_TRUE(HmacSha1(c.data.data(), c.data.size(), c.key.data(), c.key.size(), digest));
    EXPECT_EQ(Hex(digest, 20), c.digest);
  }
}

TEST(HmacSha1Test, AKeyAboveTheBlockIsItsDigestAndOneOfTheBlockIsItself) {
  const std::vector<uint8_t> message = Bytes("message");
  // SHA-1 works on blocks of 64 bytes, so these are the longest key used as it is and the shortest
  // one that is hashed first.
  for (size_t length : {64u, 65u}) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> key(length);
    for (size_t i = 0; i < length; ++i) key[i] = static_cast<uint8_t>(i);
    uint8_t keyDigest[20];
    Sha1Context context;
    // No Sha1Reset before the first input: a newly made context is ready for use.
    Sha1Input(context, key.data(), key.size());
    ASSERT_TRUE(Sha1Result(context));
    Sha1GetDigest(context, keyDigest);
    uint8_t withKey[20], withDigest[20];
    ASSERT_TRUE(HmacSha1(message.data(), message.size(), key.data(), key.size(), withKey));
    ASSERT_TRUE(HmacSha1(message.data(), message.size(), keyDigest, 20, withDigest));
    // Compares two truths: the digests have to agree at 65 and have to differ at 64.
    EXPECT_EQ(Hex(withKey, 20) == Hex(withDigest, 20), length == 65);
  }
}

TEST(Sha1Test, TheRfc3174Values) {
  struct Case {
    std::string message;
    int repeat;
    const char* digest;
  };
  // The 56-byte message does not leave room for its padding: 56 + 1 + 8 = 65 bytes, so a second
  // block is needed. The repeated rows feed one byte a million times and a full block ten times,
  // which tests how input is gathered across calls.
  const Case cases[] = {
      {"", 1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", 1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"a", 1000000, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {"0123456701234567012345670123456701234567012345670123456701234567", 10,
       "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
  };
  for (const Case& c : cases) {
    Sha1Context context;
    Sha1Reset(context);
    const std::vector<uint8_t> bytes = Bytes(c.message);
    for (int i = 0; i < c.repeat; ++i) Sha1Input(context, bytes.data(), bytes.size());
    ASSERT_TRUE(Sha1Result(context));
    uint8_t digest[20];
    Sha1GetDigest(context, digest);
    EXPECT_EQ(Hex(digest, 20), c.digest) << c.message.substr(0, 8);
  }
}

TEST(Sha1Test, InputAfterTheResultCorruptsAndResetStartsAfresh) {
  const std::vector<uint8_t> abc = Bytes("abc");
  Sha1Context context;
  Sha1Input(context, abc.data(), abc.size());
  ASSERT_TRUE(Sha1Result(context));
  EXPECT_TRUE(Sha1Result(context));  // asked again: the same digest
  Sha1Input(context, abc.data(), 0);  // nothing: still sound
  EXPECT_TRUE(Sha1Result(context));
  // Input after the result marks the context as corrupted, and from then on Sha1Result fails until
  // a reset. Calls without bytes, like the one above, do not count as input.
  Sha1Input(context, abc.data(), abc.size());
  EXPECT_TRUE(context.corrupted);
  EXPECT_FALSE(Sha1Result(context));
  // Clears the corruption along with the old state, so the digest of "abc" comes out as from a new
  // context.
  Sha1Reset(context);
  Sha1Input(context, abc.data(), abc.size());
  ASSERT_TRUE(Sha1Result(context));
  uint8_t digest[20];
  Sha1GetDigest(context, digest);
  EXPECT_EQ(Hex(digest, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

}  // namespace
