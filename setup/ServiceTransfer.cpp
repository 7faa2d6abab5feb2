/*
 * Decides from its text alone whether a service address may be used, and makes the curl handle for
 * a transfer.
 */
#include "setup/ServiceTransfer.h"

#include "platform/core/Array.h"

namespace {

// Dotted 127.x.y.z.
bool IsLoopbackLiteral(const Ryx::String& host) {
  const Ryx::Array<Ryx::String> parts = host.Split('.');
  if (parts.Size() != 4 || parts[0] != "127") return false;
  for (const Ryx::String& part : parts) {
    int value = -1;
    if (part.IsEmpty() || part.Length() > 3 || !part.ToInt(value) || value < 0 || value > 255) return false;
  }
  return true;
}

}  // namespace

bool IsHttpsOrLoopbackAddress(const Ryx::String& uri) {
  const Ryx::String lower = uri.ToLowerAscii();
  if (lower.StartsWith("https://")) return true;
  if (!lower.StartsWith("http://")) return false;
  // Lowering ASCII letters keeps the length, so the seven characters of the matched scheme can be
  // cut from the original.
  const Ryx::String rest = uri.Substring(7);
  int end = rest.IndexOfAny(":/?#");
  if (end < 0) end = rest.Length();
  return IsLoopbackLiteral(rest.Substring(0, end));
}

CURL* CreateServiceTransferHandle() { return curl_easy_init(); }
