/*
 * Keeps the address, login and certificate settings of one device as its own copies and sends
 * requests with them. The address has two forms, a complete URL or host, port and secure flag, and
 * GetUrl prefers the complete one. Changing any of the parts therefore drops the stored URL, while
 * the parts survive SetUrl and count again once the URL is set to null. Request builds the URL
 * anew for each call and reuses one request object.
 */
#include "kit/core/Device.h"

#include <cstdio>
#include <cstring>

#include "kit/core/Alloc.h"
#include "kit/core/Messages.h"

namespace Vask {

namespace {

// Secrets are overwritten before their memory goes back. The copy comes
// first, so that a setter fed the text it holds keeps it.
bool copy_secret(char** field, const char* text) {
  // If no memory is left, the old secret is still wiped and freed, and the field becomes null with
  // a false result. A null text clears the field and succeeds.
  char* copy = nullptr;
  if (text) {
    size_t length = std::strlen(text);
    copy = static_cast<char*>(vask_malloc(length + 1));
    if (copy) std::memcpy(copy, text, length + 1);
  }
  vask_free_text_wiped(*field);
  *field = copy;
  return !text || copy;
}

}  // namespace

Device::Device()
    : m_request(nullptr),
      m_userName(nullptr),
      m_password(nullptr),
      m_url(nullptr),
      m_host(nullptr),
      m_port(0),
      m_https(0),
      m_options{0, nullptr, nullptr, nullptr, nullptr, nullptr} {}

Device::~Device() {
  vask_free(m_userName);
  vask_free_text_wiped(m_password);
  vask_free(m_url);
  vask_free(m_host);
  // The options declare their texts const, but they are this object's own copies, made by
  // SetOptionText, and are freed here.
  vask_free(const_cast<char*>(m_options.clientCertificate));
  vask_free(const_cast<char*>(m_options.clientKey));
  vask_free_text_wiped(const_cast<char*>(m_options.keyPassword));
  vask_free(const_cast<char*>(m_options.caFile));
  vask_free(const_cast<char*>(m_options.crlFile));
  VASK_CLIENT_Request_Destroy(m_request);
}

// On failure the old value is gone as well: the field is null, not unchanged.
bool Device::CopyString(char** field, const char* text) {
  if (!text) {
    vask_free(*field);
    *field = nullptr;
    return true;
  }
  size_t length = std::strlen(text);
  // A fresh block, so a text that lies in the old one (a setter fed its own
  // getter) is still there while it is copied.
  char* copy = static_cast<char*>(vask_malloc(length + 1));
  if (copy) std::memcpy(copy, text, length + 1);
  vask_free(*field);
  *field = copy;
  return copy != nullptr;
}

bool Device::SetOptionText(const char** field, const char* text, bool secret) {
  // The copy functions need a pointer to a writable char pointer, so they work on a local one. It
  // is stored back even on failure, because the old block has been freed by then.
  char* value = const_cast<char*>(*field);
  bool ok = secret ? copy_secret(&value, text) : CopyString(&value, text);
  *field = value;
  return ok;
}

bool Device::SetUserName(const char* text) { return CopyString(&m_userName, text); }
bool Device::SetPassword(const char* text) { return copy_secret(&m_password, text); }
bool Device::SetUrl(const char* text) { return CopyString(&m_url, text); }

bool Device::SetHost(const IPAddress& address) {
  // Otherwise GetUrl would go on returning the old URL and ignore the new host.
  CopyString(&m_url, nullptr);
  char* host = static_cast<char*>(vask_realloc(m_host, 16));
  if (!host) {
    // A failed realloc leaves the old block allocated; it is freed so that no outdated host
    // remains in use.
    vask_free(m_host);
    m_host = nullptr;
    return false;
  }
  m_host = host;
  if (!address.ToString(m_host, 16)) {
    // Leaves valid empty text in place of whatever a failed conversion wrote.
    m_host[0] = '\0';
    return false;
  }
  return true;
}

void Device::SetPort(uint16_t port) {
  CopyString(&m_url, nullptr);
  m_port = port;
}

void Device::SetSecure(bool https) {
  CopyString(&m_url, nullptr);
  m_https = https ? 1 : 0;
}

bool Device::SetClientCertificateFile(const char* path) {
  return SetOptionText(&m_options.clientCertificate, path, false);
}
bool Device::SetClientKeyFile(const char* path) { return SetOptionText(&m_options.clientKey, path, false); }
bool Device::SetKeyPassword(const char* text) { return SetOptionText(&m_options.keyPassword, text, true); }
bool Device::SetCaFile(const char* path) { return SetOptionText(&m_options.caFile, path, false); }
bool Device::SetCrlFile(const char* path) { return SetOptionText(&m_options.crlFile, path, false); }

// Both branches return a new block that the caller must release with vask_free, or null when
// memory runs out.
char* Device::GetUrl() const {
  if (m_url) return vask_strndup(m_url, std::strlen(m_url));
  const char* host = m_host ? m_host : "";
  size_t size = std::strlen(host) + 15;
  char* url = static_cast<char*>(vask_malloc(size));
  if (!url) return nullptr;
  std::snprintf(url, size, VASK_URL_FORMAT, m_https ? "s" : "", host, static_cast<unsigned>(m_port));
  return url;
}

int Device::Request(int timeoutSeconds, const VASK_CLIENT_Module* module, int method, const VASK_XML_Struct* input,
                    VASK_XML_Struct* output) {
  char* url = GetUrl();
  if (!url) return VASK_CLIENT_OUT_OF_MEMORY;
  // The call gets a copy of the struct, so changes to its fields do not reach the device. The
  // texts it points to are still the device's own.
  VASK_CLIENT_Options options = m_options;
  // Created at the first request and kept for later ones, until the destructor destroys it.
  if (!m_request) m_request = VASK_CLIENT_Request_Create();
  int result = VASK_CLIENT_Request_Call(m_request, url, m_userName, m_password, &options, timeoutSeconds, module,
                                        method, input, output);
  vask_free(url);
  return result;
}

}  // namespace Vask
