/*
 * Generates two self-signed P-256 authorities and, under the first, a server and a client
 * certificate, then writes them as PEM with the two end keys and two revocation lists. The
 * constructor names the files in a new folder before it calls Generate, which writes to those same
 * paths, and the destructor unlinks them again. Keys and certificates stay in memory under
 * unique_ptr until everything has been written. A failure in a step comes back as null or false
 * and ends up in m_ok.
 */
#include "sim/http/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace sim {

namespace {

// With these deleters unique_ptr owns the OpenSSL objects, so the early returns below free
// whatever was already made.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

Key new_key() { return Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")); }

// Builds one extension from OpenSSL's configuration text. The context lends the certificates that
// some values are computed from: "hash" digests the subject's public key, and "keyid:always"
// copies the issuer's subject key identifier.
bool add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension) return false;
  bool ok = X509_add_ext(cert, extension, -1) == 1;
  // X509_add_ext stores a copy, so the extension is freed here whether or not adding worked.
  X509_EXTENSION_free(extension);
  return ok;
}

// A certificate for key, signed by issuerKey (itself when issuer is null).
Cert make_certificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer, EVP_PKEY* issuerKey,
                      bool authority, const char* subjectAltName) {
  Cert cert(X509_new());
  if (!cert) return nullptr;
  X509* c = cert.get();
  // The encoded version counts from zero: 2 means X.509 v3, the version that may carry extensions.
  X509_set_version(c, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
  // Starting an hour back keeps the certificate valid for a peer whose clock runs a little behind.
  X509_gmtime_adj(X509_getm_notBefore(c), -3600);
  X509_gmtime_adj(X509_getm_notAfter(c), 7 * 24 * 3600);
  X509_set_pubkey(c, key);
  X509_NAME* name = X509_get_subject_name(c);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Loopback Test"), -1, -1,
                             0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // A self-signed certificate is its own issuer. Its subject name must be complete by now, because
  // it is copied as the issuer name.
  X509* signer = issuer ? issuer : c;
  X509_set_issuer_name(c, X509_get_subject_name(signer));
  // The order matters for an authority: its authority key identifier is read from the subject key
  // identifier of the same certificate, which must therefore be added first. The public key has to
  // be set before both.
  bool ok = add_extension(c, signer, NID_basic_constraints, authority ? "critical,CA:TRUE" : "critical,CA:FALSE") &&
            add_extension(c, signer, NID_subject_key_identifier, "hash") &&
            add_extension(c, signer, NID_authority_key_identifier, "keyid:always") &&
            add_extension(c, signer, NID_key_usage,
                          authority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature");
  if (ok && subjectAltName) ok = add_extension(c, signer, NID_subject_alt_name, subjectAltName);
  if (ok && !authority) ok = add_extension(c, signer, NID_ext_key_usage, subjectAltName ? "serverAuth" : "clientAuth");
  // Signing comes last because the signature covers every field set above. X509_sign returns the
  // signature's size, so 0 is the failure.
  if (!ok || X509_sign(c, issuer ? issuerKey : key, EVP_sha256()) == 0) return nullptr;
  return cert;
}

template <typename Writer>
bool write_pem(const std::string& path, Writer writer) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return false;
  bool ok = writer(file);
  // fclose stands first so that the file is closed even when the writer failed. Its result counts
  // too, since buffered data may fail to reach the disk only then.
  return std::fclose(file) == 0 && ok;
}

bool write_certificate(const std::string& path, X509* cert) {
  return write_pem(path, [&](FILE* f) { return PEM_write_X509(f, cert) == 1; });
}

bool write_key(const std::string& path, EVP_PKEY* key, const std::string& password) {
  return write_pem(path, [&](FILE* f) {
    // An empty password writes the key in the clear; otherwise it is encrypted with AES-256-CBC
    // under the password.
    if (password.empty()) return PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    return PEM_write_PrivateKey(f, key, EVP_aes_256_cbc(), reinterpret_cast<const unsigned char*>(password.data()),
                                static_cast<int>(password.size()), nullptr, nullptr) == 1;
  });
}

bool write_crl(const std::string& path, X509* issuer, EVP_PKEY* issuerKey, const X509* revoked) {
  X509_CRL* crl = X509_CRL_new();
  if (!crl) return false;
  ASN1_TIME* now = X509_gmtime_adj(nullptr, -60);
  ASN1_TIME* next = X509_gmtime_adj(nullptr, 7 * 24 * 3600);
  // As with certificates the version counts from zero, so 1 means a v2 list.
  bool ok = now && next && X509_CRL_set_version(crl, 1) == 1 &&
            X509_CRL_set_issuer_name(crl, X509_get_subject_name(issuer)) == 1 &&
            X509_CRL_set1_lastUpdate(crl, now) == 1 && X509_CRL_set1_nextUpdate(crl, next) == 1;
  if (ok && revoked) {
    X509_REVOKED* entry = X509_REVOKED_new();
    ASN1_INTEGER* serial = const_cast<ASN1_INTEGER*>(X509_get0_serialNumber(revoked));
    ok = entry && X509_REVOKED_set_serialNumber(entry, serial) == 1 &&
         X509_REVOKED_set_revocationDate(entry, now) == 1 && X509_CRL_add0_revoked(crl, entry) == 1;
    // A successful add0 hands the entry over to the list. It is the last call in the chain, so
    // after any failure the entry still belongs to this function.
    if (!ok) X509_REVOKED_free(entry);
  }
  // The entries must be in their final order before signing, because the signature covers them.
  if (ok) ok = X509_CRL_sort(crl) == 1 && X509_CRL_sign(crl, issuerKey, EVP_sha256()) != 0;
  if (ok) ok = write_pem(path, [&](FILE* f) { return PEM_write_X509_CRL(f, crl) == 1; });
  ASN1_TIME_free(now);
  ASN1_TIME_free(next);
  X509_CRL_free(crl);
  return ok;
}

}  // namespace

