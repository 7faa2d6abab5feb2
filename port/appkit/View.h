#pragma once
// A rectangle of a window that draws itself and takes events: frame in its
// superview, bounds of its own (flipped views grow y downward), subviews,
// autoresizing, conversion, hit testing, tracking and cursor rectangles, tool
// tips, display. Every view is drawn by us.

#include <functional>
#include <string>
#include <vector>

#include "port/appkit/Cursor.h"
#include "port/appkit/Geometry.h"
#include "port/appkit/Responder.h"

namespace cg {
class Context;
}

namespace ns {

class Window;
class ScrollView;

enum AutoresizingMask : unsigned {
  ViewNotSizable = 0,
  ViewMinXMargin = 1,
  ViewWidthSizable = 2,
  ViewMaxXMargin = 4,
  ViewMinYMargin = 8,
  ViewHeightSizable = 16,
  ViewMaxYMargin = 32,
};

inline constexpr char ViewFrameDidChangeNotification[] = "NSViewFrameDidChangeNotification";

using TrackingRectTag = int;

enum class FocusRingType { Default = 0, None = 1, Exterior = 2 };

class View : public Responder {
 public:
  explicit View(const Rect& frame = Rect{});
  ~View() override;

  // ---- Tree
  View* superview() const { return m_superview; }
  const std::vector<Ref<View>>& subviews() const { return m_subviews; }
  Window* window() const { return m_window; }
  void addSubview(const Ref<View>& view);
  // Inserted just above `other` (or on top when it is not a subview).
  void addSubviewPositionedAbove(const Ref<View>& view, View* other);
  void removeFromSuperview();
  bool isDescendantOf(const View* view) const;
  virtual void viewDidMoveToWindow() {}
  virtual void viewDidMoveToSuperview() {}
  ScrollView* enclosingScrollView() const;

  // ---- Geometry
  Rect frame() const { return m_frame; }
  Rect bounds() const { return m_bounds; }
  void setFrame(const Rect& frame);
  void setFrameOrigin(Point origin);
  void setFrameSize(Size size);
  void setBoundsOrigin(Point origin);
  virtual bool isFlipped() const { return false; }
  unsigned autoresizingMask() const { return m_autoresizingMask; }
  void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
  bool autoresizesSubviews() const { return m_autoresizesSubviews; }
  void setAutoresizesSubviews(bool flag) { m_autoresizesSubviews = flag; }
  virtual void resizeSubviewsWithOldSize(Size oldSize);
  virtual void resizeWithOldSuperviewSize(Size oldSize);
  bool postsFrameChangedNotifications() const { return m_postsFrameChanged; }
  void setPostsFrameChangedNotifications(bool flag) { m_postsFrameChanged = flag; }

  // Null view: the window's coordinates (y up from the content's bottom-left).
  Point convertPointFromView(Point point, const View* view) const;
  Point convertPointToView(Point point, const View* view) const;
  Rect convertRectFromView(const Rect& rect, const View* view) const;
  Rect convertRectToView(const Rect& rect, const View* view) const;
  // The part of the bounds not cut off by the superviews.
  Rect visibleRect() const;
  // `point` is in the superview's coordinates (the window's for a content view).
  virtual View* hitTest(Point point);
  bool mouseInRect(Point point, const Rect& rect) const { return MouseInRect(point, rect, isFlipped()); }
  void scrollRectToVisible(const Rect& rect);

  // ---- State
  bool isHidden() const { return m_hidden; }
  void setHidden(bool hidden);
  bool isHiddenOrHasHiddenAncestor() const;
  virtual bool isOpaque() const { return false; }
  int tag() const { return m_tag; }
  void setTag(int tag) { m_tag = tag; }
  // Only a view's own drawing shows focus; the type is kept for the callers.
  FocusRingType focusRingType() const { return m_focusRingType; }
  void setFocusRingType(FocusRingType type) { m_focusRingType = type; }

