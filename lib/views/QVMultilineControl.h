#pragma once
// A control with a title of several lines (no element shows one): the control
// on the left, its title in a text view beside it, sized together for a width
// by sizeToFitWidth. Mouse events go to the event target first; the focus is
// the target's to grant, as for QVButton.

#include "lib/public/WEXView.h"
#include "lib/views/QVTextView.h"
#include "lib/views/WEXViewHelper.h"
#include "port/appkit/Control.h"

namespace wex {

class QVMultilineControl : public ns::View, public WEXView, public WEXInteractable {
 public:
  explicit QVMultilineControl(const ns::Rect& frame = ns::Rect{});
  ~QVMultilineControl() override;

  WEXViewHelper* viewHelper() const override { return m_helper.get(); }
  bool isFlipped() const override { return true; }

  // The previous control leaves the view.
  void setControl(const ns::Ref<ns::Control>& control);
  ns::Control* control() const { return m_control.get(); }
  void setAttributedTitle(const cg::AttributedString& title);
  QVTextView* textView() const { return m_textView.get(); }
  // The control at the top-left, the title beside it, for `width` in all.
  void sizeToFitWidth(float width);

  bool acceptsFirstMouse(const ns::Event*) override { return true; }
  bool acceptsFirstResponder() override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void mouseDown(const ns::Event& event) override;
  void mouseUp(const ns::Event& event) override;
  void mouseEntered(const ns::Event& event) override;
  void mouseExited(const ns::Event& event) override;

  void resetTrackingRect();
  void clearTrackingRect();
  ns::TrackingRectTag trackingNumber() const { return m_rolloverTrackingRectTag; }
  void drawRect(const ns::Rect& dirtyRect) override;
  void resetCursorRects() override;

 private:
  ns::Ref<WEXViewHelper> m_helper;
  ns::Ref<ns::Control> m_control;
  ns::Ref<QVTextView> m_textView;
  ns::TrackingRectTag m_rolloverTrackingRectTag = 0;
};

}  // namespace wex
