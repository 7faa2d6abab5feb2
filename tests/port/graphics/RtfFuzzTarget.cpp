/*
 * Runs the RTF reader on one input and aborts the process when a failure or a success breaks its
 * contract.
 */
#include "tests/port/graphics/RtfFuzzTarget.h"

#include <cstdlib>

#include "port/graphics/RtfReader.h"

namespace graphics_test {

int FuzzRtfReader(const uint8_t* data, size_t size) {
  cg::RtfDocument document;
  cg::RtfError error;
  if (!cg::RtfReader::read(data, size, document, &error)) {
    // An offset equal to size is legal, since input that ends too early fails there.
    if (error.reason.IsEmpty() || error.offset > size) std::abort();
    return 0;
  }
  int at = 0;
  for (const cg::RtfRun& run : document.runs) {
    if (run.range.location != at || run.range.length <= 0) std::abort();
    at = run.range.end();
  }
  if (at != document.text.Length()) std::abort();
  return 0;
}

}  // namespace graphics_test
