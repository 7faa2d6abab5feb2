#pragma once
// The drawing every element view shares: the background filled and the border
// stroked along an outline 1.5 points inside the bounds (square, or with
// rounded corners), the keyboard focus ring drawn for a chosen view, the
// debugging frame, and the mouse-over cursor. One helper per view, made by the
// view; it keeps its outline until the view's frame or the corner flag changes.

#include <optional>

#include "port/appkit/NotificationCenter.h"
#include "port/appkit/View.h"
#include "port/graphics/Path.h"

namespace wex {

// Frames every view's bounds in red while on (a developer switch).
extern bool WEXDebugDrawPanels;

class WEXViewHelper : public ns::Object {
 public:
  static ns::Ref<WEXViewHelper> helperForView(ns::View* view);
  // The view is not owned: the view owns its helper.
  explicit WEXViewHelper(ns::View* view);
  ~WEXViewHelper() override;

  void setBackgroundColor(const std::optional<cg::Color>& color) { m_backgroundColor = color; }
  const std::optional<cg::Color>& backgroundColor() const { return m_backgroundColor; }
  void setBorderColor(const std::optional<cg::Color>& color) { m_borderColor = color; }
  const std::optional<cg::Color>& borderColor() const { return m_borderColor; }
  void setMouseOverCursor(const std::optional<ns::Cursor>& cursor) { m_mouseOverCursor = cursor; }
  // The cursor set, else the one the pointer shows now.
  ns::Cursor mouseOverCursor() const;
  void setRoundedCorners(bool rounded);
  bool roundedCorners() const { return m_roundedCorners; }
  // The helper draws the focus ring while `view` is its window's first responder.
  void setInterceptFocusOfView(ns::View* view) { m_focusInterceptView = view; }
  ns::View* interceptFocusView() const { return m_focusInterceptView; }
  // How far inside the bounds the ring runs (it is 3 points wide), and
  // whether it is drawn at all (buttons and links set these from their
  // FocusRectInset and HideFocusRect).
  void setFocusRingInset(float inset) { m_focusRingInset = inset; }
  float focusRingInset() const { return m_focusRingInset; }
  void setHidesFocusRing(bool hides) { m_hidesFocusRing = hides; }
  bool hidesFocusRing() const { return m_hidesFocusRing; }

  void resetBorderPath() { m_borderPath.reset(); }
  // Null for a view with empty bounds.
  const cg::Path* borderPath();
  // The corner radius of an outline with rounded corners in these bounds.
  static float roundedCornerRadius(const ns::Rect& bounds);

  bool isOpaque() const;
  void resetCursorRects();
  void drawRect(const ns::Rect& dirtyRect);

 private:
  ns::View* m_view;                // not owned
  ns::View* m_focusInterceptView;  // not owned
  std::optional<ns::Cursor> m_mouseOverCursor;
  std::optional<cg::Color> m_backgroundColor;
  std::optional<cg::Color> m_borderColor;
  bool m_roundedCorners = false;
  float m_focusRingInset = 3;
  bool m_hidesFocusRing = false;
  std::optional<cg::Path> m_borderPath;
  ns::ObserverToken m_frameObserver;
};

}  // namespace wex
