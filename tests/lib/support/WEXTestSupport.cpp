/*
 * Makes test failures readable and collects assertion reports. The printing functions stand in the
 * namespaces of the types they print, because GoogleTest finds them through the argument's type. A
 * recorder takes the place of the current handler when made and puts the earlier one back when
 * destroyed, so nested recorders must end in reverse order.
 */
#include "tests/lib/support/WEXTestSupport.h"

namespace cg {

void PrintTo(const Color& color, std::ostream* os) {
  *os << "Color(" << color.red << ", " << color.green << ", " << color.blue << ", " << color.alpha << ")";
}

void PrintTo(const Point& point, std::ostream* os) { *os << "(" << point.x << ", " << point.y << ")"; }

void PrintTo(const Size& size, std::ostream* os) { *os << size.width << " x " << size.height; }

void PrintTo(const Rect& rect, std::ostream* os) {
  *os << "(" << rect.origin.x << ", " << rect.origin.y << ", " << rect.size.width << ", " << rect.size.height << ")";
}

}  // namespace cg

namespace wex {

void PrintTo(const Value& value, std::ostream* os) {
  // The type is named before the value, so an integer 1 and a float 1 can be told apart in a
  // failure.
  switch (value.type()) {
    case Value::Type::Nil: *os << "nil"; return;
    case Value::Type::Null: *os << "null"; return;
    case Value::Type::Integer: *os << "integer " << value.intValue(); return;
    case Value::Type::Boolean: *os << "boolean " << (value.boolValue() ? "true" : "false"); return;
    case Value::Type::Float: *os << "float " << value.doubleValue(); return;
    case Value::Type::String: *os << "string \"" << test::Utf8(value.string()) << '"'; return;
    // The overload in cg is found through the colour's own type.
    case Value::Type::Color: PrintTo(value.color(), os); return;
    // Types without a case of their own show their string form.
    default: *os << "value " << test::Utf8(value.stringValue()); return;
  }
}

}  // namespace wex

namespace wex_test {

RecordingAssertionHandler::RecordingAssertionHandler() {
  // The call answers the handler it replaces, which must stay alive until the destructor puts it
  // back.
  m_previous = ns::AssertionHandler::setCurrentHandler(this);
}

RecordingAssertionHandler::~RecordingAssertionHandler() { ns::AssertionHandler::setCurrentHandler(m_previous); }

void RecordingAssertionHandler::handleFailure(const char*, const char* source, int line, const Ryx::String& message) {
  // The empty function field marks a report that came without a function name; the condition's
  // text is dropped.
  m_reports.push_back({Ryx::String(source), line, {}, message});
}

void RecordingAssertionHandler::handleFailureInFunction(const char* function, const char* source, int line,
                                                        const Ryx::String& message) {
  m_reports.push_back({Ryx::String(source), line, Ryx::String(function), message});
}

std::vector<std::string> RecordingAssertionHandler::messages() const {
  std::vector<std::string> texts;
  // Converted to UTF-8 so that tests can compare with plain string literals.
  for (const auto& report : m_reports) texts.push_back(Utf8(report.message));
  return texts;
}

std::vector<std::string> RecordingAssertionHandler::sourcedMessages() const {
  std::vector<std::string> texts;
  // A report "one" from "lib/util/Inner" becomes "lib/util/Inner: one".
  for (const auto& report : m_reports) texts.push_back(Utf8(report.source) + ": " + Utf8(report.message));
  return texts;
}

}  // namespace wex_test
