/*
 * Encrypts and decrypts byte arrays and text with a keyed block cipher. Key builds a fresh State
 * from fixed starting tables and the key bytes, and the encrypting and decrypting calls, binary or
 * hex, end in Process, which runs whole blocks through that State. Copies of a cipher share one
 * State, so a CBC call or ResetChain on one also moves the chaining block of the others. The
 * default key is kept apart behind its own mutex and is read at construction, so changing it later
 * leaves existing ciphers as they are.
 */
#include "platform/system/Blowfish.h"

#include <cstring>

#include "platform/system/BigEndian.h"
#include "platform/system/BlowfishTables.h"
#include "platform/system/Mutex.h"

namespace Ryx::Crypto {

// chain is what the next CBC block is XORed with. It starts equal to initialVector, which is kept
// unchanged so that ResetChain can return to it.
struct Blowfish::State {
  Block initialVector{};
  Block chain{};
  uint32_t p[18];
  uint32_t s[4][256];

  uint32_t F(uint32_t x) const {
    return ((s[0][x >> 24] + s[1][(x >> 16) & 0xFF]) ^ s[2][(x >> 8) & 0xFF]) + s[3][x & 0xFF];
  }

  // Each pass does two rounds with the roles of the halves exchanged, which saves a swap after
  // every round. The results are therefore stored crossed: left takes r and right takes l.
  void EncryptBlock(uint32_t& left, uint32_t& right) const {
    uint32_t l = left, r = right;
    for (int i = 0; i < 16; i += 2) {
      l ^= p[i];
      r ^= F(l);
      r ^= p[i + 1];
      l ^= F(r);
    }
    l ^= p[16];
    r ^= p[17];
    left = r;
    right = l;
  }

