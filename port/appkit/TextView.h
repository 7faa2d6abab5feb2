#pragma once
// A read-only text view: attributed text laid out as wide as the view, which
// grows to the text's height (the document of a scroll view). The text can be
// selected with the mouse or Ctrl+A and copied with Ctrl+C; Up and Down scroll
// a line, Page Up and Page Down a page, Home and End to either end.
//
// Metrics: the text sits kTextInset points inside the view on every side.

#include <memory>

#include "port/appkit/View.h"

namespace ns {

class TextView : public View {
 public:
  static constexpr float kTextInset = 4;
  static constexpr float kLineScroll = 16;

  explicit TextView(const Rect& frame = Rect{});
  ~TextView() override;

  const AttributedString& attributedString() const { return m_text; }
  void setAttributedString(const AttributedString& text);
  const Ryx::String& string() const { return m_text.string(); }
  bool isEditable() const { return false; }
  bool isSelectable() const { return m_selectable; }
  void setSelectable(bool flag) { m_selectable = flag; }
  Range selectedRange() const;
  void setSelectedRange(Range range);
  void selectAll();
  void copy();
  // The height the text needs at the view's width.
  float textHeight();

  bool isFlipped() const override { return true; }
  bool acceptsFirstResponder() override { return m_selectable; }
  void resizeWithOldSuperviewSize(Size oldSize) override;
  void keyDown(const Event& event) override;
  void mouseDown(const Event& event) override;
  void mouseDragged(const Event& event) override;
  void drawRect(const Rect& dirtyRect) override;

 private:
  void layOut();
  TextLayout& layout();
  int indexAtPoint(Point point);
  void scrollBy(float dy);

  AttributedString m_text;
  std::unique_ptr<TextLayout> m_layout;
  float m_layoutWidth = -1;
  bool m_selectable = true;
  int m_anchor = 0;
  int m_caret = 0;
};

}  // namespace ns
