/*
 * Builds and runs one WebKitGTK page laid over a WebView. The constructor makes the widget on a
 * context shared by the process and connects its signals to the static handlers in Signals, which
 * get the page back through their data pointer. place() runs after drawing and compares the view's
 * geometry and state with the last values stored, so a failure flagged by a handler takes effect
 * there. Keyboard focus runs both ways between widget and first responder, and m_focusing stops
 * the two from calling each other in a loop. After detach() m_web is null and the remaining calls
 * do nothing.
 */
#include "port/appkit/gtk/GtkWebPage.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "port/appkit/WebView.h"
#include "port/appkit/Window.h"
#include "port/appkit/Workspace.h"
#include "port/host/HostBackend.h"

namespace ns {

namespace {

std::string g_refusingProxy = "127.0.0.1:9";

// One engine for the process: sandboxed, nothing kept on disk. Made on first
// use and kept for the process's life, as the engine expects.
WebKitWebContext* SharedContext() {
  static WebKitWebContext* context = [] {
    WebKitWebContext* c = webkit_web_context_new_ephemeral();
    webkit_web_context_set_sandbox_enabled(c, TRUE);
    webkit_web_context_set_cache_model(c, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return c;
  }();
  // The host may have changed since the last page was made.
  WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(context);
  // This runs on each call, not just the first, because the context outlives a change of host. The
  // settings belong to the shared context, so they also reach pages made earlier.
  if (host::HostIsSimulated()) {
    // Hosts that bypass the proxy and are reached directly.
    static const char* const kLoopback[] = {"127.0.0.0/8", "localhost", nullptr};
    const std::string proxy = "http://" + g_refusingProxy;
    WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(proxy.c_str(), kLoopback);
    webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
    webkit_network_proxy_settings_free(settings);
  } else {
    // Undoes the custom proxy that an earlier simulated call may have left on the same context.
    webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_DEFAULT, nullptr);
  }
  return context;
}

bool HasScheme(const char* uri, const char* scheme) {
  const size_t n = std::char_traits<char>::length(scheme);
  return uri && g_ascii_strncasecmp(uri, scheme, n) == 0 && uri[n] == ':';
}

// A null uri is refused: HasScheme rejects it and g_strcmp0 accepts null. Of the about addresses
// just the exact text "about:blank" passes.
bool IsLoadable(const char* uri) {
  return HasScheme(uri, "http") || HasScheme(uri, "https") || HasScheme(uri, "file") || g_strcmp0(uri, "about:blank") == 0;
}

// Call this just for navigation and new-window decisions, as the cast needs that kind of object.
// The text belongs to the request, so use it while the decision is alive.
const char* RequestURI(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  return request ? webkit_uri_request_get_uri(request) : nullptr;
}

}  // namespace

// Static functions, since GTK calls them through C pointers; being nested and a friend gives them
// the page's private fields. A gboolean result of TRUE ends the signal's handling, FALSE lets the
// engine go on with its own.
struct GtkWebPage::Signals {
  static gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      if (IsLoadable(RequestURI(decision))) webkit_policy_decision_use(decision);
      else webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      const char* uri = RequestURI(decision);
      // File addresses may load in the page but are not handed to the browser from here; such a
      // request is just dropped.
      if (HasScheme(uri, "http") || HasScheme(uri, "https")) Workspace::sharedWorkspace().openURL(Ryx::String::FromUtf8(uri));
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    // Other decisions, such as those on responses, keep the engine's default.
    return FALSE;
  }

