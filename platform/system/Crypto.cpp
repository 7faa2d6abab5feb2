/*
 * Turns buffers, streams and files into digests, checksums and derived keys. The SHA-1 code is
 * layered: PBKDF2 drives a keyed HMAC object, which copies two prepared Sha1Stream states for each
 * message, and full 64-byte blocks end up in Compress. The CRC-32 overloads all narrow down to one
 * table loop that carries the caller's running value by reference. MD5 keeps its state in an
 * OpenSSL context, which the object frees when it is destroyed.
 */
#include "platform/system/Crypto.h"

#include <openssl/evp.h>

#include <cstring>

#include "platform/system/BigEndian.h"

namespace Ryx::Crypto {

// ---- SHA-1

namespace {

// bits must lie in 1..31, because shifting a 32-bit value by 32 is undefined; the callers pass 1,
// 5 and 30.
inline uint32_t RotateLeft(uint32_t value, int bits) {
  return (value << bits) | (value >> (32 - bits));
}

using Internal::ReadBigEndian32;
using Internal::WriteBigEndian32;

constexpr int kSha1BlockLength = 64;

}  // namespace

// A full block is compressed at once, so m_filled is below 64 between calls. On a fresh stream 100
// bytes compress one block and leave 36 waiting in m_block.
void Sha1Stream::Update(const void* data, unsigned length) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  m_count += length;
  while (length > 0) {
    unsigned take = kBlockLength - m_filled;
    if (take > length) take = length;
    std::memcpy(m_block + m_filled, bytes, take);
    m_filled += take;
    bytes += take;
    length -= take;
    if (m_filled == kBlockLength) {
      Compress(m_block);
      m_filled = 0;
    }
  }
}

void Sha1Stream::Final(uint8_t digest[Sha1Length]) {
  // The padding below goes straight into m_block and not through Update, so it never enters the
  // message length.
  const uint64_t bits = m_count * 8;
  m_block[m_filled++] = 0x80;
  // The last 8 bytes of the final block hold the bit length. A 55-byte message gives m_filled 56
  // and still fits; a 56-byte one gives 57, so this block is zero-filled and compressed and the
  // length goes into another.
  if (m_filled > kBlockLength - 8) {
    std::memset(m_block + m_filled, 0, kBlockLength - m_filled);
    Compress(m_block);
    m_filled = 0;
  }
  std::memset(m_block + m_filled, 0, kBlockLength - 8 - m_filled);
  WriteBigEndian32(static_cast<uint32_t>(bits >> 32), m_block + 56);
  WriteBigEndian32(static_cast<uint32_t>(bits), m_block + 60);
  Compress(m_block);
  for (int i = 0; i < 5; ++i) WriteBigEndian32(m_state[i], digest + 4 * i);
}

void Sha1Stream::Compress(const uint8_t* block) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i) w[i] = ReadBigEndian32(block + 4 * i);
  // Stretches the 16 message words to 80, each mixed from four earlier ones, so the loop must run
  // upwards.
  for (int i = 16; i < 80; ++i) w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3], e = m_state[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    // The sums rely on unsigned wrap-around modulo 2^32. t has to be computed before the variables
    // shift down, since it reads the old a to e.
    const uint32_t t = RotateLeft(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = RotateLeft(b, 30);
    b = a;
    a = t;
  }
  m_state[0] += a;
  m_state[1] += b;
  m_state[2] += c;
  m_state[3] += d;
  m_state[4] += e;
}

namespace {

// HMAC-SHA1 with the padded key's two states taken once, so PBKDF2 does not
// rehash the key for every iteration.
class HmacSha1Stream {
 public:
  HmacSha1Stream(const void* key, unsigned keyLength) {
    uint8_t block[kSha1BlockLength] = {};
    // A key over 64 bytes is replaced by its 20-byte digest; one of exactly 64 is used as it is.
    // Shorter contents stay zero-padded from the initialiser.
    if (keyLength > kSha1BlockLength)
      Sha1(key, keyLength, block);
    else if (keyLength > 0)
      std::memcpy(block, key, keyLength);
    uint8_t pad[kSha1BlockLength];
    for (int i = 0; i < kSha1BlockLength; ++i) pad[i] = block[i] ^ 0x36;
    // The pad is exactly one block, so it is compressed at once and m_filled returns to 0: the
    // saved state carries no pending bytes.
    m_inner.Update(pad, kSha1BlockLength);
    for (int i = 0; i < kSha1BlockLength; ++i) pad[i] = block[i] ^ 0x5C;
    m_outer.Update(pad, kSha1BlockLength);
  }

