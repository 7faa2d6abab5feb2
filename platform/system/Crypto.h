#pragma once
// Digests and checksums. SHA-1, HMAC-SHA1, PBKDF2 and CRC-32 are our own code;
// MD5 comes from libcrypto. Nothing here logs: failures are empty results.

#include <cstdint>
#include <vector>

#include "platform/core/Array.h"
#include "platform/core/ByteArray.h"
#include "platform/core/String.h"
#include "platform/system/FileStream.h"

struct evp_md_st;
struct evp_md_ctx_st;

namespace Ryx::Crypto {

inline constexpr int Sha1Length = 20;
inline constexpr int Md5Length = 16;
// PBKDF2 refuses salts and key lengths above this many bytes.
inline constexpr int Pbkdf2MaxLength = 1048576;

// ---- Incremental SHA-1: any number of Updates, then one Final (which leaves
// the stream spent). The length counts bytes in 64 bits.
class Sha1Stream {
 public:
  static constexpr int kBlockLength = 64;

  void Update(const void* data, unsigned length);
  void Final(uint8_t digest[Sha1Length]);

 private:
  void Compress(const uint8_t* block);

  uint32_t m_state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  uint64_t m_count = 0;
  uint8_t m_block[kBlockLength] = {};
  unsigned m_filled = 0;
};

// ---- SHA-1 (messages up to 2^32 - 1 bytes)
void Sha1(const void* data, unsigned length, uint8_t digest[Sha1Length]);
ByteArray Sha1(const ByteArray& data);  // 20 bytes

// ---- HMAC-SHA1 with a 64-byte block
void HmacSha1(const void* message, unsigned messageLength, const void* key, unsigned keyLength,
              uint8_t digest[Sha1Length]);
ByteArray HmacSha1(const ByteArray& message, const ByteArray& key);  // 20 bytes

// ---- PBKDF2 over HMAC-SHA1, the password as the HMAC key. Empty for an empty
// password, an empty salt or one above Pbkdf2MaxLength, iterations below 1, or a
// key length outside 1..Pbkdf2MaxLength.
ByteArray Pbkdf2HmacSha1(const ByteArray& password, const ByteArray& salt, int iterations,
                         int keyLength);
ByteArray Pbkdf2HmacSha1(const void* password, int passwordLength, const void* salt, int saltLength,
                         int iterations, int keyLength);

// ---- CRC-32 (IEEE 802.3, as zlib's crc32). The chained forms continue the
// checksum held in crc (0 to start) and leave it unchanged for what they
// cannot read, so an unreadable file counts as an empty one.
void Crc32Update(const void* data, int length, int& crc);
void Crc32Update(uint8_t byte, int& crc);
void Crc32Update(const ByteArray& bytes, int& crc);
void Crc32Update(FileStream file, int& crc);  // the rest of the stream
void Crc32Update(const String& path, int& crc);
void Crc32Update(const Array<String>& paths, int& crc);
void Crc32Update(const std::vector<String>& paths, int& crc);

int Crc32(const void* data, int length);
int Crc32(uint8_t byte);
int Crc32(const ByteArray& bytes);
int Crc32(FileStream file);
int Crc32OfFile(const String& path);
int Crc32(const Array<String>& paths);
int Crc32(const std::vector<String>& paths);

// ---- MD5: one object per computation.
class Md5 {
 public:
  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  bool IsOk() const { return m_ok; }
  // False when finished, not ok, length < 0, or null data with a length.
  bool Update(const void* data, int length);
  // Finishes on the first call (16 bytes, or empty when that fails); every
  // call returns the same stored digest.
  ByteArray Final();

 private:
  bool m_ok = false;
  bool m_finished = false;
  ByteArray m_digest;
  evp_md_st* m_method = nullptr;
  evp_md_ctx_st* m_context = nullptr;
};

// Empty when MD5 is unavailable, an update fails or the file cannot be opened.
ByteArray Md5OfBytes(const ByteArray& bytes);
ByteArray Md5OfFile(const String& path);

}  // namespace Ryx::Crypto
