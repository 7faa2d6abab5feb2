#pragma once
// The proposals of the wireless-settings step: random passwords over an
// alphabet, network names and guest passwords made of two words from word
// lists, and the guest network's name derived from the network name.
//
// Every draw is unbiased: a byte or a two-byte value that would favour the
// first entries is drawn again. Nothing here logs: the proposals are secrets.

#include <cstdint>
#include <functional>

#include "platform/core/Array.h"
#include "platform/core/ByteArray.h"
#include "platform/core/String.h"

namespace ConfigureLanProposals {

// Lower-case letters without i and l, upper-case ones without I, O and S,
// and the digits 2, 3, 4, 6, 7, 8, 9.
inline constexpr const char* kPasswordAlphabet = "abcdefghjkmnopqrstuvwxyzABCDEFGHJKLMNPQRTUVWXYZ2346789";
inline constexpr int kProposedPasswordLength = 10;
// Draws of a word pair before the generator gives up with the empty text.
inline constexpr int kMaximumWordDraws = 1000;
inline constexpr int kMaximumNetworkNameLength = 32;
// What the guest name keeps of the network name however long the suffix is.
inline constexpr int kMinimumGuestNameStem = 5;

// Where the random bytes come from: count bytes, or fewer when the source has
// run dry (a scripted one), which ends the proposal with the empty text.
using RandomSource = std::function<Ryx::ByteArray(int count)>;
// Replaces the system's source (Ryx::Crypto::RandomBytes); null restores it.
// Set it before the setup thread runs.
void SetRandomSource(RandomSource source);
Ryx::ByteArray DrawRandomBytes(int count);

// length characters of the alphabet (at most 255 characters long); empty
// when the source runs dry.
Ryx::String GenerateRandomPassword(int length, const Ryx::String& alphabet);

// A word may be proposed: not empty, printable ASCII.
bool IsUsableWord(const Ryx::String& word);
// The file's lines (CR, LF or CR LF), empty lines kept; none when it cannot be read.
Ryx::Array<Ryx::String> ReadWordList(const Ryx::String& path);
// A word of each list joined without a separator; the empty text when a
// list has no usable word, after kMaximumWordDraws draws without two usable
// words, or when the source runs dry. Lists of up to 65,536 lines are used whole.
Ryx::String GenerateRandomWordCombination(const Ryx::Array<Ryx::String>& first,
                                          const Ryx::Array<Ryx::String>& second);
// The same over two word-list files.
Ryx::String GenerateRandomWordCombinationFromFiles(const Ryx::String& firstPath, const Ryx::String& secondPath);

// The network name followed by the suffix, at most 32 units: the name is cut
// first (never below 5 units), then the suffix.
Ryx::String MakeGuestNetworkName(const Ryx::String& name, const Ryx::String& suffix);

}  // namespace ConfigureLanProposals
