// libFuzzer entry of the RTF reader.
#include <cstddef>
#include <cstdint>

#include "tests/port/graphics/RtfFuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return graphics_test::FuzzRtfReader(data, size);
}
