/*
 * Receives signed log uploads by POST, checks each one and keeps a record of what was sent and how
 * it was answered. Serve takes the request apart in order: query, service headers, the signed
 * Authorization text, then the multipart body, whose content is opened as a zip to list its
 * entries. The encoding and HMAC helpers recompute the signature from the configured key for
 * comparison with the one sent. Settings and records share one mutex, held only to copy the
 * settings and to append the finished record.
 */
#include "sim/upload/UploadPeer.h"

#include <minizip/unzip.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace sim::upload {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Empty parts are kept, so n separators always give n + 1 parts: "a&&b" gives "a", "" and "b", and
// an empty text gives one empty part. The field count in Serve relies on this.
std::vector<std::string> SplitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

// The value of name="..." in the text, "" when absent.
std::string Quoted(const std::string& text, const std::string& name) {
  const size_t at = text.find(name + "=\"");
  if (at == std::string::npos) return {};
  const size_t start = at + name.size() + 2;
  const size_t end = text.find('"', start);
  // A missing closing quote is treated like an absent name.
  return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

// The unzip library is given a path here, so the bytes pass through a temporary file, removed
// before returning. Bytes that cannot be written or opened as a zip give an empty list, which
// Serve answers with 400.
std::vector<std::string> ZipEntries(const std::string& bytes) {
  char path[] = "/tmp/sim-upload-XXXXXX";
  const int fd = mkstemp(path);
  std::vector<std::string> names;
  if (fd < 0) return names;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  unzFile zip = written ? unzOpen(path) : nullptr;
  // A null zip starts the loop at the end-of-list status, so the body is skipped without a
  // separate test.
  for (int status = zip ? unzGoToFirstFile(zip) : UNZ_END_OF_LIST_OF_FILE; status == UNZ_OK;
       status = unzGoToNextFile(zip)) {
    char name[512] = {};
    unz_file_info info{};
    // One byte less than the buffer is offered, and the buffer starts zeroed, so a name of 511
    // bytes or more is still terminated, cut to 511.
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) == UNZ_OK)
      names.push_back(name);
  }
  if (zip) unzClose(zip);
  unlink(path);
  return names;
}

// The one part of a multipart/form-data body: its name, file name and content.
bool ParseMultipart(const std::string& contentType, const std::string& body, Upload& upload, std::string& content) {
  const size_t at = contentType.find("boundary=");
  if (at == std::string::npos) return false;
  std::string boundary = contentType.substr(at + 9);
  // A quoted boundary ends at its closing quote, so parameters after it are dropped.
  if (!boundary.empty() && boundary.front() == '"') boundary = boundary.substr(1, boundary.find('"', 1) - 1);
  const std::string delimiter = "--" + boundary;
  const size_t first = body.find(delimiter);
  if (first == std::string::npos) return false;
  // The 2 skips the line break after the delimiter, so head starts at the part's first header.
  const size_t headStart = first + delimiter.size() + 2;
  const size_t headEnd = body.find("\r\n\r\n", headStart);
  if (headEnd == std::string::npos) return false;
  const std::string head = body.substr(headStart, headEnd - headStart);
  // The line break before the next delimiter belongs to the delimiter, not to the content.
  // Searching for both together keeps it out of the archive bytes, and a body without a closing
  // delimiter is refused.
  const size_t next = body.find("\r\n" + delimiter, headEnd + 4);
  if (next == std::string::npos) return false;
  upload.partName = Quoted(head, "name");
  upload.fileName = Quoted(head, "filename");
  content = body.substr(headEnd + 4, next - headEnd - 4);
  return true;
}

}  // namespace

// Decodes in a single pass, so "%252D" becomes "%2D" and not "-". A percent sign without two hex
// digits after it is kept as it stands, and a plus sign is not turned into a blank.
std::string PercentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() + 0 && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Encodes everything but ASCII letters and digits, including "-", "_", "." and "~", which many
// encoders leave alone: "A-1" becomes "A%2D1". The loop uses unsigned char so that bytes from 0x80
// up give valid indexes into digits.
std::string PercentEncodeStrict(const std::string& text) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

std::string Base64(const std::string& bytes) {
  // The extra byte is for the terminating zero EVP_EncodeBlock writes. A 20-byte HMAC needs 4 * 7
  // = 28 characters, so 29 bytes are reserved and the result is cut to 28.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(length));
  return out;
}

