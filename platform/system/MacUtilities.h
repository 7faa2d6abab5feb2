#pragma once
// Small utilities of the library's Mac layer: XML property-list text to a
// property list, and the system profiler's report read the same way.
// Property lists returned here belong to the caller, who releases them.

#include "platform/core/String.h"
#include "port/cf/CFPropertyList.h"

namespace Ryx {
namespace MacOsX {

// The list the text holds, or null; a parse failure is traced at level 0
// with the parser's message on the second line.
cf::CFPropertyListRef CFPropertyListCreateFromXmlString(const String& xml);

// "/usr/sbin/system_profiler -xml [type]" run to its end, its output parsed.
// Null when the run fails, the output does not parse, or the type is empty
// (a String) or null (a CFString); nothing runs then.
cf::CFPropertyListRef RunSystemProfiler();
cf::CFPropertyListRef RunSystemProfiler(const String& dataType);
cf::CFPropertyListRef RunSystemProfiler(cf::CFStringRef dataType);

}  // namespace MacOsX
}  // namespace Ryx
