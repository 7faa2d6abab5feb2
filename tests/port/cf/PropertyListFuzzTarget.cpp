/*
 * Turns arbitrary bytes into a property-list value and checks that it survives a deep copy, a
 * write and a second read. Input that does not parse ends the run quietly with 0. A mismatch after
 * that prints a message and aborts the process, which the fuzzer or the test run reports as a
 * crash.
 */
#include "tests/port/cf/PropertyListFuzzTarget.h"

#include <cstdio>
#include <cstdlib>

#include "port/cf/CFData.h"
#include "port/cf/CFPropertyList.h"
#include "port/cf/CFPropertyListWriter.h"

namespace cf_test {
namespace {

// The fuzzer's oracle: a broken round trip is a finding, like a crash.
void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property-list round trip: %s\n", what);
  std::abort();
}

}  // namespace

int FuzzPropertyListRoundTrip(const uint8_t* data, size_t size) {
  using namespace cf;
  CFPropertyListRef value = CFPropertyListCreateFromXMLBytes(data, static_cast<CFIndex>(size), nullptr);
  if (!value) return 0;
  CFPropertyListRef copy = CFPropertyListCreateDeepCopy(nullptr, value, kCFPropertyListMutableContainersAndLeaves);
  CFDataRef xml = CFPropertyListCreateXMLData(nullptr, value);
  // A null copy or null XML counts as a refusal, not a failure; only results that exist are
  // compared.
  if (copy) Require(CFEqual(copy, value), "a deep copy differs");
  if (xml) {
    CFPropertyListRef back = CFPropertyListCreateFromXMLData(nullptr, xml, kCFPropertyListImmutable, nullptr);
    Require(back != nullptr, "what was written does not read");
    Require(CFEqual(back, value), "what was written reads as another value");
    CFDataRef again = CFPropertyListCreateXMLData(nullptr, back);
    Require(again != nullptr && CFEqual(again, xml), "writing again gives other bytes");
    CFRelease(again);
    CFRelease(back);
  }
  // Either of these two may be null here, so CFRelease has to accept null.
  CFRelease(xml);
  CFRelease(copy);
  CFRelease(value);
  return 0;
}

}  // namespace cf_test
