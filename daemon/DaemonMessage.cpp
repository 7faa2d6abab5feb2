/*
 * Turns the hex text of one message into a Command, or into the result code of the first check it
 * fails. The checks run from the outside in: hex and block length, decryption, padding and UTF-8,
 * command number, argument count, argument values. The order matters, because each step relies on
 * what the one before has proved. ArgumentCount serves both as the table of known commands and as
 * the bound that makes indexing the arguments valid. No state is kept between calls.
 */
#include "daemon/DaemonMessage.h"

#include <cstdint>

#include "platform/core/ByteArray.h"
#include "platform/core/String.h"
#include "platform/networking/DaemonProtocol.h"
#include "port/cf/CFString.h"

namespace PrivilegedDaemon {

namespace R = Ryx::Networking::DaemonResult;
namespace C = Ryx::Networking::DaemonCommand;

namespace {

// Either case is accepted. The -1 must be tested before two digits are combined, since it would
// otherwise be mixed into the byte.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Empty parts are kept, so missing text still counts as an argument: with ',' as separator, "7,,x"
// gives "7", "", "x", and "7," gives "7", "". Even empty text gives one part, so the first element
// exists in the result.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// Which arguments are flags and which integers, by command.
bool ValuesAreValid(const Command& command) {
  // The parsed values are thrown away; only the verdict is used, and the command keeps its
  // arguments as text. The indexes below are not bounds-checked, so the argument count must have
  // been verified first.
  bool flag = false;
  int number = 0;
  switch (command.number) {
    case C::SetWirelessPower:
    case C::SetAdapterEnabled:
    case C::SetAutoSave:
      return ParseFlag(command.arguments[1], flag);
    case C::ConnectToNetwork:
      return ParseDecimalInt(command.arguments[3], number) && ParseDecimalInt(command.arguments[4], number) &&
             ParseFlag(command.arguments[5], flag);
    case C::SaveProfile:
      return ParseDecimalInt(command.arguments[3], number) && ParseDecimalInt(command.arguments[4], number) &&
             ParseDecimalInt(command.arguments[5], number);
    default:
      return true;
  }
}

}  // namespace

// A result of 0 is a known command without arguments, while a negative one means unknown. A
// command added here with flags or integers also needs a case in ValuesAreValid, whose default
// accepts any text.
int ArgumentCount(int command) {
  switch (command) {
    case C::EnableDhcp:
    case C::RefreshDhcp:
    case C::FlushDnsCache:
    case C::Disconnect:
    case C::SetOsPopups:
    case C::UninstallDaemon:
      return 1;
    case C::SetWirelessPower:
    case C::SetAdapterEnabled:
    case C::SetAutoSave:
    case C::DeleteProfilesWithSsid:
      return 2;
    case C::ConnectToNetwork:
    case C::SaveProfile:
      return 6;
    case C::IsDaemonInstalled:
      return 0;
    default:
      return -1;
  }
}

bool ParseFlag(const std::string& text, bool& value) {
  if (text != "0" && text != "1") return false;
  value = text == "1";
  return true;
}

bool ParseDecimalInt(const std::string& text, int& value) {
  return Ryx::String::FromUtf8(text.data(), static_cast<int>(text.size())).ToInt(value);
}

bool IsStrictUtf8(const std::string& bytes) {
  // The one strict UTF-8 decoder of the layers below: it refuses what it cannot decode.
  cf::CFStringRef decoded = cf::CFStringCreateWithBytes(nullptr, reinterpret_cast<const uint8_t*>(bytes.data()),
                                                        static_cast<cf::CFIndex>(bytes.size()),
                                                        cf::kCFStringEncodingUTF8, false);
  const bool valid = decoded != nullptr;
  cf::CFRelease(decoded);
  return valid;
}

int DecodeMessage(const std::string& hex, Ryx::Crypto::Blowfish& cipher, Command& command) {
  // Two hex digits per byte and 8-byte Blowfish blocks make 16 digits the smallest unit: 32 digits
  // pass, 24 are refused.
  constexpr size_t kBlockHex = 2 * Ryx::Crypto::Blowfish::BlockLength;
  if (hex.empty() || hex.size() > kMaxMessageBytes || hex.size() % kBlockHex != 0)
    return R::ERROR_COMMAND_INVALID_STRING;
  Ryx::ByteArray bytes(static_cast<int>(hex.size() / 2));
  uint8_t* data = bytes.Data();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return R::ERROR_COMMAND_INVALID_STRING;
    // The digits '4' and '1' give 4 * 16 + 1 = 65.
    data[i / 2] = static_cast<uint8_t>(high * 16 + low);
  }
  if (!cipher.DecryptInPlace(bytes, Ryx::Crypto::Blowfish::Ecb)) return R::ERROR_COMMAND_INVALID_STRING;
  size_t length = static_cast<size_t>(bytes.Length());
  const uint8_t* plain = bytes.ConstData();
  while (length > 0 && plain[length - 1] == 0) --length;
  const std::string text(reinterpret_cast<const char*>(plain), length);
  // Padding only at the end: a zero byte inside is no text of the client's.
  if (text.empty() || text.find('\0') != std::string::npos || !IsStrictUtf8(text))
    return R::ERROR_COMMAND_INVALID_STRING;

  std::vector<std::string> parts = Split(text, static_cast<char>(Ryx::Networking::kDaemonArgumentSeparator));
  int number = -1;
  if (!ParseDecimalInt(parts[0], number) || ArgumentCount(number) < 0) return R::ERROR_COMMAND_INVALID;
  // With the number gone, index 0 is the first argument, as ValuesAreValid expects.
  parts.erase(parts.begin());
  if (static_cast<int>(parts.size()) != ArgumentCount(number)) return R::ERROR_COMMAND_INVALID_NUM_PARAMS;
  Command decoded{number, std::move(parts)};
  if (!ValuesAreValid(decoded)) return R::ERROR_COMMAND_PARAMETER_VALUE;
  // Assigned only after the last check, so a refused message leaves the caller's command as it
  // was.
  command = std::move(decoded);
  return R::OP_SUCCESS;
}

}  // namespace PrivilegedDaemon
