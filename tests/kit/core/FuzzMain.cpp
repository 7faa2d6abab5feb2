// libFuzzer entry; FUZZ_TARGET names the kit_test function (set by CMake).
#include <cstddef>
#include <cstdint>

#include "tests/kit/core/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return kit_test::FUZZ_TARGET(data, size); }
