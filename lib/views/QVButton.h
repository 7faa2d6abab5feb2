#pragma once
// The borderless button of hyperlinks and the focus proxy inside a Button:
// its element decides whether it takes the focus and hears of it, and of the
// mouse entering and leaving (a tracking rectangle over the visible part, made
// anew with the cursor rectangles). Without an action of its own, mouse and
// keys go on to the view it lies in.

#include "lib/public/WEXView.h"
#include "lib/views/WEXViewHelper.h"
#include "lib/views/WEXWrappingButtonCell.h"
#include "port/appkit/Control.h"

namespace wex {

class QVButton : public ns::Button, public WEXView, public WEXInteractable {
 public:
  explicit QVButton(const ns::Rect& frame = ns::Rect{});
  ~QVButton() override;

  WEXViewHelper* viewHelper() const override { return m_helper.get(); }
  bool isOpaque() const override { return m_helper->isOpaque(); }

  bool acceptsFirstResponder() override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void mouseEntered(const ns::Event& event) override;
  void mouseExited(const ns::Event& event) override;
  void mouseDown(const ns::Event& event) override;
  void mouseDragged(const ns::Event& event) override;
  void mouseUp(const ns::Event& event) override;

  void resetTrackingRect();
  void clearTrackingRect();
  ns::TrackingRectTag trackingNumber() const { return m_rolloverTrackingRectTag; }

  void drawRect(const ns::Rect& dirtyRect) override;
  void resetCursorRects() override;

 private:
  ns::Ref<WEXViewHelper> m_helper;
  ns::TrackingRectTag m_rolloverTrackingRectTag = 0;
};

}  // namespace wex
