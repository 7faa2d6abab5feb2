/*
 * Shows the application's windows through GTK widgets and turns GTK signals into application
 * events. Each window has one Native record, which is the user data of the signal handlers
 * connected for it. Input handlers choose the window or its attached sheet, flip the point to y-up
 * coordinates and send an event to the shared Application; drawing flips the cairo context the
 * same way. setFrame asks for a place, and the configure and map handlers compare the answer with
 * it and may ask again. GLib's sources are served from the cf run loop by two hook functions that
 * share one global record. Create has to succeed before windows are made, as it initialises GTK.
 */
#include "port/appkit/gtk/GtkBackend.h"

#include <gtk/gtk.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "port/appkit/Application.h"
#include "port/appkit/gtk/GtkKeys.h"
#include "port/cf/CFRunLoop.h"
#include "port/clock/Clock.h"
#include "port/graphics/Context.h"

namespace ns {

namespace {

// ---- GLib inside the cf run loop

struct GLibWait {
  GMainContext* context = nullptr;
  gint priority = 0;
  std::vector<GPollFD> fds;
};
// Carries one round from PrepareGLib to DispatchGLib: GLib's check needs the priority and the
// descriptor array that its query filled, in the same order.
GLibWait g_wait;

// Writes the descriptors GLib wants polled to out and its timeout in milliseconds (-1 for no
// limit) to timeout. When they don't fit in capacity, out is left untouched and only the needed
// count is returned.
int PrepareGLib(void*, void* out, int capacity, int* timeout) {
  GMainContext* context = g_wait.context;
  // The result can be dropped: if a source is already ready, the query below gives a timeout of 0,
  // so the poll doesn't block.
  g_main_context_prepare(context, &g_wait.priority);
  g_wait.fds.resize(16);
  gint count = 0;
  for (;;) {
    // The query returns the count it needs even when the array is too small. With 20 descriptors
    // the first pass returns 20 against 16 slots, the array grows, and the second pass fits.
    count = g_main_context_query(context, g_wait.priority, timeout, g_wait.fds.data(),
                                 static_cast<gint>(g_wait.fds.size()));
    if (count <= static_cast<gint>(g_wait.fds.size())) break;
    g_wait.fds.resize(static_cast<size_t>(count));
  }
  // Cut to the real count, because DispatchGLib passes the array's size to GLib's check.
  g_wait.fds.resize(static_cast<size_t>(count));
  if (count > capacity) return count;  // asked again with room for all
  auto* fds = static_cast<pollfd*>(out);
  // GLib's event bits have poll's values on Unix, so they are copied without translation.
  for (int i = 0; i < count; ++i) fds[i] = {g_wait.fds[i].fd, static_cast<short>(g_wait.fds[i].events), 0};
  return count;
}

// Second half of the round: copies the poll results back by position and runs the GLib sources
// that are ready. True means that something was dispatched.
bool DispatchGLib(void*, void* in, int count) {
  auto* fds = static_cast<pollfd*>(in);
  for (int i = 0; i < count && i < static_cast<int>(g_wait.fds.size()); ++i)
    g_wait.fds[i].revents = static_cast<gushort>(fds[i].revents);
  // Asked even when no descriptor fired, since a GLib timeout may have come due.
  if (!g_main_context_check(g_wait.context, g_wait.priority, g_wait.fds.data(), static_cast<gint>(g_wait.fds.size())))
    return false;
  g_main_context_dispatch(g_wait.context);
  return true;
}

void JoinGLibToTheMainLoop() {
  // The wait hook belongs to the process, not to a backend, so a second backend finds it already
  // set.
  static bool joined = false;
  if (joined) return;
  joined = true;
  g_wait.context = g_main_context_default();
  // GLib lets only the thread that owns a context prepare, query, check and dispatch it. It is
  // acquired once and kept.
  g_main_context_acquire(g_wait.context);
  // Static, because the run loop is given its address and may use it long after this function
  // returns.
  static const cf::CFRunLoopWaitHook hook{nullptr, &PrepareGLib, &DispatchGLib};
  cf::CFRunLoopSetWaitHook(cf::CFRunLoopGetMain(), &hook);
}

// ---- Input

const char* CursorName(Cursor::Kind kind) {
  // The names are CSS cursor names, the form gdk_cursor_new_from_name looks up.
  switch (kind) {
    case Cursor::Kind::Arrow: return "default";
    case Cursor::Kind::PointingHand: return "pointer";
    case Cursor::Kind::ResizeLeftRight: return "ew-resize";
    case Cursor::Kind::ResizeUpDown: return "ns-resize";
    case Cursor::Kind::ResizeUp: return "n-resize";
    case Cursor::Kind::IBeam: return "text";
    case Cursor::Kind::Crosshair: return "crosshair";
  }
  return "default";
}

}  // namespace

// What GTK holds for one window. Signal handlers keep its bare address, which stays the same while
// m_natives changes because the map owns it by unique_ptr; destroyWindow therefore disconnects
// them before it frees the record.
struct GtkBackend::Native {
  GtkBackend* backend = nullptr;
  Window* window = nullptr;  // not owned: the window owns this through the backend
  GtkWidget* toplevel = nullptr;
  GtkWidget* area = nullptr;
  GtkIMContext* im = nullptr;
  Window* sheet = nullptr;  // drawn over this window while attached
  // Length of the present run of presses; a release reports the count of the press before it.
  int clickCount = 0;
  // In seconds, on the clock of GDK's event times, not that of host::Now().
  double lastPressTime = 0;
  // In the coordinates of the window or sheet that was hit.
  Point lastPress;
  // Key value of the last non-modifier key pressed and not yet released, or 0. It tells
  // auto-repeat from a new press.
  guint heldKey = 0;
  // Where a move puts the content, from the point moved to: the window
  // manager's frame extents when it places its frame there (as the window
  // rules ask), nothing when it places the content itself or there is none.
  int landingX = 0, landingY = 0;
  // The content's asked place, kept until the system has answered the move.
  bool placing = false;
  // In our screen coordinates, y up from the bottom-left.
  Rect asked;
  // The server has shown the window: a window manager has framed it by then,
  // so only from here on does its place tell how the manager places frames.
  bool onScreen = false;
  int corrections = 0;  // moves made again for the present asked place
};

namespace {

float HeightOf(const Window* window) { return window->frame().size.height; }

// The window (this one or its sheet) under a point of the drawing area, and
// the point in that window's coordinates.
Window* TargetOf(GtkBackend::Native* n, double x, double y, Point& location) {
  // GTK counts y down from the top: in a window 300 high, y = 40 becomes 260.
  location = {static_cast<float>(x), HeightOf(n->window) - static_cast<float>(y)};
  if (Window* sheet = n->sheet) {
    const Rect p = n->window->frame(), s = sheet->frame();
    // Both frames are in screen coordinates, so their difference moves the point. With the parent
    // at (100, 100) and the sheet at (150, 180), (80, 260) becomes (30, 180). An attached sheet
    // takes points outside itself too, so they may be negative or beyond its size; the parent gets
    // none.
    location = {location.x - (s.origin.x - p.origin.x), location.y - (s.origin.y - p.origin.y)};
    return sheet;
  }
  return n->window;
}

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* n = static_cast<GtkBackend::Native*>(data);
  cairo_save(cr);
  // Together with the scale, y becomes height - y: in a window 300 high, our 0 lands on GTK's 300,
  // the bottom edge.
  cairo_translate(cr, 0, HeightOf(n->window));
  cairo_scale(cr, 1, -1);  // our windows grow upward from the bottom-left
  cg::Context context(cr);
  n->window->drawInto(context);  // with its sheet, if one is attached
  cairo_restore(cr);
  return TRUE;
}

gboolean OnButton(GtkWidget*, GdkEventButton* e, gpointer data) {
  auto* n = static_cast<GtkBackend::Native*>(data);
  // GDK's double and triple press events come in addition to the plain presses, so no press is
  // lost here.
  if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;  // we count clicks ourselves
  Point location;
  Window* target = TargetOf(n, e->x, e->y, location);
  const bool press = e->type == GDK_BUTTON_PRESS;
  if (press) {
    // Used only if the settings give nothing else: milliseconds and pixels.
    gint interval = 400, distance = 5;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &interval, "gtk-double-click-distance",
                 &distance, nullptr);
    const double now = e->time / 1000.0;
    // Time and distance are measured from the previous press, not the first. With an interval of
    // 400 ms, presses at 10.00 s and 10.35 s at one spot count 1 and 2; a third at 10.80 s comes
    // 450 ms later and starts again at 1.
    const bool again = n->clickCount > 0 && now - n->lastPressTime <= interval / 1000.0 &&
                       std::fabs(location.x - n->lastPress.x) <= distance &&
                       std::fabs(location.y - n->lastPress.y) <= distance;
    n->clickCount = again ? n->clickCount + 1 : 1;
    n->lastPressTime = now;
    n->lastPress = location;
    // Key events go to the focused widget, and the key handlers are connected to the area.
    gtk_widget_grab_focus(n->area);
  }
  EventType type;
  if (e->button == 1) type = press ? EventType::LeftMouseDown : EventType::LeftMouseUp;
  else if (e->button == 3) type = press ? EventType::RightMouseDown : EventType::RightMouseUp;
  else type = press ? EventType::OtherMouseDown : EventType::OtherMouseUp;
  Application::sharedApplication().sendEvent(Event::mouseEvent(type, location, ModifierFlagsOf(e->state), host::Now(),
                                                               target->windowNumber(), 0, n->clickCount, press ? 1 : 0));
  return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer data) {
  auto* n = static_cast<GtkBackend::Native*>(data);
  Point location;
  Window* target = TargetOf(n, e->x, e->y, location);
  EventType type = EventType::MouseMoved;
  // A move carries one type, so with several buttons held the left wins, then the right, then the
  // middle.
  if (e->state & GDK_BUTTON1_MASK) type = EventType::LeftMouseDragged;
  else if (e->state & GDK_BUTTON3_MASK) type = EventType::RightMouseDragged;
  else if (e->state & GDK_BUTTON2_MASK) type = EventType::OtherMouseDragged;
  Application::sharedApplication().sendEvent(
      Event::mouseEvent(type, location, ModifierFlagsOf(e->state), host::Now(), target->windowNumber(), 0, 0, 0));
  return TRUE;
}

