/*
 * Turns XML property-list text into a property list, and gets such text by running the system
 * profiler. A profiler call builds its arguments from "-xml" and an optional data type, runs the
 * tool and hands its standard output to the same parser, so a report that does not parse is traced
 * like other bad text.
 */
#include "platform/system/MacUtilities.h"

#include "platform/core/Array.h"
#include "platform/core/ByteArray.h"
#include "platform/core/CFRef.h"
#include "platform/system/Task.h"
#include "platform/system/Trace.h"

namespace Ryx {
namespace MacOsX {

cf::CFPropertyListRef CFPropertyListCreateFromXmlString(const String& xml) {
  const ByteArray bytes = xml.ToUtf8(0);
  // The terminating NUL stays out of the data: our reader, unlike the Mac's,
  // rejects a NUL after the document instead of stopping at it.
  const int length = bytes.Length() > 0 ? bytes.Length() - 1 : 0;
  // A text of 5 UTF-8 bytes arrives as 6 with its NUL, so 5 go into the data.
  CFRef<cf::CFDataRef> data(cf::CFDataCreate(nullptr, bytes.ConstData(), length));
  cf::CFStringRef error = nullptr;
  cf::CFPropertyListRef list =
      cf::CFPropertyListCreateFromXMLData(nullptr, data, cf::kCFPropertyListImmutable, &error);
  if (error != nullptr) {
    Trace(0, "Ryx::MacOsX::CFPropertyListCreateFromXmlString - error parsing!\r\n%1",
          String::FromCFString(error));
    // The message has to be read before this release. A list returned beside an error is dropped
    // too, so a failure leaves the caller nothing to release.
    cf::CFRelease(error);
    cf::CFRelease(list);
    return nullptr;
  }
  return list;
}

namespace {

cf::CFPropertyListRef Profile(const Array<String>& arguments) {
  static const String kProgram("/usr/sbin/system_profiler");
  Io::Task task(kProgram, arguments);
  // A result of 0 counts as a failed run, and whatever was printed is not parsed.
  if (task.Run() == 0) return nullptr;
  return CFPropertyListCreateFromXmlString(task.GetStandardOutput());
}

Array<String> ProfilerArguments() {
  Array<String> arguments;
  arguments.Append("-xml");
  return arguments;
}

}  // namespace

cf::CFPropertyListRef RunSystemProfiler() { return Profile(ProfilerArguments()); }

cf::CFPropertyListRef RunSystemProfiler(const String& dataType) {
  if (dataType.IsEmpty()) return nullptr;
  Array<String> arguments = ProfilerArguments();
  arguments.Append(dataType);
  return Profile(arguments);
}

cf::CFPropertyListRef RunSystemProfiler(cf::CFStringRef dataType) {
  if (dataType == nullptr) return nullptr;
  return RunSystemProfiler(String::FromCFString(dataType));
}

}  // namespace MacOsX
}  // namespace Ryx