  // A script's window.open: no window of ours, the user's browser instead.
  static GtkWidget* Create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
    WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (HasScheme(uri, "http") || HasScheme(uri, "https")) Workspace::sharedWorkspace().openURL(Ryx::String::FromUtf8(uri));
    // Null tells the engine that no new view was made.
    return nullptr;
  }

  static gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
    // A load replaced by the next, or a link we refused, leaves the page as it is.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
      return FALSE;
    // This only sets the flag; the widget hides when place() next reads it.
    static_cast<GtkWebPage*>(data)->m_view->setPageFailed(true);
    return TRUE;  // no error page of the engine's: our placeholder shows
  }

  static void ProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    static_cast<GtkWebPage*>(data)->m_view->setPageFailed(true);
  }

  static gboolean Key(GtkWidget*, GdkEventKey* e, gpointer data) {
    auto* page = static_cast<GtkWebPage*>(data);
    // No going back or forward: the page shows one address.
    const guint modifiers = e->state & gtk_accelerator_get_default_mod_mask();
    // The mask drops locks such as Num Lock, so Alt+Left is caught with them on too. The
    // comparison is exact: Ctrl+Alt+Left goes through to the page.
    if (modifiers == GDK_MOD1_MASK && (e->keyval == GDK_KEY_Left || e->keyval == GDK_KEY_Right)) return TRUE;
    if (e->keyval == GDK_KEY_Back || e->keyval == GDK_KEY_Forward) return TRUE;
    const bool tab = e->keyval == GDK_KEY_Tab || e->keyval == GDK_KEY_ISO_Left_Tab || e->keyval == GDK_KEY_KP_Tab;
    // A plain Tab stays with the page and moves among its own links and fields.
    if (!tab || !(e->state & GDK_CONTROL_MASK)) return FALSE;
    // With Shift held, GDK commonly reports Tab as ISO_Left_Tab, so either sign means backwards.
    const bool back = (e->state & GDK_SHIFT_MASK) || e->keyval == GDK_KEY_ISO_Left_Tab;
    Window* window = page->m_window;
    // The keyboard leaves the web widget first, then the view is made first responder if it is not
    // yet, so that the next or previous view is counted from this one.
    gtk_widget_grab_focus(page->m_area);
    if (window->firstResponder() != page->m_view) window->makeFirstResponder(page->m_view);
    if (back) window->selectPreviousKeyView();
    else window->selectNextKeyView();
    return TRUE;
  }

  // The mouse's back and forward buttons do nothing either.
  static gboolean Button(GtkWidget*, GdkEventButton* e, gpointer) { return e->button == 8 || e->button == 9; }

  // The user clicked into the page: it is the window's focus now.
  static gboolean FocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto* page = static_cast<GtkWebPage*>(data);
    // When focus() grabbed the widget itself, m_focusing is set and the window is not told again.
    if (!page->m_focusing && page->m_window->firstResponder() != page->m_view) {
      page->m_focusing = true;
      page->m_window->makeFirstResponder(page->m_view);
      page->m_focusing = false;
    }
    return FALSE;
  }
};

GtkWebPage::GtkWebPage(GtkWidget* overlay, GtkWidget* area, Window* window, WebView* view,
                       std::function<void(GtkWebPage*)> forget)
    : m_overlay(overlay), m_area(area), m_window(window), m_view(view), m_forget(std::move(forget)) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // The web context can be given only while the view is being constructed, hence g_object_new with
  // properties.
  m_web = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", SharedContext(), "settings", settings, nullptr));
  g_object_unref(settings);
  // A new widget's reference is floating; sinking it makes it the page's own, which detach() gives
  // back.
  g_object_ref_sink(m_web);
  g_signal_connect(m_web, "decide-policy", G_CALLBACK(Signals::DecidePolicy), this);
  g_signal_connect(m_web, "create", G_CALLBACK(Signals::Create), this);
  g_signal_connect(m_web, "load-failed", G_CALLBACK(Signals::LoadFailed), this);
  g_signal_connect(m_web, "web-process-terminated", G_CALLBACK(Signals::ProcessTerminated), this);
  g_signal_connect(m_web, "key-press-event", G_CALLBACK(Signals::Key), this);
  g_signal_connect(m_web, "button-press-event", G_CALLBACK(Signals::Button), this);
  g_signal_connect(m_web, "button-release-event", G_CALLBACK(Signals::Button), this);
  g_signal_connect(m_web, "focus-in-event", G_CALLBACK(Signals::FocusIn), this);
  gtk_overlay_add_overlay(GTK_OVERLAY(m_overlay), m_web);  // hidden until placed
}

GtkWebPage::~GtkWebPage() {
  // Taken out before detach(), which clears m_forget. If the window detached the page earlier, it
  // is empty here and nobody is called.
  const std::function<void(GtkWebPage*)> forget = std::move(m_forget);
  detach();
  if (forget) forget(this);
}

