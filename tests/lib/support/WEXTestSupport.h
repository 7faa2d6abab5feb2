#pragma once
// Helpers of the framework's tests: an assertion handler that records every
// report while it is installed, and readable printing of library values.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lib/public/WEXAssertion.h"
#include "port/appkit/AssertionHandler.h"
#include "lib/util/WEXValue.h"
#include "platform/core/String.h"
#include "tests/support/TempRoots.h"

namespace Ryx {
inline void PrintTo(const String& text, std::ostream* os) { *os << '"' << test::Utf8(text) << '"'; }
}  // namespace Ryx

namespace wex {
void PrintTo(const Value& value, std::ostream* os);
}  // namespace wex

namespace cg {
void PrintTo(const Color& color, std::ostream* os);
void PrintTo(const Point& point, std::ostream* os);
void PrintTo(const Size& size, std::ostream* os);
void PrintTo(const Rect& rect, std::ostream* os);
}  // namespace cg

namespace wex_test {

using test::Utf8;

// One report as the framework's tests look at it.
struct AssertionReport {
  Ryx::String source;    // e.g. "lib/util/WEXPropertyParser"
  int line = 0;
  Ryx::String function;  // the function of a report from a free function, else empty
  Ryx::String message;
};

// Installs itself for its lifetime and restores the previous handler.
class RecordingAssertionHandler : public ns::AssertionHandler {
 public:
  RecordingAssertionHandler();
  ~RecordingAssertionHandler() override;
  RecordingAssertionHandler(const RecordingAssertionHandler&) = delete;
  RecordingAssertionHandler& operator=(const RecordingAssertionHandler&) = delete;

  void handleFailure(const char* condition, const char* source, int line, const Ryx::String& message) override;
  void handleFailureInFunction(const char* function, const char* source, int line,
                               const Ryx::String& message) override;

  const std::vector<AssertionReport>& reports() const { return m_reports; }
  // The messages as UTF-8, in order.
  std::vector<std::string> messages() const;
  // "source: message" for every report, in order.
  std::vector<std::string> sourcedMessages() const;
  void clear() { m_reports.clear(); }

 private:
  ns::AssertionHandler* m_previous = nullptr;
  std::vector<AssertionReport> m_reports;
};

}  // namespace wex_test