std::string Unbase64(const std::string& text) {
  std::string out(3 * (text.size() / 4) + 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (length < 0) return {};
  size_t size = static_cast<size_t>(length);
  // EVP_DecodeBlock counts the padding as zero bytes.
  if (!text.empty() && text.back() == '=') --size;
  // With the line above, this removes one byte per padding sign: 28 characters ending in a single
  // "=" decode to 21 bytes, of which 20 are real.
  if (text.size() > 1 && text[text.size() - 2] == '=') --size;
  out.resize(size);
  return out;
}

std::string HmacSha1(const std::string& key, const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), digest, &length);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

UploadPeer::UploadPeer(std::string address) : m_server(std::move(address)) {}

bool UploadPeer::Start(uint16_t port) {
  m_server.SetHandler([this](const HttpRequest& request) { return Serve(request); });
  return m_server.Start(port);
}

void UploadPeer::Set(const UploadSettings& settings) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_settings = settings;
}

std::vector<Upload> UploadPeer::Uploads() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_uploads;
}

HttpResponse UploadPeer::Serve(const HttpRequest& request) {
  UploadSettings settings;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    settings = m_settings;
  }
  const size_t question = request.target.find('?');
  const std::string path = request.target.substr(0, question);
  if (request.method != "POST" || path != kPath) return HttpResponse::Body(404, "not here", "text/plain");

  Upload upload;
  upload.target = request.target;
  if (question != std::string::npos) {
    for (const std::string& pair : SplitOn(request.target.substr(question + 1), '&')) {
      if (pair.empty()) continue;
      const size_t equals = pair.find('=');
      const std::string key = pair.substr(0, equals);
      // Keys are listed in the order sent, duplicates included, while the map keeps only the last
      // value of a repeated key. Only values are decoded; keys stay as sent.
      upload.queryKeys.push_back(key);
      upload.query[key] = equals == std::string::npos ? std::string() : PercentDecode(pair.substr(equals + 1));
    }
  }
  upload.serviceType = request.Header("X-Upload-Service-Type");
  upload.accessId = request.Header("X-Upload-Service-AccessId");
  // The whole header is decoded once, before its quoted fields are read. Escapes belonging to the
  // base string itself must survive this step, because the signature is computed over them.
  upload.authorization = PercentDecode(request.Header("Authorization"));
  const std::string base = Quoted(upload.authorization, "basestring");
  const std::string signature = Quoted(upload.authorization, "signature");
  upload.baseString = SplitOn(base, '&');
  // The base string must have five fields; the first, second and last are compared here, and the
  // third and fourth may hold anything. The last must be the strictly encoded "sn" of the query,
  // which ties the signature to the query. Looking up "sn" adds an empty entry to the map when it
  // was not sent, so queryKeys is the place to see whether it was.
  const bool fieldsFit = upload.baseString.size() == 5 && upload.baseString[0] == settings.accessId &&
                         upload.baseString[1] == "TCLOG" &&
                         upload.baseString[4] == PercentEncodeStrict(upload.query["sn"]) &&
                         upload.authorization.rfind("CreateUploadAuth basestring=\"", 0) == 0 &&
                         upload.authorization.find("\" version=\"1.0\"") != std::string::npos;
  // The configured key is Base64 text and is decoded before use. Without a key no signature is
  // accepted.
  upload.signatureValid =
      fieldsFit && !settings.signingKey.empty() && Base64(HmacSha1(Unbase64(settings.signingKey), base)) == signature;
  std::string content;
  if (ParseMultipart(request.Header("Content-Type"), request.body, upload, content))
    upload.zipEntries = ZipEntries(content);

  HttpResponse response;
  // The order decides which answer wins: authorization first, then the archive, then the redirect,
  // so a redirect is given only to an upload that passed both checks. A body that is not multipart
  // leaves zipEntries empty and ends in the 400.
  if (upload.serviceType != "TCLOG" || upload.accessId != settings.accessId || !upload.signatureValid)
    response = HttpResponse::Body(401, "unauthorized", "text/plain");
  else if (upload.zipEntries.empty() || upload.partName != upload.fileName)
    response = HttpResponse::Body(400, "no archive", "text/plain");
  else if (!settings.redirectTo.empty())
    response = HttpResponse::Redirect(307, settings.redirectTo);
  else
    response = HttpResponse::Body(settings.status, settings.status == 200 ? "{\"ok\":true}" : "failed", "text/plain");
  // The status is stored before the record is appended, so Uploads never returns one without its
  // answer. Refused uploads are kept too, but requests turned away with 404 are not.
  upload.answered = response.status;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_uploads.push_back(upload);
  return response;
}

}  // namespace sim::upload