// May be called twice; the second call returns at once. The handlers go first, so that moving the
// focus and destroying the widget cannot call back into this page. The page's own reference keeps
// m_web valid until the unref.
void GtkWebPage::detach() {
  if (!m_web) return;
  g_signal_handlers_disconnect_by_data(m_web, this);
  if (gtk_widget_has_focus(m_web)) gtk_widget_grab_focus(m_area);
  gtk_widget_destroy(m_web);  // out of the overlay
  g_object_unref(m_web);
  m_web = nullptr;
  m_forget = nullptr;
}

void GtkWebPage::loadURL(const Ryx::String& url) {
  if (m_web) webkit_web_view_load_uri(WEBKIT_WEB_VIEW(m_web), url.ToUtf8String().c_str());
}

void GtkWebPage::setApplicationNameForUserAgent(const Ryx::String& name) {
  if (!m_web) return;
  // The engine's own text, then the name after a blank, as given; a name a
  // header cannot carry (not printable ASCII) is left out.
  static const std::string engine = [] {
    // Read from fresh settings, not the page's, whose text may already carry a name. A second call
    // thus replaces the first name instead of adding to it.
    WebKitSettings* fresh = webkit_settings_new();
    std::string text = webkit_settings_get_user_agent(fresh);
    g_object_unref(fresh);
    return text;
  }();
  std::string agent = engine;
  const std::string utf8 = name.ToUtf8String();
  const bool printable = std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
  if (!utf8.empty() && printable) agent += " " + utf8;
  // Set even when the name was left out, which puts the engine's plain text back.
  webkit_settings_set_user_agent(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(m_web)), agent.c_str());
}

void GtkWebPage::focus(bool focused) {
  if (!m_web) return;
  if (focused) {
    m_focusing = true;
    // A hidden widget is not focused now; place() calls focus(true) when it appears, if the view
    // is still first responder.
    if (m_shown) gtk_widget_grab_focus(m_web);  // else once it shows
    m_focusing = false;
  } else if (gtk_widget_has_focus(m_web)) {
    gtk_widget_grab_focus(m_area);
  }
}

bool GtkWebPage::place(bool sheetShown) {
  if (!m_web) return false;
  // The view's visible part, in the overlay's coordinates (top-left, y down).
  const Rect r = m_view->convertRectToView(m_view->visibleRect(), nullptr);
  const float height = m_window->frame().size.height;
  // Window coordinates run upwards, the overlay's downwards, so the top edge comes from maxY.
  // Rounding outwards covers partial pixels: with height 600 and a rect from y 100.5 to 300.5, the
  // top is floor(299.5) = 299, the bottom ceil(499.5) = 500, and h is 201.
  const int x = static_cast<int>(std::floor(r.origin.x)), y = static_cast<int>(std::floor(height - r.maxY()));
  const int w = static_cast<int>(std::ceil(r.maxX())) - x, h = static_cast<int>(std::ceil(height - r.origin.y)) - y;
  const bool shown = !m_view->pageFailed() && m_view->window() == m_window && m_window->isVisible() && !sheetShown &&
                     !m_view->isHiddenOrHasHiddenAncestor() && w > 0 && h > 0;
  bool changed = false;
  if (x != m_x || y != m_y || w != m_width || h != m_height) {
    m_x = x, m_y = y, m_width = w, m_height = h;
    gtk_widget_queue_resize(m_web);
    changed = true;
  }
  if (shown != m_shown) {
    // Stored before focus(true) below, which grabs the widget only when m_shown is set. When
    // hiding, the drawing area takes the keyboard before the widget disappears.
    m_shown = shown;
    if (!shown && gtk_widget_has_focus(m_web)) gtk_widget_grab_focus(m_area);
    gtk_widget_set_visible(m_web, shown);
    if (shown && m_window->firstResponder() == m_view) focus(true);
    changed = true;
  }
  return changed;
}

// Only stores the text; it reaches the engine when the next page is constructed and
// SharedContext() runs.
void GtkWebPage::setRefusingProxy(const Ryx::String& hostAndPort) { g_refusingProxy = hostAndPort.ToUtf8String(); }

}  // namespace ns
