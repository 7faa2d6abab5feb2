#pragma once
// A simulated host with the library trace captured, for the adapter tests.

#include <string>
#include <vector>

#include "platform/system/Trace.h"
#include "tests/support/SimHostFixture.h"
#include "tests/support/TraceCapture.h"

namespace test {

class NetworkingTest : public SimHostTest, public TraceCapture {
 protected:
  void SetUp() override { Ryx::AddTraceCallback(this); }
  void TearDown() override { Ryx::RemoveAllTraceCallbacks(); }

  // The trace lines as UTF-8 ("<level> <message>").
  std::vector<std::string> Traces() const { return Utf8Lines(); }
};

}  // namespace test
