#pragma once
// The library's own diagnostics: one process-wide trace that writes to the
// trace log (a Ryx::LogFile the application names) and to every registered
// listener. Messages are delivered one at a time, under the trace mutex.

#include <type_traits>

#include "platform/core/String.h"
#include "platform/system/LogArg.h"
#include "platform/system/LogFile.h"

namespace Ryx {

// A listener; the trace does not own it. Called with the trace mutex held: it
// may register further listeners but must not trace itself.
class ITraceCallback {
 public:
  virtual ~ITraceCallback() = default;
  // Removed from the list by RemoveAllTraceCallbacks.
  virtual void OnUnregistered() = 0;
  // One message of any level (LogLevel), unfiltered.
  virtual void Trace(int level, const String& message) = 0;
};

// With arguments the message is String::Format of the format; without, the
// format text unchanged.
void TraceArgs(int level, const char* format, const LogArg* const* arguments, int count);

template <class... Args>
  requires(sizeof...(Args) <= 9 && (std::is_convertible_v<const Args&, LogArg> && ...))
void Trace(int level, const char* format, const Args&... arguments) {
  if constexpr (sizeof...(Args) == 0) {
    TraceArgs(level, format, nullptr, 0);
  } else {
    const LogArgList<sizeof...(Args)> list(arguments...);
    TraceArgs(level, format, list.Pointers(), list.Count());
  }
}

// The shared handle becomes the trace log; the null handle switches it off.
void SetTraceLog(const LogFile& log);
// Appended unless null or already registered.
void AddTraceCallback(ITraceCallback* listener);
// Tells each listener, first to last, that it is unregistered; empties the list.
void RemoveAllTraceCallbacks();
// Internal: the message to the trace log (as "%1") and to every listener.
void DispatchTrace(int level, const String& message);

}  // namespace Ryx