TestCertificates::TestCertificates() {
  char folder[] = "/tmp/sim-certificates-XXXXXX";
  // mkdtemp replaces the X's in place, which is why the template is a writable array. On failure
  // m_folder stays empty and tells the destructor that there is nothing to remove.
  if (!mkdtemp(folder)) return;
  m_folder = folder;
  caFile = m_folder + "/ca.pem";
  otherCaFile = m_folder + "/other-ca.pem";
  serverCertificateFile = m_folder + "/server.pem";
  serverKeyFile = m_folder + "/server-key.pem";
  clientCertificateFile = m_folder + "/client.pem";
  clientKeyFile = m_folder + "/client-key.pem";
  clientKeyPassword = "loopback-client-key";
  crlRevokingServerFile = m_folder + "/revoking.crl";
  crlEmptyFile = m_folder + "/empty.crl";
  m_ok = Generate();
}

TestCertificates::~TestCertificates() {
  if (m_folder.empty()) return;
  // rmdir removes only an empty folder, so a file that Generate writes must also be listed here.
  // Unlinking one that was never written merely fails.
  for (const std::string* path : {&caFile, &otherCaFile, &serverCertificateFile, &serverKeyFile,
                                  &clientCertificateFile, &clientKeyFile, &crlRevokingServerFile, &crlEmptyFile}) {
    unlink(path->c_str());
  }
  rmdir(m_folder.c_str());
}

bool TestCertificates::Generate() {
  Key caKey = new_key(), otherKey = new_key(), serverKey = new_key(), clientKey = new_key();
  if (!caKey || !otherKey || !serverKey || !clientKey) return false;
  Cert ca = make_certificate(caKey.get(), "Loopback Test CA", 1, nullptr, nullptr, true, nullptr);
  Cert other = make_certificate(otherKey.get(), "Unrelated Test CA", 1, nullptr, nullptr, true, nullptr);
  if (!ca || !other) return false;
  // Serials need to be unique only within one issuer, so both authorities can use 1. The revoking
  // list identifies the server certificate by its serial, 2, which leaves the client's 3
  // unaffected.
  Cert server = make_certificate(serverKey.get(), "127.0.0.1", 2, ca.get(), caKey.get(), false, "IP:127.0.0.1");
  Cert client = make_certificate(clientKey.get(), "Loopback Test Client", 3, ca.get(), caKey.get(), false, nullptr);
  if (!server || !client) return false;
  return write_certificate(caFile, ca.get()) && write_certificate(otherCaFile, other.get()) &&
         write_certificate(serverCertificateFile, server.get()) && write_key(serverKeyFile, serverKey.get(), "") &&
         write_certificate(clientCertificateFile, client.get()) &&
         write_key(clientKeyFile, clientKey.get(), clientKeyPassword) &&
         write_crl(crlRevokingServerFile, ca.get(), caKey.get(), server.get()) &&
         write_crl(crlEmptyFile, ca.get(), caKey.get(), nullptr);
}

}  // namespace sim
