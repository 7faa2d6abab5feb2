/*
 * Formats log messages on the stack and passes them to a callback, doing nothing while none is
 * set. vask_log feeds the shared g_log to vask_log_to, which works on whichever callback it is
 * given. Text too long for its buffer is shortened through vask_utf8_cut.
 */
#include "kit/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
VASK_LogCallback g_log = {nullptr, nullptr};
constexpr size_t kLogBufferSize = 512;
}  // namespace

void VASK_XML_SetLogCallback(VASK_LogFunction function, void* context) {
  g_log.function = function;
  g_log.context = function ? context : nullptr;
}

bool vask_log_enabled() { return g_log.function != nullptr; }

size_t vask_utf8_cut(const char* text, size_t length) {
  // Step back over continuation bytes to the lead byte of the last sequence.
  size_t start = length;
  while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80 && length - start < 3) --start;
  // Empty input or one to three bare continuation bytes: no lead to judge by, so the length
  // stands.
  if (start == 0) return length;
  unsigned char lead = static_cast<unsigned char>(text[start - 1]);
  size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  size_t have = length - (start - 1);
  // For 61 E2 82 AC cut to 3, the lead E2 needs 3 bytes but has 2, so 1 is returned.
  return have < need ? start - 1 : length;
}

void vask_copy_message(char* buffer, size_t size, const char* text) {
  if (!buffer || size == 0) return;
  size_t length = text ? std::strlen(text) : 0;
  // Null text has length 0, so it never gets here and yields an empty string.
  if (length > size - 1) length = vask_utf8_cut(text, size - 1);
  if (length) std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

void vask_log_to(const VASK_LogCallback* callback, int32_t level, const char* format, va_list args) {
  if (!callback->function) return;
  char buffer[kLogBufferSize];
  int written = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (written < 0) return;
  // vsnprintf returns the untruncated length, so 512 or more means only 511 bytes were kept.
  if (static_cast<size_t>(written) >= sizeof buffer) buffer[vask_utf8_cut(buffer, sizeof buffer - 1)] = '\0';
  callback->function(level, callback->context, buffer);
}

void vask_log(int32_t level, const char* format, ...) {
  if (!g_log.function) return;
  va_list args;
  va_start(args, format);
  vask_log_to(&g_log, level, format, args);
  va_end(args);
}