gboolean OnCrossing(GtkWidget*, GdkEventCrossing* e, gpointer data) {
  auto* n = static_cast<GtkBackend::Native*>(data);
  Point location;
  Window* target = TargetOf(n, e->x, e->y, location);
  // Entering is reported as an ordinary move, which gives the target the pointer's place at once.
  const Event event = e->type == GDK_LEAVE_NOTIFY
                          ? Event::enterExitEvent(EventType::MouseExited, location, ModifierFlagsOf(e->state), host::Now(),
                                                  target->windowNumber(), 0, 0, nullptr)
                          : Event::mouseEvent(EventType::MouseMoved, location, ModifierFlagsOf(e->state), host::Now(),
                                              target->windowNumber(), 0, 0, 0);
  Application::sharedApplication().sendEvent(event);
  return TRUE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer data) {
  auto* n = static_cast<GtkBackend::Native*>(data);
  Point location;
  Window* target = TargetOf(n, e->x, e->y, location);
  float dx = 0, dy = 0;
  // A wheel step counts as 1, positive for up and left. GDK's smooth deltas grow downward and to
  // the right, so they are negated: a delta_y of 1.5 gives -1.5, the same sign as GDK_SCROLL_DOWN.
  switch (e->direction) {
    case GDK_SCROLL_UP: dy = 1; break;
    case GDK_SCROLL_DOWN: dy = -1; break;
    case GDK_SCROLL_LEFT: dx = 1; break;
    case GDK_SCROLL_RIGHT: dx = -1; break;
    case GDK_SCROLL_SMOOTH:
      dx = static_cast<float>(-e->delta_x);
      dy = static_cast<float>(-e->delta_y);
      break;
  }
  Application::sharedApplication().sendEvent(
      Event::scrollWheelEvent(location, ModifierFlagsOf(e->state), host::Now(), target->windowNumber(), dx, dy));
  return TRUE;
}

gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer data) {
  auto* n = static_cast<GtkBackend::Native*>(data);
  Window* target = n->sheet ? n->sheet : n->window;
  // Typing goes through the input method only for a responder that edits text.
  if (auto* client = dynamic_cast<TextInputClient*>(target->firstResponder())) {
    // Set on each key, since the first responder may have changed since the last one.
    g_object_set(n->im, "input-purpose", client->isSecure() ? GTK_INPUT_PURPOSE_PASSWORD : GTK_INPUT_PURPOSE_FREE_FORM,
                 nullptr);
    // A key the input method takes is not sent as a key event; its text arrives through OnCommit
    // or OnPreeditChanged.
    if (gtk_im_context_filter_keypress(n->im, e)) return TRUE;
  }
  const std::optional<KeyTranslation> key = TranslateKey(*e);
  // TranslateKey gives nothing for the release of Caps Lock, whose flag already turned over on the
  // press.
  if (!key) return TRUE;
  bool repeat = false;
  if (key->type != EventType::FlagsChanged) {
    const bool press = e->type == GDK_KEY_PRESS;
    // GDK reports auto-repeat as more presses without a release. Two presses of one key in a row
    // make the second a repeat; its release sets heldKey to 0. If another key was pressed
    // meanwhile, the release of the first leaves heldKey alone.
    repeat = press && n->heldKey == e->keyval;
    if (press) n->heldKey = e->keyval;
    else if (n->heldKey == e->keyval) n->heldKey = 0;
  }
  Application::sharedApplication().sendEvent(Event::keyEvent(key->type, {0, 0}, key->modifierFlags, host::Now(),
                                                             target->windowNumber(), key->characters,
                                                             key->charactersIgnoringModifiers, repeat, key->keyCode));
  return TRUE;
}

