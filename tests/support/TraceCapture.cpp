/*
 * Stores trace messages and their levels in two parallel vectors, and joins them into text only
 * when asked.
 */
#include "tests/support/TraceCapture.h"

#include "tests/support/TempRoots.h"

namespace test {

void TraceCapture::Trace(int level, const Ryx::String& message) {
  // Both vectors grow together, because Lines and Utf8Lines pair them by index: level 2 with "x"
  // reads "2 x".
  levels.push_back(level);
  messages.push_back(message);
}

std::vector<Ryx::String> TraceCapture::Lines() const {
  std::vector<Ryx::String> lines;
  for (size_t i = 0; i < messages.size(); ++i)
    lines.push_back(Ryx::String::Format("%1 %2", Ryx::String::FromInt(levels[i]), messages[i]));
  return lines;
}

std::vector<std::string> TraceCapture::Utf8Lines() const {
  std::vector<std::string> lines;
  for (size_t i = 0; i < messages.size(); ++i) lines.push_back(std::to_string(levels[i]) + " " + Utf8(messages[i]));
  return lines;
}

void TraceCapture::Clear() {
  levels.clear();
  messages.clear();
}

}  // namespace test
