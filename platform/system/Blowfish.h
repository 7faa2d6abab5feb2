#pragma once
// Blowfish (64-bit blocks, 16 rounds, keys of 1 to 56 bytes) in ECB or CBC
// mode, with hex text forms. The daemon peer deciphers what the client sends,
// so the cipher and the text forms must stay exactly as they are.
//
// A handle over a shared state record: copies share the keys and the CBC
// chaining block. No lock: one thread at a time per cipher and its copies.

#include <array>
#include <cstdint>

#include "platform/core/ByteArray.h"
#include "platform/core/RefCounted.h"
#include "platform/core/String.h"

namespace Ryx::Crypto {

class Blowfish {
 public:
  static constexpr int Ecb = 0;  // also every mode other than Cbc
  static constexpr int Cbc = 1;
  static constexpr int BlockLength = 8;
  static constexpr int MaxKeyLength = 56;  // longer keys use their first 56 bytes

  using Block = std::array<uint8_t, BlockLength>;

  // A key of 0 bytes gives the null cipher, which refuses every operation.
  explicit Blowfish(const ByteArray& key);  // all-zero initial vector
  Blowfish(const ByteArray& key, const Block& initialVector);
  // Keyed with the default key (null while none is set).
  Blowfish();
  explicit Blowfish(const Block& initialVector);

  // Copies share the record.
  Blowfish(const Blowfish& other);
  Blowfish& operator=(const Blowfish& other);
  ~Blowfish();

  // The process-wide default key. It is a setting ("BlowfishDefaultKey" in
  // resources/defaults.plist), installed at start-up; none is built in.
  // An empty key clears it. The bytes are copied.
  static void SetDefaultKey(const ByteArray& key);
  static ByteArray GetDefaultKey();

  bool IsNull() const { return m_state.IsNull(); }

  // Whole blocks only: false, and nothing changed, for an empty or read-only
  // array, a length that is not a multiple of 8, or the null cipher.
  bool EncryptInPlace(ByteArray& bytes, int mode);
  bool DecryptInPlace(ByteArray& bytes, int mode);
  // A new array; empty when the in-place form refuses.
  ByteArray Encrypt(const ByteArray& bytes, int mode);
  ByteArray Decrypt(const ByteArray& bytes, int mode);

  // Back to the initial vector, which is returned. All zero for the null cipher.
  Block ResetChain();
  Block GetChain() const;

  // UTF-8 bytes zero-padded to whole blocks, ECB, upper-case hex. Empty for
  // empty text.
  String EncryptToHex(const String& text);
  // The reverse; trailing zero bytes are dropped and bad UTF-8 bytes become
  // U+FFFD. Empty for text that is not hex of whole blocks.
  String DecryptFromHex(const String& hex);

 private:
  struct State;
  void Key(const uint8_t* key, int keyLength, const Block& initialVector);
  bool Process(ByteArray& bytes, int mode, bool encrypt);

  RefCounted<State> m_state;
};

// One-shot forms: keyed with the key text's UTF-8 bytes (the default key when
// the key text is empty) and an all-zero initial vector.
String EncryptToHex(const String& text, const String& keyText);
String DecryptFromHex(const String& hex, const String& keyText);

}  // namespace Ryx::Crypto