  // ---- Display
  bool needsDisplay() const { return m_needsDisplay; }
  void setNeedsDisplay(bool flag);
  void setNeedsDisplayInRect(const Rect& rect);
  // Draws in the bounds, with the current context set up for this view.
  virtual void drawRect(const Rect& dirtyRect);
  // Draws the view and its subviews into `context`, whose user space is this
  // view's superview's (the window's for the content view).
  void drawIntoContext(cg::Context& context);
  // Asks the window to draw now.
  void display();

  // ---- Events
  Responder* nextResponder() const override;
  bool performKeyEquivalent(const Event& event) override;
  virtual bool acceptsFirstMouse(const Event*) { return false; }
  virtual bool canBecomeKeyView();
  View* nextKeyView() const { return m_nextKeyView; }
  View* previousKeyView() const { return m_previousKeyView; }
  void setNextKeyView(View* view);
  // The first view from nextKeyView on that can take the focus (may be this one).
  View* nextValidKeyView() const;
  View* previousValidKeyView() const;

  // ---- Tracking rectangles (in this view's coordinates)
  TrackingRectTag addTrackingRect(const Rect& rect, Responder* owner, void* userData, bool assumeInside);
  void removeTrackingRect(TrackingRectTag tag);
  struct TrackingRect {
    TrackingRectTag tag;
    Rect rect;
    Responder* owner;  // not owned
    void* userData;
    bool inside;
  };
  std::vector<TrackingRect>& trackingRects() { return m_trackingRects; }

  // ---- Cursor rectangles (valid until the window resets them)
  void addCursorRect(const Rect& rect, const Cursor& cursor);
  void removeCursorRect(const Rect& rect, const Cursor& cursor);
  void discardCursorRects();
  virtual void resetCursorRects() {}
  struct CursorRect {
    Rect rect;
    Cursor cursor;
  };
  const std::vector<CursorRect>& cursorRects() const { return m_cursorRects; }

  // ---- Tool tips
  void setToolTip(const Ryx::String& text) { m_toolTip = text; }
  const Ryx::String& toolTip() const { return m_toolTip; }
  void removeAllToolTips() { m_toolTip = Ryx::String(); }

  // Window bookkeeping (the window sets it on its content view's tree).
  void setWindowForTree(Window* window);

 private:
  void frameChanged(Size oldSize);
  // This view's coordinates to its superview's, and back.
  Point toSuperview(Point point) const;
  Point fromSuperview(Point point) const;
  bool superviewIsFlipped() const;

  Rect m_frame;
  Rect m_bounds;
  View* m_superview = nullptr;  // not owned
  Window* m_window = nullptr;   // not owned
  std::vector<Ref<View>> m_subviews;
  unsigned m_autoresizingMask = ViewNotSizable;
  bool m_autoresizesSubviews = true;
  bool m_postsFrameChanged = true;
  bool m_hidden = false;
  bool m_needsDisplay = true;
  int m_tag = 0;
  FocusRingType m_focusRingType = FocusRingType::Default;
  View* m_nextKeyView = nullptr;      // not owned
  View* m_previousKeyView = nullptr;  // not owned
  std::vector<TrackingRect> m_trackingRects;
  std::vector<CursorRect> m_cursorRects;
  Ryx::String m_toolTip;
};

// The context views draw into while the window displays them.
// Drawing in the current context, as the Cocoa functions do.
void RectFill(const Rect& rect);
// A one-point frame just inside the rectangle, in the fill colour.
void FrameRect(const Rect& rect);
// The keyboard focus ring around a rectangle (outside it, 3 points wide).
void DrawFocusRingAroundRect(const Rect& rect);

class GraphicsContext {
 public:
  static cg::Context* currentContext();
  // Makes `context` current for the scope.
  explicit GraphicsContext(cg::Context& context);
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;
  ~GraphicsContext();

 private:
  cg::Context* m_previous;
};

}  // namespace ns
