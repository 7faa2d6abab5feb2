/*
 * Decides whether the Internet is reachable by loading a known page and looking for a fixed text
 * in it. An answer with status 200 alone is not enough, because a login page of a network can give
 * that too. HasInternetConnection makes up to two tries, and CheckOnce feeds each body piece by
 * piece to a MarkerSearch.
 */
#include "setup/InternetCheck.h"

#include <cstring>
#include <string>

#include "setup/RouterOperations.h"
#include "setup/SetupLog.h"
#include "setup/SetupUtilities.h"
#include "setup/WebTransfer.h"

namespace {

using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;

constexpr char kMarker[] = "The answer is 42";
// The array's size counts the terminating zero, so 17 less 1 gives 16.
constexpr size_t kMarkerLength = sizeof kMarker - 1;
constexpr long kTimeoutSeconds = 5;
constexpr int kWriteError = 23;

// Looks for the marker across the pieces of a body while keeping only the
// marker's length less one of what came before: flat memory whatever the
// page's size, and nothing once it is found.
class MarkerSearch {
 public:
  // The new piece is joined to the kept tail before the search, so a marker cut in two is found:
  // "The answer" at the end of one piece and " is 42" at the start of the next meet in the window.
  void Add(const char* bytes, size_t length) {
    if (m_found) return;
    m_window.append(bytes, length);
    if (m_window.find(kMarker) != std::string::npos) {
      m_found = true;
      m_window.clear();
      m_window.shrink_to_fit();
      return;
    }
    // 15 bytes are kept, the most that can be an unfinished marker of 16; fewer could lose one cut
    // before its last byte.
    if (m_window.size() > kMarkerLength - 1) m_window.erase(0, m_window.size() - (kMarkerLength - 1));
  }
  bool Found() const { return m_found; }

 private:
  std::string m_window;
  bool m_found = false;
};

// One try: 0 when the marker came with status 200, else 1, whether the transfer, the status or the
// text was wrong.
int32_t CheckOnce(const std::string& url) {
  MarkerSearch search;
  WebTransfer transfer;
  transfer.SetUrl(url);
  transfer.SetTimeoutSeconds(kTimeoutSeconds);
  transfer.SetBodySink([&search](const char* bytes, size_t length) {
    search.Add(bytes, length);
    // The sink goes on accepting bytes after the marker is found, so the transfer ends normally
    // and its status can be read.
    return true;
  });
  const int code = transfer.Perform();
  if (code != 0 && code != kWriteError)
    SetupLog().Write(Error, "Curl failed with error \"%1\"", Ryx::String::FromUtf8(transfer.ErrorText().c_str()));
  if (code != 0) {
    SetupLog().Write(Error, "HasInternetConnection : failed with CURL error %1 (%2).", code,
                     Ryx::String::FromUtf8(WebTransfer::CodeText(code).c_str()));
    return 1;
  }
  const long status = transfer.Status();
  if (status == 200) {
    SetupLog().Write(Info, "HasInternetConnection : Internet Connected = %1",
                     Ryx::String(search.Found() ? "true" : "false"));
    return search.Found() ? 0 : 1;
  }
  SetupLog().Write(Error, "HasInternetConnection : failed with HTTP status %1.", static_cast<int>(status));
  return 1;
}

}  // namespace

int32_t HasInternetConnection(RouterOperations* router) {
  RouterOperations& operations = router != nullptr ? *router : RouterOperations::Instance();
  const std::string url = GetInternetCheckUrl().ToUtf8String();
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (CheckOnce(url) == 0) {
      SetupLog().Write(Info, "HasInternetConnection : internet connection found");
      return 0;
    }
    SetupLog().Write(Info, "HasInternetConnection : Retrying internet check after flushing DNS cache");
    // A name looked up before the connection worked may be cached with a wrong or failed answer;
    // flushing makes the next try look it up again.
    operations.FlushDnsCache();
  }
  SetupLog().Write(Info, "HasInternetConnection - internet connection not found");
  return 1;
}