// Finished text from the input method goes to the responder that is first at this moment; if that
// one doesn't edit text, it is dropped.
void OnCommit(GtkIMContext*, const gchar* text, gpointer data) {
  auto* n = static_cast<GtkBackend::Native*>(data);
  Window* target = n->sheet ? n->sheet : n->window;
  if (auto* client = dynamic_cast<TextInputClient*>(target->firstResponder())) client->insertText(Ryx::String::FromUtf8(text));
}

void OnPreeditChanged(GtkIMContext* im, gpointer data) {
  auto* n = static_cast<GtkBackend::Native*>(data);
  Window* target = n->sheet ? n->sheet : n->window;
  auto* client = dynamic_cast<TextInputClient*>(target->firstResponder());
  if (!client) return;
  gchar* text = nullptr;
  // The string is ours to free. An empty one is passed on as well, so the client learns that the
  // composition is gone.
  gtk_im_context_get_preedit_string(im, &text, nullptr, nullptr);
  client->setMarkedText(Ryx::String::FromUtf8(text ? text : ""));
  g_free(text);
}

gboolean OnFocus(GtkWidget*, GdkEventFocus* e, gpointer data) {
  auto* n = static_cast<GtkBackend::Native*>(data);
  if (e->in) {
    gtk_im_context_focus_in(n->im);
    // While a sheet is attached, focus on the parent's widget doesn't make the parent the key
    // window. Losing focus leaves the key window as it is.
    if (n->window->isVisible() && n->window->canBecomeKeyWindow() && !n->sheet)
      Application::sharedApplication().setKeyWindow(n->window);
  } else {
    gtk_im_context_focus_out(n->im);
  }
  // Lets GTK's own focus handling run as well.
  return FALSE;
}

// Where the content is on the screen (top-left, y down) and the frame's
// extents above and left of it.
struct Placement {
  int x = 0, y = 0, left = 0, top = 0;
};

Placement PlacementOf(GtkWidget* toplevel) {
  Placement p;
  GdkWindow* w = gtk_widget_get_window(toplevel);
  // A toplevel that isn't realized has no GdkWindow yet; its placement is all zeros.
  if (!w) return p;
  gdk_window_get_origin(w, &p.x, &p.y);
  GdkRectangle frame;
  gdk_window_get_frame_extents(w, &frame);
  // Content at (110, 137) inside a frame that starts at (105, 100) gives left 5 and top 37.
  // Without a frame both are 0.
  p.left = std::max(0, p.x - frame.x);
  p.top = std::max(0, p.y - frame.y);
  return p;
}