  void DecryptBlock(uint32_t& left, uint32_t& right) const {
    uint32_t l = left, r = right;
    // The same rounds with p taken backwards, 17 down to 2 in the loop and then 1 and 0, undo
    // EncryptBlock.
    for (int i = 17; i > 1; i -= 2) {
      l ^= p[i];
      r ^= F(l);
      r ^= p[i - 1];
      l ^= F(r);
    }
    l ^= p[1];
    r ^= p[0];
    left = r;
    right = l;
  }
};

namespace {

Mutex& DefaultKeyMutex() {
  static Mutex mutex;
  return mutex;
}

ByteArray& DefaultKeyStorage() {
  static ByteArray key;
  return key;
}

constexpr Blowfish::Block kZeroBlock{};

}  // namespace

// ---- Keying

Blowfish::Blowfish(const ByteArray& key) : Blowfish(key, kZeroBlock) {}

Blowfish::Blowfish(const ByteArray& key, const Block& initialVector) {
  Key(key.ConstData(), key.Length(), initialVector);
}

Blowfish::Blowfish() : Blowfish(GetDefaultKey(), kZeroBlock) {}

Blowfish::Blowfish(const Block& initialVector) : Blowfish(GetDefaultKey(), initialVector) {}

Blowfish::Blowfish(const Blowfish& other) = default;
Blowfish& Blowfish::operator=(const Blowfish& other) = default;
Blowfish::~Blowfish() = default;

void Blowfish::SetDefaultKey(const ByteArray& key) {
  MutexLocker lock(DefaultKeyMutex());
  DefaultKeyStorage() = key.Clone();
}

ByteArray Blowfish::GetDefaultKey() {
  MutexLocker lock(DefaultKeyMutex());
  // Cloned under the lock, so the caller's array is independent of a later SetDefaultKey.
  return DefaultKeyStorage().Clone();
}

void Blowfish::Key(const uint8_t* key, int keyLength, const Block& initialVector) {
  m_state.Release();
  // Without key bytes m_state stays null, which is the state that Process refuses.
  if (!key || keyLength <= 0) return;
  if (keyLength > MaxKeyLength) keyLength = MaxKeyLength;

  RefCounted<State> state = RefCounted<State>::Make();
  State& st = *state;
  st.initialVector = initialVector;
  st.chain = initialVector;
  std::memcpy(st.p, BlowfishTables::kInitialP, sizeof st.p);
  std::memcpy(st.s, BlowfishTables::kInitialS, sizeof st.s);

  int at = 0;
  // The key repeats until all 18 words are mixed in. A 3-byte key 01 02 03 gives the words
  // 01020301, 02030102, 03010203, and then the same three again.
  for (uint32_t& word : st.p) {
    uint32_t data = 0;
    for (int k = 0; k < 4; ++k) {
      data = (data << 8) | key[at];
      at = (at + 1) % keyLength;
    }
    word ^= data;
  }

  // left and right carry over from one encryption to the next, through p and on into s, and each
  // result at once replaces table words that the following encryption uses. The order of these
  // loops is therefore part of the key schedule.
  uint32_t left = 0, right = 0;
  for (int i = 0; i < 18; i += 2) {
    st.EncryptBlock(left, right);
    st.p[i] = left;
    st.p[i + 1] = right;
  }
  for (auto& box : st.s)
    for (int i = 0; i < 256; i += 2) {
      st.EncryptBlock(left, right);
      box[i] = left;
      box[i + 1] = right;
    }
  m_state = std::move(state);
}

// ---- Blocks

bool Blowfish::Process(ByteArray& bytes, int mode, bool encrypt) {
  const int length = bytes.Length();
  uint8_t* data = bytes.Data();
  // Checked before the first block, so a refused call leaves both the bytes and the chain
  // untouched.
  if (m_state.IsNull() || !data || length % BlockLength != 0) return false;
  State& st = *m_state;
  const bool cbc = mode == Cbc;
  for (int offset = 0; offset < length; offset += BlockLength) {
    uint8_t* block = data + offset;
    Block ciphertext;
    // Decryption overwrites the block in place, but CBC needs its ciphertext afterwards as the
    // chain for the next block.
    if (!encrypt) std::memcpy(ciphertext.data(), block, BlockLength);
    if (encrypt && cbc)
      for (int i = 0; i < BlockLength; ++i) block[i] ^= st.chain[i];
    uint32_t left = Internal::ReadBigEndian32(block), right = Internal::ReadBigEndian32(block + 4);
    if (encrypt)
      st.EncryptBlock(left, right);
    else
      st.DecryptBlock(left, right);
    Internal::WriteBigEndian32(left, block);
    Internal::WriteBigEndian32(right, block + 4);
    // ECB neither reads nor moves the chain. In CBC the chain lasts beyond the call, so two 8-byte
    // calls give the same result as one of 16 bytes. Encryption and decryption use the same chain,
    // so call ResetChain before changing direction or starting a new message.
    if (!cbc) continue;
    if (encrypt) {
      std::memcpy(st.chain.data(), block, BlockLength);
    } else {
      for (int i = 0; i < BlockLength; ++i) block[i] ^= st.chain[i];
      st.chain = ciphertext;
    }
  }
  return true;
}

bool Blowfish::EncryptInPlace(ByteArray& bytes, int mode) { return Process(bytes, mode, true); }

bool Blowfish::DecryptInPlace(ByteArray& bytes, int mode) { return Process(bytes, mode, false); }

ByteArray Blowfish::Encrypt(const ByteArray& bytes, int mode) {
  ByteArray copy = bytes.Clone();
  return EncryptInPlace(copy, mode) ? copy : ByteArray();
}

ByteArray Blowfish::Decrypt(const ByteArray& bytes, int mode) {
  ByteArray copy = bytes.Clone();
  return DecryptInPlace(copy, mode) ? copy : ByteArray();
}

Blowfish::Block Blowfish::ResetChain() {
  if (m_state.IsNull()) return kZeroBlock;
  m_state->chain = m_state->initialVector;
  return m_state->chain;
}

Blowfish::Block Blowfish::GetChain() const {
  return m_state.IsNull() ? kZeroBlock : m_state->chain;
}

// ---- Text

String Blowfish::EncryptToHex(const String& text) {
  if (text.IsEmpty() || m_state.IsNull()) return {};
  const ByteArray utf8 = text.ToUtf8(EncodingFlags::NoTerminator);
  const int length = utf8.Length();
  // Rounds up to whole blocks: 5 bytes take 8, 8 stay 8, and 9 take 16.
  ByteArray padded((length + BlockLength - 1) / BlockLength * BlockLength);
  if (length > 0) std::memcpy(padded.Data(), utf8.ConstData(), static_cast<size_t>(length));
  if (!EncryptInPlace(padded, Ecb)) return {};
  return padded.ToHex();
}

String Blowfish::DecryptFromHex(const String& hex) {
  if (hex.IsEmpty()) return {};
  ByteArray bytes = ByteArray::FromHex(hex);
  if (bytes.IsEmpty() || !DecryptInPlace(bytes, Ecb)) return {};
  // The padding length is not stored, so it is found by counting back over zeros: 61 62 63 and
  // five zero bytes give length 3. Text that itself ended in NUL characters loses them here.
  int length = bytes.Length();
  const uint8_t* data = bytes.ConstData();
  while (length > 0 && data[length - 1] == 0) --length;
  if (length == 0) return {};
  return String::FromUtf8(reinterpret_cast<const char*>(data), length);
}

namespace {

// Each call runs the whole key schedule again, so a Blowfish object is cheaper for many texts
// under one key.
Blowfish OneShotCipher(const String& keyText) {
  if (keyText.IsEmpty()) return Blowfish();
  return Blowfish(keyText.ToUtf8(EncodingFlags::NoTerminator));
}

}  // namespace

String EncryptToHex(const String& text, const String& keyText) {
  return OneShotCipher(keyText).EncryptToHex(text);
}

String DecryptFromHex(const String& hex, const String& keyText) {
  return OneShotCipher(keyText).DecryptFromHex(hex);
}

}  // namespace Ryx::Crypto
