#pragma once
// A trace listener that keeps what it is told, for tests that check the
// trace lines of the code under test. It does not register itself: the test
// calls Ryx::AddTraceCallback and, at its end, Ryx::RemoveAllTraceCallbacks.

#include <string>
#include <vector>

#include "platform/core/String.h"
#include "platform/system/Trace.h"

namespace test {

class TraceCapture : public Ryx::ITraceCallback {
 public:
  void OnUnregistered() override {}
  void Trace(int level, const Ryx::String& message) override;

  // Each message as "<level> <message>".
  std::vector<Ryx::String> Lines() const;
  std::vector<std::string> Utf8Lines() const;
  void Clear();

  // One entry a message, in the order told.
  std::vector<int> levels;
  std::vector<Ryx::String> messages;
};

}  // namespace test