// Turns our y-up frame into GTK's y-down top edge: on a screen 900 high, a frame at y = 200 with
// height 300 ends at 500, so its top is 400.
int ContentTop(const Rect& frame, float screenHeight) { return static_cast<int>(screenHeight - frame.maxY()); }

// Asks for the point from which the content should land on the frame: for x = 100 with a landingX
// of 5 it asks for 95.
void MoveContentTo(GtkBackend::Native* n, const Rect& frame, float screenHeight) {
  gtk_window_move(GTK_WINDOW(n->toplevel), static_cast<int>(frame.origin.x) - n->landingX,
                  ContentTop(frame, screenHeight) - n->landingY);
}

// Once the window is on screen, the answer to an asked move: true when the
// content is off by what the window manager's frame explains, and is moved
// again. A manager places either its frame or the content at the point it is
// given (some do one for the first placement and the other later), so the
// landing offset becomes the frame's extents or nothing, whichever explains
// where the content is; a few tries at most.
bool CorrectedLanding(GtkBackend::Native* n, const Placement& p, float screenHeight) {
  // Before the window is on screen the request stays pending, and OnMapped judges it later.
  if (!n->placing || !n->onScreen) return false;
  // One answer is judged per request; a correction below sets it again for its own answer.
  n->placing = false;
  const int wantX = static_cast<int>(n->asked.origin.x), wantY = ContentTop(n->asked, screenHeight);
  const int offX = p.x - wantX, offY = p.y - wantY;
  // The landing offset is kept, so later moves start from what was learned here.
  if (offX == 0 && offY == 0) {
    n->corrections = 0;
    return false;
  }
  // Say (100, 100) was asked with no offset and the manager put its frame there, with extents 5
  // and 37. The content is at (105, 137), the offset becomes (5, 37) and the next request is (95,
  // 63). If the manager now places the content itself, it is off by (-5, -37), and the offset goes
  // back to (0, 0).
  const int landingX = n->landingX + offX, landingY = n->landingY + offY;
  const bool explained = (landingX == p.left && landingY == p.top) || (landingX == 0 && landingY == 0);
  // Any other place, such as one the user chose, is accepted as it is. The limit ends the loop
  // with a manager that answers differently each time.
  if (!explained || n->corrections >= 3) {
    n->corrections = 0;
    return false;
  }
  ++n->corrections;
  n->landingX = landingX;
  n->landingY = landingY;
  n->placing = true;
  MoveContentTo(n, n->asked, screenHeight);
  return true;
}

// The system moved or resized the window (the user, the window manager, or
// our own request arriving): the window's frame follows what is on screen.
gboolean OnConfigure(GtkWidget*, GdkEventConfigure* e, gpointer data) {
  auto* n = static_cast<GtkBackend::Native*>(data);
  // A sheet is drawn inside its parent; a window not yet mapped has no place yet.
  if (n->window->sheetParent() || !gtk_widget_get_mapped(n->toplevel)) return FALSE;
  // The position is read from the window, while the size below comes from the event.
  const Placement p = PlacementOf(n->toplevel);
  const float screenHeight = n->backend->screenFrame().size.height;
  // A corrected move brings its own configure event, so the place in between is not reported to
  // the window.
  if (CorrectedLanding(n, p, screenHeight)) return FALSE;
  const float w = static_cast<float>(e->width), h = static_cast<float>(e->height);
  // Back to y up: on a screen 900 high, content at top 400 with height 300 has its origin at 200.
  n->window->frameChangedBySystem(MakeRect(static_cast<float>(p.x), screenHeight - static_cast<float>(p.y) - h, w, h));
  return FALSE;
}

// The server shows the window (after a window manager has framed it): the
// configure events before may have come before the frame.
gboolean OnMapped(GtkWidget*, GdkEvent*, gpointer data) {
  auto* n = static_cast<GtkBackend::Native*>(data);
  n->onScreen = true;
  // Judges the request made before showing, which OnConfigure had to leave pending while onScreen
  // was false.
  if (!n->window->sheetParent()) CorrectedLanding(n, PlacementOf(n->toplevel), n->backend->screenFrame().size.height);
  return FALSE;
}

// Once hidden, requests wait for the next map event before they are judged.
gboolean OnUnmapped(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkBackend::Native*>(data)->onScreen = false;
  return FALSE;
}

