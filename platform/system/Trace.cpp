#include "platform/system/Trace.h"

#include <cstdlib>

#include "platform/core/Array.h"
#include "platform/core/TraceHook.h"
#include "platform/system/Mutex.h"

namespace Ryx {

namespace {

struct TraceState {
  Mutex mutex;  // recursive: a listener may register further listeners
  LogFile log;
  Array<ITraceCallback*> listeners;
};

// Never destroyed, so a trace from another static destructor still finds it;
// at exit the trace log and the list are released.
TraceState& State() {
  static TraceState* const state = [] {
    auto* created = new TraceState;
    std::atexit([] {
      TraceState& s = State();
      MutexLocker lock(s.mutex);
      s.log = LogFile();
      s.listeners = Array<ITraceCallback*>();
    });
    return created;
  }();
  return *state;
}

// The value types report through their hook into this trace.
[[maybe_unused]] const bool g_sinkInstalled = (SetTraceSink(&DispatchTrace), true);

}  // namespace

void TraceArgs(int level, const char* format, const LogArg* const* arguments, int count) {
  TraceState& state = State();
  MutexLocker lock(state.mutex);
  // One unit per format byte: bytes above 127 become U+FFFD.
  const String text = format ? String(format) : String();
  if (count <= 0 || arguments == nullptr) {
    DispatchTrace(level, text);
    return;
  }
  if (count > 9) count = 9;
  String values[9];
  for (int i = 0; i < count; ++i) {
    const LogArg* argument = arguments[i];
    if (argument && !argument->IsEmpty())
      values[i] = String::FromUtf8(reinterpret_cast<const char*>(argument->ConstData()),
                                   argument->Length());
  }
  DispatchTrace(level, String::FormatArgs(text, values, count));
}

void DispatchTrace(int level, const String& message) {
  TraceState& state = State();
  MutexLocker lock(state.mutex);
  state.log.Write(level, "%1", message);
  // By index: a listener may append further listeners while it is called.
  for (int i = 0; i < state.listeners.Size(); ++i) state.listeners[i]->Trace(level, message);
}

void SetTraceLog(const LogFile& log) {
  TraceState& state = State();
  MutexLocker lock(state.mutex);
  state.log = log;
}

void AddTraceCallback(ITraceCallback* listener) {
  if (listener == nullptr) return;
  TraceState& state = State();
  MutexLocker lock(state.mutex);
  for (ITraceCallback* registered : state.listeners)
    if (registered == listener) return;
  state.listeners.Append(listener);
}

void RemoveAllTraceCallbacks() {
  TraceState& state = State();
  MutexLocker lock(state.mutex);
  while (state.listeners.HasElements()) {
    ITraceCallback* first = state.listeners[0];
    first->OnUnregistered();
    // The first entry by value: OnUnregistered may have changed the list.
    for (int i = 0; i < state.listeners.Size(); ++i) {
      if (state.listeners[i] == first) {
        std::vector<ITraceCallback*> rest(state.listeners.begin(), state.listeners.end());
        rest.erase(rest.begin() + i);
        state.listeners = Array<ITraceCallback*>(rest);
        break;
      }
    }
  }
}

}  // namespace Ryx
