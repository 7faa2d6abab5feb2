// Request targets: Vask::ITarget sends one protocol request; Vask::Device is
// a router or web service reached over HTTP or HTTPS, holding its address,
// credentials and TLS options and one reused request object.
#pragma once

#include <cstdint>

#include "kit/core/Http.h"
#include "kit/core/Members.h"
#include "kit/core/Values.h"

namespace Vask {

class ITarget {
 public:
  virtual ~ITarget() {}
  // One request: module record, method row, input node (left unchanged) and the
  // output node that receives the answer; returns a kit result code.
  virtual int Request(int timeoutSeconds, const VASK_CLIENT_Module* module, int method,
                      const VASK_XML_Struct* input, VASK_XML_Struct* output) = 0;
};

class Device : public ITarget {
 public:
  Device();
  ~Device() override;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // The common body of the string setters: null frees the field; false (and the
  // field null) when memory runs out.
  static bool CopyString(char** field, const char* text);

  bool SetUserName(const char* text);
  bool SetPassword(const char* text);
  // The whole base URL; while set, host, port and https are ignored.
  bool SetUrl(const char* text);
  // Dotted text of the address (empty text for a blank one); drops the URL override.
  bool SetHost(const IPAddress& address);
  // Each drops the URL override.
  void SetPort(uint16_t port);
  void SetSecure(bool https);

  // TLS options (VASK_CLIENT_TLS_* flags and file paths).
  void SetTlsFlags(uint32_t flags) { m_options.flags = flags; }
  bool SetClientCertificateFile(const char* path);
  bool SetClientKeyFile(const char* path);
  bool SetKeyPassword(const char* text);
  bool SetCaFile(const char* path);
  bool SetCrlFile(const char* path);

  // New heap text (free with std::free), null when out of memory: the URL
  // override, else "http%s://%s:%u" from https, host and port.
  char* GetUrl() const;

  int Request(int timeoutSeconds, const VASK_CLIENT_Module* module, int method, const VASK_XML_Struct* input,
              VASK_XML_Struct* output) override;

  const char* GetUserName() const { return m_userName; }
  const char* GetHost() const { return m_host; }
  uint16_t GetPort() const { return m_port; }
  bool IsSecure() const { return m_https != 0; }
  const VASK_CLIENT_Options& GetOptions() const { return m_options; }
  // The kept request object, null before the first request.
  VASK_CLIENT_Request* GetRequestObject() const { return m_request; }

 private:
  bool SetOptionText(const char** field, const char* text, bool secret);

  VASK_CLIENT_Request* m_request;
  char* m_userName;
  char* m_password;
  char* m_url;
  char* m_host;
  uint16_t m_port;
  uint8_t m_https;
  VASK_CLIENT_Options m_options;
};

}  // namespace Vask