// Runs on realize because the area has no GdkWindow before that.
void OnRealize(GtkWidget* area, gpointer data) {
  // The input method places its windows by the drawing area's.
  gtk_im_context_set_client_window(static_cast<GtkBackend::Native*>(data)->im, gtk_widget_get_window(area));
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* n = static_cast<GtkBackend::Native*>(data);
  // A close request is ignored while a sheet is attached.
  if (!n->sheet) n->window->performClose();  // the window decides; GTK never destroys it
  return TRUE;
}

}  // namespace

std::unique_ptr<GtkBackend> GtkBackend::Create() {
  // Fails without a display, before the run loop or the application has been touched.
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  std::unique_ptr<GtkBackend> backend(new GtkBackend);
  JoinGLibToTheMainLoop();
  Application& app = Application::sharedApplication();
  // The application gets a bare pointer; the caller owns the backend and must keep it alive while
  // it is in use.
  app.setBackend(backend.get());
  return backend;
}

GtkBackend::~GtkBackend() {
  // Done only if this backend is still the current one, so that another set since then stays in
  // place.
  if (&Application::sharedApplication().backend() == this) Application::sharedApplication().setBackend(nullptr);
  for (auto& [window, native] : m_natives) {
    if (native->im) g_object_unref(native->im);
    if (native->toplevel) gtk_widget_destroy(native->toplevel);
  }
}

// Null for a window without a record; callers then do nothing or answer null.
GtkBackend::Native* GtkBackend::nativeOf(const Window* window) const {
  auto it = m_natives.find(window);
  return it == m_natives.end() ? nullptr : it->second.get();
}

GtkWidget* GtkBackend::toplevelOf(Window* window) const {
  Native* n = nativeOf(window);
  return n ? n->toplevel : nullptr;
}

GtkWidget* GtkBackend::drawingAreaOf(Window* window) const {
  Native* n = nativeOf(window);
  return n ? n->area : nullptr;
}

void* GtkBackend::imContextOf(Window* window) const {
  Native* n = nativeOf(window);
  return n ? n->im : nullptr;
}

// Builds the widgets hidden, connects the handlers, then records the window and applies its frame.
// showWindow makes it appear.
void GtkBackend::createWindow(Window* window) {
  auto native = std::make_unique<Native>();
  Native* n = native.get();
  n->backend = this;
  n->window = window;
  n->toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // Our own reference keeps the pointer valid until destroyWindow gives it up, even once GTK has
  // destroyed the widget.
  g_object_ref_sink(n->toplevel);
  gtk_window_set_decorated(GTK_WINDOW(n->toplevel), (window->styleMask() & TitledWindowMask) != 0);
  gtk_window_set_resizable(GTK_WINDOW(n->toplevel), (window->styleMask() & ResizableWindowMask) != 0);
  gtk_window_set_deletable(GTK_WINDOW(n->toplevel), (window->styleMask() & ClosableWindowMask) != 0);
  n->area = gtk_drawing_area_new();
  // A drawing area can't take focus by default, and without focus it gets no keys.
  gtk_widget_set_can_focus(n->area, TRUE);
  // A drawing area doesn't ask for these events itself; the input handlers below depend on them.
  gtk_widget_add_events(n->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                     GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK |
                                     GDK_KEY_RELEASE_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK |
                                     GDK_FOCUS_CHANGE_MASK);
  gtk_widget_set_size_request(n->area, static_cast<int>(std::ceil(window->frame().size.width)),
                              static_cast<int>(std::ceil(window->frame().size.height)));
  gtk_container_add(GTK_CONTAINER(n->toplevel), n->area);
  g_signal_connect(n->area, "draw", G_CALLBACK(OnDraw), n);
  g_signal_connect(n->area, "button-press-event", G_CALLBACK(OnButton), n);
  g_signal_connect(n->area, "button-release-event", G_CALLBACK(OnButton), n);
  g_signal_connect(n->area, "motion-notify-event", G_CALLBACK(OnMotion), n);
  g_signal_connect(n->area, "enter-notify-event", G_CALLBACK(OnCrossing), n);
  g_signal_connect(n->area, "leave-notify-event", G_CALLBACK(OnCrossing), n);
  g_signal_connect(n->area, "scroll-event", G_CALLBACK(OnScroll), n);
  g_signal_connect(n->area, "key-press-event", G_CALLBACK(OnKey), n);
  g_signal_connect(n->area, "key-release-event", G_CALLBACK(OnKey), n);
  g_signal_connect(n->area, "focus-in-event", G_CALLBACK(OnFocus), n);
  g_signal_connect(n->area, "focus-out-event", G_CALLBACK(OnFocus), n);
  g_signal_connect(n->toplevel, "delete-event", G_CALLBACK(OnDelete), n);
  g_signal_connect(n->toplevel, "configure-event", G_CALLBACK(OnConfigure), n);
  g_signal_connect(n->toplevel, "map-event", G_CALLBACK(OnMapped), n);
  g_signal_connect(n->toplevel, "unmap-event", G_CALLBACK(OnUnmapped), n);
  n->im = gtk_im_multicontext_new();
  g_signal_connect(n->im, "commit", G_CALLBACK(OnCommit), n);
  g_signal_connect(n->im, "preedit-changed", G_CALLBACK(OnPreeditChanged), n);
  g_signal_connect(n->area, "realize", G_CALLBACK(OnRealize), n);
  gtk_widget_show(n->area);
  // Has to come before setFrame, which finds the record through the map. n stays valid, as only
  // the ownership moves.
  m_natives[window] = std::move(native);
  setFrame(window, window->frame());
}