  // Works on copies because Final spends a stream, which leaves this object reusable. The message
  // is fully consumed before digest is written, so both may be the same buffer, as in the PBKDF2
  // loop.
  void Mac(const void* message, unsigned length, uint8_t digest[Sha1Length]) const {
    Sha1Stream inner = m_inner;
    inner.Update(message, length);
    uint8_t innerDigest[Sha1Length];
    inner.Final(innerDigest);
    Sha1Stream outer = m_outer;
    outer.Update(innerDigest, Sha1Length);
    outer.Final(digest);
  }

 private:
  Sha1Stream m_inner;
  Sha1Stream m_outer;
};

}  // namespace

void Sha1(const void* data, unsigned length, uint8_t digest[Sha1Length]) {
  Sha1Stream context;
  // Null data is hashed as the empty message, whatever length says.
  if (data) context.Update(data, length);
  context.Final(digest);
}

ByteArray Sha1(const ByteArray& data) {
  ByteArray digest(Sha1Length);
  Sha1(data.ConstData(), static_cast<unsigned>(data.Length()), digest.Data());
  return digest;
}

void HmacSha1(const void* message, unsigned messageLength, const void* key, unsigned keyLength,
              uint8_t digest[Sha1Length]) {
  const HmacSha1Stream context(key, key ? keyLength : 0);
  context.Mac(message, message ? messageLength : 0, digest);
}

ByteArray HmacSha1(const ByteArray& message, const ByteArray& key) {
  ByteArray digest(Sha1Length);
  HmacSha1(message.ConstData(), static_cast<unsigned>(message.Length()), key.ConstData(),
           static_cast<unsigned>(key.Length()), digest.Data());
  return digest;
}

// ---- PBKDF2

ByteArray Pbkdf2HmacSha1(const ByteArray& password, const ByteArray& salt, int iterations,
                         int keyLength) {
  return Pbkdf2HmacSha1(password.ConstData(), password.Length(), salt.ConstData(), salt.Length(),
                        iterations, keyLength);
}

ByteArray Pbkdf2HmacSha1(const void* password, int passwordLength, const void* salt, int saltLength,
                         int iterations, int keyLength) {
  if (!password || passwordLength <= 0 || !salt || saltLength <= 0 ||
      saltLength > Pbkdf2MaxLength || iterations < 1 || keyLength < 1 ||
      keyLength > Pbkdf2MaxLength)
    return {};

  const HmacSha1Stream prf(password, static_cast<unsigned>(passwordLength));
  // Room for the salt plus a 4-byte block number; the salt limit checked above keeps this sum far
  // from int overflow.
  ByteArray saltAndIndex(saltLength + 4);
  uint8_t* counted = saltAndIndex.Data();
  std::memcpy(counted, salt, static_cast<size_t>(saltLength));

  ByteArray key(keyLength);
  uint8_t* out = key.Data();
  int produced = 0;
  // Block numbers start at 1, as PBKDF2 defines. A 50-byte key takes three rounds, giving 20, 20
  // and 10 bytes.
  for (uint32_t blockIndex = 1; produced < keyLength; ++blockIndex) {
    WriteBigEndian32(blockIndex, counted + saltLength);
    uint8_t u[Sha1Length];
    uint8_t block[Sha1Length];
    prf.Mac(counted, static_cast<unsigned>(saltLength + 4), u);
    std::memcpy(block, u, Sha1Length);
    // Starts at 1 because the Mac over salt and number was already the first iteration; with
    // iterations 1 the block is that value alone.
    for (int j = 1; j < iterations; ++j) {
      prf.Mac(u, Sha1Length, u);
      for (int i = 0; i < Sha1Length; ++i) block[i] ^= u[i];
    }
    const int take = keyLength - produced < Sha1Length ? keyLength - produced : Sha1Length;
    std::memcpy(out + produced, block, static_cast<size_t>(take));
    produced += take;
  }
  return key;
}

// ---- CRC-32

namespace {

struct Crc32Table {
  uint32_t entries[256];
  constexpr Crc32Table() : entries() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      // Eight steps of the bit-reversed polynomial, one for each bit of n, lowest bit first.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
  }
};

constexpr Crc32Table kCrc32Table;

constexpr int kFileBlockLength = 1024;

}  // namespace

