// The daemon's reading of one message: the hex of whole Blowfish blocks, the
// text inside, the command number and the number and kind of its arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "daemon/DaemonMessage.h"
#include "platform/core/ByteArray.h"
#include "platform/core/String.h"
#include "platform/system/Blowfish.h"
#include "tests/support/TempRoots.h"

namespace PrivilegedDaemon {
namespace {

using Strings = std::vector<std::string>;

// Blowfish takes keys of at most 56 bytes, so this is a full-length key.
Ryx::ByteArray Key(char fill) {
  const std::string bytes(56, fill);
  return Ryx::ByteArray(bytes.data(), static_cast<int>(bytes.size()));
}

// EncryptToHex fills the text up with zeros to whole eight-byte blocks: "12" becomes one block,
// sixteen hex characters.
std::string Hex(const std::string& text, const Ryx::ByteArray& key) {
  Ryx::Crypto::Blowfish cipher(key);
  return test::Utf8(cipher.EncryptToHex(Ryx::String::FromUtf8(text.data(), static_cast<int>(text.size()))));
}

// The hex of raw bytes enciphered block by block (no zero padding added).
std::string HexOfBlocks(const std::string& bytes, const Ryx::ByteArray& key) {
  Ryx::Crypto::Blowfish cipher(key);
  Ryx::ByteArray data(bytes.data(), static_cast<int>(bytes.size()));
  // Nothing is padded here, so callers pass a multiple of eight bytes. In return they can put
  // zeros and broken UTF-8 exactly where they want them.
  EXPECT_TRUE(cipher.EncryptInPlace(data, Ryx::Crypto::Blowfish::Ecb));
  return test::Utf8(data.ToHex());
}

int Decode(const std::string& hex, Command& command) {
  Ryx::Crypto::Blowfish cipher(Key('k'));
  return DecodeMessage(hex, cipher, command);
}

TEST(DaemonMessage, EveryCommandWithItsArguments) {
  struct Case {
    std::string text;
    int number;
    Strings arguments;
  };
  const std::string id = "00000000-0000-4000-8000-000000000002";
  const std::vector<Case> cases = {
      {"12", 12, {}},
      {"0\v" + id, 0, {id}},
      {"3\v" + id + "\v0", 3, {id, "0"}},
      {"6\v" + id + "\vHome\vsecret passphrase\v5\v3\v1", 6, {id, "Home", "secret passphrase", "5", "3", "1"}},
      // An empty argument keeps its place.
      {"8\v" + id + "\v", 8, {id, ""}},
      {"9\v" + id + "\vCaf\xC3\xA9\v\v0\v0\v-1", 9, {id, "Caf\xC3\xA9", "", "0", "0", "-1"}},
      {"10\vdisable", 10, {"disable"}},
      {"11\v/some/where/else.sh", 11, {"/some/where/else.sh"}},
  };
  for (const Case& c : cases) {
    // A fresh Command each time, so no case can pass on what the one before left behind.
    Command command;
    EXPECT_EQ(Decode(Hex(c.text, Key('k')), command), 0) << c.text;
    EXPECT_EQ(command.number, c.number) << c.text;
    EXPECT_EQ(command.arguments, c.arguments) << c.text;
  }
}

TEST(DaemonMessage, BadMessagesAnswerTheirCodes) {
  const std::string id = "00000000-0000-4000-8000-000000000002";
  struct Case {
    std::string hex;
    int code;
  };
  // Grouped by answer: 66 when the message yields no text, 65 when the first field is not exactly
  // a known number ("012" and "+3" fail too), 68 for a wrong count of arguments, 67 for the right
  // count with a value of the wrong form. An empty last field counts as an argument, so command 5
  // with an id and nothing after the separator is 67, not 68. The literals holding zeros are given
  // with their lengths, because a plain C string would end at the first one.
  const std::vector<Case> cases = {
      {"", 66},
      {Hex("12", Key('k')).substr(0, 15), 66},          // no whole block
      {"ZZ" + Hex("12", Key('k')).substr(2), 66},      // no hex
      {HexOfBlocks(std::string("12\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16).replace(8, 1, "x"), Key('k')), 66},  // zero inside
      {HexOfBlocks(std::string("12\v\xFF\0\0\0\0", 8), Key('k')), 66},  // not UTF-8
      {HexOfBlocks(std::string("12\v\xC0\xAF\0\0", 8), Key('k')), 66},  // overlong form
      {HexOfBlocks(std::string(8, '\0'), Key('k')), 66},                // padding only
      {Hex("13", Key('k')), 65},
      {Hex("-1", Key('k')), 65},
      {Hex("012", Key('k')), 65},
      {Hex("+3\v" + id + "\v1", Key('k')), 65},
      {Hex("\v" + id, Key('k')), 65},
      {Hex("12\v", Key('k')), 68},
      {Hex("3\v" + id, Key('k')), 68},
      {Hex("6\v" + id + "\vHome\vkey\v5\v3", Key('k')), 68},
      {Hex("0", Key('k')), 68},
      {Hex("3\v" + id + "\v2", Key('k')), 67},
      {Hex("4\v" + id + "\vtrue", Key('k')), 67},
      {Hex("5\v" + id + "\v", Key('k')), 67},
      {Hex("6\v" + id + "\vHome\vkey\v05\v3\v1", Key('k')), 67},
      {Hex("6\v" + id + "\vHome\vkey\v5\v 3\v1", Key('k')), 67},
      {Hex("9\v" + id + "\vHome\vkey\v5\v3\v2147483648", Key('k')), 67},
      {Hex("9\v" + id + "\vHome\vkey\v5\v3\v-0", Key('k')), 67},
  };
  for (const Case& c : cases) {
    Command command;
    EXPECT_EQ(Decode(c.hex, command), c.code) << c.hex;
    // Command 0 exists, so a refused message has to show -1 here or it would read as that command.
    EXPECT_EQ(command.number, -1) << c.hex;
  }
}

TEST(DaemonMessage, TheLargestIntsAndTheSizeLimit) {
  const std::string id = "00000000-0000-4000-8000-000000000002";
  Command command;
  EXPECT_EQ(Decode(Hex("9\v" + id + "\vHome\vkey\v5\v3\v-2147483648", Key('k')), command), 0);
  EXPECT_EQ(Decode(Hex("9\v" + id + "\vHome\vkey\v5\v3\v2147483647", Key('k')), command), 0);
  // 1048560 hex characters are the most whole blocks within the limit.
  const std::string longest = "10\v" + std::string(524280 - 3, 'a');
  // The three bytes of "10\v" and 524277 letters make 524280 bytes, exactly 65535 blocks.
  EXPECT_EQ(Decode(Hex(longest, Key('k')), command), 0);
  // The same Command held an id as its first argument until now, so this also shows that decoding
  // replaces old arguments.
  EXPECT_EQ(command.arguments[0].size(), 524277u);
  // One more byte opens another block, and padding takes the message to 1048576 characters.
  EXPECT_EQ(Decode(Hex(longest + "b", Key('k')), command), 66);
}

TEST(DaemonMessage, AnotherKeyGivesNoCommand) {
  const std::string id = "00000000-0000-4000-8000-000000000002";
  for (const std::string& text : {std::string("12"), "3\v" + id + "\v0", "6\v" + id + "\vHome\vkey\v5\v3\v1"}) {
    Command command;
    const int code = Decode(Hex(text, Key('w')), command);
    // The wrong key yields garbled bytes: either they are no valid text (66) or the text does not
    // start with a known number (65). Codes 67 and 68 would mean that a command had been
    // recognised.
    EXPECT_TRUE(code == 65 || code == 66) << code;
    EXPECT_EQ(command.number, -1);
  }
}

TEST(DaemonMessage, StrictValues) {
  bool flag = false;
  int number = 0;
  EXPECT_TRUE(ParseFlag("1", flag) && flag);
  EXPECT_TRUE(ParseFlag("0", flag) && !flag);
  for (const char* text : {"", "2", "01", "yes", " 1"}) EXPECT_FALSE(ParseFlag(text, flag)) << text;
  EXPECT_TRUE(ParseDecimalInt("-42", number));
  EXPECT_EQ(number, -42);
  // The bytes \xD9\xA3 are a digit outside ASCII; only 0 to 9 count. The last value does not fit
  // an int.
  for (const char* text : {"", "-", "+1", "007", "1 ", "1e3", "\xD9\xA3", "99999999999"})
    EXPECT_FALSE(ParseDecimalInt(text, number)) << text;
  EXPECT_TRUE(IsStrictUtf8("Caf\xC3\xA9 \xF0\x9F\x93\xB6"));
  // In order: a surrogate, a code point above U+10FFFF, an overlong form and a sequence cut off
  // after its first byte.
  for (const char* bytes : {"\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE0\x80\xAF", "\xC3"})
    EXPECT_FALSE(IsStrictUtf8(bytes)) << bytes;
}

}  // namespace
}  // namespace PrivilegedDaemon
