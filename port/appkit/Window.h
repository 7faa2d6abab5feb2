#pragma once
// A top-level window: a content view drawn by us onto the surface its backend
// gives it, a first responder, the key-view loop, and the routing of events
// (Window::sendEvent) to the views.

#include <functional>
#include <vector>

#include "port/appkit/View.h"

namespace ns {

enum WindowStyleMask : unsigned {
  BorderlessWindowMask = 0,
  TitledWindowMask = 1,
  ClosableWindowMask = 2,
  MiniaturizableWindowMask = 4,
  ResizableWindowMask = 8,
};

inline constexpr char WindowWillCloseNotification[] = "NSWindowWillCloseNotification";
inline constexpr char WindowDidBecomeKeyNotification[] = "NSWindowDidBecomeKeyNotification";
// Posted after the frame's origin or size changed (by the program or the user).
inline constexpr char WindowDidMoveNotification[] = "NSWindowDidMoveNotification";
inline constexpr char WindowDidResizeNotification[] = "NSWindowDidResizeNotification";

class Window;

// Optional answers a window asks of its delegate.
class WindowDelegate {
 public:
  virtual ~WindowDelegate() = default;
  virtual bool windowShouldClose(Window*) { return true; }
  virtual void windowWillClose(Window*) {}
};

class Window : public Responder {
 public:
  Window(const Rect& contentRect, unsigned styleMask);
  ~Window() override;

  int windowNumber() const { return m_number; }
  static Window* windowWithNumber(int number);

  // ---- Content and frame (screen coordinates, y up; the frame is the content's rectangle)
  View* contentView() const { return m_contentView.get(); }
  void setContentView(const Ref<View>& view);
  Rect frame() const { return m_frame; }
  void setFrame(const Rect& frame, bool display);
  // The frame the system gave the window (the user moved or resized it):
  // recorded and the content laid out, nothing asked of the backend.
  void frameChangedBySystem(const Rect& frame);
  void setFrameOrigin(Point origin);
  void setFrameTopLeftPoint(Point point);
  void setContentSize(Size size);
  // Centred on the screen, a little above the middle.
  void center();
  unsigned styleMask() const { return m_styleMask; }
  void setStyleMask(unsigned mask);
  const Ryx::String& title() const { return m_title; }
  void setTitle(const Ryx::String& title);
  Color backgroundColor() const { return m_backgroundColor; }
  void setBackgroundColor(const Color& color);
  bool isOpaque() const { return m_opaque; }
  void setOpaque(bool opaque) { m_opaque = opaque; }
  bool acceptsMouseMovedEvents() const { return m_acceptsMouseMoved; }
  void setAcceptsMouseMovedEvents(bool flag) { m_acceptsMouseMoved = flag; }
  void setReleasedWhenClosed(bool) {}  // windows are owned by their Refs
  WindowDelegate* delegate() const { return m_delegate; }
  void setDelegate(WindowDelegate* delegate) { m_delegate = delegate; }  // not owned

  // ---- Ordering
  void makeKeyAndOrderFront();
  void orderFront();
  void orderFrontRegardless() { orderFront(); }
  void orderOut();
  void makeKeyWindow();
  virtual bool canBecomeKeyWindow() const { return true; }
  bool isVisible() const { return m_visible; }
  bool isKeyWindow() const;
  // Asks the delegate, then closes.
  void performClose();
  void close();

  // ---- Focus
  Responder* firstResponder() const { return m_firstResponder; }
  bool makeFirstResponder(Responder* responder);
  View* initialFirstResponder() const { return m_initialFirstResponder; }
  void setInitialFirstResponder(View* view) { m_initialFirstResponder = view; }
  // Links every view that can take the focus, top to bottom, then left to right.
  void recalculateKeyViewLoop();
  void selectNextKeyView();
  void selectPreviousKeyView();

  // ---- Events
  virtual void sendEvent(const Event& event);
  // Tab and back-tab move the focus; other keys are offered as key equivalents.
  void keyDown(const Event& event) override;
  bool performKeyEquivalent(const Event& event) override;
  Point mouseLocationOutsideOfEventStream() const { return m_mouseLocation; }

  // ---- Display
  void display();
  void displayIfNeeded();
  bool viewsNeedDisplay() const { return m_needsDisplay; }
  void setViewsNeedDisplay(bool flag);
  void viewNeedsDisplay(View* view, const Rect& rect);
  // Background, then the content view, then an attached sheet over a dimmed
  // window, into a context whose user space is the window's (y up from the
  // bottom-left).
  void drawInto(cg::Context& context);
  void invalidateCursorRectsForView(View* view);
  void resetCursorRects();

  // ---- Sheets
  Window* attachedSheet() const { return m_attachedSheet; }
  Window* sheetParent() const { return m_sheetParent; }
  void setAttachedSheet(Window* sheet) { m_attachedSheet = sheet; }
  void setSheetParent(Window* parent) { m_sheetParent = parent; }

  // Backend data for the window (owned by the backend).
  void* backendData() const { return m_backendData; }
  void setBackendData(void* data) { m_backendData = data; }

 private:
  void postFrameChanges(const Rect& oldFrame);
  void updateTrackingRects(const Event& event);
  void updateCursor(Point location);
  void collectKeyViews(View* view, std::vector<View*>& views);
  std::vector<View*> keyViewsInOrder();

  int m_number;
  Rect m_frame;
  unsigned m_styleMask;
  Ref<View> m_contentView;
  Ryx::String m_title;
  Color m_backgroundColor = Color::windowBackgroundColor();
  bool m_opaque = true;
  bool m_acceptsMouseMoved = false;
  bool m_visible = false;
  bool m_needsDisplay = true;
  bool m_cursorRectsValid = false;
  bool m_created = false;
  WindowDelegate* m_delegate = nullptr;      // not owned
  Responder* m_firstResponder = nullptr;     // not owned: a view of this window, or the window
  View* m_initialFirstResponder = nullptr;   // not owned
  Ref<View> m_mouseDownView;                 // keeps the pressed view until the release
  Point m_mouseLocation;
  Window* m_attachedSheet = nullptr;  // not owned
  Window* m_sheetParent = nullptr;    // not owned
  void* m_backendData = nullptr;
  friend class View;
};

// A window for sheets, palettes and dialogs.
class Panel : public Window {
 public:
  using Window::Window;
  bool isFloatingPanel() const { return m_floating; }
  void setFloatingPanel(bool flag) { m_floating = flag; }
  bool becomesKeyOnlyIfNeeded() const { return m_keyOnlyIfNeeded; }
  void setBecomesKeyOnlyIfNeeded(bool flag) { m_keyOnlyIfNeeded = flag; }

 private:
  bool m_floating = false;
  bool m_keyOnlyIfNeeded = false;
};

}  // namespace ns
