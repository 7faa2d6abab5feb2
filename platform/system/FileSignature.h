#pragma once
// Signatures over a file's MD5 digest with DER keys, and PEM armour for keys.
//
// Not for new uses: with an RSA key this is RSASSA-PKCS1-v1_5 over MD5, which
// collisions make unsafe against a chosen document. Anything that verifies
// downloads should sign SHA-256 digests instead.

#include "platform/core/ByteArray.h"
#include "platform/core/String.h"

namespace Ryx::Crypto {

// Signatures are at most this long (RSA keys up to 16384 bits).
inline constexpr int MaxSignatureLength = 2048;

// The private key is DER that libcrypto's automatic reader accepts (PKCS #1
// RSA or PKCS #8); empty when the file or key cannot be read or signing fails.
// A file is read to its end: a read error on the way fails signing and
// verifying alike.
ByteArray SignFile(const String& path, const ByteArray& privateKey);
// The public key is a DER SubjectPublicKeyInfo. True only for a valid signature.
bool VerifyFile(const String& path, const ByteArray& signature, const ByteArray& publicKey);
// The same over the file's SHA-256 digest, for RSA (PKCS #1 v1.5) and ECDSA
// (DER signature) keys: what downloaded code is checked with. A signature
// longer than MaxSignatureLength is refused unread.
bool VerifyFileSha256(const String& path, const ByteArray& signature, const ByteArray& publicKey);

// The strict Base64 body between the armour lines; empty when a line is
// missing or the body is not Base64. Only the "RSA PRIVATE KEY" armour is
// read for private keys, so PKCS #8 PEM ("PRIVATE KEY") gives empty.
ByteArray PublicKeyFromPem(const String& text);
ByteArray PrivateKeyFromPem(const String& text);
ByteArray PublicKeyFromPemFile(const String& path);
ByteArray PrivateKeyFromPemFile(const String& path);

// Armour, CR LF, the Base64 in lines of 64, CR LF, armour, CR LF; empty for
// empty bytes. Private keys always get the "RSA PRIVATE KEY" armour, even for
// PKCS #8 DER.
String PublicKeyToPem(const ByteArray& der);
String PrivateKeyToPem(const ByteArray& der);

}  // namespace Ryx::Crypto