// Only closing follows a change: the decoration and resizing are the creation's.
void GtkBackend::setStyleMask(Window* window, unsigned mask) {
  if (GtkWidget* toplevel = toplevelOf(window))
    gtk_window_set_deletable(GTK_WINDOW(toplevel), (mask & ClosableWindowMask) != 0);
}

void GtkBackend::destroyWindow(Window* window) {
  auto it = m_natives.find(window);
  if (it == m_natives.end()) return;
  Native* n = it->second.get();
  // A parent still pointing to this window as its sheet would send it events after it is gone.
  for (auto& [other, native] : m_natives)
    if (native->sheet == window) native->sheet = nullptr;
  // Disconnected before the widgets are destroyed, because destruction emits signals such as
  // unmap-event and the handlers would use n.
  g_signal_handlers_disconnect_by_data(n->area, n);
  g_signal_handlers_disconnect_by_data(n->toplevel, n);
  g_signal_handlers_disconnect_by_data(n->im, n);
  g_object_unref(n->im);
  gtk_widget_destroy(n->toplevel);
  g_object_unref(n->toplevel);
  // Frees the record, so it comes after the last use of n.
  m_natives.erase(it);
}

void GtkBackend::showWindow(Window* window, bool makeKey) {
  Native* n = nativeOf(window);
  if (!n) return;
  if (window->sheetParent()) {  // drawn inside its parent instead
    // invalidate redirects this to the parent's area.
    invalidate(window, Rect{});
    return;
  }
  gtk_widget_show(n->toplevel);
  // Presenting also raises the window and asks for the focus; without makeKey it is only shown.
  if (makeKey) {
    gtk_window_present(GTK_WINDOW(n->toplevel));
    gtk_widget_grab_focus(n->area);
  }
}

void GtkBackend::hideWindow(Window* window) {
  Native* n = nativeOf(window);
  if (!n) return;
  // A sheet's own toplevel was hidden when it was attached, so only the parent needs redrawing.
  if (Window* parent = window->sheetParent()) {
    invalidate(parent, Rect{});
    return;
  }
  gtk_widget_hide(n->toplevel);
}

void GtkBackend::setTitle(Window* window, const Ryx::String& title) {
  if (Native* n = nativeOf(window)) gtk_window_set_title(GTK_WINDOW(n->toplevel), title.ToUtf8String().c_str());
}

