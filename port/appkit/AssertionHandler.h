#pragma once
// The process-wide handler of failed assertions. The default one ignores them
// (the application goes on); tests install a recording one. Nothing throws.
// As in Cocoa, a failure is reported either in a method (with the condition
// that failed) or in a free function (with the function's name).

#include <string>
#include <vector>

#include "platform/core/String.h"

namespace ns {

class AssertionHandler {
 public:
  virtual ~AssertionHandler() = default;
  // `source` names the file of the check ("lib/elements/WEXBaseElement");
  // `condition` may be null (a report without a condition).
  virtual void handleFailure(const char* condition, const char* source, int line, const Ryx::String& message);
  // A failure in the free function `function` ("void WEXRegisterElements()").
  virtual void handleFailureInFunction(const char* function, const char* source, int line,
                                       const Ryx::String& message);

  static AssertionHandler& currentHandler();
  // Not owned; null puts the default back. Answers the previous one (null for the default).
  static AssertionHandler* setCurrentHandler(AssertionHandler* handler);
};

// Keeps every failure it is told of.
class RecordingAssertionHandler : public AssertionHandler {
 public:
  struct Failure {
    std::string condition;
    std::string source;
    int line;
    Ryx::String message;
    std::string function;  // empty for a failure in a method
  };
  void handleFailure(const char* condition, const char* source, int line, const Ryx::String& message) override {
    failures.push_back({condition ? condition : "", source ? source : "", line, message, {}});
  }
  void handleFailureInFunction(const char* function, const char* source, int line,
                               const Ryx::String& message) override {
    failures.push_back({{}, source ? source : "", line, message, function ? function : ""});
  }
  std::vector<Failure> failures;
};

// Installs a handler for a scope.
class ScopedAssertionHandler {
 public:
  explicit ScopedAssertionHandler(AssertionHandler& handler)
      : m_previous(AssertionHandler::setCurrentHandler(&handler)) {}
  ScopedAssertionHandler(const ScopedAssertionHandler&) = delete;
  ScopedAssertionHandler& operator=(const ScopedAssertionHandler&) = delete;
  ~ScopedAssertionHandler() { AssertionHandler::setCurrentHandler(m_previous); }

 private:
  AssertionHandler* m_previous;
};

}  // namespace ns
