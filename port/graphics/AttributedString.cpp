/*
 * Keeps a text and a list of attribute runs in step and hands both to TextLayout for measuring and
 * drawing. Edits over a range go through apply, which splits runs at the range's borders, and end
 * in coalesce, which joins equal neighbours again. Comparison depends on that tidy form, since it
 * matches the run lists entry by entry.
 */
#include "port/graphics/AttributedString.h"

#include <algorithm>

#include "port/graphics/TextLayout.h"

namespace cg {

TextAttributes TextAttributes::mergedWith(const TextAttributes& other) const {
  TextAttributes result = *this;
  if (other.font) result.font = other.font;
  if (other.foregroundColor) result.foregroundColor = other.foregroundColor;
  // The tests ask whether a value is present, not whether it is non-zero, so an explicit
  // UnderlineStyleNone replaces UnderlineStyleSingle.
  if (other.underlineStyle) result.underlineStyle = other.underlineStyle;
  if (other.paragraphStyle) result.paragraphStyle = other.paragraphStyle;
  return result;
}

AttributedString::AttributedString(const Ryx::String& text, const TextAttributes& attributes) : m_text(text) {
  if (!text.IsEmpty()) m_runs.push_back({{0, text.Length()}, attributes});
}

TextAttributes AttributedString::attributesAtIndex(int index, Range* effectiveRange) const {
  for (const Run& run : m_runs)
    if (index >= run.range.location && index < run.range.end()) {
      if (effectiveRange) *effectiveRange = run.range;
      return run.attributes;
    }
  if (effectiveRange) *effectiveRange = Range{kNotFound, 0};
  return TextAttributes{};
}

void AttributedString::appendAttributedString(const AttributedString& other) {
  // Taken before the text grows: it is the distance the copied runs move. Appending to 5 units
  // turns a run at 0 into one at 5.
  const int offset = length();
  m_text = m_text + other.m_text;
  for (const Run& run : other.m_runs) {
    m_runs.push_back(run);
    m_runs.back().range.location += offset;
  }
  coalesce();
}

void AttributedString::addAttributes(const TextAttributes& attributes, Range range) {
  apply(attributes, range, true);
}

void AttributedString::setAttributes(const TextAttributes& attributes, Range range) {
  apply(attributes, range, false);
}

void AttributedString::apply(const TextAttributes& attributes, Range range, bool merge) {
  const int start = std::clamp(range.location, 0, length());
  // A negative start uses up part of the length: location -2 with length 5 covers 0 to 3. The
  // lower bound makes a range outside the text empty.
  const int end = std::clamp(range.location + std::max(range.length, 0), start, length());
  if (start == end) return;
  std::vector<Run> result;
  for (const Run& run : m_runs) {
    const int a = run.range.location, b = run.range.end();
    if (b <= start || a >= end) {
      result.push_back(run);
      continue;
    }
    // A run is cut into up to three pieces: run 0-10 with range 3-7 yields 0-3 unchanged, 3-7
    // changed and 7-10 unchanged. Pushing them in this order keeps the list sorted.
    if (a < start) result.push_back({{a, start - a}, run.attributes});
    const int s = std::max(a, start), e = std::min(b, end);
    result.push_back({{s, e - s}, merge ? run.attributes.mergedWith(attributes) : attributes});
    if (b > end) result.push_back({{end, b - end}, run.attributes});
  }
  m_runs = std::move(result);
  coalesce();
}

void AttributedString::coalesce() {
  std::vector<Run> result;
  for (const Run& run : m_runs) {
    if (run.range.length <= 0) continue;
    // Equal attributes are not enough; the runs must also touch, so that the joined length spans
    // exactly the two.
    if (!result.empty() && result.back().attributes == run.attributes &&
        result.back().range.end() == run.range.location)
      result.back().range.length += run.range.length;
    else
      result.push_back(run);
  }
  m_runs = std::move(result);
}

AttributedString AttributedString::attributedSubstringFromRange(Range range) const {
  const int start = std::clamp(range.location, 0, length());
  const int end = std::clamp(range.location + std::max(range.length, 0), start, length());
  AttributedString result;
  result.m_text = m_text.Substring(start, end - start);
  for (const Run& run : m_runs) {
    const int s = std::max(run.range.location, start), e = std::min(run.range.end(), end);
    // Runs are cut to the range and rebased to the new text: for range 3-7, a run 5-10 becomes
    // 2-4.
    if (s < e) result.m_runs.push_back({{s - start, e - s}, run.attributes});
  }
  return result;
}

bool AttributedString::operator==(const AttributedString& other) const {
  if (m_text != other.m_text || m_runs.size() != other.m_runs.size()) return false;
  for (size_t i = 0; i < m_runs.size(); ++i)
    if (!(m_runs[i].range == other.m_runs[i].range) || !(m_runs[i].attributes == other.m_runs[i].attributes))
      return false;
  return true;
}

Size AttributedString::size() const {
  TextLayout layout;
  layout.setAttributedString(*this);
  return layout.usedRect().size;
}

void AttributedString::drawAtPoint(Context& context, Point point) const {
  TextLayout layout;
  layout.setAttributedString(*this);
  layout.drawAtPoint(context, point);
}

void AttributedString::drawInRect(Context& context, const Rect& rect) const {
  TextLayout layout;
  layout.setAttributedString(*this);
  layout.setContainerSize(rect.size);
  layout.drawInRect(context, rect);
}

}  // namespace cg
