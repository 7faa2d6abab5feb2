// libFuzzer entry; FUZZ_TARGET names the wex_test function (set by CMake).
#include <cstddef>
#include <cstdint>

#include "tests/lib/util/WEXFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return wex_test::FUZZ_TARGET(data, size); }
