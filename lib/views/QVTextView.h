#pragma once
// The view of every static text: an attributed string laid out in a container
// as wide as the view, the shown height held between a least and a most number
// of lines, the text block aligned in the view (mirrored under right-to-left),
// and the character ranges of links tracked for the mouse. Flipped: y grows
// downward. It adds no text attributes of its own.

#include <memory>
#include <optional>
#include <vector>

#include "lib/public/WEXView.h"
#include "lib/views/WEXTextLayout.h"
#include "lib/views/WEXViewHelper.h"
#include "port/appkit/Cursor.h"
#include "port/appkit/NotificationCenter.h"
#include "port/appkit/View.h"

namespace wex {

// An event target that wants the character under the pointer.
class QVTextViewTarget {
 public:
  virtual void mouseUpWithCharacterIndex(const ns::Event& event, int index) = 0;
  virtual void mouseEnteredWithCharacterIndex(const ns::Event& event, int index) = 0;
  virtual void mouseExitedText(const ns::Event& event) = 0;
  // Keys while the view has the focus; true when taken.
  virtual bool keyDownInText(const ns::Event&) { return false; }
  virtual void textFocusEnded() {}

 protected:
  ~QVTextViewTarget() = default;
};

class QVTextView : public ns::View, public WEXView {
 public:
  // A character range of the text and the cursor shown over it.
  struct TrackRange {
    cg::Range range;
    ns::Cursor cursor;
  };
  // Where the text goes in the bounds.
  struct Placement {
    cg::Point origin;      // the container's top-left in the view
    float textHeight = 0;  // T, after the line limits
    int lines = 0;         // N, the line count before the limits
    float lineHeight = 0;  // L
  };

  explicit QVTextView(const ns::Rect& frame = ns::Rect{});
  ~QVTextView() override;

  bool isFlipped() const override { return true; }
  WEXViewHelper* viewHelper() const override { return m_helper.get(); }
  bool isOpaque() const override { return m_helper->isOpaque(); }

  // None of the setters redraws.
  void setAttributedString(const cg::AttributedString& text);
  const cg::AttributedString& attributedString() const { return m_text; }
  void setVerticalAlignment(int alignment) { m_verticalAlignment = alignment; }
  void setHorizontalAlignment(int alignment) { m_horizontalAlignment = alignment; }
  void setLayoutDirection(int direction) { m_layoutDirection = direction; }
  // None: no limit (a most of 0 is none too).
  void setMaxLines(std::optional<int> lines) { m_maxLines = lines; }
  void setMinLines(std::optional<int> lines) { m_minLines = lines; }
  int verticalAlignment() const { return m_verticalAlignment; }
  int horizontalAlignment() const { return m_horizontalAlignment; }
  int layoutDirection() const { return m_layoutDirection; }
  std::optional<int> maxLines() const { return m_maxLines; }
  std::optional<int> minLines() const { return m_minLines; }

  // The used size of the text wrapped at `width`, without a height limit.
  cg::Size textSizeForWidth(float width);
  static unsigned calculateNumberOfLinesForWordWrap(WEXTextLayout& layout);

  // Lays the text out for the bounds as drawing does, and answers where it goes.
  Placement placeText();

  void drawRect(const ns::Rect& dirtyRect) override;
  void drawTextInRect(const ns::Rect& rect);

  // Replaces the tracked ranges; their rectangles follow the layout of the
  // bounds, also when the view's size changes later.
  void setTrackRanges(const std::vector<TrackRange>& ranges);
  const std::vector<ns::TrackingRectTag>& trackingRectTags() const { return m_trackingRects; }
  const std::vector<std::pair<ns::Rect, ns::Cursor>>& textCursorRects() const { return m_cursorRects; }
  void resetCursorRects() override;

  // The character under a point of the view; -1 where no text is laid out.
  int characterIndexAtPoint(ns::Point point);
  void mouseUp(const ns::Event& event) override;
  void mouseEntered(const ns::Event& event) override;
  void mouseExited(const ns::Event& event) override;
  // A focusable event target (rich text) takes the focus here and its keys.
  bool acceptsFirstResponder() override;
  bool resignFirstResponder() override;
  void keyDown(const ns::Event& event) override;

  WEXTextLayout& textLayout() { return *m_layout; }

 private:
  void updateTrackingRects();

  ns::Ref<WEXViewHelper> m_helper;
  std::unique_ptr<WEXTextLayout> m_layout;
  cg::AttributedString m_text;
  int m_verticalAlignment = 0;
  int m_horizontalAlignment = 0;
  int m_layoutDirection = 0;
  std::optional<int> m_maxLines;
  std::optional<int> m_minLines;
  std::vector<TrackRange> m_trackRanges;
  std::vector<ns::TrackingRectTag> m_trackingRects;
  std::vector<std::pair<ns::Rect, ns::Cursor>> m_cursorRects;
  ns::Size m_trackedSize;
  ns::ObserverToken m_frameObserver;
};

}  // namespace wex