void Crc32Update(const void* data, int length, int& crc) {
  if (!data || length <= 0) return;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // Undoes the inversion made on the way out, so chained calls give the same result as one call
  // over the joined bytes. A starting crc of 0 becomes 0xFFFFFFFF here.
  uint32_t c = ~static_cast<uint32_t>(crc);
  for (int i = 0; i < length; ++i) c = kCrc32Table.entries[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  crc = static_cast<int>(~c);
}

void Crc32Update(uint8_t byte, int& crc) { Crc32Update(&byte, 1, crc); }

void Crc32Update(const ByteArray& bytes, int& crc) {
  Crc32Update(bytes.ConstData(), bytes.Length(), crc);
}

void Crc32Update(FileStream file, int& crc) {
  if (file.IsNull()) return;
  uint8_t block[kFileBlockLength];
  for (int got; (got = file.Read(block, kFileBlockLength)) > 0;) Crc32Update(block, got, crc);
}

void Crc32Update(const String& path, int& crc) {
  Crc32Update(FileStream::Open(path, FileStream::ReadMode), crc);
}

// The contents run on in list order as if they were one file; neither the paths nor the boundaries
// between files enter the checksum.
void Crc32Update(const Array<String>& paths, int& crc) {
  for (const String& path : paths) Crc32Update(path, crc);
}

void Crc32Update(const std::vector<String>& paths, int& crc) {
  for (const String& path : paths) Crc32Update(path, crc);
}

namespace {

// The argument's type picks the Crc32Update overload, and each computation starts from 0.
template <class Source>
int Crc32From(const Source& source) {
  int crc = 0;
  Crc32Update(source, crc);
  return crc;
}

}  // namespace

int Crc32(const void* data, int length) {
  int crc = 0;
  Crc32Update(data, length, crc);
  return crc;
}

int Crc32(uint8_t byte) { return Crc32From(byte); }
int Crc32(const ByteArray& bytes) { return Crc32From(bytes); }
int Crc32(FileStream file) { return Crc32From(file); }
int Crc32OfFile(const String& path) { return Crc32From(path); }
int Crc32(const Array<String>& paths) { return Crc32From(paths); }
int Crc32(const std::vector<String>& paths) { return Crc32From(paths); }

// ---- MD5

Md5::Md5() {
  m_method = EVP_MD_fetch(nullptr, "MD5", nullptr);
  m_context = EVP_MD_CTX_new();
  m_ok = m_method && m_context && EVP_DigestInit_ex(m_context, m_method, nullptr) == 1;
  // Both free functions accept null, so this covers a failure at any of the three steps. Clearing
  // the pointers keeps the destructor from freeing them twice.
  if (!m_ok) {
    EVP_MD_CTX_free(m_context);
    EVP_MD_free(m_method);
    m_context = nullptr;
    m_method = nullptr;
  }
}

Md5::~Md5() {
  EVP_MD_CTX_free(m_context);
  EVP_MD_free(m_method);
}

bool Md5::Update(const void* data, int length) {
  if (m_finished || !m_ok || length < 0 || (!data && length != 0)) return false;
  // An empty update succeeds without reaching the library, so null data with length 0 is accepted.
  if (length == 0) return true;
  return EVP_DigestUpdate(m_context, data, static_cast<size_t>(length)) == 1;
}

ByteArray Md5::Final() {
  if (m_finished) return m_digest;
  // Set before the m_ok check, so a failed object also counts as finished and m_digest stays empty
  // for later calls.
  m_finished = true;
  if (!m_ok) return m_digest;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(m_context, digest, &length) == 1 && length == Md5Length)
    m_digest = ByteArray(digest, Md5Length);
  return m_digest;
}

ByteArray Md5OfBytes(const ByteArray& bytes) {
  Md5 md5;
  if (!md5.Update(bytes.ConstData(), bytes.Length())) return {};
  return md5.Final();
}

// An empty file gives the 16-byte digest of the empty message, which sets it apart from a file
// that cannot be opened.
ByteArray Md5OfFile(const String& path) {
  FileStream file = FileStream::Open(path, FileStream::ReadMode);
  if (file.IsNull()) return {};
  Md5 md5;
  uint8_t block[kFileBlockLength];
  for (int got; (got = file.Read(block, kFileBlockLength)) > 0;)
    if (!md5.Update(block, got)) return {};
  return md5.Final();
}

}  // namespace Ryx::Crypto
