// A small certificate authority made at run time (nothing is kept on disk
// beyond the object's life): PEM files for the TLS peers and their clients.
#pragma once

#include <string>

namespace sim {

class TestCertificates {
 public:
  // Generates every file into a fresh folder under /tmp; Ok() tells whether it worked.
  TestCertificates();
  // Removes the folder.
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  bool Ok() const { return m_ok; }
  const std::string& Folder() const { return m_folder; }

  std::string caFile;            // the authority's certificate
  std::string otherCaFile;       // an unrelated authority: verifies nothing here
  std::string serverCertificateFile;  // for IP address 127.0.0.1 only, signed by the authority
  std::string serverKeyFile;          // unencrypted
  std::string clientCertificateFile;  // signed by the authority
  std::string clientKeyFile;          // encrypted with clientKeyPassword
  std::string clientKeyPassword;
  std::string crlRevokingServerFile;  // the authority's list, revoking the server certificate
  std::string crlEmptyFile;           // the authority's list, revoking nothing

 private:
  bool Generate();

  std::string m_folder;
  bool m_ok = false;
};

}  // namespace sim
