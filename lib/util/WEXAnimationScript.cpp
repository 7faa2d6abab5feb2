/*
 * Turns the text of an animation script into two parallel lists, a frame number and a duration for
 * each step. A small scanner walks the text once, and the parser expands each range into single
 * steps in local lists that replace the members together at the end. Text that can't be read ends
 * the script there and keeps the steps before it. Readers then index the lists by step.
 */
#include "lib/util/WEXAnimationScript.h"

#include <climits>
#include <cstdint>

#include "lib/public/WEXAssertion.h"
#include "platform/core/StringBuilder.h"

namespace wex {
namespace {

// Reads the way a text scanner does: white space and line breaks are skipped
// before every part.
class Scanner {
 public:
  explicit Scanner(const Ryx::String& text) : m_text(text), m_length(text.Length()) {}

  bool atEnd() {
    skip();
    return m_at >= m_length;
  }

  // The position moves past the digits only on success; after a failure just white space is
  // consumed and value is untouched, so callers can preset a default.
  bool scanInteger(int& value) {
    skip();
    int at = m_at;
    bool negative = false;
    if (at < m_length && (m_text.At(at) == '-' || m_text.At(at) == '+')) negative = m_text.At(at++) == '-';
    if (at >= m_length || !isDigit(m_text.At(at))) return false;
    int64_t number = 0;
    for (; at < m_length && isDigit(m_text.At(at)); ++at) {
      number = number * 10 + (m_text.At(at) - '0');
      // Held at one above INT_MAX so that long digit runs can't overflow, while "-2147483648"
      // still comes out exactly.
      if (number > int64_t(INT_MAX) + 1) number = int64_t(INT_MAX) + 1;
    }
    if (negative) number = -number;
    value = number > INT_MAX ? INT_MAX : (number < INT_MIN ? INT_MIN : static_cast<int>(number));
    m_at = at;
    return true;
  }

  bool scanCharacter(char c) {
    skip();
    if (m_at < m_length && m_text.At(m_at) == c) {
      ++m_at;
      return true;
    }
    return false;
  }

 private:
  static bool isDigit(int unit) { return unit >= '0' && unit <= '9'; }
  void skip() {
    while (m_at < m_length && Ryx::String::IsWhiteSpace(static_cast<char32_t>(m_text.At(m_at)))) ++m_at;
  }

  // A reference, so the text must outlive the scanner.
  const Ryx::String& m_text;
  int m_length;
  int m_at = 0;
};

}  // namespace

ns::Ref<WEXAnimationScript> WEXAnimationScript::animationScriptWithScript(const Ryx::String& text) {
  return ns::make<WEXAnimationScript>(text);
}

WEXAnimationScript::WEXAnimationScript(const Ryx::String& text) { setScript(text); }

void WEXAnimationScript::setScript(const Ryx::String& text) {
  std::vector<int> frames;
  std::vector<int> durations;
  Scanner scanner(text);
  while (!scanner.atEnd()) {
    int first = 0;
    if (!scanner.scanInteger(first)) break;
    int last = first;
    // With no number after "-", last stays equal to first, so "5-:20" is frame 5 for 20 ms.
    if (scanner.scanCharacter('-')) scanner.scanInteger(last);
    int duration = 0;
    if (scanner.scanCharacter(':')) scanner.scanInteger(duration);
    scanner.scanCharacter(',');
    // A range may run backwards: "3-0" gives step -1 and count (0 - 3) * -1 + 1 = 4, the frames 3,
    // 2, 1, 0.
    const int64_t step = last >= first ? 1 : -1;
    const int64_t count = (int64_t(last) - first) * step + 1;
    // A range that would pass the limit is dropped whole, not cut short.
    if (int64_t(frames.size()) + count > MaxSteps) break;
    for (int64_t frame = first, i = 0; i < count; frame += step, ++i) {
      frames.push_back(static_cast<int>(frame));
      durations.push_back(duration);
    }
  }
  m_frames = std::move(frames);
  m_msForFrames = std::move(durations);
}

int WEXAnimationScript::numberOfSteps() const {
  WEX_ASSERT(m_frames.size() == m_msForFrames.size(), "lib/util/WEXAnimationScript",
             "[m_frames count] == [m_msForFrames count]");
  return static_cast<int>(m_frames.size());
}

int WEXAnimationScript::frameAtStep(int step) const {
  if (step < 0 || step >= static_cast<int>(m_frames.size())) return -1;
  return m_frames[static_cast<size_t>(step)];
}

int WEXAnimationScript::msAtStep(int step) const {
  if (step < 0 || step >= static_cast<int>(m_msForFrames.size())) return -1;
  return m_msForFrames[static_cast<size_t>(step)];
}

Ryx::String WEXAnimationScript::description() const {
  Ryx::StringBuilder text;
  for (size_t i = 0; i < m_frames.size(); ++i) {
    if (i) text.Append(U',');
    text.Append(Ryx::String::FromInt(m_frames[i]));
    text.Append(U':');
    text.Append(Ryx::String::FromInt(m_msForFrames[i]));
  }
  return text.ToString();
}

}  // namespace wex
