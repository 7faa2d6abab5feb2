#pragma once
// The control view of buttons: it answers its key equivalent (Return also
// takes the keypad's Enter; automatic repeats do not) and the space bar while
// its element has the focus, clicks when the mouse is released inside it (after
// the element saw the release), and keeps one tracking rectangle over its
// visible part for the element's hover, replaced only when that part changes.

#include "lib/public/WEXView.h"
#include "lib/views/WEXViewHelper.h"
#include "port/appkit/Control.h"

namespace wex {

class QVControlView : public ns::Control, public WEXView {
 public:
  explicit QVControlView(const ns::Rect& frame = ns::Rect{});
  ~QVControlView() override;

  WEXViewHelper* viewHelper() const override { return m_helper.get(); }
  bool isOpaque() const override { return m_helper->isOpaque(); }

  const Ryx::String& keyEquivalent() const { return m_keyStr; }
  void setKeyEquivalent(const Ryx::String& key) { m_keyStr = key; }
  // Remembered as well, for a forced click.
  void setTarget(ns::Object* target) override;
  void setAction(ns::Action action) override;

  // The action with this view as sender, when a target and an action are known.
  void forceMouseClick();
  // True when the event was this view's key equivalent or its space bar.
  bool handleKeyEvent(const ns::Event& event);
  void keyDown(const ns::Event& event) override;
  bool performKeyEquivalent(const ns::Event& event) override;
  void mouseDown(const ns::Event& event) override;
  void mouseUp(const ns::Event& event) override;
  void mouseEntered(const ns::Event& event) override;
  void mouseExited(const ns::Event& event) override;
  bool acceptsFirstMouse(const ns::Event*) override { return true; }

  void resetTrackingRect();
  void clearTrackingRect();
  ns::TrackingRectTag trackingNumber() const { return m_rolloverTrackingRectTag; }

  void drawRect(const ns::Rect& dirtyRect) override;
  void resetCursorRects() override;

 private:
  ns::Ref<WEXViewHelper> m_helper;
  ns::Object* m_targetOverride = nullptr;  // not owned
  ns::Action m_actionOverride;
  Ryx::String m_keyStr;
  ns::TrackingRectTag m_rolloverTrackingRectTag = 0;
  ns::Rect m_lastRolloverTrackingRect;
};

}  // namespace wex
