#pragma once
// One message of the daemon's wire form, taken apart: upper-case hex of
// Blowfish-ECB blocks under the client key; inside, UTF-8 text zero-padded to
// whole blocks: the decimal command number, then U+000B and an argument for
// each argument of the command.

#include <string>
#include <vector>

#include "platform/system/Blowfish.h"

namespace PrivilegedDaemon {

// The most hex text a message may have (the client's own limit, its NUL counted).
inline constexpr size_t kMaxMessageBytes = 1048575;

struct Command {
  int number = -1;
  std::vector<std::string> arguments;  // UTF-8
};

// The number of arguments the command takes; -1 for no such command.
int ArgumentCount(int command);

// 0 with the command filled, or the code of the fault: 66 text that is no
// hex of whole blocks or not UTF-8 once deciphered, 65 no command number or
// an unknown one, 68 the wrong number of arguments, 67 a flag that is not
// "0" or "1", or an integer that is not a decimal int.
int DecodeMessage(const std::string& hex, Ryx::Crypto::Blowfish& cipher, Command& command);

// "1" or "0" exactly.
bool ParseFlag(const std::string& text, bool& value);
// The library's strict decimal int (Ryx::String::ToInt) of UTF-8 text:
// optional "-", then digits without a leading zero (except "0" itself, and
// never "-0"), in the range of int.
bool ParseDecimalInt(const std::string& text, int& value);
// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsStrictUtf8(const std::string& bytes);

}  // namespace PrivilegedDaemon
