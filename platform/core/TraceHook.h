#pragma once
// The value types sit below the library trace (platform/system/Trace.h), so
// they report through this hook. The trace fills it in as soon as it is part
// of the program; in a program of value types alone, reports go nowhere.

namespace Ryx {

class String;

using TraceSink = void (*)(int level, const String& message);

// Thread-safe; null switches the reports off.
void SetTraceSink(TraceSink sink);
// A finished message at a LogLevel, to the sink when there is one.
void TraceMessage(int level, const String& message);

}  // namespace Ryx
