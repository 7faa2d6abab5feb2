/*
 * Turns random bytes into passwords and word pairs, and fits a guest network name into the length
 * limit. The generators read through a ByteStream, which fetches from DrawRandomBytes, which in
 * turn asks the replaced source or the system's. Values that would make some entries likelier are
 * rejected and drawn again, and a source that runs dry turns the whole proposal into the empty
 * text, never a partial one.
 */
#include "setup/ConfigureLanProposals.h"

#include <algorithm>
#include <mutex>

#include "platform/system/File.h"
#include "platform/system/Random.h"

namespace ConfigureLanProposals {

namespace {

// Guards g_source while it is assigned or copied, not while the source runs.
std::mutex g_sourceMutex;
RandomSource g_source;

// Bytes taken one after another from the source, fetched as needed.
class ByteStream {
 public:
  // False when the source ran dry.
  bool Next(int& byte) {
    // The first refill asks for the expected total, later ones for a single byte, so extra bytes
    // are fetched just for rejected values or after a short delivery.
    if (m_position >= m_bytes.Length()) {
      m_bytes = DrawRandomBytes(m_nextFetch);
      m_position = 0;
      m_nextFetch = 1;
      if (m_bytes.Length() == 0) return false;
    }
    byte = m_bytes.At(m_position++);
    return true;
  }
  // The first fetch asks for the bytes a draw needs when nothing is rejected.
  explicit ByteStream(int firstFetch) : m_nextFetch(std::max(firstFetch, 1)) {}

 private:
  Ryx::ByteArray m_bytes;
  int m_position = 0;
  int m_nextFetch;
};

// An index below size from two bytes, values past the largest multiple of
// size being drawn again; -1 for a value drawn again, -2 when the source ran dry.
int DrawIndex(ByteStream& stream, int size) {
  // Needs a size from 1 to 65536: zero would divide by zero, and a larger size would make the
  // limit 0 and reject everything.
  int high = 0, low = 0;
  if (!stream.Next(high) || !stream.Next(low)) return -2;
  const int value = (high << 8) | low;
  // With size 1000 the remainder is 536 and the limit 65000: values 65000 to 65535 are drawn
  // again, because they would give indexes 0 to 535 one extra chance.
  const int limit = 65536 - 65536 % size;
  return value < limit ? value % size : -1;
}

}  // namespace

void SetRandomSource(RandomSource source) {
  std::lock_guard<std::mutex> lock(g_sourceMutex);
  g_source = std::move(source);
}

Ryx::ByteArray DrawRandomBytes(int count) {
  RandomSource source;
  {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    // Copied so that the source runs outside the lock; a slow source holds up nobody, and one that
    // calls SetRandomSource does not deadlock.
    source = g_source;
  }
  return source ? source(count) : Ryx::Crypto::RandomBytes(count);
}

Ryx::String GenerateRandomPassword(int length, const Ryx::String& alphabet) {
  const int size = alphabet.Length();
  // One byte picks one character, so 256 characters is the most it can reach.
  if (length <= 0 || size <= 0 || size > 256) return Ryx::String();
  // For the 54 characters of kPasswordAlphabet the limit is 256 - 40 = 216: byte 60 gives index 6,
  // the letter g, and bytes 216 to 255 are drawn again.
  const int limit = 256 - 256 % size;
  ByteStream stream(length);
  Ryx::String password;
  for (int i = 0; i < length; ++i) {
    int byte = 0;
    do {
      if (!stream.Next(byte)) return Ryx::String();
    } while (byte >= limit);
    password = password + alphabet.Substring(byte % size, 1);
  }
  return password;
}

bool IsUsableWord(const Ryx::String& word) { return !word.IsEmpty() && word.IsPrintableAscii(); }

Ryx::Array<Ryx::String> ReadWordList(const Ryx::String& path) {
  if (!Ryx::File::Exists(path)) return Ryx::Array<Ryx::String>();
  return Ryx::File::ReadAllText(path).SplitLines();
}

Ryx::String GenerateRandomWordCombination(const Ryx::Array<Ryx::String>& first,
                                          const Ryx::Array<Ryx::String>& second) {
  const auto anyUsable = [](const Ryx::Array<Ryx::String>& list) {
    for (int i = 0; i < list.Size(); ++i)
      if (IsUsableWord(list[i])) return true;
    return false;
  };
  // An index comes from two bytes, which cannot reach past 65,536 entries.
  if (first.Size() > 65536 || second.Size() > 65536) return Ryx::String();
  // Also rules out empty lists, whose size DrawIndex could not divide by, and spares the full run
  // of draws when no pair can succeed.
  if (!anyUsable(first) || !anyUsable(second)) return Ryx::String();
  // Two bytes for each of the two indexes.
  ByteStream stream(4);
  for (int draw = 0; draw < kMaximumWordDraws; ++draw) {
    const int firstIndex = DrawIndex(stream, first.Size());
    if (firstIndex == -2) return Ryx::String();
    // The second index is drawn even when the first was rejected, so a round takes four bytes
    // either way and counts as one draw.
    const int secondIndex = DrawIndex(stream, second.Size());
    if (secondIndex == -2) return Ryx::String();
    if (firstIndex < 0 || secondIndex < 0) continue;
    // An unusable word discards the pair, not just that word, so the usable pairs stay equally
    // likely.
    if (IsUsableWord(first[firstIndex]) && IsUsableWord(second[secondIndex]))
      return first[firstIndex] + second[secondIndex];
  }
  return Ryx::String();
}

Ryx::String GenerateRandomWordCombinationFromFiles(const Ryx::String& firstPath, const Ryx::String& secondPath) {
  return GenerateRandomWordCombination(ReadWordList(firstPath), ReadWordList(secondPath));
}

Ryx::String MakeGuestNetworkName(const Ryx::String& name, const Ryx::String& suffix) {
  Ryx::String stem = name;
  Ryx::String tail = suffix;
  if (stem.Length() + tail.Length() > kMaximumNetworkNameLength) {
    const int room = kMaximumNetworkNameLength - tail.Length();
    // A 30-unit name with a 6-unit suffix leaves room for 26 units of the name. With a 30-unit
    // suffix the room is 2, so the name keeps 5 and the suffix is then cut to 27.
    if (room < stem.Length()) stem = stem.Substring(0, std::max(room, kMinimumGuestNameStem));
    if (stem.Length() + tail.Length() > kMaximumNetworkNameLength)
      tail = tail.Substring(0, std::max(kMaximumNetworkNameLength - stem.Length(), 0));
  }
  return stem + tail;
}

}  // namespace ConfigureLanProposals