void GtkBackend::setFrame(Window* window, const Rect& frame) {
  Native* n = nativeOf(window);
  if (!n) return;
  // Rounded up so that no content is cut off, and at least 1 because GTK refuses an empty size:
  // 100.2 becomes 101, 0 becomes 1.
  const int w = std::max(1, static_cast<int>(std::ceil(frame.size.width)));
  const int h = std::max(1, static_cast<int>(std::ceil(frame.size.height)));
  // The request gives a window that isn't resizable its size; the resize serves the others.
  gtk_widget_set_size_request(n->area, w, h);
  gtk_window_resize(GTK_WINDOW(n->toplevel), w, h);
  const float screenHeight = screenFrame().size.height;
  const Placement now = PlacementOf(n->toplevel);
  // If place and size already match, no configure event follows. A request left pending would then
  // make a later move by the user look like its answer.
  GdkWindow* shown = gtk_widget_get_window(n->toplevel);
  // Answered by a configure event unless it is already there.
  n->placing = !shown || now.x != static_cast<int>(frame.origin.x) || now.y != ContentTop(frame, screenHeight) ||
               gdk_window_get_width(shown) != w || gdk_window_get_height(shown) != h;
  // Kept for CorrectedLanding, which compares the outcome with it and may ask for it again.
  n->asked = frame;
  MoveContentTo(n, frame, screenHeight);
  gtk_widget_queue_draw(n->area);
}

void GtkBackend::invalidate(Window* window, const Rect&) {
  // A sheet is drawn by its parent's area.
  Window* shown = window->sheetParent() ? window->sheetParent() : window;
  // The rectangle is ignored: the whole area is queued for drawing.
  if (Native* n = nativeOf(shown)) gtk_widget_queue_draw(n->area);
}

// Only queues the drawing too; OnDraw runs later, from the main loop.
void GtkBackend::display(Window* window) { invalidate(window, Rect{}); }

void GtkBackend::setCursor(const Cursor& cursor) {
  m_cursor = cursor;
  GdkDisplay* display = gdk_display_get_default();
  GdkCursor* gdkCursor = gdk_cursor_new_from_name(display, CursorName(cursor.kind()));
  // Areas not yet realized have no GdkWindow and are skipped.
  for (auto& [window, native] : m_natives)
    if (GdkWindow* w = gtk_widget_get_window(native->area)) gdk_window_set_cursor(w, gdkCursor);
  // The windows hold their own references. The name lookup may give null, which sets no cursor of
  // their own.
  if (gdkCursor) g_object_unref(gdkCursor);
}

void GtkBackend::showToolTip(Window* window, const Ryx::String& text, Point) {
  Window* shown = window->sheetParent() ? window->sheetParent() : window;
  // Null removes the tooltip. GTK chooses its place, so the point is unused.
  if (Native* n = nativeOf(shown)) gtk_widget_set_tooltip_text(n->area, text.IsEmpty() ? nullptr : text.ToUtf8String().c_str());
}

void GtkBackend::attachSheet(Window* sheet, Window* parent) {
  // From here on the parent's input goes to the sheet, whose own toplevel is hidden as the
  // parent's area draws it.
  if (Native* n = nativeOf(parent)) n->sheet = sheet;
  if (Native* s = nativeOf(sheet)) gtk_widget_hide(s->toplevel);
  invalidate(parent, Rect{});
}

void GtkBackend::detachSheet(Window* sheet, Window* parent) {
  // Detaching a sheet that has since been replaced leaves the new one attached.
  if (Native* n = nativeOf(parent); n && n->sheet == sheet) n->sheet = nullptr;
  invalidate(parent, Rect{});
}

Rect GtkBackend::screenFrame() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  // Some displays name no primary monitor, so the first one stands in. The fixed size below serves
  // when there is none at all.
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return MakeRect(0, 0, 1440, 900);
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  // The origin is (0, 0) wherever the monitor lies on the desktop; only its size is used.
  return MakeRect(0, 0, static_cast<float>(area.width), static_cast<float>(area.height));
}

bool GtkBackend::clipboardText(Ryx::String& text) {
  // GTK runs the main loop while it waits for the clipboard's owner, so other events may be
  // handled during this call. On failure text is left unchanged.
  gchar* utf8 = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  if (!utf8) return false;
  text = Ryx::String::FromUtf8(utf8);
  g_free(utf8);
  return true;
}

void GtkBackend::setClipboardText(const Ryx::String& text) {
  const std::string utf8 = text.ToUtf8String();
  // The length is in bytes, not characters. GTK copies the text, so the local string may go.
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), utf8.c_str(), static_cast<gint>(utf8.size()));
}

}  // namespace ns
