/*
 * Wraps one text view in a scroll view at construction and replaces its text only when the new
 * text differs.
 */
#include "lib/views/WEXScrollingTextView.h"

namespace wex {

WEXScrollingTextView::WEXScrollingTextView(const ns::Rect& frame)
    : ns::ScrollView(frame), m_helper(WEXViewHelper::helperForView(this)) {
  setHasVerticalScroller(true);
  setBorderType(ns::BorderType::BezelBorder);
  // Read after the scroller and border are set, since both take room from the content that sizes
  // the text view.
  const ns::Size content = contentSize();
  m_textView = ns::make<ns::TextView>(ns::MakeRect(0, 0, content.width, content.height));
  m_textView->setAutoresizingMask(ns::ViewWidthSizable);
  setDocumentView(m_textView);
}

void WEXScrollingTextView::setAttributedString(const ns::AttributedString& text) {
  if (m_textView->attributedString() == text) return;  // every pass hands the same document
  m_textView->setAttributedString(text);
}

void WEXScrollingTextView::drawRect(const ns::Rect& dirtyRect) {
  m_helper->drawRect(dirtyRect);
  ns::ScrollView::drawRect(dirtyRect);
}

}  // namespace wex
