#include "platform/core/TraceHook.h"

#include <atomic>

namespace Ryx {

namespace {
// Constant-initialised, so a sink set by another file's static initialiser is
// never overwritten.
std::atomic<TraceSink> g_sink{nullptr};
}  // namespace

void SetTraceSink(TraceSink sink) { g_sink.store(sink, std::memory_order_release); }

void TraceMessage(int level, const String& message) {
  if (TraceSink sink = g_sink.load(std::memory_order_acquire)) sink(level, message);
}

}  // namespace Ryx
