// libFuzzer entry of the property-list reader.
#include <cstddef>
#include <cstdint>

#include "tests/port/cf/PropertyListFuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return cf_test::FuzzPropertyListRoundTrip(data, size);
}
